/*
 * Tests the about dialog in two parts: its template, compared value by value with a fixed table,
 * and its modal run. DoModal hands the dialog to a runner shared by all modal dialogs and returns
 * the runner's answer, or IDCANCEL at once when none is installed. The fixture therefore clears
 * the runner around each test.
 */
#include "dialogs/AboutDialog.h"

#include <gtest/gtest.h>

#include <string>

namespace TheTovrik {
namespace {

class AboutDialogTest : public ::testing::Test {
protected:
    // Other tests of the program install the application's runner.
    void SetUp() override { ModalDialog::SetRunner(nullptr); }
    // The runner installed by a test captures that test's locals by reference, so it must not stay
    // behind.
    void TearDown() override { ModalDialog::SetRunner(nullptr); }
};

TEST_F(AboutDialogTest, TheTemplateIsTheDesignedOne) {
    const AboutDialog::DialogTemplate& t = AboutDialog::Template();
    EXPECT_STREQ(t.caption, "About tovrik");
    EXPECT_STREQ(t.fontFace, "MS Sans Serif");
    EXPECT_EQ(t.fontPoints, 8);
    EXPECT_EQ(t.cx, 217);
    EXPECT_EQ(t.cy, 55);
    EXPECT_EQ(t.style, 0x80C80080u);

    // An empty text stands for any text that is not empty. The three static controls share the id
    // -1, so rows are matched by position.
    struct Expected {
        int id;
        std::string windowClass, text;
        int x, y, cx, cy;
        uint32_t style;
    };
    const Expected expected[] = {
        {-1, "static", "128", 11, 17, 20, 20, 0x3},
        {-1, "static", "Tovrik Workstation Version 1.0", 40, 10, 119, 8, 0x20080},
        {-1, "static", "", 40, 25, 119, 8, 0x20000},
        {1, "button", "OK", 178, 7, 32, 14, 0x30001},
    };
    // A fatal check, because the loop below indexes the table by the template's count.
    ASSERT_EQ(t.controls.size(), std::size(expected));
    for (size_t i = 0; i < t.controls.size(); ++i) {
        SCOPED_TRACE(i);
        const AboutDialog::Control& c = t.controls[i];
        const Expected& e = expected[i];
        EXPECT_EQ(c.id, e.id);
        EXPECT_EQ(c.windowClass, e.windowClass);
        // The notice line is the maker's own text; it only has to be there.
        if (e.text.empty()) {
            EXPECT_STRNE(c.text, "");
        } else {
            EXPECT_EQ(c.text, e.text);
        }
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_EQ(c.style, e.style);
    }
}

TEST_F(AboutDialogTest, RunsThroughTheInstalledRunnerOnItsTemplate) {
    int templateId = 0;
    std::string caption;
    ModalDialog::SetRunner([&](ModalDialog& dialog) {
        templateId = dialog.GetTemplateId();
        caption = std::string(dialog.GetCaption());
        return ModalDialog::IDOK;
    });
    AboutDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ModalDialog::IDOK);
    EXPECT_EQ(templateId, 100);
    EXPECT_EQ(caption, "About tovrik");
}

// SetUp has already removed any runner, so nothing needs installing or clearing here.
TEST_F(AboutDialogTest, WithoutARunnerItEndsAtOnce) {
    AboutDialog dialog;
    EXPECT_EQ(dialog.DoModal(), ModalDialog::IDCANCEL);
}

} // namespace
} // namespace TheTovrik

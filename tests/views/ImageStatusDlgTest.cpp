/*
 * Drives the image status window against a small recording view. The static text builders are
 * checked alone; the other tests fill the dialog's public members, open it and read the result
 * back from its fields and list rows. An edited description travels from the field through the OK
 * event to the owner view, and arrives once pending messages have run. The fixture replaces the
 * desktop rectangle with a fixed one, so placement does not depend on the machine.
 */
#include "views/ImageStatusDlg.h"
#include "../common/ReferencePicture.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/Guarded.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ListControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The image view the status window reports to.
class OwnerView final : public platform::Window, public ImageStatusOwner {
public:
    // The view is its own owner window, so destroying it removes the window and the receiver of
    // the text together.
    platform::Window& GetStatusOwnerWindow() override { return *this; }
    void PostStatusFieldText(const std::string& text) override { descriptions.push_back(text); }
    // Texts are kept in order of arrival, so a test can tell "not reported" from "reported once".
    std::vector<std::string> descriptions;
};

class ImageStatusDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The desktop is fixed before any window exists. The address of screen_ is handed over, so
        // TearDown passes null again before the fixture dies.
        platform::SetDesktopRectForTesting(&screen_);
        ASSERT_TRUE(owner_.Create(nullptr, platform::RECT{0, 0, 300, 200}, "view", true));
    }
    void TearDown() override {
        owner_.DestroyWindow();
        platform::SetDesktopRectForTesting(nullptr);
    }
    static std::string Text(ImageStatusDlg& dialog, int32_t id) {
        // A null string value becomes "", because a std::string must not be built from null. The
        // field itself is not checked: the id has to exist in the dialog.
        const char* text = dialog.GetFieldList()->FindField(id)->GetStringValue();
        return text ? text : "";
    }
    static std::vector<std::string> Rows(ImageStatusDlg& dialog) {
        std::vector<std::string> rows;
        platform::ListControl* list = dialog.GetListControl();
        // A dialog without a list control yields no rows rather than a crash.
        for (int row = 0; list && row < list->GetItemCount(); ++row)
            rows.push_back(list->GetItemText(row, 0));
        return rows;
    }

    platform::RECT screen_{0, 0, 1280, 1024};
    OwnerView owner_;
};

// The codes sit on both sides of each border: 199 is still normal, 200 to 299 is the warning
// range, and 300 is the first error.
TEST_F(ImageStatusDlgTest, StatusCodesTakeTheirLabels) {
    EXPECT_EQ(ImageStatusDlg::StatusLine(199), "Normal (199)");
    EXPECT_EQ(ImageStatusDlg::StatusLine(200), "Warning (200)");
    EXPECT_EQ(ImageStatusDlg::StatusLine(299), "Warning (299)");
    EXPECT_EQ(ImageStatusDlg::StatusLine(300), "Error (300)");
}

// A lone line feed in the input comes out as a carriage return and line feed. The user actions
// heading starts with a line break even when no status block stands before it.
TEST_F(ImageStatusDlgTest, ReportTextHoldsOnlyTheBlocksThatHaveText) {
    EXPECT_EQ(ImageStatusDlg::ReportText("", ""), "");
    EXPECT_EQ(ImageStatusDlg::ReportText("feed down\nretrying", ""),
              "                    ----- Image Status ----\r\nfeed down\r\nretrying");
    EXPECT_EQ(ImageStatusDlg::ReportText("", "saved"), "\r\n                  ----User Actions ----\r\nsaved");
}

TEST_F(ImageStatusDlgTest, TheWindowShowsTheStatusAndOneListRowPerLine) {
    // The dialog is made with new and not deleted here. It destroys itself after closing, which
    // the test with the Guarded pointer confirms.
    auto* dialog = new ImageStatusDlg;
    dialog->imageName = "Quotes t:1";
    dialog->statusCode = 200;
    dialog->statusText = "feed down\nretrying";
    ASSERT_TRUE(dialog->ShowModeless(owner_));
    EXPECT_EQ(Text(*dialog, ImageStatusDlg::kNameField), "Quotes t:1");
    EXPECT_EQ(Text(*dialog, ImageStatusDlg::kStatusField), "Warning (200)");
    // The report is cut at its line breaks: one heading plus two status lines gives three rows.
    EXPECT_EQ(Rows(*dialog),
              (std::vector<std::string>{"                    ----- Image Status ----", "feed down", "retrying"}));
    // Without a description its field and caption are hidden.
    EXPECT_FALSE(dialog->GetFieldList()->FindField(ImageStatusDlg::kDescriptionField)->IsVisible());
    EXPECT_FALSE(dialog->GetFieldList()->FindField(ImageStatusDlg::kDescriptionCaption)->IsVisible());
    dialog->SendMessage(ImageStatusDlg::kCloseMessage);
}

TEST_F(ImageStatusDlgTest, AWindowNearTheCornerIsPulledInsideTheDesktop) {
    auto* dialog = new ImageStatusDlg;
    // This point leaves 10 pixels to the right edge (1280 - 1270) and 24 to the bottom (1024 -
    // 1000), so the window has to move up and left until its edges meet those of the desktop.
    dialog->position = platform::POINT{1270, 1000};
    ASSERT_TRUE(dialog->ShowModeless(owner_));
    const platform::RECT window = dialog->GetWindowRect();
    EXPECT_EQ(window.right, screen_.right);
    EXPECT_EQ(window.bottom, screen_.bottom);
    dialog->SendMessage(ImageStatusDlg::kCloseMessage);
}

TEST_F(ImageStatusDlgTest, AChangedDescriptionGoesToTheViewWhenTheWindowCloses) {
    auto* dialog = new ImageStatusDlg;
    dialog->description = "EUR desk";
    dialog->descriptionState = 0;
    ASSERT_TRUE(dialog->ShowModeless(owner_));
    BaseField* edit = dialog->GetFieldList()->FindField(ImageStatusDlg::kDescriptionField);
    EXPECT_EQ(Text(*dialog, ImageStatusDlg::kDescriptionField), "EUR desk");
    // Only the field changes, after the window was opened with "EUR desk"; the difference between
    // the two is what gets reported.
    edit->SetStringValue("GBP desk");
    // The OK button's event is passed in directly, as if it had been pressed. The raw pointer must
    // not be used once the messages below have run.
    dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ImageStatusDlg::kOkButton));
    // The window goes and the view hears of the new text.
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(owner_.descriptions, (std::vector<std::string>{"GBP desk"}));
}

TEST_F(ImageStatusDlgTest, AViewGoneBeforeTheWindowClosesHearsNothing) {
    // This view lives on the heap so that it can be destroyed in the middle of the test, while
    // owner_ lasts until TearDown.
    auto view = std::make_unique<OwnerView>();
    ASSERT_TRUE(view->Create(nullptr, platform::RECT{0, 0, 300, 200}, "view", true));
    // The guard turns false when the dialog is destroyed, so the last check can ask about it
    // without touching freed memory.
    platform::Guarded<ImageStatusDlg> dialog = new ImageStatusDlg;
    dialog->description = "EUR desk";
    dialog->descriptionState = 0;
    ASSERT_TRUE(dialog->ShowModeless(*view));
    dialog->GetFieldList()->FindField(ImageStatusDlg::kDescriptionField)->SetStringValue("GBP desk");
    view.reset();
    // The window outlives the view it reports to.
    ASSERT_TRUE(dialog);
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ImageStatusDlg::kOkButton));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_FALSE(dialog);
}

TEST_F(ImageStatusDlgTest, AnUnchangedDescriptionIsNotReported) {
    auto* dialog = new ImageStatusDlg;
    dialog->description = "EUR desk";
    dialog->descriptionState = 0;
    ASSERT_TRUE(dialog->ShowModeless(owner_));
    // This is the same closing path as for a changed text, only without the edit, so a report here
    // could come only from a missing comparison.
    dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ImageStatusDlg::kOkButton));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_TRUE(owner_.descriptions.empty());
}

TEST_F(ImageStatusDlgTest, PictureOfTheStatusFields) {
    ImageStatusDlg dialog;
    dialog.imageName = "Quotes t:1";
    dialog.statusCode = 310;
    dialog.description = "EUR desk";
    dialog.descriptionState = 0;
    // The dialog is not opened here. Calling OnInitDialog directly fills the fields, which are
    // then painted into a bitmap in memory.
    dialog.OnInitDialog();
    auto bitmap = platform::Bitmap::CreateCompatible(490, 460);
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    FieldList& list = *dialog.GetFieldList();
    // The fill gives the whole bitmap a defined colour before the fields are painted over it;
    // otherwise gaps between them could differ from the reference.
    dc->FillRect(platform::RECT{0, 0, 490, 460},
                 platform::Brush(ColorManager::Instance().GetColor(list.GetBackgroundColorIndex())));
    list.Paint(*dc);
    // The bitmap is released from the device context before its pixels are compared.
    dc->SelectBitmap(nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*bitmap, "gui/image-status-dialog.png"));
}

} // namespace
} // namespace TheTovrik

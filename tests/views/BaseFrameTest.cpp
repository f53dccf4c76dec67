/*
 * Checks that a command sent to the main frame first closes the popup editor open in the active
 * view's field list and only then reaches that view. The fixture chains main frame, child frame
 * and view, and the main frame finds the view through its active child. Editor and view write into
 * one journal, so the order of its entries shows the order of events. The document tests at the
 * end need no window and check what a plain document offers and what documents share.
 */
#include "views/BaseFrame.h"
#include "ViewsTestSupport.h"
#include "fields/FieldSelection.h"
#include "platform/gui/GuiApplication.h"
#include "views/BaseDoc.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

using platform::RECT;

// A window standing in for a popup editor; its WM_CLOSE goes into the shared journal.
class JournalWidget : public platform::Window {
public:
    explicit JournalWidget(std::vector<std::string>& journal) : journal_(journal) {}
    // Destroys the window while this class is still whole; once the base destructor runs, messages
    // would no longer reach this WindowProc.
    ~JournalWidget() override { DestroyWindow(); }
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override {
        // Noted before the base class handles the close, so the entry stands ahead of anything the
        // closing sets off.
        if (message == platform::WM_CLOSE)
            journal_.push_back("close editor");
        return platform::Window::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<std::string>& journal_;
};

class BaseFrameTest : public ::testing::Test {
protected:
    // Parents are created before their children because Create takes the parent window.
    void SetUp() override {
        ASSERT_TRUE(mainFrame.Create(nullptr, RECT{0, 0, 600, 400}, "main", false));
        ASSERT_TRUE(child.Create(&mainFrame, RECT{0, 0, 300, 200}, "child", true));
        ASSERT_TRUE(view.Create(&child, RECT{0, 0, 300, 200}, "view", true));
        child.SetActiveView(&view);
        mainFrame.SetActiveChild(&child);
        view.journal = &journal;
    }
    void TearDown() override { platform::GuiApplication::ProcessPendingMessages(); }

    BaseFrame mainFrame;
    TestFrame child;
    TestView view;
    std::vector<std::string> journal;
};

TEST_F(BaseFrameTest, ACommandClosesTheOpenPopupEditorBeforeItRuns) {
    auto list = std::make_unique<FieldList>(1);
    ProbeField* button = AddField(*list, 5, RECT{10, 10, 60, 30}, FT_PUSHBUTTON);
    view.SetDisplayFieldList(std::move(list), nullptr);
    JournalWidget editor(journal);
    ASSERT_TRUE(editor.Create(nullptr, RECT{0, 0, 50, 50}, "editor", false));
    // Activating the button opens this widget. The activation is also the one click counted at the
    // end; the command itself must not add another.
    button->widgetOnClick = &editor;
    ASSERT_TRUE(view.GetDisplayFieldList()->ActivateField(button));
    ASSERT_EQ(view.GetDisplayFieldList()->GetActiveWidget(), &editor);

    EXPECT_EQ(mainFrame.SendMessage(platform::WM_COMMAND, 32771, 0), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"close editor", "command 32771"}));
    EXPECT_EQ(view.GetDisplayFieldList()->GetActiveWidget(), nullptr);
    EXPECT_EQ(button->clicks, 1);
}

TEST_F(BaseFrameTest, ACommandWithoutAnEditorJustRuns) {
    view.SetDisplayFieldList(std::make_unique<FieldList>(1), nullptr);
    EXPECT_EQ(mainFrame.SendMessage(platform::WM_COMMAND, 32772, 0), 1);
    EXPECT_EQ(journal, (std::vector<std::string>{"command 32772"}));
}

// The view has no list for the first command and still runs it. Without an active child the second
// finds no view: it returns 0 and leaves no entry.
TEST_F(BaseFrameTest, ACommandRunsWithoutAListOrAnActiveChild) {
    mainFrame.SendMessage(platform::WM_COMMAND, 1, 0);
    mainFrame.SetActiveChild(nullptr);
    EXPECT_EQ(mainFrame.SendMessage(platform::WM_COMMAND, 2, 0), 0);
    EXPECT_EQ(journal, (std::vector<std::string>{"command 1"}));
}

// The active view here is a plain window with no field list to ask, so closing the editor must do
// nothing and the command goes unhandled.
TEST_F(BaseFrameTest, ANonBaseViewIsLeftAlone) {
    platform::Window plain;
    ASSERT_TRUE(plain.Create(&child, RECT{0, 0, 10, 10}, "plain", false));
    child.SetActiveView(&plain);
    mainFrame.CloseActivePopupWidget();
    EXPECT_EQ(mainFrame.SendMessage(platform::WM_COMMAND, 3, 0), 0);
    EXPECT_TRUE(journal.empty());
}

TEST(BaseDocTest, APlainDocumentGivesTheDesignerNoList) {
    BaseDoc document;
    EXPECT_EQ(document.GetFieldList(), nullptr);
    EXPECT_EQ(document.FindPropertySource("Left"), nullptr);
    ASSERT_NE(document.GetPropertySources(), nullptr);
    EXPECT_TRUE(document.GetPropertySources()->empty());
    document.BeginLayoutChange();
    document.OnFieldIdChanged(1, 2);
}

TEST(BaseDocTest, EveryDocumentSharesTheDesignerSelections) {
    BaseDoc first;
    BaseDoc second;
    EXPECT_EQ(first.GetSelection(), second.GetSelection());
    EXPECT_EQ(first.GetPreviousSelection(), second.GetPreviousSelection());
    EXPECT_NE(first.GetSelection(), first.GetPreviousSelection());
    EXPECT_EQ(first.GetPropertySources(), second.GetPropertySources());

    FieldList list(1);
    ProbeField* field = AddField(list, 1, RECT{0, 0, 10, 10});
    first.GetSelection()->Add(field);
    EXPECT_EQ(second.GetSelection()->GetCount(), 1);
    // The selection is shared by documents, so the field has to leave it before the local list
    // goes away.
    first.GetSelection()->Clear();
}

TEST(BaseDocTest, AViewOutlivingItsDocumentLetsGoOfIt) {
    TestView view;
    {
        BaseDoc document;
        view.SetDocument(&document);
        // SetDocument has already registered the view, so adding it again must not make a second
        // entry.
        document.AddView(&view);
        EXPECT_EQ(document.GetViews().size(), 1u);
    }
    EXPECT_EQ(view.GetBaseDoc(), nullptr);
}

} // namespace
} // namespace TheTovrik::testing

/*
 * Tests the small editor window that a field opens beside itself: its defaults, layout, placement
 * and caption, and above all the ways it ends. A fake host mostly stands in for the field and
 * records whether the editor's value was to be taken and which window got the focus back. An
 * opened editor is made with new and deletes itself when messages are pumped after it closes, so
 * its state is read before the pump and the count of live editors after it. Tests that never open
 * the editor delete it themselves.
 */
#include "controls/BaseWidget.h"
#include "ControlsTestSupport.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/WidgetHost.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;

class FakeLoader : public InterfaceLoader {
public:
    FakeLoader() : InterfaceLoader(InterfaceSource::Resources, -1) {}
    // Any name gets the same kind of interface, so only the recorded names tell what was asked
    // for.
    std::unique_ptr<KQInterface> LoadByName(const char* name) override {
        names.push_back(name);
        return std::make_unique<KQInterface>(2, 77);
    }
    std::vector<std::string> names;
};

class FakeHost : public WidgetHost {
public:
    platform::Window* GetParentWindow() override { return nullptr; }
    RECT GetScreenRect() override { return rect; }
    void SetActiveWidget(platform::Window* widget) override { active = widget; }
    // Gives the editor up once: the window is returned and forgotten, so a second call would
    // return null. The flag is kept for each call, so the tests see both how often the editor was
    // released and whether its value was wanted.
    platform::Window* ReleaseWidget(bool takeValue) override {
        releases.push_back(takeValue);
        platform::Window* widget = active;
        active = nullptr;
        return widget;
    }
    void RestoreFocus(platform::Window* window) override {
        restored.push_back(window);
        ++restores;
    }
    InterfaceLoader* GetInterfaceLoader() override { return &loader; }

    RECT rect{100, 100, 200, 120};
    platform::Window* active = nullptr;
    std::vector<bool> releases;
    std::vector<platform::Window*> restored;
    int restores = 0;
    FakeLoader loader;
};

// A screen whose layouts come from the fake loader.
class LoaderDialog : public BaseDialog {
public:
    LoaderDialog() : BaseDialog(nullptr) {}
    InterfaceLoader* GetInterfaceLoader() override { return &loader; }
    FakeLoader loader;
};

// Counted outside the widgets, since one that has deleted itself can no longer be asked.
int liveWidgets = 0;

class ProbeWidget : public BaseWidget {
public:
    explicit ProbeWidget(WidgetHost* host) : BaseWidget(host) { ++liveWidgets; }
    ~ProbeWidget() override { --liveWidgets; }
    void UpdateDisplay() override { ++updates; }
    int updates = 0;
};

class BaseWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        BaseDialog::SetFieldListBuilder(&builder);
        platform::SetDesktopRectForTesting(&screen);
        liveWidgets = 0;
    }
    void TearDown() override {
        // Pumped first, while the host, builder and screen are still in place: tests that end with
        // Close leave their editor's deletion waiting until now.
        testing::PumpMessages();
        BaseDialog::SetFieldListBuilder(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
        testing::HoldKey(platform::VK_CONTROL, false);
    }

    testing::FakeListBuilder builder;
    RECT screen{0, 0, 1000, 800};
    FakeHost host;
};

TEST_F(BaseWidgetTest, RegistersWithItsHostAndStartsWithDefaults) {
    auto* widget = new ProbeWidget(&host);
    EXPECT_EQ(host.active, widget);
    EXPECT_EQ(widget->GetState(), 0);
    EXPECT_EQ(widget->GetManual(), 0);
    EXPECT_FALSE(widget->IsBlankable());
    EXPECT_EQ(widget->GetManualSupportMask(), 2);
    EXPECT_EQ(widget->GetFormat(), 0);
    EXPECT_EQ(widget->GetIntValue(), 0);
    EXPECT_EQ(widget->GetDoubleValue(), 0.0);
    EXPECT_TRUE(widget->GetStringValue().empty());
    // A field reaches the editor's values through the window the list hands it.
    platform::Window* window = widget;
    EXPECT_EQ(dynamic_cast<ValueWidget*>(window), static_cast<ValueWidget*>(widget));
    int length = -1;
    EXPECT_EQ(widget->GetBinaryValue(length), nullptr);
    EXPECT_EQ(length, 0);
    delete widget;
}

TEST_F(BaseWidgetTest, ParameterSettersRefreshTheDisplay) {
    auto* widget = new ProbeWidget(&host);
    widget->SetBlankable(true);
    widget->SetManual(2);
    widget->SetState(3);
    widget->SetManualSupportMask(6);
    EXPECT_EQ(widget->updates, 4);
    EXPECT_TRUE(widget->IsBlankable());
    EXPECT_EQ(widget->GetManual(), 2);
    EXPECT_EQ(widget->GetState(), 3);
    EXPECT_EQ(widget->GetManualSupportMask(), 6);
    delete widget;
}

TEST_F(BaseWidgetTest, LoadsItsLayoutThroughTheHostsLoader) {
    auto* widget = new ProbeWidget(&host);
    EXPECT_TRUE(widget->LoadInterface("KeyPadWidget"));
    ASSERT_EQ(host.loader.names.size(), 1u);
    EXPECT_EQ(host.loader.names[0], "KeyPadWidget");
    EXPECT_EQ(widget->GetInterfaceLoader(), &host.loader);
    delete widget;
}

TEST_F(BaseWidgetTest, OpensBesideItsFieldWithOrWithoutCaption) {
    auto* widget = new ProbeWidget(&host);
    widget->LoadInterface("KeyPadWidget");
    widget->CreateAndShow(true);
    EXPECT_EQ(BaseDialog::GetTemplateStyle(), 0x80000000u);
    EXPECT_TRUE(widget->IsWindowVisible());
    // The field's right edge is 200 and its top 100, so the 200 by 100 editor spans 200 to 400
    // across and 100 to 200 down.
    EXPECT_EQ(widget->GetWindowRect(), (RECT{200, 100, 400, 200}));
    EXPECT_EQ(widget->GetWindowText(), "Layout");
    widget->Close(platform::IDCANCEL);
}

TEST_F(BaseWidgetTest, OpensLeftOfAFieldAtTheRightEdge) {
    host.rect = RECT{900, 100, 990, 120};
    auto* widget = new ProbeWidget(&host);
    widget->LoadInterface("KeyPadWidget");
    widget->CreateAndShow(false);
    EXPECT_EQ(BaseDialog::GetTemplateStyle(), 0x80C80080u);
    // To the right it would reach 990 + 200 = 1190, beyond the 1000 wide screen, so it goes to the
    // left and ends where the field starts, at 900.
    EXPECT_EQ(widget->GetWindowRect().right, 900);
    widget->Close(platform::IDCANCEL);
}

TEST_F(BaseWidgetTest, TitleBecomesTheCaptionUnlessBlankLeadingOrCtrlHeld) {
    auto* widget = new ProbeWidget(&host);
    widget->LoadInterface("KeyPadWidget");
    widget->CreateAndShow(false);
    // None of these three replaces the layout's caption: empty, null, and a title that starts with
    // a blank.
    widget->SetTitle("");
    widget->SetTitle(nullptr);
    widget->SetTitle(" Amount");
    EXPECT_EQ(widget->GetWindowText(), "Layout");
    testing::HoldKey(platform::VK_CONTROL, true);
    widget->SetTitle("Amount");
    EXPECT_EQ(widget->GetWindowText(), "Layout");
    testing::HoldKey(platform::VK_CONTROL, false);
    widget->SetTitle("Amount");
    EXPECT_EQ(widget->GetWindowText(), "Amount Widget");
    widget->Close(platform::IDCANCEL);
}

TEST_F(BaseWidgetTest, OkLetsTheFieldTakeTheValueAndTheEditorDeletesItself) {
    auto* widget = new ProbeWidget(&host);
    widget->CreateAndShow(false);
    widget->Close(platform::IDOK);
    ASSERT_EQ(host.releases, std::vector<bool>{true});
    EXPECT_EQ(widget->GetResult(), platform::IDOK);
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, CancelAndEscapeNeverTakeTheValue) {
    auto* widget = new ProbeWidget(&host);
    widget->CreateAndShow(false);
    // Escape releases the editor from its host just as OK does, but with the flag false.
    widget->SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    ASSERT_EQ(host.releases, std::vector<bool>{false});
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, LosingTheFocusCancelsAndHandsTheFocusBack) {
    auto* widget = new ProbeWidget(&host);
    widget->CreateAndShow(false);
    platform::Window other;
    ASSERT_TRUE(other.Create(nullptr, RECT{0, 0, 10, 10}, "other", false));
    // The message carries the window that gains the focus; the editor passes it on to its host,
    // where RestoreFocus records it.
    widget->SendMessage(platform::WM_KILLFOCUS, other.GetSafeHwnd());
    EXPECT_EQ(host.releases, std::vector<bool>{false});
    ASSERT_EQ(host.restored.size(), 1u);
    EXPECT_EQ(host.restored[0], &other);
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, AWindowHeldBehindAModalDialogTakesTheFocusWithoutEndingTheEditor) {
    auto* widget = new ProbeWidget(&host);
    widget->CreateAndShow(false);
    platform::Window held;
    ASSERT_TRUE(held.Create(nullptr, RECT{0, 0, 10, 10}, "held", false));
    // A modal dialog disables the windows behind it. Focus going to such a window must not count
    // as leaving the editor: nothing is released or restored, and OK still delivers the value
    // later.
    held.EnableWindow(false);
    widget->SendMessage(platform::WM_KILLFOCUS, held.GetSafeHwnd());
    EXPECT_TRUE(host.releases.empty());
    EXPECT_EQ(host.restores, 0);
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 1);
    widget->Close(platform::IDOK);
    EXPECT_EQ(host.releases, std::vector<bool>{true});
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, AnEditorWhoseHostWentEndsWithoutIt) {
    auto gone = std::make_unique<FakeHost>();
    auto* widget = new ProbeWidget(gone.get());
    widget->CreateAndShow(false);
    // The host dies while the editor is open, and the editor must then find null rather than a
    // stale pointer. Placing, losing the focus and closing normally involve the host, so each is
    // tried without one.
    gone.reset();
    EXPECT_EQ(widget->GetHost(), nullptr);
    platform::Window other;
    ASSERT_TRUE(other.Create(nullptr, RECT{0, 0, 10, 10}, "other", false));
    widget->PlaceWindow();
    widget->SendMessage(platform::WM_KILLFOCUS, other.GetSafeHwnd());
    widget->Close(platform::IDOK);
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, ANestedEditorKeepsItOpenWhenTheFocusMovesIntoIt) {
    auto* widget = new ProbeWidget(&host);
    widget->LoadInterface("KeyPadWidget");
    widget->CreateAndShow(false);
    platform::Window nested;
    ASSERT_TRUE(nested.Create(nullptr, RECT{0, 0, 10, 10}, "nested", false));
    // The list's active widget marks the nested window as the editor's own, so focus moving there
    // does not end the editor.
    widget->GetFieldList()->SetActiveWidget(&nested);
    widget->SendMessage(platform::WM_KILLFOCUS, nested.GetSafeHwnd());
    EXPECT_TRUE(host.releases.empty());
    EXPECT_EQ(host.restores, 0);
    // The nested window is a local and is gone before TearDown pumps and the editor is deleted, so
    // the list must not go on pointing to it.
    widget->GetFieldList()->SetActiveWidget(nullptr);
    widget->Close(platform::IDCANCEL);
}

TEST_F(BaseWidgetTest, AnEditorOpenedFromAListInFocusModeWalksItsOwnFieldsAndEscapeEndsIt) {
    LoaderDialog screen;
    screen.SetFieldList(std::make_unique<FieldList>(1));
    FieldList& screenList = *screen.GetFieldList();
    auto* field = new BaseField(5, &screenList, 10);
    field->SetRect(0, 0, 50, 20);
    field->SetEnabled(true);
    screenList.BeginFocusMode(nullptr);
    ASSERT_TRUE(screenList.IsFocusMode());

    // Here the host is a real field whose list is in focus mode, and the editor's own list enters
    // the mode when it opens.
    auto* widget = new ProbeWidget(field);
    widget->LoadInterface("KeyPadWidget");
    auto* inner = new BaseField(9, widget->GetFieldList(), 10);
    inner->SetRect(0, 0, 20, 20);
    inner->SetEnabled(true);
    widget->CreateAndShow(false);
    EXPECT_TRUE(widget->IsOpenedInFocusMode());
    EXPECT_TRUE(widget->GetFieldList()->IsFocusMode());

    // One Escape is enough here, unlike in a dialog whose own list began focus mode, where the
    // first one only leaves the mode.
    widget->SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_TRUE(widget->IsEnded());
    testing::PumpMessages();
    EXPECT_EQ(liveWidgets, 0);
}

TEST_F(BaseWidgetTest, AHostThatIsNoFieldNeverStartsFocusMode) {
    auto* widget = new ProbeWidget(&host);
    // The layout is loaded so that there is a list to ask; the fake host is no field and has no
    // focus mode to pass on.
    widget->LoadInterface("KeyPadWidget");
    widget->CreateAndShow(false);
    EXPECT_FALSE(widget->IsOpenedInFocusMode());
    EXPECT_FALSE(widget->GetFieldList()->IsFocusMode());
    widget->Close(platform::IDCANCEL);
}

} // namespace
} // namespace TheTovrik

/*
 * Runs modal loops without a user: a script installed in ModalLoop is called with the dialog of
 * the loop that starts, and acts on it in the user's place. The tests follow which windows are
 * disabled meanwhile, who owns a new dialog, how deep the loops nest and how a dialog ends.
 * Message boxes are answered by a Qt timer instead, which fires inside the box's own event loop.
 * The script and the main window are shared static state of ModalLoop, so the fixture sets up the
 * main window before each test and clears both afterwards.
 */
#include "../../common/BoundedWait.h"
#include "../../common/ReferencePicture.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowStacking.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <stdexcept>
#include <vector>

namespace TheTovrik::platform {
namespace {

using namespace DialogStyle;

// Gives each test two top-level windows: the main window, which dialogs fall back to as owner, and
// an unrelated one that must be disabled along with it.
class ModalLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(main_.Create(nullptr, RECT{0, 0, 200, 100}, "main", true));
        ASSERT_TRUE(other_.Create(nullptr, RECT{0, 0, 50, 50}, "other", true));
        ModalLoop::SetMainWindow(&main_);
    }
    // The script may hold references to locals of the test body, which are gone by now, and main_
    // is about to go with the fixture; neither may stay behind in ModalLoop.
    void TearDown() override {
        ModalLoop::SetScript(nullptr);
        ModalLoop::SetMainWindow(nullptr);
    }

    Window main_;
    Window other_;
};

// A dialog that ends when it is closed.
class Dialog : public Window {
public:
    // Read by the condition handed to ModalLoop::Run, which ends the loop once this is true.
    bool ended = false;

protected:
    void OnClose() override { ended = true; }
};

// The values are noted in the order main, other, outer while the outer dialog runs, then outer
// while the inner one runs, then outer and main after the inner one ended. The outer dialog must
// be given back at that point, but the main window must stay disabled until the outer loop ends
// too.
TEST_F(ModalLoopTest, NestedDialogsDisableEverythingBehindThemAndGiveItBackInTurn) {
    Dialog outer;
    Dialog inner;
    std::vector<bool> seen;
    int depth = 0;
    // Called for both loops, the second time from within the first call, so the dialog's address
    // tells which one is running.
    ModalLoop::SetScript([&](Window& dialog) {
        if (&dialog == &outer) {
            seen = {main_.IsWindowEnabled(), other_.IsWindowEnabled(), outer.IsWindowEnabled()};
            inner.SetOwner(ModalLoop::FindOwner(nullptr));
            ASSERT_TRUE(inner.Create(nullptr, RECT{0, 0, 20, 20}, "inner", false));
            ModalLoop::Run(inner, [&] { return inner.ended; });
            seen.push_back(outer.IsWindowEnabled());
            seen.push_back(main_.IsWindowEnabled());
            outer.ended = true;
        } else {
            // Read in the innermost loop, where both loops are counted, hence the 2 expected
            // below.
            depth = ModalLoop::GetDepth();
            seen.push_back(outer.IsWindowEnabled());
            inner.ended = true;
        }
    });
    outer.SetOwner(ModalLoop::FindOwner(nullptr));
    ASSERT_TRUE(outer.Create(nullptr, RECT{0, 0, 40, 40}, "outer", false));
    EXPECT_EQ(outer.GetOwner(), &main_);
    ModalLoop::Run(outer, [&] { return outer.ended; });
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false, true, false}));
    EXPECT_TRUE(main_.IsWindowEnabled());
    EXPECT_TRUE(other_.IsWindowEnabled());
    EXPECT_EQ(ModalLoop::GetDepth(), 0);
}

// Finds a box by its exact text among the visible top-level widgets, and returns null if there is
// none; a closed box that still awaits its deletion is not visible and so is not found.
QMessageBox* ShownBox(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->text() == text)
            return box;
    }
    return nullptr;
}

// A message box runs a modal loop of its own, which counts as one (what waits for the boxes to go
// sees it); a notice is shown and left, and goes away once closed.
TEST_F(ModalLoopTest, AMessageBoxCountsAsAModalLoopAndANoticeWaitsForNothing) {
    int depthInBox = -1;
    // Queued before the call because MessageBox returns only once the box is answered; the zero
    // timer fires as soon as the box's loop runs.
    QTimer::singleShot(0, [&] {
        depthInBox = ModalLoop::GetDepth();
        if (QMessageBox* box = ShownBox("asked"))
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(&main_, "asked", "caption", MB_OK), IDOK);
    EXPECT_EQ(depthInBox, 1);
    EXPECT_EQ(ModalLoop::GetDepth(), 0);

    ShowNotice("told", "caption");
    // A QPointer turns null when its object is deleted, which is what the last check relies on.
    const QPointer<QMessageBox> notice = ShownBox("told");
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(ModalLoop::GetDepth(), 0);
    notice->close();
    // What the program's loop does with a closed window's deferred deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(notice) << "the closed notice was never deleted";
}

// A box with a short text ("SID: 42" under "SID INFO") is as wide as its caption, as the dialogs
// are, so that the window manager shows the caption whole.
TEST_F(ModalLoopTest, AMessageBoxIsAtLeastAsWideAsItsCaption) {
    int width = 0;
    QByteArray png;
    QTimer::singleShot(0, [&] {
        QMessageBox* box = ShownBox("SID: 42");
        if (!box)
            return;
        // Measured and grabbed before the click, which dismisses the box.
        width = box->width();
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        box->grab().save(&buffer, "PNG");
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBox(nullptr, "SID: 42", "SID INFO", MB_OK), IDOK);
    EXPECT_GE(width, CaptionWidth("SID INFO"));
    // The picture goes through PNG bytes in memory to get from a Qt pixmap to a Bitmap. The span
    // only views the bytes of png, which outlives the call.
    const std::unique_ptr<Bitmap> shown = Bitmap::LoadFromMemory(
        std::span(reinterpret_cast<const uint8_t*>(png.constData()), static_cast<size_t>(png.size())));
    ASSERT_TRUE(shown) << "the box was never shown";
    EXPECT_TRUE(TheTovrik::testing::MatchesReferencePicture(*shown, "gui/message-box-sid-info.png"));

    ShowNotice("SID: 43", "SID INFO");
    const QPointer<QMessageBox> notice = ShownBox("SID: 43");
    ASSERT_TRUE(notice);
    EXPECT_GE(notice->width(), CaptionWidth("SID INFO"));
    notice->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A dialog that hides while the one it opens runs cannot keep that one above the main window:
// the shown window that owns it does.
TEST_F(ModalLoopTest, AHiddenParentHandsTheOwnershipToTheShownWindowThatOwnsIt) {
    Window hub;
    hub.SetOwner(&main_);
    ASSERT_TRUE(hub.Create(nullptr, RECT{0, 0, 40, 40}, "hub", true));
    // A shown parent is the owner itself; the search goes up to its owner only once it is hidden.
    EXPECT_EQ(ModalLoop::FindOwner(&hub), &hub);
    hub.ShowWindow(false);
    EXPECT_EQ(ModalLoop::FindOwner(&hub), &main_);
    // Nothing shown at all: the parent's own window still.
    main_.ShowWindow(false);
    EXPECT_EQ(ModalLoop::FindOwner(&hub), &hub);
}

// The exception leaves Run while the dialog has not ended, so the windows must be enabled again on
// the way out and not only after a normal end.
TEST_F(ModalLoopTest, AHandlerThatThrowsStillGivesTheWindowsBack) {
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 40, 40}, "dialog", false));
    ModalLoop::SetScript([](Window&) { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(ModalLoop::Run(dialog, [&] { return dialog.ended; }), std::runtime_error);
    EXPECT_TRUE(main_.IsWindowEnabled());
}

// The script returns without ending the dialog. Only OnClose sets the flag here, so a true value
// shows that Run closed the dialog itself instead of waiting for ever.
TEST_F(ModalLoopTest, ADialogLeftOpenByItsScriptIsClosed) {
    Dialog dialog;
    ASSERT_TRUE(dialog.Create(nullptr, RECT{0, 0, 40, 40}, "dialog", false));
    ModalLoop::SetScript([](Window&) {});
    ModalLoop::Run(dialog, [&] { return dialog.ended; });
    EXPECT_TRUE(dialog.ended);
}

// The owned object is still alive on the stack after its owner is deleted, but its window is gone,
// so its handle reads 0.
TEST_F(ModalLoopTest, AnOwnedWindowGoesWithItsOwner) {
    auto owner = std::make_unique<Window>();
    ASSERT_TRUE(owner->Create(nullptr, RECT{0, 0, 40, 40}, "owner", false));
    Window owned;
    owned.SetOwner(owner.get());
    ASSERT_TRUE(owned.Create(nullptr, RECT{0, 0, 20, 20}, "owned", false));
    owner.reset();
    EXPECT_EQ(owned.GetSafeHwnd(), 0u);
}

// Each row gives the id, the class, the text, the position and size, and the style. Ids 1 and 2
// are the values of IDOK and IDCANCEL, which ties those buttons to the dialog's two results.
constexpr DialogControl kControls[] = {
    {10, "edit", "", 5, 5, 60, 12, ES_AUTOHSCROLL},
    {11, "button", "Check", 5, 20, 60, 10, BS_AUTOCHECKBOX},
    {1, "button", "OK", 80, 5, 40, 14, BS_DEFPUSHBUTTON},
    {2, "button", "Cancel", 80, 22, 40, 14, 0},
};
constexpr DialogTemplate kTemplate = {"Test", "MS Sans Serif", 8, 130, 40, WS_POPUP | WS_CAPTION, kControls};

// Notes what the dialog reports, and takes the edit's text in OnOK, while the controls can still
// be asked.
class Client : public TemplateDialogClient {
public:
    void OnInitDialog(TemplateDialog& dialog) override { dialog.SetItemText(10, "start"); }
    void OnClicked(TemplateDialog& dialog, int id) override {
        // Packs the id and the check state into one number: a click that checks button 11 gives 11
        // * 10 + 1 = 111.
        clicks.push_back(id * 10 + dialog.IsDlgButtonChecked(id));
    }
    bool OnOK(TemplateDialog& dialog) override {
        text = dialog.GetItemText(10);
        return true;
    }
    std::vector<int> clicks;
    std::string text;
};

TEST_F(ModalLoopTest, ATemplateDialogEndsWithItsDefaultButtonOnEnterAndCancelsOnItsCloseBox) {
    Client client;
    Window* owner = nullptr;
    ModalLoop::SetScript([&](Window& window) {
        // The cast holds because the only loop run in this test while this script is set belongs
        // to a TemplateDialog.
        auto& dialog = static_cast<TemplateDialog&>(window);
        owner = dialog.GetOwner();
        const RECT check = dialog.GetItemRect(11);
        // Aims 5 pixels in from the left edge and halfway down, which is where the check box's
        // mark is.
        ScriptedInput::Click(dialog, POINT{check.left + 5, (check.top + check.bottom) / 2});
        ScriptedInput::PressKey(dialog, VK_RETURN);
    });
    TemplateDialog dialog(kTemplate, client);
    EXPECT_EQ(dialog.DoModal(nullptr), TemplateDialog::IDOK);
    // The one entry is the check box; Enter on the default button goes to OnOK and leaves no click
    // here.
    EXPECT_EQ(client.clicks, std::vector<int>{111});
    EXPECT_EQ(client.text, "start");
    EXPECT_EQ(owner, &main_);

    ModalLoop::SetScript([](Window& window) { ScriptedInput::CloseBox(window); });
    TemplateDialog again(kTemplate, client);
    EXPECT_EQ(again.DoModal(nullptr), TemplateDialog::IDCANCEL);
}

// A click-to-focus window manager gives the keyboard to a window clicked beside a modal dialog;
// that window takes no keys, so the keyboard goes back to the dialog, whose field then takes what
// is typed. Over a dialog's own dialog, the innermost one keeps it.
TEST_F(ModalLoopTest, AClickBesideAModalDialogLeavesTheKeyboardWithTheDialog) {
    main_.ShowWindow(true);
    // Waits for the dialog to be active, takes the activation away and clicks the main window,
    // then waits for the activation to return. The first wait matters because the main window must
    // take the activation from a dialog that really had it.
    auto clickBeside = [&](Window& dialog) {
        // Handles pending messages on each try, since a change of activation arrives as an event
        // and would otherwise never be seen.
        const auto active = [&] {
            GuiApplication::ProcessPendingMessages();
            return IsActiveWindow(dialog);
        };
        EXPECT_TRUE(SpinUntil(active, "the dialog to become the active window"));
        main_.SetActiveWindow();
        ScriptedInput::ClickAsWindowSystem(main_, POINT{150, 80});
        EXPECT_TRUE(SpinUntil(active, "the keyboard to come back to the dialog"));
    };
    Client client;
    Dialog inner;
    ModalLoop::SetScript([&](Window& window) {
        if (&window == &inner) {
            clickBeside(inner);
            inner.ended = true;
            return;
        }
        clickBeside(window);
        // Typed where the keyboard is now.
        if (Window* focus = Window::GetFocus())
            ScriptedInput::TypeAhead(*focus, "eur");
        // The inner dialog is opened from the outer one's script, so its loop runs nested and the
        // same script is called again for it.
        inner.SetOwner(ModalLoop::FindOwner(nullptr));
        ASSERT_TRUE(inner.Create(nullptr, RECT{0, 0, 20, 20}, "inner", false));
        ModalLoop::Run(inner, [&] { return inner.ended; });
        ScriptedInput::PressKey(window, VK_RETURN);
    });
    TemplateDialog dialog(kTemplate, client);
    EXPECT_EQ(dialog.DoModal(nullptr), TemplateDialog::IDOK);
    // The typed letters follow the initial text "start", so the field had the keyboard again and
    // its caret stood at the end.
    EXPECT_EQ(client.text, "starteur");
}

} // namespace
} // namespace TheTovrik::platform

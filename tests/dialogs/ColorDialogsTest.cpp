/*
 * Tests the colour button with its drop-down palette, the dialog that edits colour tables and the
 * one that sets an image view's colours. Modal windows would block a test, so a script is
 * installed first; the modal loop runs it with the open window, and it presses keys or cells until
 * that window closes. Palette cells, their order of use, the colour tables, the desktop size and
 * the active view are all shared state, which the fixture resets around each test. Stored settings
 * go to a test folder. The last test compares painted dialogs with stored pictures.
 */
#include "dialogs/CColorBtn.h"
#include "dialogs/ColorManagerDlg.h"
#include "dialogs/ScreenColorDlg.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"
#include "../platform/SettingsTestFolder.h"

#include "DialogFields.h"
#include "DialogPicture.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/ScreenColors.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace TheTovrik {
namespace {

using platform::COLORREF;
using platform::ModalLoop;
using platform::RECT;
using platform::RGB;
using Palette = CColorBtn::CColorBtnDlg;

// Starts the GUI application once, before the first test runs, because the windows made by the
// tests depend on it.
class GuiEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// Registered during static initialisation, before the tests are run. The test framework owns the
// object and deletes it; the variable exists only so that the call is made.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment());

BaseField& F(const BaseDialog& dialog, int32_t id) {
    return ::TheTovrik::testing::FieldOf(dialog, id);
}

void Click(const BaseDialog& dialog, int32_t id) {
    ::TheTovrik::testing::ClickField(dialog, id);
}

// Sends the press straight to the given window with coordinates relative to it, so a negative
// point is a press outside that window.
void PressAt(platform::Window& window, int x, int y) {
    window.SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(x, y));
}

// Takes the cells from 0 up and also kCellCount, the entry after the last cell, which is "Other".
platform::POINT CentreOf(int item) {
    const RECT rect = Palette::ItemRect(item);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The owner of a colour button: it counts the button's click notices.
class OwnerWindow final : public platform::Window {
public:
    // Destroys the window while this class is still whole, before its members and the base class
    // go.
    ~OwnerWindow() override { DestroyWindow(); }
    std::vector<int> commands;

protected:
    bool OnCommand(platform::WPARAM wParam, platform::LPARAM) override {
        // The low word of wParam is the id of the control that sent the notice.
        commands.push_back(static_cast<int>(wParam & 0xFFFF));
        return true;
    }
};

// A global, because the colour dialog handler is a plain function here and cannot capture. Zero,
// which is also black, makes PickColor report that the user chose nothing.
COLORREF pickedColor = 0;
bool PickColor(COLORREF& color) {
    color = pickedColor;
    return pickedColor != 0;
}

class ColorDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Palette::ResetShared();
        // The desktop keeps the address of screen_, so TearDown has to clear it before the fixture
        // is destroyed.
        platform::SetDesktopRectForTesting(&screen_);
        ColorManager::Instance().LoadFromRegistry("");
        ColorManager::Instance().SetActiveTable(0);
    }
    void TearDown() override {
        // Scripts, handlers and the screen source hold references to a test's locals, so all are
        // removed before another test can open a window.
        ModalLoop::SetScript(nullptr);
        platform::SetColorDialogHandler(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
        SetActiveScreenSource(nullptr);
        Palette::ResetShared();
        ColorManager::Instance().LoadFromRegistry("");
        ColorManager::Instance().SetActiveTable(0);
    }

    // Holds the settings for the life of the fixture, so the reload in TearDown still reads from
    // this folder.
    platform::testing::SettingsTestFolder settings_;
    RECT screen_{0, 0, 1280, 1024};
};

TEST_F(ColorDialogsTest, AChosenCellBecomesTheMostRecent) {
    Palette::MarkChosen(10);
    // Each cell holds its rank, 1 for the most recent and 20 for the least. Cell 10 had rank 20,
    // so every other cell moves down by one: cell 0 goes from 1 to 2 and cell 11 from 18 to 19.
    const std::array<uint8_t, 20> expected = {2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 1, 19, 17, 15, 13, 11, 9, 7, 5, 3};
    EXPECT_EQ(Palette::Recency(), expected);
    // The most recent one chosen again changes nothing.
    Palette::MarkChosen(10);
    EXPECT_EQ(Palette::Recency(), expected);
}

TEST_F(ColorDialogsTest, AnOtherColourSelectsItsCellOrReplacesTheLeastRecent) {
    const std::array<COLORREF, 20> colors = Palette::Colors();
    // Red is already in cell 13, so that cell is only marked as used and no colour is replaced.
    // Its old rank was 14; cells ranked above it move down by one, and cell 10 keeps rank 20.
    EXPECT_EQ(Palette::TakeOtherColor(RGB(255, 0, 0)), 13);
    EXPECT_EQ(Palette::Colors(), colors);
    EXPECT_EQ(Palette::Recency()[13], 1);
    // Cell 10 was the least recently used.
    EXPECT_EQ(Palette::TakeOtherColor(RGB(1, 2, 3)), 10);
    EXPECT_EQ(Palette::Colors()[10], RGB(1, 2, 3));
    EXPECT_EQ(Palette::Recency()[10], 1);
    EXPECT_EQ(Palette::Recency()[13], 2);
    // The next new colour goes to whichever cell is now the least recently used.
    const auto& recency = Palette::Recency();
    // Found before the next call, which changes the ranks. Here it is cell 9: it had rank 19 and
    // moved to 20 when cell 10 was chosen.
    const size_t oldest = static_cast<size_t>(std::find(recency.begin(), recency.end(), 20) - recency.begin());
    EXPECT_EQ(Palette::TakeOtherColor(RGB(4, 5, 6)), static_cast<int>(oldest));
}

TEST_F(ColorDialogsTest, ThePaletteOpensBelowItsButtonOrAboveItAndStaysOnTheScreen) {
    const platform::SIZE size{114, 118};
    // Below the first button the palette ends at 122 + 118 = 240. Below the second it would end at
    // 1090, past 1024, so it goes above, at 950 - 118 = 832. At the right edge 1200 + 114 is past
    // 1280, so the left side moves back to 1280 - 114 = 1166. The last case needs both.
    const struct {
        RECT button;
        RECT expected;
    } cases[] = {
        {{100, 100, 180, 122}, {100, 122, 214, 240}},
        {{100, 950, 180, 972}, {100, 832, 214, 950}},
        {{1200, 100, 1280, 122}, {1166, 122, 1280, 240}},
        {{1200, 950, 1280, 972}, {1166, 832, 1280, 950}},
    };
    for (const auto& c : cases) {
        const RECT placed = Palette::Place(c.button, size, screen_);
        EXPECT_EQ(placed.left, c.expected.left) << c.button.left << "," << c.button.top;
        EXPECT_EQ(placed.top, c.expected.top) << c.button.left << "," << c.button.top;
        EXPECT_EQ(placed.right, c.expected.right);
        EXPECT_EQ(placed.bottom, c.expected.bottom);
    }
}

TEST_F(ColorDialogsTest, TheButtonTakesTheChosenColourAndAlwaysTellsItsOwner) {
    OwnerWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 200, 100}, "Owner"));
    CColorBtn button;
    ASSERT_TRUE(button.Create(&owner, RECT{10, 10, 90, 32}, 7, "Color"));
    EXPECT_EQ(button.GetColor(), RGB(255, 255, 255));

    int answer = 0;
    // The script captures answer by reference, so one script serves all three clicks; each Click()
    // returns only after the palette has closed.
    ModalLoop::SetScript([&](platform::Window& palette) {
        const platform::POINT point = answer < 0 ? platform::POINT{-5, -5} : CentreOf(answer);
        PressAt(palette, point.x, point.y);
    });
    answer = 4;
    button.Click();
    EXPECT_EQ(button.GetColor(), RGB(0, 0, 128));
    EXPECT_EQ(Palette::Recency()[4], 1);
    // A press outside closes the palette; the colour stays.
    answer = -1;
    button.Click();
    EXPECT_EQ(button.GetColor(), RGB(0, 0, 128));
    // "Other": the system dialog's colour, new, goes to the least recently used cell.
    platform::SetColorDialogHandler(&PickColor);
    pickedColor = RGB(10, 20, 30);
    answer = CColorBtn::kCellCount;
    button.Click();
    EXPECT_EQ(button.GetColor(), RGB(10, 20, 30));
    EXPECT_EQ(Palette::Colors()[10], RGB(10, 20, 30));
    // One notice per click, including the one that chose no colour, so an owner cannot take a
    // notice as proof of a change.
    EXPECT_EQ(owner.commands, (std::vector<int>{7, 7, 7}));
}

// Escape closes the open palette as a press outside does: no colour is chosen, and the owner still
// hears the click.
TEST_F(ColorDialogsTest, EscapeClosesThePaletteWithoutAColour) {
    OwnerWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 200, 100}, "Owner"));
    CColorBtn button;
    ASSERT_TRUE(button.Create(&owner, RECT{10, 10, 90, 32}, 7, "Color"));
    bool closed = false;
    ModalLoop::SetScript([&](platform::Window& palette) {
        platform::ScriptedInput::PressKey(palette, platform::VK_ESCAPE);
        // Read right after the key and before the fallback press, which closes the palette as well
        // and would hide a failure.
        closed = !palette.IsWindowVisible();
        // A palette left open would hold the test: a press outside ends it either way.
        if (!closed)
            PressAt(palette, -5, -5);
    });
    button.Click();
    EXPECT_TRUE(closed) << "Escape left the palette open";
    EXPECT_EQ(button.GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(owner.commands, std::vector<int>{7});
}

// The palette is a drop-down: a press anywhere outside it, here on the owner's window, closes it
// without a colour, as the window system delivers the press.
TEST_F(ColorDialogsTest, APressOutsideThePaletteClosesItWithoutAColour) {
    OwnerWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, RECT{0, 0, 300, 300}, "Owner"));
    CColorBtn button;
    ASSERT_TRUE(button.Create(&owner, RECT{10, 10, 90, 32}, 7, "Color"));
    bool closed = false;
    ModalLoop::SetScript([&](platform::Window& palette) {
        // The click goes to the owner through the window system's path, not to the palette as
        // PressAt sends it. The point is well away from the button, so the click cannot open the
        // palette again.
        platform::ScriptedInput::ClickAsWindowSystem(owner, platform::POINT{250, 250});
        closed = !palette.IsWindowVisible();
        if (!closed)
            PressAt(palette, -5, -5);
    });
    button.Click();
    EXPECT_TRUE(closed) << "a press outside left the palette open";
    EXPECT_EQ(button.GetColor(), RGB(255, 255, 255));
    EXPECT_EQ(owner.commands, std::vector<int>{7});
}

TEST_F(ColorDialogsTest, CancelAfterPreviewRestoresTheStoredTablesAndTheTable) {
    namespace L = ColorManagerLayout;
    ColorManager& colors = ColorManager::Instance();
    const COLORREF stored = colors.GetColor(5);
    ColorManagerDlg dialog;
    ModalLoop::SetScript([&](platform::Window&) {
        ASSERT_NE(dialog.GetColorButton(), nullptr);
        EXPECT_FALSE(F(dialog, L::kChangeScreenColor).IsEnabled());
        auto& items = dynamic_cast<ListField&>(F(dialog, L::kItem));
        items.SelectIndex(5);
        // Selecting an index in code does not tell the dialog, so the event a user's choice would
        // raise is passed on by hand. The same holds for the scheme list below.
        dialog.OnFieldEvent(&items);
        EXPECT_EQ(dialog.GetSelectedEntry(), 5);
        EXPECT_EQ(dialog.GetColorButton()->GetColor(), stored);
        dialog.GetColorButton()->SetColor(RGB(1, 2, 3));
        Click(dialog, L::kPreview);
        // Preview writes to the shared colour tables at once, while the dialog is still open. That
        // is why Cancel has to put back the colour as well as the active table.
        EXPECT_EQ(colors.GetColor(5), RGB(1, 2, 3));
        auto& schemes = dynamic_cast<ListField&>(F(dialog, L::kScheme));
        schemes.SelectIndex(1);
        dialog.OnFieldEvent(&schemes);
        EXPECT_EQ(colors.GetActiveTable(), 1);
        Click(dialog, L::kCancel);
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(colors.GetActiveTable(), 0);
    EXPECT_EQ(colors.GetColor(5), stored);
}

// Escape is the dialog's even while its colour button has the keyboard; Enter there is the
// button's, not the dialog's OK.
TEST_F(ColorDialogsTest, EscapeWhileTheColourButtonHasTheKeyboardCancelsTheDialog) {
    ColorManager& colors = ColorManager::Instance();
    const COLORREF stored = colors.GetColor(5);
    ColorManagerDlg dialog;
    // Starts as true so that the test fails if the script never gets as far as pressing Enter.
    bool endedByEnter = true;
    ModalLoop::SetScript([&](platform::Window&) {
        CColorBtn* button = dialog.GetColorButton();
        ASSERT_NE(button, nullptr);
        button->SetColor(RGB(1, 2, 3));
        button->SetFocus();
        platform::ScriptedInput::PressKey(dialog, platform::VK_RETURN);
        endedByEnter = dialog.IsEnded();
        platform::ScriptedInput::PressKey(dialog, platform::VK_ESCAPE);
        ASSERT_TRUE(dialog.IsEnded()) << "Escape on the colour button left the dialog open";
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_FALSE(endedByEnter);
    EXPECT_EQ(colors.GetColor(5), stored);
}

// Opened and made active as the window system does, the dialog keeps the keyboard itself: its
// colour button, the first of its windows the toolkit would hand it to, has it only once chosen,
// and Enter is the dialog's OK.
TEST_F(ColorDialogsTest, TheDialogOpensWithTheKeyboardOnItselfAndEnterIsItsOk) {
    ColorManagerDlg dialog;
    platform::Window* keyboard = nullptr;
    ModalLoop::SetScript([&](platform::Window&) {
        dialog.SetActiveWindow();
        // Activation may move the keyboard through queued messages, so these run before the focus
        // is read.
        platform::GuiApplication::ProcessPendingMessages();
        keyboard = dialog.GetFocusInTopLevel();
        platform::ScriptedInput::PressKey(dialog, platform::VK_RETURN);
        // If Enter does not end the dialog, this does, so the test fails on the result -1 instead
        // of waiting forever.
        if (!dialog.IsEnded())
            dialog.EndDialog(-1);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    EXPECT_NE(keyboard, dialog.GetColorButton()) << "the colour button took the keyboard as the dialog opened";
}

TEST_F(ColorDialogsTest, OkStoresTheTablesAndTheChosenTable) {
    namespace L = ColorManagerLayout;
    ColorManager& colors = ColorManager::Instance();
    ColorManagerDlg dialog;
    ModalLoop::SetScript([&](platform::Window&) {
        auto& schemes = dynamic_cast<ListField&>(F(dialog, L::kScheme));
        schemes.SelectIndex(1);
        dialog.OnFieldEvent(&schemes);
        // The palette's choice reaches the entry at once.
        ModalLoop::SetScript([](platform::Window& palette) {
            // Cell 13 is the red one, and the entry selected when the dialog opens is 0, so red is
            // expected in entry 0 of table 1.
            const platform::POINT point = CentreOf(13);
            PressAt(palette, point.x, point.y);
        });
        // The click opens the palette in a second modal loop inside the dialog's own, which is why
        // the script was replaced just before; the outer one would have treated the palette as the
        // dialog.
        dialog.GetColorButton()->Click();
        EXPECT_EQ(colors.GetColor(0), RGB(255, 0, 0));
        Click(dialog, L::kOk);
    });
    EXPECT_EQ(dialog.DoModal(), 1);
    // The default of -1 tells a missing setting from a stored table number.
    EXPECT_EQ(GetProfileInt("", "ColorStyle", -1), 1);
    colors.SetActiveTable(1);
    // Overwrites the colour in memory first, so that red after the reload can only have come from
    // the stored settings.
    colors.SetColor(0, RGB(9, 9, 9));
    ASSERT_TRUE(colors.LoadFromRegistry(""));
    EXPECT_EQ(colors.GetColor(0), RGB(255, 0, 0));
}

// An image view's screen colours, as the screen colour dialog changes them.
class FakeScreen final : public ScreenColors {
public:
    int GetScreenBackgroundColor() const override { return background; }
    int GetScreenForegroundColor() const override { return foreground; }
    void SetScreenBackgroundColor(int index) override { background = index; }
    void SetScreenForegroundColor(int index) override { foreground = index; }
    void RepaintNow() override { ++repaints; }
    // Colours are table indexes. Background 71 is the first background button, so the button three
    // further on gives 74; foreground 80 is the second foreground button, so the first one stands
    // for 79.
    int background = 71;
    int foreground = 80;
    int repaints = 0;
};

TEST_F(ColorDialogsTest, ScreenColoursFollowTheActiveViewAndCancelRestoresThem) {
    namespace L = ScreenColorLayout;
    FakeScreen screen;
    ScreenColors* active = &screen;
    // The source reads the pointer at each call, so assigning active is enough to switch views or
    // go back.
    SetActiveScreenSource([&] { return active; });
    ScreenColorDlg dialog;
    EXPECT_EQ(F(dialog, L::kFirstBackground).GetTitle(), ScreenColorDlg::kSelected);
    EXPECT_EQ(F(dialog, L::kFirstForeground + 1).GetTitle(), ScreenColorDlg::kSelected);
    // The buttons stand at 312 below the colour fields and move up to 88 when those are hidden.
    EXPECT_EQ(F(dialog, L::kOk).GetTop(), 312);
    Click(dialog, L::kFirstBackground + 3);
    EXPECT_EQ(screen.background, 74);
    EXPECT_EQ(screen.repaints, 1);
    EXPECT_EQ(F(dialog, L::kFirstBackground + 3).GetTitle(), ScreenColorDlg::kSelected);
    EXPECT_EQ(F(dialog, L::kFirstBackground).GetTitle(), "");

    // Another view active: nothing changes, the colours hide.
    FakeScreen other;
    active = &other;
    // The dialog looks up the active view before it applies a choice. As it is no longer the view
    // the dialog started with, the choice is dropped and the colours hide.
    Click(dialog, L::kFirstForeground + 4);
    EXPECT_EQ(screen.foreground, 80);
    EXPECT_FALSE(F(dialog, L::kFirstForeground).IsVisible());
    EXPECT_EQ(F(dialog, L::kCancel).GetTop(), 88);
    // The dialog looks again by itself while it is open.
    active = &screen;
    // The timer message needs a real window. It is sent directly, so the test does not have to
    // wait for the interval.
    ASSERT_TRUE(dialog.CreateIndirect(nullptr));
    dialog.SendMessage(platform::WM_TIMER, ScreenColorDlg::kRefreshTimer);
    EXPECT_TRUE(F(dialog, L::kFirstForeground).IsVisible());
    EXPECT_EQ(F(dialog, L::kCancel).GetTop(), 312);
    // Cancel puts back the background the view had when the dialog was made, 71, in place of the
    // chosen 74.
    Click(dialog, L::kCancel);
    EXPECT_EQ(screen.background, 71);
    EXPECT_EQ(dialog.GetResult(), 2);
}

// No screen source is set, which the dialog treats like a view that is not active: the colours are
// hidden and OK still ends it with 1.
TEST_F(ColorDialogsTest, WithoutAnActiveViewOnlyOkAndCancelShow) {
    namespace L = ScreenColorLayout;
    ScreenColorDlg dialog;
    EXPECT_FALSE(F(dialog, L::kBackgroundFrame).IsVisible());
    EXPECT_FALSE(F(dialog, L::kFirstBackground + 7).IsVisible());
    EXPECT_EQ(F(dialog, L::kOk).GetTop(), 88);
    Click(dialog, L::kOk);
    EXPECT_EQ(dialog.GetResult(), 1);
}

TEST_F(ColorDialogsTest, LooksAsItShould) {
    namespace L = ColorManagerLayout;
    ColorManagerDlg dialog;
    auto& items = dynamic_cast<ListField&>(F(dialog, L::kItem));
    items.SelectIndex(71);
    dialog.OnFieldEvent(&items);
    // The colour button where the dialog's window puts it, inside that window.
    RECT place{};
    RECT client{};
    platform::ModalLoop::SetScript([&](platform::Window&) {
        // The button's window exists only while the dialog is open, so its place is copied out
        // here. Without a button, place stays empty and the width check after the loop stops the
        // test.
        if (CColorBtn* colorButton = dialog.GetColorButton())
            place = colorButton->GetWindowRect();
        client = dialog.GetClientRect();
        dialog.EndDialog(2);
    });
    dialog.DoModal();
    platform::ModalLoop::SetScript(nullptr);
    ASSERT_GT(place.Width(), 0);
    EXPECT_GE(place.left, client.left);
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);
    // The dialog has already ended, so the picture is painted from its fields; the colour button's
    // face is added separately below.
    std::unique_ptr<platform::Bitmap> picture = ::TheTovrik::testing::PaintedDialog(dialog, 383, 180);
    {
        // The colour button where the dialog puts it, and beside the dialog's buttons the three
        // faces of a button and the palette.
        std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
        dc->SelectBitmap(picture.get());
        const RECT& list = items.GetRect();
        CColorBtn button;
        button.SetColor(ColorManager::Instance().GetColor(71));
        // A button draws in its own client area.
        const auto face = [&](int left, int top, int width, bool pushed, bool disabled) {
            // DrawItem gets a rectangle that starts at 0,0, so moving the origin is what puts each
            // face in its place.
            dc->SetViewportOrg(left, top);
            button.DrawItem(*dc, RECT{0, 0, width, list.Height()}, pushed, disabled);
        };
        face(place.left, place.top, place.Width(), false, false);
        face(10, 130, 60, true, false);
        face(75, 130, 60, false, true);
        dc->SetViewportOrg(0, 0);
        // The bitmap is taken out of the DC before the DC is destroyed and before the picture is
        // compared.
        dc->SelectBitmap(nullptr);
    }
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*picture, "gui/color-manager-dialog.png"));

    const platform::SIZE size = Palette::PaletteSize();
    auto palette = platform::Bitmap::CreateCompatible(size.cx, size.cy);
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(palette.get());
    // Draws from the shared cells and their order alone, with no palette window open; the
    // fixture's reset makes the picture the same on every run.
    Palette::Draw(*dc);
    dc->SelectBitmap(nullptr);
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*palette, "gui/color-palette.png"));
}

} // namespace
} // namespace TheTovrik

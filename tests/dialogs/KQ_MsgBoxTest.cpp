/*
 * Tests the message box at three levels: the embedded layout it is built from, the fields as the
 * constructor arranges them, and the result the running box returns. Many tests stop after
 * construction, because by then the box has its texts, its visible buttons and their final places.
 * Boxes that run are ended by PressingBox, which sends a field event during initialisation, or by
 * a ModalLoop script with clicks and keys. The desktop rectangle, the host and the script are
 * shared by the whole process, so whoever sets one has to take it back.
 */
#include "dialogs/KQ_MsgBox.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"
#include "DialogPicture.h"

#include "../platform/SettingsTestFolder.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/MsgBoxHost.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/InterfaceDefinition.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/MessageBox.h"
#include "views/BaseFrame.h"
#include "controls/BaseDialog.h"

#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Layout = MessageBoxLayout;

// Starts the GUI application before the first test, since building and painting a box rely on it.
class KQ_MsgBoxEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// Registration happens while this constant is initialised, before the tests run; GoogleTest then
// owns the environment.
[[maybe_unused]] ::testing::Environment* const kQ_MsgBoxEnvironment =
    ::testing::AddGlobalTestEnvironment(new KQ_MsgBoxEnvironment());

// Holds width and height as the layout does, unlike platform::RECT with its right and bottom
// edges. The defaulted comparison lets a test check all four numbers at once.
struct Rect {
    int left, top, width, height;
    bool operator==(const Rect&) const = default;
};

Rect RectOf(const BaseField& field) {
    return {field.GetLeft(), field.GetTop(), field.GetWidth(), field.GetHeight()};
}

// Presses one button as soon as the box is up, so that DoModal returns at once.
class PressingBox : public KQ_MsgBox {
public:
    using KQ_MsgBox::KQ_MsgBox;
    bool OnInitDialog() override {
        KQ_MsgBox::OnInitDialog();
        // The caption is noted here, while the box's window exists, because the tests look at it
        // after DoModal has returned.
        caption = GetWindowText();
        OnFieldEvent(GetFieldList()->FindField(press));
        // If the pressed field did not end the box, it is ended with -7, a value none of the
        // buttons answers with. DoModal thus returns in either case, and the result tells which of
        // the two happened.
        if (!IsEnded())
            EndDialog(-7);
        return true;
    }
    // The id of the field to press; it has to be set before DoModal.
    int32_t press = 0;
    std::string caption;
};

class KQ_MsgBoxTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetDesktopRectForTesting(&screen); }
    void TearDown() override {
        platform::SetDesktopRectForTesting(nullptr);
        // The host is kept as a static pointer and some tests set it to a local object, which is
        // gone by now; the next box must not call it.
        KQ_MsgBox::SetHost(nullptr);
    }

    static BaseField& Field(const KQ_MsgBox& box, int32_t id) {
        BaseField* field = box.GetFieldList()->FindField(id);
        EXPECT_NE(field, nullptr) << id;
        return *field;
    }
    // The texts of the three buttons, "" for a hidden one.
    static std::vector<std::string> Buttons(const KQ_MsgBox& box) {
        // The result has three entries in the order left, middle, right, so the place of a text
        // tells which button carries it.
        std::vector<std::string> texts;
        for (int32_t id : {Layout::kLeftButton, Layout::kMiddleButton, Layout::kRightButton}) {
            const BaseField& button = Field(box, id);
            texts.push_back(button.IsVisible() ? button.GetTitle() : "");
        }
        return texts;
    }

    platform::testing::SettingsTestFolder settings;
    platform::RECT screen{0, 0, 1000, 800};
};

TEST_F(KQ_MsgBoxTest, TheEmbeddedLayoutHoldsTheDesignedFields) {
    // The layout has to be registered before the loader can find it by name.
    Layout::Register();
    InterfaceLoader loader(InterfaceSource::Resources, -1);
    std::unique_ptr<KQInterface> iface = loader.LoadByName("MessageBox");
    ASSERT_NE(iface, nullptr);
    ASSERT_NE(iface->GetDefinition(), nullptr);
    EXPECT_EQ(iface->GetDefinition()->GetKind(), 4);
    EXPECT_EQ(iface->GetIntOr(0, 0, -1), 4);
    EXPECT_EQ(iface->GetIntOr(0, 19, -1), 71);
    EXPECT_EQ(iface->GetIntOr(0, 18, -1), 79);
    EXPECT_EQ(iface->GetIntOr(0, 17, -1), 43);
    EXPECT_EQ(iface->GetIntOr(0, 16, -1), 51);

    // Each row is one field of the layout; the loop below shows which attribute number holds which
    // column.
    struct Expected {
        int32_t id, type, left, top, width, height, visible, order;
        const char* text;
    };
    // The three buttons are hidden in the layout itself, and the box shows those it needs. The
    // four lines frame the text: the bottom one starts at 58, which is the text's end at 11 + 50
    // less its own height of 3.
    const Expected expected[] = {
        {1, 25, 21, 80, 107, 49, 0, 10, "=0"},
        {2, 25, 144, 80, 107, 49, 0, 20, "%OK"},
        {3, 25, 266, 80, 107, 49, 0, 30, "%Cancel"},
        {4, 25, 6, 11, 373, 50, 1, 40, "Are you sure?\n of this decision"},
        {100, 0, 8, 11, 370, 3, 1, 50, ""},
        {101, 0, 8, 58, 370, 3, 1, 60, ""},
        {102, 0, 375, 11, 5, 50, 1, 70, ""},
        {103, 0, 4, 11, 5, 50, 1, 80, ""},
    };
    // None of the expected numbers is -1, so a missing number fails through its fallback. For the
    // four lines, a missing text and an empty one pass alike.
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(iface->GetIntOr(e.id, 0, -1), e.type);
        EXPECT_EQ(iface->GetIntOr(e.id, 1, -1), e.left);
        EXPECT_EQ(iface->GetIntOr(e.id, 2, -1), e.top);
        EXPECT_EQ(iface->GetIntOr(e.id, 3, -1), e.width);
        EXPECT_EQ(iface->GetIntOr(e.id, 4, -1), e.height);
        EXPECT_EQ(iface->GetIntOr(e.id, 8, -1), e.visible);
        EXPECT_EQ(iface->GetIntOr(e.id, 24, -1), e.order);
        EXPECT_STREQ(iface->GetStringOr(e.id, 8000, ""), e.text);
    }
    EXPECT_EQ(iface->GetIntOr(4, 19, -1), 71);
    EXPECT_EQ(iface->GetIntOr(4, 18, -1), 79);
}

TEST_F(KQ_MsgBoxTest, TheFieldPeersBuildTheLayoutsFrame) {
    KQ_MsgBox box("Saved.", "Workspace", nullptr);
    ASSERT_NE(box.GetFieldList(), nullptr);
    // The same numbers as fields 100 to 103 of the embedded layout: a single line of text leaves
    // the frame as designed.
    EXPECT_EQ(RectOf(Field(box, Layout::kTopLine)), (Rect{8, 11, 370, 3}));
    EXPECT_EQ(RectOf(Field(box, Layout::kBottomLine)), (Rect{8, 58, 370, 3}));
    EXPECT_EQ(RectOf(Field(box, Layout::kRightLine)), (Rect{375, 11, 5, 50}));
    EXPECT_EQ(RectOf(Field(box, Layout::kLeftLine)), (Rect{4, 11, 5, 50}));
    EXPECT_EQ(box.GetFieldList()->GetRootField().GetTitle(), "Workspace");
}

TEST_F(KQ_MsgBoxTest, TheOkBoxShowsPlainOkInTheMiddle) {
    KQ_MsgBox box("Unable to save the workspace.", "Workspace", nullptr);
    // The layout's middle button says "%OK"; the box built without flags replaces that with plain
    // "OK".
    EXPECT_EQ(Buttons(box), (std::vector<std::string>{"", "OK", ""}));
    EXPECT_EQ(Field(box, Layout::kText).GetTitle(), "Unable to save the workspace.");
    EXPECT_EQ(box.GetFieldList()->GetRootField().GetTitle(), "Workspace");
}

TEST_F(KQ_MsgBoxTest, EachButtonSetShowsItsButtons) {
    struct Case {
        bool yes, no, cancel, ok;
        std::vector<std::string> buttons;
    };
    // Two buttons take the middle and right places and leave the left one hidden. "%OK" and
    // "%Cancel" are the layout's own texts, left in place, while "Yes", "No" and the plain "OK"
    // are put in by the box.
    const Case cases[] = {
        {true, true, true, false, {"Yes", "No", "%Cancel"}},
        {true, true, false, false, {"", "Yes", "No"}},
        {false, false, true, true, {"", "%OK", "%Cancel"}},
        {false, false, false, true, {"", "OK", ""}},
    };
    for (const Case& c : cases) {
        KQ_MsgBox box("Question", "Caption", c.yes, c.no, c.cancel, c.ok, nullptr);
        EXPECT_EQ(Buttons(box), c.buttons) << c.yes << c.no << c.cancel << c.ok;
    }
}

TEST_F(KQ_MsgBoxTest, ABoxWithoutAnAnswerButtonStillGetsOk) {
    // Cancel alone is not enough of an answer: the flag is dropped and the box becomes the plain
    // OK box.
    KQ_MsgBox box("Question", "Caption", false, false, true, false, nullptr);
    EXPECT_EQ(Buttons(box), (std::vector<std::string>{"", "OK", ""}));
}

TEST_F(KQ_MsgBoxTest, ButtonsEndTheModalBoxWithTheirResults) {
    struct Case {
        bool yes, no, cancel, ok;
        int32_t press;
        int result;
    };
    // The ids 1, 2 and 3 are the left, middle and right buttons. The answer depends on the flags
    // and not on the button alone: the middle one means No among three buttons, Yes in a Yes/No
    // box and OK next to Cancel.
    const Case cases[] = {
        {true, true, true, false, 1, platform::IDYES},     {true, true, true, false, 2, platform::IDNO},
        {true, true, true, false, 3, platform::IDCANCEL},  {true, true, false, false, 2, platform::IDYES},
        {true, true, false, false, 3, platform::IDNO},     {false, false, true, true, 2, platform::IDOK},
        {false, false, true, true, 3, platform::IDCANCEL}, {false, false, false, true, 2, platform::IDOK},
    };
    for (const Case& c : cases) {
        PressingBox box("Question", "Caption", c.yes, c.no, c.cancel, c.ok, nullptr);
        box.press = c.press;
        EXPECT_EQ(box.DoModal(), c.result) << c.yes << c.no << c.cancel << c.ok << " button " << c.press;
    }
}

TEST_F(KQ_MsgBoxTest, TheOkBoxAnswersOkAndTakesItsCaption) {
    PressingBox box("Done", "Mail", nullptr);
    box.press = Layout::kMiddleButton;
    EXPECT_EQ(box.DoModal(), platform::IDOK);
    EXPECT_EQ(box.caption, "Mail");
}

TEST_F(KQ_MsgBoxTest, OtherFieldsDoNotEndTheBox) {
    for (int32_t id : {Layout::kText, Layout::kTopLine, Layout::kLeftLine}) {
        PressingBox box("Question", "Caption", true, true, true, false, nullptr);
        box.press = id;
        // -7 is the value PressingBox falls back to, so it shows that the event on this field left
        // the box open.
        EXPECT_EQ(box.DoModal(), -7) << id;
    }
    KQ_MsgBox box("Question", "Caption", nullptr);
    // ResultOfButton gives 0 for a field that is not a button, and an event without a field is
    // ignored.
    EXPECT_EQ(box.ResultOfButton(Layout::kText), 0);
    box.OnFieldEvent(nullptr);
    EXPECT_FALSE(box.IsEnded());
}

TEST_F(KQ_MsgBoxTest, EscapeCancelsTheBox) {
    KQ_MsgBox box("Question", "Caption", true, true, false, false, nullptr);
    // The window is made without a modal loop, so the key message can be sent directly and the end
    // state read from the box. Escape answers with Cancel although this box shows no Cancel
    // button.
    ASSERT_TRUE(box.CreateIndirect(nullptr));
    box.SendMessage(platform::WM_KEYDOWN, platform::VK_ESCAPE, 1);
    EXPECT_TRUE(box.IsEnded());
    EXPECT_EQ(box.GetResult(), platform::IDCANCEL);
}

TEST_F(KQ_MsgBoxTest, UpToTwoLinesKeepTheDesignedLayout) {
    // Empty lines do not count: the last text has six line breaks in places but two lines with
    // content, so nothing grows.
    for (const char* text : {"One line", "First\nSecond", "\nFirst\n\n\nSecond\n"}) {
        KQ_MsgBox box(text, "Caption", true, true, true, false, nullptr);
        SCOPED_TRACE(text);
        EXPECT_EQ(RectOf(Field(box, Layout::kText)), (Rect{6, 11, 373, 50}));
        EXPECT_EQ(RectOf(Field(box, Layout::kBottomLine)), (Rect{8, 58, 370, 3}));
        EXPECT_EQ(RectOf(Field(box, Layout::kRightLine)), (Rect{375, 11, 5, 50}));
        EXPECT_EQ(RectOf(Field(box, Layout::kLeftLine)), (Rect{4, 11, 5, 50}));
        EXPECT_EQ(RectOf(Field(box, Layout::kLeftButton)), (Rect{21, 80, 107, 49}));
        EXPECT_EQ(RectOf(Field(box, Layout::kMiddleButton)), (Rect{144, 80, 107, 49}));
        EXPECT_EQ(RectOf(Field(box, Layout::kRightButton)), (Rect{266, 80, 107, 49}));
    }
}

TEST_F(KQ_MsgBoxTest, ThreeLinesGrowTheTextAreaAndMoveTheButtons) {
    // Both texts have three lines with content; the blank ones in the second are not counted.
    for (const char* text : {"One\nTwo\nThree", "\nOne\n\nTwo\nThree\n"}) {
        KQ_MsgBox box(text, "Caption", true, true, true, false, nullptr);
        SCOPED_TRACE(text);
        // Each line is worth half the designed height, so three lines need 3 * 25 = 75. The side
        // lines grow with the text, and the bottom line moves down by the added 25, from 58 to 83.
        EXPECT_EQ(RectOf(Field(box, Layout::kText)), (Rect{6, 11, 373, 75}));
        EXPECT_EQ(RectOf(Field(box, Layout::kRightLine)), (Rect{375, 11, 5, 75}));
        EXPECT_EQ(RectOf(Field(box, Layout::kLeftLine)), (Rect{4, 11, 5, 75}));
        EXPECT_EQ(RectOf(Field(box, Layout::kBottomLine)), (Rect{8, 83, 370, 3}));
        EXPECT_EQ(RectOf(Field(box, Layout::kTopLine)), (Rect{8, 11, 370, 3}));
        // The buttons do not move by the same 25: they go to 10 below the end of the text, 11 + 75
        // + 10 = 96.
        EXPECT_EQ(RectOf(Field(box, Layout::kLeftButton)), (Rect{21, 96, 107, 49}));
        EXPECT_EQ(RectOf(Field(box, Layout::kMiddleButton)), (Rect{144, 96, 107, 49}));
        EXPECT_EQ(RectOf(Field(box, Layout::kRightButton)), (Rect{266, 96, 107, 49}));
    }
}

TEST_F(KQ_MsgBoxTest, FiveLinesGrowByHalfTheDesignedHeightEach) {
    KQ_MsgBox box("1\n2\n3\n4\n5", "Caption", nullptr);
    // Five lines give 5 * 25 = 125. The bottom line follows to 58 + 75 = 133 and the buttons to 11
    // + 125 + 10 = 146.
    EXPECT_EQ(Field(box, Layout::kText).GetHeight(), 125);
    EXPECT_EQ(Field(box, Layout::kBottomLine).GetTop(), 133);
    EXPECT_EQ(Field(box, Layout::kMiddleButton).GetTop(), 146);
}

TEST_F(KQ_MsgBoxTest, OnlyTheOkBoxTurnsCarriageReturnsIntoBlanks) {
    KQ_MsgBox okBox("Line one\r\nLine two", "Caption", nullptr);
    EXPECT_EQ(Field(okBox, Layout::kText).GetTitle(), "Line one \nLine two");
    // This box shows the same single OK button, but it comes from the constructor with flags,
    // which leaves the carriage return in the text.
    KQ_MsgBox flagged("Line one\r\nLine two", "Caption", false, false, false, true, nullptr);
    EXPECT_EQ(Field(flagged, Layout::kText).GetTitle(), "Line one\r\nLine two");
}

// The box's fields painted on its background, as the dialog shows them.
std::unique_ptr<platform::Bitmap> Painted(const KQ_MsgBox& box) {
    // The designed fields end at 380 across and 129 down, so this size fits boxes that have
    // neither widened nor grown.
    return ::TheTovrik::testing::PaintedDialog(box, 390, 140);
}

TEST_F(KQ_MsgBoxTest, EachButtonSetIsPaintedWithItsTextAndButtons) {
    struct Case {
        bool yes, no, cancel, ok;
        const char* picture;
    };
    const Case cases[] = {
        {true, true, true, false, "gui/message-box-yes-no-cancel.png"},
        {true, true, false, false, "gui/message-box-yes-no.png"},
        {false, false, true, true, "gui/message-box-ok-cancel.png"},
        {false, false, false, true, "gui/message-box-ok.png"},
    };
    for (const Case& c : cases) {
        // Two lines keep the designed height, so the four button sets can be painted at one size.
        KQ_MsgBox box("Save the changes to the workspace?\nThey are lost otherwise.", "Workspace", c.yes,
                      c.no, c.cancel, c.ok, nullptr);
        std::unique_ptr<platform::Bitmap> painted = Painted(box);
        EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*painted, c.picture)) << c.picture;
    }
}

TEST_F(KQ_MsgBoxTest, TheShownButtonsSitInTheMiddleOfTheRowAndAnswerWhereTheyStand) {
    struct Case {
        bool yes, no, cancel, ok;
        std::vector<int> lefts; // of the shown buttons, left to right, from the row's start
        std::vector<int> results;
    };
    // The designed places are 0, 123 and 245 from the row's start. Two buttons use the middle and
    // right places moved left by 61, giving 62 and 184; a single one stays at 123.
    const Case cases[] = {
        {true, true, true, false, {0, 123, 245}, {platform::IDYES, platform::IDNO, platform::IDCANCEL}},
        {true, true, false, false, {62, 184}, {platform::IDYES, platform::IDNO}},
        {false, false, true, true, {62, 184}, {platform::IDOK, platform::IDCANCEL}},
        {false, false, false, true, {123}, {platform::IDOK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.yes << c.no << c.cancel << c.ok);
        std::vector<int> lefts;
        // Lives outside the block because the clicks below need it after the measured box is gone.
        // It is measured, not assumed, as a long text can move the row.
        int rowStart = 0;
        {
            KQ_MsgBox box("Please re-start application to effect changed settings.", "TovrikWorkstation", c.yes, c.no,
                          c.cancel, c.ok, nullptr);
            // The left button, shown or not, starts the row: hidden, it stays where it was.
            rowStart = Field(box, Layout::kLeftButton).GetLeft();
            for (int32_t id : {Layout::kLeftButton, Layout::kMiddleButton, Layout::kRightButton}) {
                if (const BaseField& button = Field(box, id); button.IsVisible())
                    lefts.push_back(button.GetLeft() - rowStart);
            }
        }
        EXPECT_EQ(lefts, c.lefts);
        for (size_t i = 0; i < c.lefts.size(); ++i) {
            platform::ModalLoop::SetScript([&](platform::Window& window) {
                // Half of the button's width of 107 is 53, and 104 lies about midway between its
                // top at 80 and its end at 129, so the click lands in the middle of the button.
                platform::ScriptedInput::Click(window, platform::POINT{rowStart + c.lefts[i] + 53, 104});
                // A click that hit no button would leave the box open; ending it with -7 turns
                // that into a failed comparison.
                if (auto* dialog = dynamic_cast<BaseDialog*>(&window); dialog && !dialog->IsEnded())
                    dialog->EndDialog(-7);
            });
            KQ_MsgBox box("Please re-start application to effect changed settings.", "TovrikWorkstation", c.yes, c.no,
                          c.cancel, c.ok, nullptr);
            EXPECT_EQ(box.DoModal(), c.results[i]) << "a press at the button " << i << " from the left";
            // The script refers to locals of this pass, so it is removed before they go.
            platform::ModalLoop::SetScript(nullptr);
        }
    }
}

TEST_F(KQ_MsgBoxTest, EnterAnswersWithTheFirstButtonAndAMovedFocusWithItsButton) {
    struct Case {
        bool yes, no, cancel, ok;
        int enter;
        int afterTab;
    };
    // Enter is the first button; Space, then Tab, puts the focus on the next one, which Enter takes.
    const Case cases[] = {
        {true, true, true, false, platform::IDYES, platform::IDNO},
        {true, true, false, false, platform::IDYES, platform::IDNO},
        {false, false, true, true, platform::IDOK, platform::IDCANCEL},
        {false, false, false, true, platform::IDOK, platform::IDOK},
    };
    for (const Case& c : cases) {
        for (const bool tab : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.yes << c.no << c.cancel << c.ok << " tab " << tab);
            platform::ModalLoop::SetScript([&](platform::Window& window) {
                if (tab) {
                    platform::ScriptedInput::PressKey(window, platform::VK_SPACE);
                    platform::ScriptedInput::PressKey(window, platform::VK_TAB);
                }
                platform::ScriptedInput::PressKey(window, platform::VK_RETURN);
            });
            // A new box for each pass, so that the focus moved by Tab in one run does not carry
            // over to the next.
            KQ_MsgBox box("Open Failed", "Open", c.yes, c.no, c.cancel, c.ok, nullptr);
            EXPECT_EQ(box.DoModal(), tab ? c.afterTab : c.enter);
            platform::ModalLoop::SetScript(nullptr);
        }
    }
}

TEST_F(KQ_MsgBoxTest, TheKeypadsEnterClosesTheOkBox) {
    // The keypad's Enter is a separate input from the VK_RETURN key used elsewhere, and it has to
    // close the box as well.
    platform::ModalLoop::SetScript([](platform::Window& window) { platform::ScriptedInput::PressKeypadEnter(window); });
    KQ_MsgBox box("No Items in The List To Select From", "Print", nullptr);
    EXPECT_EQ(box.DoModal(), platform::IDOK);
    platform::ModalLoop::SetScript(nullptr);
}

TEST_F(KQ_MsgBoxTest, ALongLineWidensTheBoxAndItsFrameAndKeepsTheButtonInTheMiddle) {
    // A box with a short text supplies the designed width and button centre, so the test compares
    // against them instead of fixed numbers.
    KQ_MsgBox designed("Open Failed", "Open", nullptr);
    const int designedWidth = designed.GetFieldList()->GetExtent().cx;
    const int designedCentre = Field(designed, Layout::kMiddleButton).GetLeft() + Field(designed, Layout::kMiddleButton).GetWidth() / 2;

    KQ_MsgBox box("No mail program can be reached: xdg-email (from xdg-utils) was not found on the PATH.", "E-mail",
                  nullptr);
    const BaseField& text = Field(box, Layout::kText);
    const BaseField& ok = Field(box, Layout::kMiddleButton);
    const int width = box.GetFieldList()->GetExtent().cx;
    EXPECT_GT(width, designedWidth);
    // The frame's right edge lies one past the text's, as in the design, where 375 + 5 = 380 and 6
    // + 373 = 379. Widening has to keep that distance.
    EXPECT_EQ(Field(box, Layout::kRightLine).GetLeft() + Field(box, Layout::kRightLine).GetWidth(),
              text.GetLeft() + text.GetWidth() + 1);
    // The button moves by half of the added width; the tolerance of 1 allows for halves cut off in
    // integer division.
    EXPECT_NEAR(ok.GetLeft() + ok.GetWidth() / 2 - designedCentre, (width - designedWidth) / 2, 1);
    const platform::SIZE extent = box.GetFieldList()->GetExtent();
    // The picture's size follows from the extent of the widened box, with 6 added each way,
    // because the designed size would cut it off.
    std::unique_ptr<platform::Bitmap> painted = ::TheTovrik::testing::PaintedDialog(box, extent.cx + 6, extent.cy + 6);
    EXPECT_TRUE(::TheTovrik::testing::MatchesReferencePicture(*painted, "gui/message-box-long-line.png"));
}

// Stands in for the program around the box and logs what the box asks of it, in order. The splash
// entry also records whether the frame was minimised at that moment, which shows that the splash
// is closed before the frame is restored.
class FakeHost : public MsgBoxHost {
public:
    void CloseSplashIfShown() override {
        events.push_back(frame.IsIconic() ? "splash, main minimised" : "splash");
    }
    BaseFrame* GetMainFrame() override {
        events.push_back("frame");
        return withFrame ? &frame : nullptr;
    }
    // It has no window until a test calls Create on it.
    BaseFrame frame;
    bool withFrame = true;
    std::vector<std::string> events;
};

TEST_F(KQ_MsgBoxTest, OpeningClosesTheSplashAndRestoresAMinimisedMainWindow) {
    FakeHost host;
    ASSERT_TRUE(host.frame.Create(nullptr, platform::RECT{10, 10, 410, 310}, "Main"));
    host.frame.ShowMinimized();
    ASSERT_TRUE(host.frame.IsIconic());
    // The host must be set before the box is built: the splash is closed and the frame restored by
    // the constructor, without a DoModal.
    KQ_MsgBox::SetHost(&host);

    KQ_MsgBox box("Question", "Caption", true, true, false, false, nullptr);
    EXPECT_EQ(host.events, (std::vector<std::string>{"splash, main minimised", "frame"}));
    EXPECT_FALSE(host.frame.IsIconic());
}

TEST_F(KQ_MsgBoxTest, WithoutAMainWindowOnlyTheSplashIsClosed) {
    FakeHost host;
    host.withFrame = false;
    KQ_MsgBox::SetHost(&host);
    KQ_MsgBox box("Question", "Caption", nullptr);
    // The box still asks for the frame, which is logged, and then has to cope with the null it
    // gets back.
    EXPECT_EQ(host.events, (std::vector<std::string>{"splash", "frame"}));
    // A frame whose window was never made is left alone as well.
    host.withFrame = true;
    KQ_MsgBox other("Question", "Caption", nullptr);
    EXPECT_FALSE(host.frame.IsIconic());
}

} // namespace
} // namespace TheTovrik

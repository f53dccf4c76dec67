/*
 * Checks how an image view turns its screen into lines of text. A test adds fields to a field
 * list, Show converts that list into an interface definition and hands it to the view, and Text
 * renders the view's own copies of the fields. States and values of the running view must
 * therefore be set on the fields returned by Shown, after Show.
 */
#include "app/TovrikImageView.h"
#include "controls/KQFieldControlFactory.h"
#include "dialogs/TextCanvas.h"
#include "fields/ControlFactory.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik {
namespace {

// Installs a control factory for one test and puts the previous one back.
class ScopedControlFactory {
public:
    // The member initializer of previous_ runs before this body, so the old factory is read before
    // it is replaced.
    explicit ScopedControlFactory(ControlFactory* factory) { SetControlFactory(factory); }
    ~ScopedControlFactory() { SetControlFactory(previous_); }
    ScopedControlFactory(const ScopedControlFactory&) = delete;
    ScopedControlFactory& operator=(const ScopedControlFactory&) = delete;

private:
    ControlFactory* previous_ = GetControlFactory();
};

// An image view over a screen the test lays out in list units.
class RenderAsTextTest : public ::testing::Test {
protected:
    // The order matters: the frame must exist before the view can be created as its child, and the
    // view before it can be made active.
    RenderAsTextTest() {
        FieldPeerRegistration::RegisterPropertyPeers();
        EXPECT_TRUE(frame.Create(nullptr, platform::RECT{0, 0, 400, 200}, "frame", false));
        EXPECT_TRUE(view->Create(&frame, platform::RECT{0, 0, 400, 200}, "view", true));
        frame.SetActiveView(view.get());
    }
    // The view goes first, while the frame and the definition it was given still exist.
    ~RenderAsTextTest() override { view.reset(); }

    BaseField* Add(int32_t type, int32_t id, int x, int y, int w, int h) {
        BaseField* field = BaseField::Create(type, id, &screen);
        field->SetRect(x, y, w, h);
        return field;
    }
    // The view shows the screen as laid out, then the states and values set after showing.
    void Show() {
        InterfaceIOPeerCreator creator;
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&screen, false);
        // The definition is kept in a member because the view receives only a plain pointer to it.
        definition = peers->BuildInterface(false);
        peers->StoreAllTo(definition.get(), nullptr);
        view->SetScreenDefinition(definition.get(), nullptr);
    }
    BaseField* Shown(int32_t id) const { return view->GetImageFields()->FindField(id); }
    std::string Text() {
        std::unique_ptr<TextCanvas> canvas = view->RenderAsText();
        std::string text;
        // No canvas gives an empty string, so a test that must tell the two apart calls
        // RenderAsText itself.
        if (canvas)
            canvas->ToString(text);
        return text;
    }

    FieldList screen{1};
    std::unique_ptr<KQInterface> definition;
    platform::FrameWnd frame;
    std::unique_ptr<TovrikImageView> view = std::make_unique<TovrikImageView>();
};

TEST_F(RenderAsTextTest, WithoutFieldsOrExtentThereIsNoText) {
    EXPECT_EQ(view->RenderAsText(), nullptr);
    // Now the view has a definition, but the root field was given no extent, so there is still
    // nothing to render.
    Show();
    EXPECT_EQ(view->RenderAsText(), nullptr);
}

TEST_F(RenderAsTextTest, TheCanvasCountsColumnsOfSixPointTwoAndRowsOfSixteenUnits) {
    // 62 / 6.2 gives 10 columns and 32 / 16 gives 2 rows. "Prices" has 6 letters, so right
    // justification puts 4 blanks before it.
    screen.GetRootField().SetRect(0, 0, 62, 32);
    Add(FT_CAPTION, 1, 0, 16, 62, 16)->SetTitle("Prices");
    Show();
    std::unique_ptr<TextCanvas> canvas = view->RenderAsText();
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->GetWidth(), 10);
    // The empty first row goes; the caption keeps its right justification.
    EXPECT_EQ(canvas->GetHeight(), 1);
    EXPECT_EQ(Text(), "    Prices\n");
}

TEST_F(RenderAsTextTest, TitlesTakeTheirColumnsAndStatesDecideTheValue) {
    // The width of 124 gives 20 columns. The title's 62 units take the first 10, with "Name" at
    // their right end in columns 6 to 9, and the left-justified value starts at column 10.
    screen.GetRootField().SetRect(0, 0, 124, 64);
    const auto add = [this](int32_t id, int y) {
        BaseField* field = Add(FT_STRING, id, 0, y, 124, 16);
        field->SetTitle("Name");
        field->SetTitleWidth(62);
        field->SetJustify(-1);
    };
    add(1, 0);
    add(2, 16);
    add(3, 32);
    add(4, 48);
    Show();
    Shown(1)->SetStringValue("abc");
    Shown(1)->SetState(BaseField::kStateNormal);
    Shown(2)->SetState(BaseField::kStateNotAvailable);
    Shown(3)->SetState(BaseField::kStateBlank);
    Shown(4)->SetState(BaseField::kStateError);
    Shown(4)->SetManual(true);
    EXPECT_EQ(Text(), "      Nameabc       \n"
                      "      NameN/A       \n"
                      "      Name          \n"
                      "      NameError     \n");
    std::unique_ptr<TextCanvas> canvas = view->RenderAsText();
    // Attributes are addressed by column, then row: the title of the last row starts at column 6
    // and its value at column 10. The final check takes the normal value of the first row for
    // contrast.
    EXPECT_EQ(canvas->GetAttr(6, 3) & TextCanvas::kStyleMask, 1);
    EXPECT_EQ(canvas->GetAttr(10, 3) & TextCanvas::kStyleMask, 4);
    EXPECT_EQ(canvas->GetAttr(10, 0) & TextCanvas::kStyleMask, 0);
}

TEST_F(RenderAsTextTest, LinesGoRoundTheTexts) {
    // The screen is 20 columns by 3 rows; the horizontal line fills the second row and the
    // vertical one stands at column 10 of the third.
    screen.GetRootField().SetRect(0, 0, 124, 48);
    Add(FT_CAPTION, 1, 0, 0, 62, 16)->SetTitle("Bid");
    Add(FT_HORZLINE, 2, 0, 16, 124, 16);
    Add(FT_VERTLINE, 3, 62, 32, 6, 16);
    Show();
    // The vertical line protects nothing, so its row goes.
    EXPECT_EQ(Text(), "       Bid          \n"
                      "--------------------\n");
}

TEST_F(RenderAsTextTest, AComboBoxShowsItsTextInTheRowsOfItsClosedBox) {
    // The program's control windows.
    KQFieldControlFactory controls;
    // Declared after the factory, so it is destroyed first and the previous factory is back before
    // this one disappears.
    const ScopedControlFactory installed(&controls);
    screen.GetRootField().SetRect(0, 0, 124, 112);
    // The height of 100 includes the drop-down list, about six rows, and overlaps the caption
    // placed at 32.
    auto* combo = dynamic_cast<ListField*>(Add(FT_COMBOBOXCONTROL, 1, 0, 0, 124, 100));
    ASSERT_NE(combo, nullptr);
    combo->SetListText("Spot=1|Forward=2");
    combo->SetIntValue(2);
    combo->SetJustify(-1);
    Add(FT_CAPTION, 2, 0, 32, 62, 16)->SetTitle("Bid");
    Show();
    BaseField* shown = Shown(1);
    shown->SetIntValue(2);
    shown->SetState(BaseField::kStateNormal);
    // The control window has to exist, since its height is that of the closed box, not of the
    // whole field.
    ASSERT_TRUE(shown->CreateControl(false));
    ASSERT_NE(shown->GetControlWindow(), nullptr);
    // The closed box must end above the caption at 32; otherwise the order of the two lines would
    // prove nothing.
    ASSERT_LE(shown->GetControlWindow()->GetWindowRect().Height(), 32);
    // Its list's six rows would put the text below the caption of the third row.
    EXPECT_EQ(Text(), "Forward             \n"
                      "       Bid          \n");
}

} // namespace
} // namespace TheTovrik

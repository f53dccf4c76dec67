/*
 * Loads a stored screen definition, builds its fields, puts them in a dialog and lets them create
 * their windows, then compares the painted result with a reference picture. The first test checks
 * where each window lies, the second that a change of the list's background colour reaches the
 * count-down. Both register a control factory before any control is created and go through the
 * same chain: definition, field list, ScreenDialog, CreateControl, PrintWindow.
 */
#include "../common/ReferencePicture.h"
#include "controls/BaseDialog.h"
#include "controls/KQFieldControlFactory.h"
#include "controls/KQTimerCtrl.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "util/BufferStream.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <vector>

namespace TheTovrik {
namespace {

// The screen with one field of each window-control class, as the scripted server serves it.
std::unique_ptr<KQInterface> ControlsScreenDefinition() {
    // Binary mode keeps the bytes as stored; text mode could translate line ends on some platforms
    // and damage the definition.
    std::ifstream in(std::string(TOVRIK_FIXTURES_DIR) + "/screens/Screen0045_v1.sif", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BufferStream stream(0, true);
    stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Writing leaves the stream positioned after the data, so it goes back to the start before the
    // definition is read from it.
    stream.Seek(0);
    auto iface = std::make_unique<KQInterface>(1, 0);
    // A definition that does not load becomes null, which the tests catch with ASSERT_NE before
    // they build fields from it.
    return iface->LoadFromStream(&stream) ? std::move(iface) : nullptr;
}

class ScreenDialog : public BaseDialog {
public:
    // Takes over the field list, so callers reach the fields through GetFieldList() afterwards;
    // the pointer they passed in is empty.
    explicit ScreenDialog(std::unique_ptr<FieldList> fields) : BaseDialog(nullptr) {
        SetFieldList(std::move(fields));
        CreateIndirect(nullptr);
        MoveWindow(platform::RECT{0, 0, 300, 240});
    }
};

// The count-down of the controls screen.
constexpr int32_t kCountDownField = 43;

// The colour of the list's background entry, as the controls on it take it.
platform::COLORREF BackgroundOf(const FieldList& list) {
    return ColorManager::Instance().GetColorOrDefault(list.GetBackgroundColorIndex());
}

TEST(ControlsScreenPictureTest, EachControlFieldShowsItsWindowInPlace) {
    KQFieldControlFactory factory;
    SetControlFactory(&factory);
    std::unique_ptr<KQInterface> definition = ControlsScreenDefinition();
    ASSERT_NE(definition, nullptr);
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> fields = creator.BuildImage(definition.get(), false);
    ASSERT_NE(fields, nullptr);
    ScreenDialog screen(std::move(fields));
    FieldList& list = *screen.GetFieldList();

    // Collects the field types met in the loop. Without the comparison after it, a screen that had
    // lost a field, or had none at all, would still pass the checks made per field.
    std::set<int32_t> types;
    for (int i = 0; i < list.GetFieldCount(); ++i) {
        BaseField& field = *list.GetFieldAt(i);
        types.insert(field.GetType());
        // The combo list paints itself: no window.
        if (field.GetType() == FT_COMBOLIST) {
            // For this type a refused CreateControl is the expected result, and the window must
            // stay null.
            EXPECT_FALSE(field.CreateControl(false));
            EXPECT_EQ(field.GetControlWindow(), nullptr);
            continue;
        }
        ASSERT_TRUE(field.CreateControl(false)) << field.GetType();
        platform::Window* window = field.GetControlWindow();
        ASSERT_NE(window, nullptr);
        const platform::RECT placed = window->GetWindowRect();
        const platform::RECT& rect = field.GetRect();
        if (field.GetType() != FT_COMBOBOXCONTROL) {
            EXPECT_EQ(placed, rect) << field.GetType();
            continue;
        }
        // The combo box's height is that of its open list: the closed box sits at its top.
        EXPECT_EQ(placed.left, rect.left);
        EXPECT_EQ(placed.top, rect.top);
        EXPECT_EQ(placed.right, rect.right);
        // The height is checked only as a range, 11 to 39 pixels, while the other three edges must
        // match the field exactly.
        EXPECT_GT(placed.Height(), 10);
        EXPECT_LT(placed.Height(), 40);
    }
    // The sets must be equal, so a type that is missing fails the test and so does one that was
    // added to the screen.
    EXPECT_EQ(types, (std::set<int32_t>{FT_TABCTRL, FT_EDIT, FT_COMBOBOXCONTROL, FT_COMBOLIST, FT_TIMERCONTROL,
                                        FT_WEBBROWSER}));

    const platform::RECT client = screen.GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
    ASSERT_TRUE(screen.PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/controls-screen.png"));
    SetControlFactory(nullptr);
}

// A new screen colour reaches the count-down, which paints its own background, as it reaches the
// rest of the screen.
TEST(ControlsScreenPictureTest, TheCountDownTakesANewScreenColour) {
    KQFieldControlFactory factory;
    SetControlFactory(&factory);
    std::unique_ptr<KQInterface> definition = ControlsScreenDefinition();
    ASSERT_NE(definition, nullptr);
    InterfaceIOPeerCreator creator;
    ScreenDialog screen(creator.BuildImage(definition.get(), false));
    FieldList& list = *screen.GetFieldList();
    for (int i = 0; i < list.GetFieldCount(); ++i)
        list.GetFieldAt(i)->CreateControl(false);
    BaseField* timerField = list.FindField(kCountDownField);
    ASSERT_NE(timerField, nullptr);
    // The cast gives null both for a field without a window and for a window of another class, so
    // the next check covers the two cases.
    auto* timer = dynamic_cast<KQTimerCtrl*>(timerField->GetControlWindow());
    ASSERT_NE(timer, nullptr);
    const platform::COLORREF before = BackgroundOf(list);
    // Fixes the starting point: the count-down already has the list's colour before the change.
    EXPECT_EQ(timer->GetBackColor(), before);

    // Picks another scheme by moving three places on and wrapping round within the range. With 8
    // schemes, for example, offset 6 would become (6 + 3) % 8 = 1, and the first scheme's index is
    // added back.
    const int other = FieldList::kFirstBackgroundScheme +
                      (list.GetBackgroundColorIndex() - FieldList::kFirstBackgroundScheme + 3) % FieldList::kSchemeCount;
    ASSERT_TRUE(list.SetBackgroundColorIndex(other));
    // Two schemes could share a colour, and then the next check would pass even if the count-down
    // had never been told of the change.
    ASSERT_NE(BackgroundOf(list), before);
    EXPECT_EQ(timer->GetBackColor(), BackgroundOf(list));
    const platform::RECT client = screen.GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
    ASSERT_TRUE(screen.PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/controls-screen-recoloured.png"));
    SetControlFactory(nullptr);
}

} // namespace
} // namespace TheTovrik

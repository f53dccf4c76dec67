#include "../common/ReferencePicture.h"
#include "FieldTestSupport.h"
#include "fields/ButtonField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"

#include <gtest/gtest.h>

#include <memory>

namespace TheTovrik {
namespace {

ButtonField* Add(FieldList& list, int32_t id, int32_t type, const char* items, platform::RECT rect) {
    auto* button = new ButtonField(id, &list, type);
    if (items)
        button->SetListText(items);
    button->SetRect(rect.left, rect.top, rect.right, rect.bottom);
    return button;
}

TEST(ButtonFieldPaintTest, EachKindPaintsItsFace) {
    FieldList list(1);
    // A toggle button that is on shows its selected colours and indicator; one that is off does not.
    Add(list, 1, FT_TOGGLEBUTTON, "Live", {10, 10, 100, 25})->SetIntValue(1);
    Add(list, 2, FT_TOGGLEBUTTON, "Live", {120, 10, 100, 25});
    // A 3D toggle that is on is drawn sunken.
    Add(list, 3, FT_3DTOGGLEBUTTON, "Hold", {230, 10, 100, 25})->SetIntValue(1);
    // Select buttons of one group: the second one's row is chosen.
    ButtonField* first = Add(list, 4, FT_SELECTBUTTON, "Bid|Ask", {10, 45, 100, 25});
    ButtonField* second = Add(list, 5, FT_SELECTBUTTON, "@4", {120, 45, 100, 25});
    second->SetFormat(1);
    second->Click();
    EXPECT_EQ(first->GetIntValue(), 1);
    // A cycle button without items shows its placeholder.
    Add(list, 6, FT_CYCLEBUTTON, nullptr, {230, 45, 100, 25});
    // Two caption lines and a second caption beside them; a disabled push button.
    Add(list, 7, FT_PUSHBUTTON, "Send\nnow~all", {10, 80, 150, 40});
    Add(list, 8, FT_PUSHBUTTON, "Off", {180, 80, 100, 25})->SetEnabled(false);

    EXPECT_TRUE(testing::MatchesReferencePicture(*testing::PaintList(list, 340, 130), "gui/button-kinds.png"));
}

} // namespace
} // namespace TheTovrik

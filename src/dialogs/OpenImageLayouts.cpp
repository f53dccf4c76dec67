/*
 * Builds three dialog layouts in code, field by field, and registers each with the layout builder
 * under its name. Each Register function runs its build behind its own once_flag, so repeated or
 * concurrent calls build nothing twice. Positions and sizes are fixed numbers, so moving or adding
 * a field means checking its neighbours by hand. Ids, counts and most of the choice lists come
 * from the header.
 */
#include "dialogs/OpenImageLayouts.h"

#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

// Height of a field the layout leaves to the field's class.
constexpr int kButtonHeight = 25;
constexpr int kListHeight = 20;
constexpr int kPagingFontSize = 28;
// Two units more than kButtonHeight, which leaves a narrow gap between rows. Row k starts at 52 +
// 27 * k, so the fifteenth (k = 14) spans 430 to 455, just above the paging buttons at 459; a
// sixteenth would overlap them.
constexpr int kRowPitch = 27;
constexpr int kRowTop = 52;

// Ids run consecutively from top to bottom, so the button of row k is firstId + k and needs no
// table.
void ButtonColumn(L& layout, int32_t firstId, int count, int left, int width) {
    for (int k = 0; k < count; ++k)
        layout.Add(firstId + k, FT_PUSHBUTTON, left, kRowTop + kRowPitch * k, width, kButtonHeight)
            .Int(L::kJustify, L::kJustifyLeft);
}

// The forward button takes backId + 1, so each forward constant must directly follow its back
// constant, as 11 follows 10.
void PagingPair(L& layout, int32_t backId, int left, int top) {
    layout.Add(backId, FT_PUSHBUTTON, left, top, 75, 29).Title("<<").Font(kPagingFontSize);
    layout.Add(backId + 1, FT_PUSHBUTTON, left + 77, top, 75, 29).Title(">>").Font(kPagingFontSize);
}

} // namespace

void OpenDialogLayout::Register() {
    static std::once_flag once;
    // If the build throws, call_once leaves the flag unset and the next call tries again. Other
    // threads wait here while one builds.
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Open Dialog");
        layout.DialogTitleColours();
        // The frames first, so that the buttons paint over them.
        layout.Add(kGroupFrame, FT_FRAME, 5, 25, 192, 470).Title("Category");
        layout.Add(64001, FT_FRAME, 200, 25, 436, 470).Title("Available Screens");
        layout.Add(1503, FT_FRAME, 639, 25, 275, 470).Title("ActiveScreens").Int(L::kTitleWidth, 430);
        layout.Add(kCreateNew, FT_PUSHBUTTON, 34, 504, 120, 50).Title("Create \nNew Screen");
        layout.Add(kOpenByName, FT_PUSHBUTTON, 216, 504, 120, 50).Title("Open \n By Name");
        layout.Add(kPreferred, FT_PUSHBUTTON, 580, 504, 120, 50).Title("Add To\n My Preferred List");
        layout.Add(kOldList, FT_PUSHBUTTON, 643, 504, 115, 50).Title("Display\nOld List").Hidden();
        layout.Add(kCancel, FT_PUSHBUTTON, 762, 504, 120, 50).Title("%Cancel");
        layout.Add(kCategories, FT_LIST, 662, 7, 100, 18).List(kCategoryList).Hidden();
        layout.Add(kOtherDocument, FT_PUSHBUTTON, 398, 504, 120, 50).Title("Open\nOther Document");
        PagingPair(layout, kGroupBack, 36, 459);
        PagingPair(layout, kScreenBack, 472, 459);
        PagingPair(layout, kItemBack, 757, 460);
        layout.Add(kOpenBy, FT_LIST, 12, 5, 155, kListHeight).Title("Open By").List("Category|Name|Server");
        // This call names no field, so it has to stay directly behind the Add it belongs to.
        layout.Int(L::kTitleWidth, 60);
        layout.Add(kMode, FT_LIST, 370, 5, 116, kListHeight).Title("Mode").List("Single|Multiple");
        layout.Int(L::kTitleWidth, 45);
        // Entries without a number count on from the one before: Description is 2, Server 3 and
        // Instance 4, matching kSortInformation, kSortServer and kSortInstance. Reordering the
        // entries would shift these codes.
        layout.Add(kSortBy, FT_LIST, 501, 5, 133, kListHeight).Title("Sort By").List("Description=2|Server|Instance");
        layout.Int(L::kTitleWidth, 50);
        layout.Add(kPreview, FT_TOGGLEBUTTON, 814, 5, 90, 23).Title("Preview").Int(L::kTitleWidth, 50);
        layout.Add(kCreateAs, FT_LIST, 205, 5, 151, kListHeight).Title("Create As").List("Public|Group|Private");
        layout.Int(L::kTitleWidth, 60);
        ButtonColumn(layout, kFirstGroup, kGroupButtons, 14, 175);
        // Ids 200 to 214 form the left column and 215 to 229 the right one. The count must stay
        // even: 31 halves to 15 twice, and id 230 would get no button.
        ButtonColumn(layout, kFirstScreen, kScreenButtons / 2, 206, 206);
        ButtonColumn(layout, kFirstScreen + kScreenButtons / 2, kScreenButtons / 2, 418, 206);
        ButtonColumn(layout, kFirstItem, kItemButtons, 652, 253);
        layout.Add(kUnused, FT_STRING, 0, 0, 0, 0).Hidden();
        layout.Register(kName);
    });
}

void ItemSelectLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Item Select");
        layout.DialogTitleColours();
        layout.Add(kMode, FT_LIST, 10, 10, 290, kListHeight).List(kModeList);
        layout.Add(11, FT_HORZLINE, 5, 38, 304, 2);
        // Ten rows reach from 48 to 343, clear of the line at 352. An eleventh would span 348 to
        // 373 and run into that line and the buttons at 362.
        for (int k = 0; k < kRows; ++k)
            layout.Add(kFirstRow + k, FT_TOGGLEBUTTON, 10, 48 + 30 * k, 294, kButtonHeight).Title("=0");
        layout.Add(12, FT_HORZLINE, 5, 352, 304, 2);
        layout.Add(kInvert, FT_PUSHBUTTON, 10, 362, 140, 50).Title("Invert Selection");
        layout.Add(kSelectAll, FT_PUSHBUTTON, 164, 362, 140, 50).Title("Select All");
        layout.Add(kOk, FT_PUSHBUTTON, 10, 426, 140, 50).Title("OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 164, 426, 140, 50).Title("Cancel");
        layout.Register(kName);
    });
}

void ImagePreviewLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Image Preview");
        layout.DialogTitleColours();
        layout.Add(kTitle, FT_PUSHBUTTON, 10, 10, 200, 15).Hidden();
        // Starts at 25, where the title strip (top 10, height 15) ends, so the two do not overlap
        // when the title is shown.
        layout.Add(kPreview, FT_PUSHBUTTON, 10, 25, 200, 140).Title("").Disabled();
        layout.Add(kClose, FT_PUSHBUTTON, 60, 175, 100, 30).Title("Close");
        layout.Add(kCaption1, FT_CAPTION, 210, 175, 1, 1).Title("");
        layout.Add(kCaption2, FT_CAPTION, 210, 175, 1, 1).Title("");
        layout.Register(kName);
    });
}

} // namespace TheTovrik

/*
 * Holds the layout names, field ids, button counts and choice texts as inline constants, so the
 * code that builds a layout and the code that uses its fields share one definition. An id has
 * meaning only within its own layout: kCancel is 5 in one namespace and 10 in another.
 */
#pragma once

#include <cstdint>

namespace TheTovrik {

// The embedded layouts of the open-image dialog, the image preview and the item selection
// dialog, with the ids of their fields.
namespace OpenDialogLayout {
inline constexpr const char* kName = "OpenDialog";
inline constexpr int32_t kCreateNew = 1;
inline constexpr int32_t kOpenByName = 2;
inline constexpr int32_t kPreferred = 3;
inline constexpr int32_t kOldList = 4;
inline constexpr int32_t kCancel = 5;
inline constexpr int32_t kCategories = 6;
// Has the same value as OpenDialog::kOtherDocumentResult, so check both before changing either.
inline constexpr int32_t kOtherDocument = 7;
inline constexpr int32_t kGroupBack = 10;
inline constexpr int32_t kGroupForward = 11;
inline constexpr int32_t kScreenBack = 20;
inline constexpr int32_t kScreenForward = 21;
inline constexpr int32_t kItemBack = 30;
inline constexpr int32_t kItemForward = 31;
inline constexpr int32_t kOpenBy = 40;
inline constexpr int32_t kMode = 41;
inline constexpr int32_t kSortBy = 43;
inline constexpr int32_t kPreview = 44;
inline constexpr int32_t kCreateAs = 45;
inline constexpr int32_t kGroupFrame = 64002;
// The button blocks take 100 to 114, 200 to 229 and 300 to 314. Leave the id after each block
// free, since OpenDialog::CountFields counts consecutive fields.
inline constexpr int32_t kFirstGroup = 100;
inline constexpr int32_t kFirstScreen = 200;
inline constexpr int32_t kFirstItem = 300;
inline constexpr int32_t kGroupButtons = 15;
inline constexpr int32_t kScreenButtons = 30;
inline constexpr int32_t kItemButtons = 15;
inline constexpr int32_t kUnused = 99999993;
// Each value is a single bit; FRA/OIS follows Swaps without a number and so is 2. The last entry
// is INT32_MIN, equal to OpenDialog::kPreferredGroup.
inline constexpr const char* kCategoryList =
    "Swaps=1|FRA/OIS|Options=4|Fixed Income=8|Foreign Exchange=16|Credit=8192|Equities=16384|"
    "News and Market Info=64|ETS=128|Futures=32768|Yield Curves=4096|Transactional=256|Reports=2048|"
    "Utilities=512|Weather=65536|BI=131072|My Preferred List=-2147483648";

void Register();
} // namespace OpenDialogLayout

namespace ItemSelectLayout {
inline constexpr const char* kName = "ITEMSELECTDIALOG";
inline constexpr int32_t kMode = 1;
inline constexpr int32_t kInvert = 6;
inline constexpr int32_t kSelectAll = 7;
inline constexpr int32_t kOk = 9;
inline constexpr int32_t kCancel = 10;
inline constexpr int32_t kFirstRow = 20;
inline constexpr int32_t kRows = 10;
// The two entries without a number count on from 10, as 11 and 12.
inline constexpr const char* kModeList = "Send E-mail=10|Copy To Clipboard As Image|Copy To Clipboard As Text";

void Register();
} // namespace ItemSelectLayout

namespace ImagePreviewLayout {
inline constexpr const char* kName = "ImagePreviewDlg";
inline constexpr int32_t kTitle = 1;
inline constexpr int32_t kPreview = 2;
inline constexpr int32_t kClose = 10;
inline constexpr int32_t kCaption1 = 11;
inline constexpr int32_t kCaption2 = 12;

void Register();
} // namespace ImagePreviewLayout

} // namespace TheTovrik

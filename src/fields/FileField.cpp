/*
 * Shows a file held as a binary value as a button with a picture, and moves file content, name and
 * path into the field. The Tool Tip names the picture: changes of title, text or enabled state
 * pass through UpdateBitmap, which reloads it only when the name differs from the loaded one.
 * Importing records the path, then the bytes, then the name, which becomes the title. Painting
 * places the picture by the title's justification and clips it to the button's width.
 */
#include "fields/FileField.h"

#include "fields/BitmapField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "fields/OpenFileBitmap.h"
#include "fields/WidgetFactory.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace TheTovrik {

using platform::DC;
using platform::RECT;

// The bitmap resources are registered first because UpdateBitmap loads from them. Virtual calls
// made here reach this class's versions, not those of a derived class still to be constructed.
FileField::FileField(int32_t id, FieldList* list) : BinaryField(id, list) {
    OpenFileBitmap::Register();
    SetType(FT_FILE);
    SetHeight(kDefaultHeight);
    SetWidth(kDefaultWidth);
    SetJustify(-1);
    SetTitleJustify(-1);
    UpdateBitmap();
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

// The picture is not shared with the source but loaded anew, since painting a disabled field
// alters its bitmap.
FileField::FileField(const FileField& other)
    : BinaryField(other), bitmapRect_(other.bitmapRect_), fileName_(other.fileName_), filePath_(other.filePath_) {
    UpdateBitmap();
}

FileField::~FileField() = default;

// The copy constructor is protected, so std::make_unique could not call it.
std::unique_ptr<BaseField> FileField::Clone() const {
    return std::unique_ptr<BaseField>(new FileField(*this));
}

void FileField::LoadBitmap(std::string name) {
    name.erase(std::remove(name.begin(), name.end(), '%'), name.end());
    if (name.empty()) {
        if (!bitmapName_.empty()) {
            bitmap_.reset();
            bitmapName_.clear();
        }
        return;
    }
    if (name == bitmapName_)
        return;
    bitmap_ = platform::BitmapResources::Load(name);
    if (bitmap_)
        bitmapName_ = std::move(name);
}

void FileField::UpdateBitmap() {
    if (GetToolTip().empty())
        SetToolTip(kDefaultBitmapName);
    LoadBitmap(GetToolTip());
}

// The loaded name is cleared before the base class is told, while IsEnabled still answers the old
// state. With the name empty, LoadBitmap does not take the picture for already loaded.
bool FileField::SetEnabled(bool enabled) {
    // A disabled picture was recoloured in place: enabling loads it afresh.
    if (enabled && !IsEnabled())
        bitmapName_.clear();
    UpdateBitmap();
    return BinaryField::SetEnabled(enabled);
}

bool FileField::SetTitle(const char* title) {
    const bool changed = BinaryField::SetTitle(title);
    fileName_ = title ? title : "";
    UpdateBitmap();
    return changed;
}

void FileField::FormatText() {
    UpdateBitmap();
}

bool FileField::SetFileName(const std::string& name) {
    fileName_ = name;
    SetTitle(name.c_str());
    return true;
}

bool FileField::SetFilePath(const std::string& path) {
    filePath_ = path;
    return true;
}

// Empty pieces take no slot: "a||b" gives "a" and "b", then three empty strings. A missing bar
// counts as one at the end of the text, so the last piece is kept and the next start lies past the
// end, which stops the loop.
std::array<std::string, 5> FileField::GetFileChoices() const {
    std::array<std::string, 5> choices;
    const std::string& text = GetFontName();
    size_t taken = 0;
    size_t from = 0;
    while (taken < choices.size() && from <= text.size()) {
        const size_t bar = std::min(text.find('|', from), text.size());
        if (bar > from)
            choices[taken++] = text.substr(from, bar - from);
        from = bar + 1;
    }
    return choices;
}

// The value is set only after the whole file has been read, and the name last, so an early return
// leaves both untouched.
void FileField::ImportFile(const std::string& path) {
    SetFilePath(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return;
    // An empty vector's data may be null, so an empty file passes this byte's address with length
    // 0.
    static constexpr uint8_t kNoBytes = 0;
    SetBinaryValue(bytes.empty() ? &kNoBytes : reinterpret_cast<const uint8_t*>(bytes.data()),
                   static_cast<int>(bytes.size()));
    // The name of the path, of either platform's separators.
    std::string name = path;
    // Backslashes are no separators to std::filesystem outside Windows; replaced, "docs\a.txt"
    // yields "a.txt" there too.
    std::replace(name.begin(), name.end(), '\\', '/');
    SetFileName(std::filesystem::path(name).filename().string());
}

void FileField::OpenEditor(int32_t actionType) {
    if (WidgetFactory* factory = GetWidgetFactory())
        factory->CreateFileWidget(*this, actionType);
}

void FileField::Click() {
    OpenEditor(kActionAll);
}

void FileField::AcceptWidgetValue(platform::Window*) {
    // The editor has written into the field already.
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

// The focus mark wins over the field's own background colour.
int FileField::FaceColor() const {
    if (HasFocusMark())
        return kColorSelectButtonFocus;
    return IsDefaultColor(GetBackColor()) ? kColorButtonBack : GetBackColor();
}

void FileField::LayoutBitmap(const RECT& face) {
    const int width = bitmap_ ? bitmap_->GetWidth() : 0;
    if (width <= 0)
        return;
    switch (GetTitleJustify()) {
    case -1:
        bitmapRect_ = RECT{face.left, face.top, face.left + width, face.bottom};
        break;
    case 0: {
        // A picture 40 wide on a face 100 wide starts 30 in. One 140 wide gets -20 and sticks out
        // on both sides until Paint clips it.
        const int offset = (face.Width() - width) / 2;
        bitmapRect_ = RECT{face.left + offset, face.top, face.left + offset + width, face.bottom};
        break;
    }
    case 1:
        bitmapRect_ = RECT{face.right - width, face.top, face.right, face.bottom};
        break;
    default:
        break;
    }
}

void FileField::Paint(DC& dc) {
    RECT face = GetRect();
    if (face.Width() <= 0 || face.Height() <= 0)
        return;
    const int faceColor = FaceColor();
    Paint3DButton(dc, face, faceColor, IsMarked());
    ColorManager& colors = ColorManager::Instance();
    colors.SetBkColor(dc, faceColor);
    FillWithBackground(dc, face);
    LayoutBitmap(face);
    // Only the sides need clipping, as the layout takes top and bottom from the face.
    bitmapRect_.left = std::max(bitmapRect_.left, face.left);
    bitmapRect_.right = std::min(bitmapRect_.right, face.right);
    if (bitmap_ && !bitmapRect_.IsEmpty()) {
        if (!IsEnabled())
            colors.RecolorBitmap(*bitmap_);
        BitmapField::DrawPlaced(dc, *bitmap_, bitmap_->GetWidth(), bitmap_->GetHeight(), bitmapRect_,
                                GetTitleJustify());
    }
    // Drawn last, so that the highlight lies over the face and the picture.
    if (IsHighlighted())
        PaintHighlight(dc);
}

} // namespace TheTovrik

#include "fields/BitmapField.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <algorithm>

namespace TheTovrik {

using platform::DC;
using platform::RECT;

BitmapField::BitmapField(int32_t id, FieldList* list) : BaseField(id, list, FT_BITMAP) {}

BitmapField::BitmapField(const BitmapField& other) : BaseField(other) {}

BitmapField::~BitmapField() = default;

std::unique_ptr<BaseField> BitmapField::Clone() const {
    return std::unique_ptr<BaseField>(new BitmapField(*this));
}

bool BitmapField::SetTitle(const char* title) {
    BaseField::SetTitle(title);
    LoadBitmapByName(title);
    return true;
}

void BitmapField::ReleaseBitmap() {
    bitmap_.reset();
    disabled_.reset();
    width_ = 0;
    height_ = 0;
}

void BitmapField::LoadBitmapByName(const char* text) {
    std::string name(text ? text : "");
    name.erase(std::remove(name.begin(), name.end(), '%'), name.end());
    if (name.empty()) {
        if (!name_.empty()) {
            ReleaseBitmap();
            name_.clear();
        }
        return;
    }
    if (name == name_)
        return;
    ReleaseBitmap();
    name_.clear();
    bitmap_ = platform::BitmapResources::Load(name);
    if (!bitmap_)
        return;
    width_ = bitmap_->GetWidth();
    height_ = bitmap_->GetHeight();
    name_ = std::move(name);
}

void BitmapField::GetBitmapSize(int& width, int& height) const {
    width = width_;
    height = height_;
}

platform::Bitmap* BitmapField::DisabledBitmap() {
    // Recolouring rewrites a colour table in place, so it works on a copy of its own: the field's
    // bitmap keeps its colours for when the field is enabled again.
    if (!disabled_) {
        disabled_ = platform::BitmapResources::Load(name_);
        if (!disabled_)
            return bitmap_.get();
        ColorManager::Instance().RecolorBitmap(*disabled_);
    }
    return disabled_.get();
}

void BitmapField::Paint(DC& dc) {
    if (!bitmap_)
        return;
    const RECT& field = GetRect();
    const int w = width_;
    const int h = height_;
    const int fieldWidth = field.Width();
    const int fieldHeight = field.Height();

    RECT dest = field;
    int sourceX = 0;
    int sourceY = 0;
    if (fieldWidth > w) {
        dest.right = field.left + w;
        FillWithBackground(dc, RECT{field.left + w, field.top, field.right, field.bottom});
    } else {
        switch (GetTitleJustify()) {
        case 0:
            sourceX = (w - fieldWidth) / 2;
            break;
        case 1:
            sourceX = w - fieldWidth;
            break;
        default:
            break;
        }
    }
    if (fieldHeight > h) {
        dest.top = field.top + (fieldHeight - h) / 2;
        dest.bottom = dest.top + h;
        FillWithBackground(dc, RECT{field.left, field.top, field.right, dest.top});
        FillWithBackground(dc, RECT{field.left, dest.bottom, field.right, field.bottom});
    } else {
        sourceY = h - fieldHeight;
    }

    std::unique_ptr<DC> memory = DC::CreateCompatibleDC();
    memory->SelectBitmap(IsEnabled() ? bitmap_.get() : DisabledBitmap());
    dc.BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), *memory, sourceX, sourceY);
    memory->SelectBitmap(nullptr);
}

} // namespace TheTovrik

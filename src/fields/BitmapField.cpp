/*
 * Shows one bitmap resource as a field: setting the title loads the bitmap, and painting places it
 * in the field's rectangle. Name, bitmap and size change together, so the name is set only while
 * its bitmap is held. A disabled field paints from a second, recoloured copy that is loaded when
 * first needed and dropped with the bitmap. Button faces use the same placement routine for their
 * own bitmaps.
 */
#include "fields/BitmapField.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapResources.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <algorithm>

namespace TheTovrik {

using platform::DC;
using platform::RECT;

BitmapField::BitmapField(int32_t id, FieldList* list) : BaseField(id, list, FT_BITMAP) {}

// The copy's empty name matters: the next SetTitle then loads, even for the title the original
// had.
BitmapField::BitmapField(const BitmapField& other) : BaseField(other) {}

// Defined here because deleting the bitmaps needs the full Bitmap type, which the header only
// declares.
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
        // With no copy to recolour, the normal bitmap is shown, and the next disabled paint tries
        // again.
        if (!disabled_)
            return bitmap_.get();
        ColorManager::Instance().RecolorBitmap(*disabled_);
    }
    return disabled_.get();
}

void BitmapField::Paint(DC& dc) {
    if (!bitmap_)
        return;
    DrawPlaced(dc, IsEnabled() ? *bitmap_ : *DisabledBitmap(), width_, height_, GetRect(), GetTitleJustify());
}

void BitmapField::DrawPlaced(DC& dc, platform::Bitmap& bitmap, int w, int h, const RECT& area, int justify) {
    const int areaWidth = area.Width();
    const int areaHeight = area.Height();
    RECT dest = area;
    int sourceX = 0;
    int sourceY = 0;
    if (areaWidth > w) {
        dest.right = area.left + w;
        FillWithBackground(dc, RECT{area.left + w, area.top, area.right, area.bottom});
    } else if (justify == 0) {
        // A 100 wide bitmap in a 60 wide area starts at column 20 here, at 40 when
        // right-justified, and at 0 otherwise.
        sourceX = (w - areaWidth) / 2;
    } else if (justify == 1) {
        sourceX = w - areaWidth;
    }
    if (areaHeight > h) {
        // With 30 rows for a 16 high bitmap, dest covers rows 7 to 23 and the strips above and
        // below are filled.
        dest.top = area.top + (areaHeight - h) / 2;
        dest.bottom = dest.top + h;
        FillWithBackground(dc, RECT{area.left, area.top, area.right, dest.top});
        FillWithBackground(dc, RECT{area.left, dest.bottom, area.right, area.bottom});
    } else {
        sourceY = h - areaHeight;
    }
    std::unique_ptr<DC> memory = DC::CreateCompatibleDC();
    memory->SelectBitmap(&bitmap);
    dc.BitBlt(dest.left, dest.top, dest.Width(), dest.Height(), *memory, sourceX, sourceY);
    memory->SelectBitmap(nullptr);
}

} // namespace TheTovrik

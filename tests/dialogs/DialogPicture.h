/*
 * Renders a dialog's field list into an off-screen bitmap that picture tests compare with stored
 * images.
 */
#pragma once

#include "controls/BaseDialog.h"
#include "fields/FieldList.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"

#include <memory>

namespace TheTovrik::testing {

// The dialog's fields painted on its background, as the dialog shows them.
inline std::unique_ptr<platform::Bitmap> PaintedDialog(const BaseDialog& dialog, int width, int height) {
    auto bitmap = platform::Bitmap::CreateCompatible(width, height);
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    dc->SelectBitmap(bitmap.get());
    FieldList& list = *dialog.GetFieldList();
    // The background goes down first, because a fill after the list had painted would cover its
    // fields.
    dc->FillRect(platform::RECT{0, 0, width, height},
                 platform::Brush(ColorManager::Instance().GetColor(list.GetBackgroundColorIndex())));
    list.Paint(*dc);
    // The bitmap leaves the DC here, since the DC ends with this function while the bitmap goes on
    // to the caller.
    dc->SelectBitmap(nullptr);
    return bitmap;
}

} // namespace TheTovrik::testing

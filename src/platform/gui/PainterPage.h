#pragma once

#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/DC.h"
#include "platform/gui/PrintTypes.h"
#include "platform/gui/QtBridge.h"

#include <QPainter>

namespace TheTovrik::platform {

// A printed page drawn through a painter: on a printer, or on a picture of the page.
class PainterPage final : public PrinterPage {
public:
    PainterPage(QPainter& painter, SIZE pageSize, int x, int y) : painter_(painter), dc_(painter, true) {
        size = pageSize;
        dpiX = x;
        dpiY = y;
    }
    DC& GetDC() override { return dc_; }
    void DrawBitmap(const RECT& target, const Bitmap& bitmap) override {
        painter_.drawImage(ToQRect(target), bitmap.GetData().image);
    }

private:
    QPainter& painter_;
    DC dc_;
};

} // namespace TheTovrik::platform

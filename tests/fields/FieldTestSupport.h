#pragma once

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// Advances the manual clock of the test program by whole GUI timer ticks.
void RunTicks(int ticks);
// The modifier keys the field model reads as held.
void HoldKeys(bool shift, bool ctrl);

// A container over a memory canvas that records what the list asks of it.
class FakeContainer : public FieldListContainer {
public:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 200;

    FakeContainer();

    platform::Window* GetContainerWnd() override { return window; }
    std::unique_ptr<platform::DC> CreateClientDC() override;
    void ReleaseClientDC(std::unique_ptr<platform::DC> dc) override;
    void InvalidateArea(const platform::RECT* rect) override;
    void CaptureMouse() override { capture = true; }
    bool HasMouseCapture() override { return capture; }
    void ReleaseMouse() override { capture = false; }
    platform::POINT GetScreenOrigin() override { return screenOrigin; }
    void OnFieldEvent(BaseField* field) override { events.push_back(field); }
    bool OnFieldButton(BaseField* field) override {
        buttons.push_back(field);
        return true;
    }
    bool IsLocked() override { return locked; }

    platform::COLORREF At(int x, int y) const { return canvas->GetPixel(x, y); }
    void ClearRecords() {
        invalidated.clear();
        invalidatedAll = 0;
        events.clear();
    }

    std::unique_ptr<platform::Bitmap> canvas;
    platform::Window* window = nullptr;
    platform::POINT screenOrigin;
    bool capture = false;
    bool locked = false;
    int openDCs = 0;
    int createdDCs = 0;
    int invalidatedAll = 0;
    std::vector<platform::RECT> invalidated;
    std::vector<BaseField*> events;
    std::vector<BaseField*> buttons;
};

// A field of any type code with the hooks the list calls, recorded.
class ProbeField : public BaseField {
public:
    ProbeField(int32_t id, FieldList* list, int32_t type = FT_CAPTION) : BaseField(id, list, type) {}

    bool GetClickCapture() const override { return clickCapture; }
    bool HasControl() const override { return control; }
    void MoveControl(int left, int top, int right, int bottom) override {
        moves.push_back(platform::RECT{left, top, right, bottom});
    }
    void Click() override {
        ++clicks;
        if (widgetOnClick)
            SetActiveWidget(widgetOnClick);
    }
    void AcceptWidgetValue(platform::Window* widget) override {
        accepted.push_back(widget);
        BaseField::AcceptWidgetValue(widget);
    }
    bool OnRelease() override { return release; }
    void PaintValue(platform::DC&) override { ++valuePaints; }
    bool GetOpaqueRect(platform::DC&, platform::RECT& rect) override {
        if (!opaque)
            return false;
        rect = GetRect();
        return true;
    }

    bool clickCapture = false;
    bool control = false;
    bool release = true;
    bool opaque = false;
    platform::Window* widgetOnClick = nullptr;
    int clicks = 0;
    int valuePaints = 0;
    std::vector<platform::RECT> moves;
    std::vector<platform::Window*> accepted;
};

// A window standing in for a popup editor; records WM_CLOSE.
class FakeWidget : public platform::Window {
public:
    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override {
        if (message == platform::WM_CLOSE)
            ++closes;
        return platform::Window::WindowProc(message, wParam, lParam);
    }
    int closes = 0;
};

// The list painted over its background colour into a new picture of that size.
std::unique_ptr<platform::Bitmap> PaintList(FieldList& list, int width, int height);

// A visible, enabled probe at a rectangle.
ProbeField* AddField(FieldList& list, int32_t id, platform::RECT rect, int32_t type = FT_CAPTION);

} // namespace TheTovrik::testing

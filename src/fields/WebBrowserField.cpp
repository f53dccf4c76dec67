/*
 * Keeps a browser window in step with the field's title. A title set before the window exists
 * waits in the field: CreateWindow and AfterCreate then hand it over, together with visibility and
 * enabled state. Once the window is there, SetTitle and SetVisible pass changes straight to it.
 */
#include "fields/WebBrowserField.h"
#include "fields/FieldList.h"

#include "fields/ControlFactory.h"
#include "platform/gui/DC.h"
#include "platform/gui/Window.h"

namespace TheTovrik {

WebBrowserField::WebBrowserField(int32_t id, FieldList* list, int32_t type) : ControlField(id, list, type) {
    BaseField::SetTitle("");
    BaseField::SetWidth(kDefaultWidth);
    BaseField::SetHeight(kDefaultHeight);
    // The defaults of the class are no changes.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> WebBrowserField::Clone() const {
    return std::unique_ptr<BaseField>(new WebBrowserField(*this));
}

bool WebBrowserField::SetVisible(bool visible) {
    const bool changed = BaseField::SetVisible(visible);
    if (IsControlCreated())
        GetControl()->Show(visible);
    return changed;
}

bool WebBrowserField::SetTitle(const char* title) {
    if (!BaseField::SetTitle(title))
        return false;
    // Needed even without a control, since AfterCreate navigates to the display text, not to the
    // title.
    FormatText();
    if (IsControlCreated())
        GetControl()->SetURL(GetTitle());
    return true;
}

void WebBrowserField::FormatText() {
    SetDisplayText(GetTitle());
}

void WebBrowserField::Paint(platform::DC& dc) {
    // On screen nothing is drawn here; only printing needs the field to draw the control.
    if (!dc.IsPrinting() || !IsControlCreated())
        return;
    PrintControl(dc);
    if (platform::Window* window = GetControlWindow())
        window->Invalidate(true);
}

std::unique_ptr<BrowserFieldControl> WebBrowserField::MakeControl(ControlFactory& factory) {
    return factory.CreateBrowser(*this);
}

bool WebBrowserField::CreateWindow(BrowserFieldControl& control, platform::Window* parent) {
    // Justify -1 gives style 0, 0 gives 1 and anything else 2.
    platform::DWORD style = 2;
    if (GetJustify() == -1)
        style = 0;
    else if (GetJustify() == 0)
        style = 1;
    return control.Create(GetRect(), parent, style, GetTitle());
}

void WebBrowserField::AfterCreate(BrowserFieldControl& control) {
    control.Navigate(DisplayText());
    control.SetBrowserVisible(IsVisible());
    control.Enable(IsEnabled());
}

} // namespace TheTovrik

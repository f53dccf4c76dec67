#pragma once

#include "platform/gui/Window.h"

class QObject;
class QWidget;

namespace TheTovrik::platform {

class ControlEventFilter;

// A child window holding one of the toolkit's controls (button, edit, combo box, tab strip) that
// fills it. The control's keys pass PreTranslateKeyDown first, and its focus changes arrive as
// WM_SETFOCUS and WM_KILLFOCUS of this window. GUI thread only.
class NativeControl : public Window {
public:
    ~NativeControl() override;

    int GetDlgCtrlID() const { return controlId_; }
    // The colour behind the control's text.
    void SetControlBackground(COLORREF color);
    // The width of a text in the control's font.
    int GetTextExtent(std::string_view text) const;

    // WM_KEYDOWN addressed to the control, before the control sees it; true consumes it.
    virtual bool PreTranslateKeyDown(UINT) { return false; }
    // A multi-line edit keeps its Enter, a combo box with its list open both keys.
    bool WantsDialogKey(UINT key) const override;
    // Text dropped on the control; fromSelf when the drag started in this control. True when
    // handled here; otherwise the control takes the drop its own way.
    virtual bool OnDropText(const std::string&, bool) { return false; }
    // A drag offering text came over the control; the control still accepts it its own way.
    virtual void OnDragEnterText() {}

protected:
    NativeControl() = default;

    // Creates the window and puts the control inside it; the window takes ownership of it.
    bool CreateControl(Window* parent, const RECT& rect, int controlId, QWidget* control);
    QWidget* GetControl() const { return control_; }
    // The context of every signal connection of the control: they end with the window.
    QObject* SignalContext() const;
    // Also routes the keys and focus of a part of the control (the edit part of a combo box).
    void WatchPart(QWidget* part);
    // Replaces the control by another one, which takes the focus role.
    void ReplaceControl(QWidget* control);

    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;

private:
    friend class ControlEventFilter;

    QWidget* control_ = nullptr;
    ControlEventFilter* filter_ = nullptr;
    int controlId_ = 0;
};

} // namespace TheTovrik::platform

#pragma once

#include "fields/FieldListContainer.h"
#include "platform/gui/Window.h"

#include <memory>

namespace TheTovrik {

class BaseField;
class FieldList;
class FieldListBuilder;
class InterfaceLoader;
class KQInterface;

// The base of every dialog and popup editor: an empty window whose whole content is one field
// list laid out from an interface embedded in the program and found by name. The dialog is the
// list's container: it gives it its window, paints it, hands it the mouse and the keys, and sizes
// and centres itself to it. GUI thread only.
class BaseDialog : public platform::Window, public FieldListContainer {
public:
    // The style word of the shared dialog template.
    static constexpr platform::DWORD WS_POPUP = 0x80000000;
    static constexpr platform::DWORD WS_CAPTION = 0x00C00000;
    static constexpr platform::DWORD WS_SYSMENU = 0x00080000;
    static constexpr platform::DWORD DS_MODALFRAME = 0x00000080;
    static constexpr platform::DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    static constexpr platform::DWORD kCaptionlessStyle = WS_POPUP;
    static constexpr const char* kFieldIdFormat = "id = %d";

    // A modal dialog.
    explicit BaseDialog(platform::Window* parent);
    BaseDialog(platform::Window* parent, bool modal);
    ~BaseDialog() override;

    // The style the next dialog window is created with; every dialog shares it.
    static platform::DWORD GetTemplateStyle();
    static void SetTemplateStyle(platform::DWORD style);
    // Builds the field lists of layouts instead of the interface peers (tests); null goes back to
    // the peers. The caller keeps it alive while registered.
    static void SetFieldListBuilder(FieldListBuilder* builder);

    virtual void PlaceWindow();
    // Null leaves the dialog without a list; the old list is detached and deleted.
    virtual void SetFieldList(std::unique_ptr<FieldList> list);
    // Null when there was none.
    virtual std::unique_ptr<FieldList> DetachFieldList();

    // Without a loader the program's own resources are searched, for any definition kind.
    bool LoadFieldList(const char* name, InterfaceLoader* source);
    // The interface is borrowed and must outlive the dialog's list.
    bool SetFieldListFromInterface(KQInterface* iface);
    FieldList* GetFieldList() const { return list_.get(); }
    platform::Window* GetParentWnd() const { return parentWnd_.Get(); }
    bool IsModal() const { return modal_; }

    // Runs a modal dialog over its parent's window until EndDialog, the program's other windows
    // disabled meanwhile; returns its result (-1 when no window could be made).
    int DoModal();
    // Creates the window of a modeless dialog from the shared template, hidden.
    bool CreateIndirect(platform::Window* parent);
    // A modal dialog's loop ends; the window hides.
    void EndDialog(int result);
    int GetResult() const { return result_; }
    bool IsEnded() const { return ended_; }

    // Sets the caption and places the window; a modal dialog starts its keyboard focus on its
    // first text field.
    virtual bool OnInitDialog();
    virtual void OnOK() { EndDialog(1); }
    virtual void OnCancel() { EndDialog(2); }
    // True when the message was handled before its window saw it. Enter presses the default
    // button unless the focus mark is on another button (which Enter then presses) or an editor
    // is open (whose key it is); Escape cancels, or first leaves a focus mode the user began.
    virtual bool PreTranslateMessage(platform::UINT message, platform::WPARAM wParam);
    // The field Enter presses; 0 for none.
    int32_t GetDefaultButton() const { return defaultButton_; }
    void SetDefaultButton(int32_t id) { defaultButton_ = id; }
    // A field the user types a value into: value, term and basis fields and the text controls.
    static bool IsTextField(const BaseField& field);
    // The first visible and enabled text field in the list's order, or null.
    BaseField* FirstTextField() const;
    bool IsDialogWindow() const override { return true; }
    bool MovesItsOwnFocus() const override { return true; }
    // The keyboard is where the focus mark is: on a marked control field's window, else on the
    // dialog. The toolkit would give it to the first control, where Tab only cycles the controls
    // (a window manager's activation left Connection Settings' Tab on its check box).
    platform::Window* GetActivationFocus() override;
    // The list's open editor: keys typed before it has the keyboard are its own.
    platform::Window* GetTypeAheadWindow() override;
    // A popup editor opened while its field's list walked the keyboard focus.
    virtual bool IsOpenedInFocusMode() const { return false; }
    // A field that only shows a picture (the logon dialogs' splash): the focus mark passes it by,
    // where most of its mark would fall outside the window and the rest show as a stray line.
    void AddPictureField(int32_t id);
    // Whether the focus mark stops at the field: visible, enabled and no picture.
    bool IsTabStop(const BaseField& field) const;

    // FieldListContainer.
    platform::Window* GetContainerWnd() override { return this; }
    std::unique_ptr<platform::DC> CreateClientDC() override;
    void ReleaseClientDC(std::unique_ptr<platform::DC> dc) override;
    void InvalidateArea(const platform::RECT* deviceRect) override;
    void CaptureMouse() override;
    bool HasMouseCapture() override;
    void ReleaseMouse() override;
    platform::POINT GetScreenOrigin() override;
    void OnFieldEvent(BaseField*) override {}
    InterfaceLoader* GetInterfaceLoader() override { return nullptr; }
    bool IsTypingFocus() const override;
    KQInterface* GetSourceInterface() override { return interface_; }

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;

protected:
    // The size the window needs for its list at the list's zoom, frame included.
    platform::SIZE NeededSize() const;
    // At least as wide as the window manager needs to show the whole caption.
    platform::SIZE WidenedForCaption(platform::SIZE size) const;
    // Scales the list down once when the needed size does not fit the screen; the size after it.
    platform::SIZE FitToScreen(const platform::RECT& screen);
    // A modeless dialog deletes itself once its window is gone.
    virtual void PostNcDestroy();
    // Starts the list's focus mode on the fields the mark stops at: the visible and enabled ones
    // but the pictures.
    void BeginFocusMode();

    bool OnEraseBkgnd(platform::DC& dc) override;
    void OnPaint(platform::DC& dc) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    // A character typed on a marked text field opens its editor with that character.
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;
    void OnClose() override;

private:
    bool CreateFromTemplate();
    // Enter outside an open editor; false leaves the key to the list.
    bool OnEnter();
    // A child window other than a text field's control has the keyboard.
    bool KeyboardOnOtherControl() const;

    class StopFilter;

    platform::Guarded<platform::Window> parentWnd_;
    // Borrowed by the list while it is in focus mode.
    std::unique_ptr<StopFilter> stops_;
    bool modal_;
    std::unique_ptr<FieldList> list_;
    KQInterface* interface_ = nullptr;
    // Set when the dialog loaded its layout itself.
    std::unique_ptr<KQInterface> ownedInterface_;
    bool ended_ = false;
    int result_ = 0;
    int32_t defaultButton_ = 0;
    bool captioned_ = true;
    // The focus mode is the one the dialog opened with, not one the user began with Space.
    bool openingFocus_ = false;
};

} // namespace TheTovrik

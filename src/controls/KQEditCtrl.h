#pragma once

#include "platform/Guarded.h"
#include "platform/gui/EditControl.h"

#include <string>
#include <string_view>

namespace TheTovrik {

class BaseField;

// The edit box of an edit field. Typed text that fits the field's value kind goes to the field at
// once; the field hears of it when the box loses the focus, or with Enter or Tab.
class KQEditCtrl : public platform::EditControl {
public:
    static constexpr int kControlId = 11;
    static constexpr platform::DWORD kWindowStyle = 0x50010000;
    static constexpr platform::DWORD kScrollBars = 0x00300000;
    static constexpr platform::DWORD kMultiLineStyle = 0x00301004;
    // Value kinds.
    static constexpr int kInteger = 0;
    static constexpr int kDouble = 1;
    static constexpr int kDate = 2;
    static constexpr int kText = 4;

    KQEditCtrl();
    ~KQEditCtrl() override;

    // Digits only for every kind but text, a leading sign for numbers, one decimal point for
    // doubles and up to two "/" for dates; integers within the 32-bit range, doubles inside the
    // double range.
    static bool IsValidText(std::string_view text, int kind);

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD styleBits,
                platform::DWORD styleFlags, const std::string& text, int kind);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void SetText(const std::string& text);
    void SetMultiLine(bool multiLine);
    void SetValueKind(int kind) { kind_ = kind; }
    int GetValueKind() const { return kind_; }
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void SetBounds(const platform::RECT& rect) { MoveWindow(rect); }
    platform::DWORD GetWindowStyle() const { return windowStyle_; }
    const std::string& GetAcceptedText() const { return text_; }
    bool IsChanged() const { return changed_; }

    bool PreTranslateKeyDown(platform::UINT key) override;
    // Text from elsewhere replaces the whole text and is committed as with Enter; a drag inside
    // the box moves its text the toolkit's way.
    bool OnDropText(const std::string& text, bool fromSelf) override;
    // The box takes the focus, so that the drop's Enter, which moves the focus on, commits it.
    void OnDragEnterText() override { SetFocus(); }

protected:
    void OnChange() override;
    void OnKillFocus(platform::Window* newFocus) override;
    // The Enter posted after a drop.
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;

private:
    int kind_ = kText;
    platform::DWORD windowStyle_ = kWindowStyle;
    std::string text_;
    platform::Guarded<BaseField> owner_;
    bool changed_ = false;
};

} // namespace TheTovrik

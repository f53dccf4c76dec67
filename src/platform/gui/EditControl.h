#pragma once

#include "platform/gui/NativeControl.h"

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// Edit styles.
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_CENTER = 0x0001;
inline constexpr DWORD ES_RIGHT = 0x0002;
inline constexpr DWORD ES_MULTILINE = 0x0004;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;
inline constexpr DWORD ES_WANTRETURN = 0x1000;

// A text box of one line, or of several with ES_MULTILINE.
class EditControl : public NativeControl {
public:
    ~EditControl() override;

    bool CreateEdit(Window* parent, const RECT& rect, int controlId, DWORD style, std::string_view text);
    // Changing the text by program also reports OnChange, as typing does.
    void SetText(std::string_view text);
    std::string GetText() const;
    // Selects from start to end (character indexes); start == end places the caret.
    void SetSel(int start, int end);
    void GetSel(int& start, int& end) const;
    void SetCaretToEnd();
    bool IsMultiLine() const { return multiLine_; }
    // Switches to several lines; the text stays.
    void SetMultiLine(bool multiLine);
    DWORD GetStyle() const { return style_; }

protected:
    // The text changed (EN_CHANGE).
    virtual void OnChange() {}

private:
    QWidget* MakeControl(bool multiLine, std::string_view text);

    DWORD style_ = 0;
    bool multiLine_ = false;
};

} // namespace TheTovrik::platform

#pragma once

#include "platform/gui/GuiTypes.h"

#include <string_view>

namespace TheTovrik::platform {

class Window;

// Message-box styles and answers.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_OKCANCEL = 0x0001;
inline constexpr UINT MB_YESNOCANCEL = 0x0003;
inline constexpr UINT MB_YESNO = 0x0004;
// The bits of a style that choose its buttons.
inline constexpr UINT MB_TYPEMASK = 0x000F;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// A modal message box over the owner window (or none); returns the button pressed.
int MessageBox(Window* owner, std::string_view text, std::string_view caption, UINT style);

// A message box with an OK button that does not wait: the program goes on while it is shown, and
// it goes away when closed.
void ShowNotice(std::string_view text, std::string_view caption);

// The warning sound of the given message-box icon style.
void MessageBeep(UINT style);

// Tests answer message boxes themselves; null goes back to real boxes.
using MessageBoxHandler = int (*)(Window* owner, std::string_view text, std::string_view caption, UINT style);
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace TheTovrik::platform

#pragma once

#include <cstdint>
#include <span>

namespace TheTovrik::platform {

// A classic dialog template: the dialog's caption, font and size and its controls, all in dialog
// units. Control classes are "static", "button", "edit" and "msctls_progress32"; the style picks
// the kind.
struct DialogControl {
    int id;
    const char* windowClass;
    const char* text; // for an icon, the resource number in text form
    int x, y, cx, cy;
    uint32_t style;
};

struct DialogTemplate {
    const char* caption;
    const char* fontFace;
    int fontPoints;
    int cx, cy;
    uint32_t style;
    std::span<const DialogControl> controls;
};

namespace DialogStyle {
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t DS_MODALFRAME = 0x00000080;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t SS_ICON = 0x00000003;
inline constexpr uint32_t SS_NOPREFIX = 0x00000080;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x00000003;
inline constexpr uint32_t BS_GROUPBOX = 0x00000007;
inline constexpr uint32_t BS_AUTORADIOBUTTON = 0x00000009;
inline constexpr uint32_t BS_TYPEMASK = 0x0000000F;
inline constexpr uint32_t ES_PASSWORD = 0x00000020;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x00000080;
} // namespace DialogStyle

} // namespace TheTovrik::platform

#pragma once

#include "views/ModalDialog.h"

#include <cstdint>
#include <span>

namespace TheTovrik {

// The about box: a classic template of an icon, the version line, the notice line and OK, with no
// behaviour of its own. Whoever runs the program's dialog windows builds it from Template().
class AboutDialog : public ModalDialog {
public:
    static constexpr int IDD = 100;
    static constexpr int kIconResource = 128;

    static constexpr uint32_t WS_POPUP = 0x80000000;
    static constexpr uint32_t WS_CAPTION = 0x00C00000;
    static constexpr uint32_t WS_SYSMENU = 0x00080000;
    static constexpr uint32_t DS_MODALFRAME = 0x00000080;
    static constexpr uint32_t WS_GROUP = 0x00020000;
    static constexpr uint32_t WS_TABSTOP = 0x00010000;
    static constexpr uint32_t SS_ICON = 0x00000003;
    static constexpr uint32_t SS_NOPREFIX = 0x00000080;
    static constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;

    // Rectangles in dialog units.
    struct Control {
        int id;
        const char* windowClass;
        const char* text; // for the icon, the resource number in text form
        int x, y, cx, cy;
        uint32_t style;
    };
    struct DialogTemplate {
        const char* caption;
        const char* fontFace;
        int fontPoints;
        int cx, cy;
        uint32_t style;
        std::span<const Control> controls;
    };

    static const DialogTemplate& Template();

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override;
};

} // namespace TheTovrik

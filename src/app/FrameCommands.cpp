/*
 * Builds the key table once, on the first call, and hands out a reference that stays valid from
 * then on. Its entries mostly repeat the numbers of the Command enum as literals, so a changed
 * command number must be changed in both places.
 */
#include "app/FrameCommands.h"

namespace TheTovrik {

using platform::UINT;

const std::vector<platform::Accelerator>& FrameCommands::Accelerators() {
    using platform::FALT;
    using platform::FCONTROL;
    using platform::FSHIFT;
    using platform::FVIRTKEY;
    constexpr uint8_t C = FVIRTKEY | FCONTROL;
    // Function keys have consecutive codes, so F1 + 2 is F3 and F1 + 7 is F8.
    constexpr UINT F1 = 0x70;
    static const std::vector<platform::Accelerator> table{
        {C, 'C', 32803},
        {C, 'E', 32782},
        {C, 'L', 32783},
        {C, 'M', 32795},
        {C, 'N', 32797},
        {C, 'O', 57601},
        {C, 'O', 57600},
        {C, 'P', 32787},
        {C, 'Q', ID_APP_EXIT},
        {C, 'S', 32804},
        {C, 'T', 32790},
        {C, 'V', 32802},
        {FVIRTKEY, F1, ID_HELP},
        {FVIRTKEY | FSHIFT, F1, 57669},
        {C, 'W', 32777},
        {C, 'Z', 32791},
        {FVIRTKEY, F1 + 2, 59160},
        {FVIRTKEY, F1 + 6, 59161},
        {FVIRTKEY, F1 + 7, 59162},
        {FVIRTKEY, 0x6B, 59163},
        {FVIRTKEY | FSHIFT, 0xBB, 59163},
        {FVIRTKEY | FALT, 'X', 59164},
    };
    return table;
}

} // namespace TheTovrik

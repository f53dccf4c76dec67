#pragma once

#include "platform/SettingsKey.h"

#include <memory>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

// The text form of one settings root: the classic registry export layout, 8-bit text.
//
//   REGEDIT4
//
//   [Software\TheTOVRIK\MorvelantDesktop]
//   "FloatingMode"=dword:00000000
//   "Name"="text"
//   "LogonPassword"=hex:01,02
//
// Texts holding control characters, and values of other types, are written as hex(N) so that
// every byte survives a round trip.
class SettingsText {
public:
    struct ParseResult {
        std::unique_ptr<SettingsKey> root; // null when the text is damaged
        std::string error;                 // "line N: what is wrong"
    };

    static std::string Format(const SettingsKey& root);
    static ParseResult Parse(std::string_view text);
};

} // namespace TheTovrik::platform

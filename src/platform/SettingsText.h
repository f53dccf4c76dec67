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
        std::string error;                 // "line N: what is wrong", the first fault
        // For damaged text: every key and value that still reads. A value under a key line that
        // does not read is dropped with it, never given to another key.
        std::unique_ptr<SettingsKey> salvaged;
        size_t salvagedValues = 0;
    };

    static std::string Format(const SettingsKey& root);
    static ParseResult Parse(std::string_view text);
};

} // namespace TheTovrik::platform

#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace TheTovrik {

class StringMapping;

// A window style shown in the properties bar as the names of its flags and changed one flag per
// choice. The flags last shown or changed are remembered between calls.
class StyleFlagsProperty {
public:
    // A flag that choosing toggles, and the flag it excludes (0 for none).
    struct Toggle {
        int32_t flag;
        int32_t excludes;
    };

    // The names of the rows whose value shares a bit with the flags, each followed by "|";
    // "!Index" without a choice list, in which case nothing is remembered.
    void Format(std::string& text, int32_t flags, const StringMapping* choices);
    // Toggles the flag the text names on the remembered flags; a name outside the toggles
    // changes nothing. False without a choice list.
    bool Apply(int32_t& flags, const char* text, const StringMapping* choices, std::initializer_list<Toggle> toggles);

private:
    int32_t remembered_ = 0;
};

} // namespace TheTovrik

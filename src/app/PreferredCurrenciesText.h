#pragma once

#include "fields/PreferredCurrencies.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

using PreferredCurrencyLists = std::array<std::vector<int32_t>, kPreferredCurrencyListCount>;

// The stored form of the lists: each entry its decimal id and "|", the lists joined by "@".
// Reading keeps every parsed entry, drops text after an entry's last "|" and anything beyond the
// fifth list, and cuts over-long texts and entries rather than reading past them.
PreferredCurrencyLists ParsePreferredCurrencies(std::string_view text);
std::string FormatPreferredCurrencies(const PreferredCurrencyLists& lists);

// The value "Preferred Currencies" of the profile section "WorkspaceSettings": read into the
// process-wide lists at start-up (created empty when absent), written back at exit.
void LoadPreferredCurrencies();
bool SavePreferredCurrencies();

} // namespace TheTovrik

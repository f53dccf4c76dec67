#include "app/PreferredCurrenciesText.h"

#include "util/Logger.h"
#include "util/Profile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

namespace TheTovrik {

namespace {

constexpr const char* kSection = "WorkspaceSettings";
constexpr const char* kValue = "Preferred Currencies";
constexpr char kListSeparator = '@';
constexpr char kEntryEnd = '|';
constexpr size_t kMaxText = 1023;
constexpr size_t kMaxEntry = 63;

// Decimal with leading blanks and an optional sign, stopping at the first non-digit; 0 when none.
int32_t EntryValue(std::string_view entry) {
    size_t i = 0;
    while (i < entry.size() && std::isspace(static_cast<unsigned char>(entry[i])))
        ++i;
    bool negative = false;
    if (i < entry.size() && (entry[i] == '+' || entry[i] == '-'))
        negative = entry[i++] == '-';
    int64_t value = 0;
    for (; i < entry.size() && std::isdigit(static_cast<unsigned char>(entry[i])); ++i)
        value = std::min<int64_t>(value * 10 + (entry[i] - '0'), int64_t{INT32_MAX} + 1);
    value = negative ? -value : value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

PreferredCurrencyLists ParsePreferredCurrencies(std::string_view text) {
    PreferredCurrencyLists lists;
    text = text.substr(0, kMaxText);
    size_t list = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size() && list < lists.size(); ++i) {
        if (text[i] == kListSeparator) {
            ++list;
            start = i + 1;
        } else if (text[i] == kEntryEnd) {
            lists[list].push_back(EntryValue(text.substr(start, std::min(i - start, kMaxEntry))));
            start = i + 1;
        }
    }
    return lists;
}

std::string FormatPreferredCurrencies(const PreferredCurrencyLists& lists) {
    std::string text;
    for (size_t i = 0; i < lists.size(); ++i) {
        if (i > 0)
            text += kListSeparator;
        for (int32_t id : lists[i]) {
            text += std::to_string(id);
            text += kEntryEnd;
        }
    }
    return text;
}

void LoadPreferredCurrencies() {
    const std::string missing(1, '\x01');
    std::string text = GetProfileString(kSection, kValue, missing);
    if (text == missing) {
        text.clear();
        WriteProfileString(kSection, kValue, "");
    }
    const PreferredCurrencyLists lists = ParsePreferredCurrencies(text);
    for (size_t i = 0; i < lists.size(); ++i)
        SetPreferredCurrencyList(lists[i], static_cast<int>(i));
}

bool SavePreferredCurrencies() {
    PreferredCurrencyLists lists;
    for (size_t i = 0; i < lists.size(); ++i)
        GetPreferredCurrencyList(static_cast<int>(i), lists[i]);
    if (WriteProfileString(kSection, kValue, FormatPreferredCurrencies(lists).c_str()))
        return true;
    KQ_LOG(LogId::Error, "Could not save the preferred currencies");
    return false;
}

} // namespace TheTovrik

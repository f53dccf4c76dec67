/*
 * Converts the preferred currency lists to and from one profile string. Loading parses the string
 * and sets each process-wide list by its index; saving collects the lists in the same order and
 * formats them. A list is identified only by its position in the text, so the order must stay
 * fixed.
 */
#include "app/PreferredCurrenciesText.h"

#include "util/LeadingDecimal.h"
#include "util/Logger.h"
#include "util/Profile.h"

#include <algorithm>

namespace TheTovrik {

namespace {

constexpr const char* kSection = "WorkspaceSettings";
constexpr const char* kValue = "Preferred Currencies";
constexpr char kListSeparator = '@';
constexpr char kEntryEnd = '|';
constexpr size_t kMaxText = 1023;
constexpr size_t kMaxEntry = 63;

} // namespace

PreferredCurrencyLists ParsePreferredCurrencies(std::string_view text) {
    PreferredCurrencyLists lists;
    text = text.substr(0, kMaxText);
    size_t list = 0;
    size_t start = 0;
    // For "12|7|@3|" the first list becomes 12 and 7, and the second becomes 3. The check on list
    // ends the loop before a surplus separator could lead to an index outside the array.
    for (size_t i = 0; i < text.size() && list < lists.size(); ++i) {
        if (text[i] == kListSeparator) {
            ++list;
            start = i + 1;
        } else if (text[i] == kEntryEnd) {
            lists[list].push_back(ParseLeadingDecimal(text.substr(start, std::min(i - start, kMaxEntry))));
            start = i + 1;
        }
    }
    return lists;
}

std::string FormatPreferredCurrencies(const PreferredCurrencyLists& lists) {
    std::string text;
    for (size_t i = 0; i < lists.size(); ++i) {
        // The separator is written for empty lists too; otherwise later lists would move to a
        // lower index when read back.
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
    const PreferredCurrencyLists lists = ParsePreferredCurrencies(GetProfileStringCreating(kSection, kValue));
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

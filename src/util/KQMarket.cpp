/*
 * Answers calendar questions for one market, identified by an id that is looked up in a fixed
 * table. Business days combine the weekend mask with an optional, process-wide holiday source, and
 * for some markets London's holidays too. Roll repeats that test day by day, AddBusinessDays
 * repeats Roll, and the spot date is built from both, starting from today in the market's time
 * zone. The list texts come from the same table.
 */
#include "util/KQMarket.h"

#include "util/KQException.h"
#include "util/MarketTable.h"
#include "util/TimeZone.h"

#include "platform/RegistryCodes.h"
#include "platform/SettingsAccess.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace TheTovrik {

namespace {

std::atomic<KQMarket::Holidays*> installedHolidays{nullptr};

// With no source installed, no date is a holiday.
bool IsNotHoliday(const KQMarket& market, const KQDate& date) {
    KQMarket::Holidays* holidays = installedHolidays.load(std::memory_order_acquire);
    return !holidays || holidays->IsNotHoliday(market, date);
}

// The id must be in the table, since the -1 of a failed search is not caught here. SetId and
// FromIndex keep to this by storing only ids found there.
const MarketRecord& RecordOf(int32_t id) {
    return MarketTable[KQMarket::IndexOfId(id)];
}

bool IsOneOf(int32_t id, std::initializer_list<int32_t> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Markets whose dollar or euro business days also need London open.
constexpr std::initializer_list<int32_t> kLondonLinked = {3, 15, 21, 22, 522};
// Markets whose spot counts two London business days first.
constexpr std::initializer_list<int32_t> kLondonSpot = {21, 15, 3};
constexpr std::initializer_list<int32_t> kSameDaySpot = {11, 807, 1703, 2123};
constexpr std::initializer_list<int32_t> kReferencesLondon = {3, 15, 21, 22};

std::string BuildListText(int list, bool includeTest) {
    std::string text;
    for (const MarketRecord& m : MarketTable) {
        if (m.listFlags == 0)
            continue;
        // List k takes the markets with bit k - 1 set, so list 3 tests 1 << 2 = 4; list 0 skips
        // this test.
        if (list != 0 && (m.listFlags & (1 << (list - 1))) == 0)
            continue;
        if ((m.listFlags & kTestMarketFlag) != 0 && !includeTest)
            continue;
        // List 3 shows currencies: the code is cut to three characters, USD.EU to USD, and the
        // label is the currency's name.
        const bool currencyList = list == 3;
        std::string code(m.code,
                         std::min<size_t>(std::char_traits<char>::length(m.code), currencyList ? 3 : 6));
        const char* label = currencyList ? KQMarket::CurrencyName(m.currencyId) : m.description;
        if (!text.empty())
            text += '|';
        text += code + "~" + label + "=" + std::to_string(m.id) + "%" + m.country;
    }
    return text;
}

} // namespace

KQMarket::KQMarket(int32_t id) {
    SetId(id);
}

void KQMarket::SetId(int32_t id) {
    if (IndexOfId(id) < 0)
        KQ_THROW_VALUE(2);
    id_ = id;
}

int KQMarket::IndexOfId(int32_t id) {
    for (int i = 0; i < kMarketCount; ++i)
        if (MarketTable[i].id == id)
            return i;
    return -1;
}

bool KQMarket::FromIndex(int index, KQMarket& market) {
    if (index < 0 || index >= kMarketCount)
        return false;
    market.id_ = MarketTable[index].id;
    return true;
}

const std::string& KQMarket::GetListText(int list) {
    // Built on the first call and then fixed, so a later change of the test-market setting does
    // not show. The returned references stay valid because the texts are static.
    static std::array<std::string, kListCount> texts;
    static std::once_flag built;
    std::call_once(built, [] {
        const bool includeTest = IncludeTestMarkets();
        for (int i = 0; i < kListCount; ++i)
            texts[i] = BuildListText(i, includeTest);
    });
    return texts[(list < 0 || list >= kListCount) ? 0 : list];
}

std::string KQMarket::MakeListText(int list, bool includeTestMarkets) {
    return BuildListText((list < 0 || list >= kListCount) ? 0 : list, includeTestMarkets);
}

const char* KQMarket::CurrencyName(int32_t currencyId) {
    if (currencyId < 1 || currencyId > kCurrencyCount)
        return "";
    return CurrencyTable[currencyId - 1].name;
}

const char* KQMarket::GetCode() const {
    return RecordOf(id_).code;
}
int32_t KQMarket::GetCurrencyId() const {
    return RecordOf(id_).currencyId;
}
int32_t KQMarket::GetZoneIndex() const {
    return RecordOf(id_).zoneIndex;
}
int32_t KQMarket::GetDayStart() const {
    return RecordOf(id_).dayStartMinutes;
}

bool KQMarket::SharesLondonHolidays() const {
    return IsOneOf(id_, kLondonLinked);
}

bool KQMarket::IsBusinessDay(const KQDate& date) const {
    // The mask 0x41 has bits 0 and 6 set, which are Sunday and Saturday in DayOfWeek's numbering.
    if ((WeekendMask() & (1 << date.DayOfWeek())) != 0)
        return false;
    bool open = IsNotHoliday(*this, date);
    if (open && SharesLondonHolidays())
        open = IsNotHoliday(KQMarket(kLondonId), date);
    return open;
}

void KQMarket::Roll(KQDate& date, int step) const {
    if (step != 1 && step != -1)
        KQ_THROW_VALUE(1);
    // Works on a copy, so the caller's date is unchanged if AddDays throws at the end of the
    // calendar. A date that is already a business day stays.
    KQDate moved = date;
    while (!IsBusinessDay(moved))
        moved.AddDays(step);
    date = moved;
}

// Each step moves one calendar day and rolls on in the same direction: Friday plus 1 lands on
// Saturday and rolls to Monday. With n = 0 the date stays, even on a holiday.
void KQMarket::AddBusinessDays(KQDate& date, int n) const {
    const int step = n < 0 ? -1 : 1;
    KQDate moved = date;
    for (int i = 0; i != n; i += step) {
        moved.AddDays(step);
        Roll(moved, step);
    }
    date = moved;
}

int KQMarket::SpotLag() const {
    return IsOneOf(id_, kSameDaySpot) ? 0 : 2;
}

void KQMarket::ComputeSpotDate(KQDate& date) const {
    // London's own calendar counts the two days, so a holiday of this market alone does not delay
    // the count. The roll afterwards moves on only if this market is closed on the day reached.
    if (IsOneOf(id_, kLondonSpot)) {
        KQMarket(kLondonId).AddBusinessDays(date, 2);
        Roll(date, 1);
    } else if (SpotLag() == 0) {
        Roll(date, 1);
    } else {
        AddBusinessDays(date, SpotLag());
    }
}

KQDate KQMarket::Today() const {
    KQDate today;
    TimeZone(GetZoneIndex()).TodayInZone(today, GetDayStart());
    return today;
}

KQDate KQMarket::SpotDate() const {
    KQDate date = Today();
    ComputeSpotDate(date);
    return date;
}

void KQMarket::GetHolidays(int year, std::vector<KQDate>& out) const {
    // Without a holiday source, out is left untouched.
    if (Holidays* holidays = installedHolidays.load(std::memory_order_acquire))
        holidays->GetHolidays(*this, year, out);
}

void KQMarket::SetHolidays(Holidays* holidays) {
    installedHolidays.store(holidays, std::memory_order_release);
}

bool KQMarket::IncludeTestMarkets() {
    std::optional<platform::SettingsValue> include =
        platform::QuerySetting(platform::kHKeyCurrentUser, "Software\\TheTOVRIK\\TestCurr", "Include");
    // A missing value, one of another type or a DWORD of zero leaves test markets out.
    return include && platform::IsDwordValue(*include) && include->data != std::string(4, '\0');
}

void KQMarket::GetReferenceMarket(int32_t& id, int32_t& flag) const {
    id = IsOneOf(id_, kReferencesLondon) ? kLondonId : 0;
    flag = 0;
}

} // namespace TheTovrik

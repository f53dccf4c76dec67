#include "util/HolidayCalendar.h"

#include "platform/Paths.h"
#include "platform/EmbeddedResources.h"
#include "util/BufferStream.h"
#include "util/EmbeddedHolidays.h"
#include "util/FileStream.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/MarketTable.h"
#include "util/MemberwiseUnpack.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <mutex>

namespace TheTovrik {

namespace {

// Markets whose holiday files hold explicit dates; every other market's file holds rules.
constexpr int32_t kDateListMarkets[] = {37,  40,  41,   42,   44,   45,   48,   50,  53,
                                        54,  137, 140,  141,  142,  144,  145,  148, 150,
                                        153, 154, 2325, 2425, 2527, 2627, 3234, 3334};

bool IsDateListMarket(int32_t id) {
    return std::find(std::begin(kDateListMarkets), std::end(kDateListMarkets), id) !=
           std::end(kDateListMarkets);
}

bool Earlier(const KQDate& a, const KQDate& b) {
    return a.AsSerial() < b.AsSerial();
}

bool IsWeekend(const KQDate& date) {
    return (KQMarket::WeekendMask() & (1 << date.DayOfWeek())) != 0;
}

// Inserts at the sorted position unless present.
void InsertSorted(std::vector<KQDate>& dates, const KQDate& date) {
    auto it = std::lower_bound(dates.begin(), dates.end(), date, Earlier);
    if (it == dates.end() || !(*it == date))
        dates.insert(it, date);
}

// Moves a date off the weekdays of a mask: step by step until it is neither a weekend day nor
// the first holiday listed on or after where it started, in either direction. The weekend is
// never the whole week and the date arithmetic ends at the calendar's last year, so the walk
// always stops.
bool RollWithMask(KQDate& date, int mask, int step, const std::vector<KQDate>& listed) {
    if ((mask & (1 << date.DayOfWeek())) == 0)
        return false;
    const auto next = std::lower_bound(listed.begin(), listed.end(), date, Earlier);
    const KQDate* taken = next != listed.end() ? &*next : nullptr;
    do {
        date.AddDays(step);
    } while (IsWeekend(date) || (taken && *taken == date));
    return true;
}

std::deque<HolidayCalendar>& Cache() {
    static auto* cache = new std::deque<HolidayCalendar>; // calendars live until the process ends
    return *cache;
}

class CalendarHolidays final : public KQMarket::Holidays {
public:
    bool IsNotHoliday(const KQMarket& market, const KQDate& date) override {
        return HolidayCalendar::ForMarket(market).IsNotHoliday(date);
    }
    void GetHolidays(const KQMarket& market, int year, std::vector<KQDate>& out) override {
        HolidayCalendar::ForMarket(market).GetHolidays(year, out);
    }
};

CalendarHolidays calendarHolidays;

// The markets answer from the calendars once the program loads them, as it starts: an install by
// a static of this file would reach only the programs that happen to link the file in.
void InstallCalendars() {
    KQMarket::SetHolidays(&calendarHolidays);
}

} // namespace

HolidayCalendar::HolidayCalendar(const KQMarket& market)
    : market_(market), usesRules_(!IsDateListMarket(market.GetId())) {}

HolidayCalendar& HolidayCalendar::ForMarket(const KQMarket& market) {
    static std::mutex lock;
    std::lock_guard guard(lock);
    for (HolidayCalendar& calendar : Cache())
        if (calendar.market_ == market)
            return calendar;
    return Cache().emplace_back(market);
}

std::string HolidayCalendar::HolidayFolder() {
    return platform::DataFolder();
}

namespace {

// Whether the market is one of list 0, which holds every listed market; an item starts with its
// code followed by "~".
bool IsListed(const std::string& markets, const MarketRecord& m) {
    const std::string item = std::string(m.code) + "~";
    return markets.rfind(item, 0) == 0 || markets.find("|" + item) != std::string::npos;
}

} // namespace

void HolidayCalendar::LoadCalendarResources() {
    InstallCalendars();
    const std::string& markets = KQMarket::GetListText(0);
    for (const MarketRecord& m : MarketTable) {
        if (!IsListed(markets, m))
            continue;
        const std::span<const uint8_t> bytes =
            platform::EmbeddedResources::Program().Find(kCalendarResourceType, m.code);
        if (bytes.empty())
            continue;
        HolidayCalendar& calendar = ForMarket(KQMarket(m.id));
        calendar.MarkLoaded();
        try {
            calendar.LoadFromBuffer(bytes.data(), bytes.size());
        } catch (const KQException& e) {
            // Not loaded: the market reads its file on first use.
            calendar.Clear();
            KQ_LOG(LogId::Error,
                   "Holiday calendar resource " + std::string(m.code) + " not loaded: " + FormatException(e));
        }
    }
}

void HolidayCalendar::LoadEmbeddedCalendars() {
    InstallCalendars();
    const std::string& markets = KQMarket::GetListText(0);
    for (const MarketRecord& m : MarketTable) {
        if (!IsListed(markets, m))
            continue;
        const std::vector<HolidayCalcDef>* rules = EmbeddedHolidayRules(m.code);
        if (!rules)
            continue;
        HolidayCalendar& calendar = ForMarket(KQMarket(m.id));
        calendar.MarkLoaded();
        if (calendar.usesRules_)
            calendar.LoadRules(*rules);
        else
            calendar.Clear(); // rules cannot serve a date-list market: it reads its file
    }
}

void HolidayCalendar::Clear() {
    rules_.clear();
    dates_.clear();
    firstYear_ = lastYear_ = 0;
    loaded_ = false;
}

void HolidayCalendar::LoadRules(std::vector<HolidayCalcDef> rules) {
    Clear();
    for (const HolidayCalcDef& rule : rules)
        rule.Validate();
    rules_ = std::move(rules);
    loaded_ = true;
}

void HolidayCalendar::LoadFromBuffer(const uint8_t* data, size_t length) {
    if (length > static_cast<size_t>(INT32_MAX))
        KQ_THROW_STREAM(kStreamBadFormat);
    BufferStream stream(const_cast<uint8_t*>(data), static_cast<int32_t>(length), true, false);
    Read(stream);
}

void HolidayCalendar::Read(KQStream& stream) {
    Clear();
    MemberwiseUnpack unpack(&stream);
    std::vector<KQDate> dates;
    // The records read before a malformed one, or before the data ends short of the count, stay:
    // the calendar answers every question with them, and the failure goes on to the caller.
    const auto keep = [&] {
        std::sort(dates.begin(), dates.end(), Earlier);
        dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
        dates_ = std::move(dates);
        loaded_ = true;
    };
    try {
        const int32_t count = unpack.ReadInt();
        if (count < 0)
            KQ_THROW_STREAM(kStreamBadFormat);
        for (int32_t i = 0; i < count; ++i) {
            if (usesRules_) {
                HolidayCalcDef rule;
                for (int32_t* field :
                     {&rule.outsideRange, &rule.firstYear, &rule.lastYear, &rule.kind, &rule.dayOffset,
                      &rule.occurrence, &rule.weekday, &rule.forwardMask, &rule.backwardMask})
                    *field = unpack.ReadInt();
                rule.Validate();
                rules_.push_back(rule);
            } else {
                dates.push_back(unpack.ReadDate());
            }
        }
    } catch (const KQException&) {
        keep();
        throw;
    }
    keep();
}

void HolidayCalendar::LoadFile() {
    const std::string path = HolidayFolder() + "/" + std::string(market_.GetCode()).substr(0, 6) + ".hdf";
    try {
        FileStream file(path.c_str(), FileStream::GENERIC_READ);
        Read(file);
    } catch (const KQException& e) {
        const size_t kept = usesRules_ ? rules_.size() : dates_.size();
        KQ_LOG(LogId::Error, "Holiday calendar " + path +
                                 (kept == 0 ? std::string(" not loaded: ")
                                            : " malformed, its first " + std::to_string(kept) +
                                                  (usesRules_ ? " rules" : " dates") + " used: ") +
                                 FormatException(e));
    }
    loaded_ = true;
}

void HolidayCalendar::EnsureLoaded() {
    if (!loaded_)
        LoadFile();
}

void HolidayCalendar::GetHolidays(int year, std::vector<KQDate>& out) {
    out.clear();
    EnsureLoaded();
    if (usesRules_) {
        Evaluate(year, year, out);
        return;
    }
    for (const KQDate& date : dates_)
        if (date.GetYear() == year)
            out.push_back(date);
}

void HolidayCalendar::ExtendRange(int year) {
    const int oldFirst = firstYear_;
    const int oldLast = lastYear_;
    if (firstYear_ == 0 || year < firstYear_)
        firstYear_ = year;
    if (lastYear_ == 0 || lastYear_ < year) {
        lastYear_ = year < firstYear_ + 11 ? firstYear_ + 10 : firstYear_ + 30;
        lastYear_ = std::max(lastYear_, year);
    }
    lastYear_ = std::min(lastYear_, 2999);
    if (!usesRules_)
        return;
    // A year's holidays depend only on that year's rules, so only the years new to the range
    // are evaluated and merged in.
    std::vector<KQDate> added;
    if (oldFirst == 0) {
        Evaluate(firstYear_, lastYear_, dates_);
        return;
    }
    std::vector<KQDate> years;
    if (firstYear_ < oldFirst) {
        Evaluate(firstYear_, oldFirst - 1, years);
        added.insert(added.end(), years.begin(), years.end());
    }
    if (lastYear_ > oldLast) {
        Evaluate(oldLast + 1, lastYear_, years);
        added.insert(added.end(), years.begin(), years.end());
    }
    std::vector<KQDate> merged;
    merged.reserve(dates_.size() + added.size());
    std::merge(dates_.begin(), dates_.end(), added.begin(), added.end(), std::back_inserter(merged), Earlier);
    dates_ = std::move(merged);
}

bool HolidayCalendar::IsNotHoliday(const KQDate& date) {
    const int year = date.GetYear();
    if (firstYear_ == 0 || year < firstYear_ || year > lastYear_) {
        EnsureLoaded();
        ExtendRange(year);
    }
    return !std::binary_search(dates_.begin(), dates_.end(), date, Earlier);
}

void HolidayCalendar::Evaluate(int firstYear, int lastYear, std::vector<KQDate>& out) const {
    out.clear();
    out.reserve(static_cast<size_t>(lastYear - firstYear + 1) * rules_.size());
    for (int year = firstYear; year <= lastYear; ++year) {
        for (const HolidayCalcDef& rule : rules_) {
            if (rule.kind == HolidayCalcDef::kNoDate || !rule.AppliesInYear(year))
                continue;
            try {
                std::optional<KQDate> date = rule.DateInYear(year);
                if (!date || date->GetYear() != year)
                    continue;
                if (!RollWithMask(*date, rule.forwardMask, 1, out))
                    RollWithMask(*date, rule.backwardMask, -1, out);
                if (date->GetYear() == year)
                    InsertSorted(out, *date);
            } catch (const ValueException&) {
                // A roll off the calendar's last day: no holiday of that year.
            }
        }
    }
}

} // namespace TheTovrik

#pragma once

#include "util/KQDate.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// A money or FX market of the built-in table: its business days, rolling and spot dates.
class KQMarket {
public:
    static constexpr int32_t kDefaultId = 21; // "USD.EU"
    static constexpr int32_t kLondonId = 11;  // "GBP"
    static constexpr int kListCount = 5;

    KQMarket() = default;
    // ValueException 2 for an id that is not in the table.
    explicit KQMarket(int32_t id);

    int32_t GetId() const { return id_; }
    void SetId(int32_t id);
    bool operator==(const KQMarket& other) const { return id_ == other.id_; }

    static int IndexOfId(int32_t id);
    static bool FromIndex(int index, KQMarket& market);
    // "code~text=id%country" items joined by "|"; list numbers outside 0..4 count as 0.
    static const std::string& GetListText(int list);
    // The text of a list for a given test-market setting (GetListText builds each list once).
    static std::string MakeListText(int list, bool includeTestMarkets);
    static const char* CurrencyName(int32_t currencyId);

    const char* GetCode() const;
    int32_t GetCurrencyId() const;
    int32_t GetZoneIndex() const;
    int32_t GetDayStart() const;

    static int WeekendMask() { return 0x41; }
    bool IsBusinessDay(const KQDate& date) const;
    // step +1 or -1 (else ValueException 1): moves to the nearest business day that way.
    void Roll(KQDate& date, int step) const;
    void AddBusinessDays(KQDate& date, int n) const;
    int SpotLag() const;
    void ComputeSpotDate(KQDate& date) const;
    KQDate Today() const;
    KQDate SpotDate() const;
    void GetHolidays(int year, std::vector<KQDate>& out) const;
    void GetReferenceMarket(int32_t& id, int32_t& flag) const;

    // Whether test markets are listed, read once from the settings before the lists are built.
    static bool IncludeTestMarkets();

    // Where a market's holidays come from. The holiday calendars sit above the market table and
    // install theirs as the program starts; without them a market knows only its weekends.
    class Holidays {
    public:
        virtual bool IsNotHoliday(const KQMarket& market, const KQDate& date) = 0;
        virtual void GetHolidays(const KQMarket& market, int year, std::vector<KQDate>& out) = 0;

    protected:
        ~Holidays() = default;
    };
    static void SetHolidays(Holidays* holidays);

private:
    bool SharesLondonHolidays() const;

    int32_t id_ = kDefaultId;
};

} // namespace TheTovrik

#pragma once

#include "util/HolidayCalcDef.h"
#include "util/KQDate.h"
#include "util/KQMarket.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class KQStream;

// The holidays of one market, as a list of dates or as rules evaluated per year. Each market
// has one calendar for the life of the process; it loads once, from the program or from its
// holiday file.
class HolidayCalendar {
public:
    explicit HolidayCalendar(const KQMarket& market);

    static HolidayCalendar& ForMarket(const KQMarket& market);
    // The program's resources of this type hold calendars in their stored form, named by the
    // market's code.
    static constexpr uint16_t kCalendarResourceType = 1000;

    // Each load also makes the calendars the markets' source of holidays.
    // Loads the calendars the program carries, for the markets of list 0.
    static void LoadEmbeddedCalendars();
    // Loads the calendars of the markets of list 0 that the program carries as resources; the
    // market of a malformed one reads its file instead.
    static void LoadCalendarResources();
    // The folder of the ".hdf" holiday files.
    static std::string HolidayFolder();

    const KQMarket& GetMarket() const { return market_; }
    bool IsLoaded() const { return loaded_; }
    bool UsesRules() const { return usesRules_; }
    const std::vector<HolidayCalcDef>& GetRules() const { return rules_; }

    void GetHolidays(int year, std::vector<KQDate>& out);
    bool IsNotHoliday(const KQDate& date);

    void Clear();
    void LoadFromBuffer(const uint8_t* data, size_t length);
    void Read(KQStream& stream);
    // Installs rules the program carries, as a load would.
    void LoadRules(std::vector<HolidayCalcDef> rules);
    void MarkLoaded() { loaded_ = true; }

private:
    // A file that fails to load leaves what it held before the fault, logged; a missing one
    // leaves no holidays. Either way it is not read again.
    void EnsureLoaded();
    void LoadFile();
    void ExtendRange(int year);
    void Evaluate(int firstYear, int lastYear, std::vector<KQDate>& out) const;

    KQMarket market_;
    bool loaded_ = false;
    std::vector<HolidayCalcDef> rules_;
    int firstYear_ = 0;
    int lastYear_ = 0;
    std::vector<KQDate> dates_;
    bool usesRules_;
};

} // namespace TheTovrik

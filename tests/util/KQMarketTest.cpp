#include "util/KQMarket.h"
#include "util/BufferStream.h"
#include "util/HolidayCalendar.h"
#include "util/KQException.h"
#include "util/MarketTable.h"
#include "util/MemberwisePack.h"
#include "util/TimeZone.h"

#include "platform/EmbeddedResources.h"
#include "platform/WallClock.h"

#include "../common/FuzzCorpus.h"
#include "RecordingLogSink.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

std::vector<std::string> Texts(const std::vector<KQDate>& dates) {
    std::vector<std::string> out;
    for (const KQDate& d : dates)
        out.push_back(std::to_string(d.GetMonth() + 1) + "/" + std::to_string(d.GetDay()));
    return out;
}

// Holiday files come from a private data folder with no files unless a test writes one.
class MarketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::filesystem::temp_directory_path() / ("tovrik-markets-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_ / "TheTOVRIK");
        ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
        HolidayCalendar::LoadEmbeddedCalendars();
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder_); }

    static void WriteHolidayFile(const std::string& code, const std::vector<uint8_t>& bytes) {
        std::ofstream out(folder_ / "TheTOVRIK" / (code + ".hdf"), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    static inline std::filesystem::path folder_;
};

TEST_F(MarketTest, TableRowsAndLookups) {
    EXPECT_EQ(MarketTable.size(), 83u);
    EXPECT_EQ(KQMarket().GetId(), 21);
    EXPECT_STREQ(KQMarket().GetCode(), "USD.EU");
    EXPECT_EQ(KQMarket::IndexOfId(9921), 3);
    EXPECT_EQ(KQMarket::IndexOfId(12345), -1);
    EXPECT_THROW(KQMarket(12345), ValueException);
    KQMarket m;
    EXPECT_TRUE(KQMarket::FromIndex(82, m));
    EXPECT_STREQ(m.GetCode(), "COP.NY");
    EXPECT_FALSE(KQMarket::FromIndex(83, m));
    EXPECT_FALSE(KQMarket::FromIndex(-1, m));
    EXPECT_EQ(KQMarket::WeekendMask(), 65);
    for (int32_t id : {11, 807, 1703, 2123})
        EXPECT_EQ(KQMarket(id).SpotLag(), 0) << id;
    EXPECT_EQ(KQMarket(121).SpotLag(), 2);
    EXPECT_STREQ(KQMarket::CurrencyName(54), "Colombian peso");
    int32_t ref = -1, flag = -1;
    KQMarket(22).GetReferenceMarket(ref, flag);
    EXPECT_EQ(ref, 11);
    KQMarket(522).GetReferenceMarket(ref, flag);
    EXPECT_EQ(ref, 0);
    EXPECT_EQ(flag, 0);
}

TEST_F(MarketTest, ListTexts) {
    EXPECT_EQ(KQMarket::MakeListText(1, false).rfind("USD.EU~US (London) Eurodollar LIBOR Market=21%USA|", 0),
              0u);
    EXPECT_EQ(KQMarket::MakeListText(3, false).rfind("USD~US Dollar=21%USA|", 0), 0u);
    // Test markets appear only when included; "USD.FX" has every flag, so every list.
    for (int list = 0; list < 5; ++list) {
        EXPECT_EQ(KQMarket::MakeListText(list, false).find("=9921%"), std::string::npos) << list;
        EXPECT_NE(KQMarket::MakeListText(list, true).find("=9921%"), std::string::npos) << list;
    }
    // Markets with no list flags are in no list; out-of-range lists count as list 0.
    EXPECT_EQ(KQMarket::MakeListText(0, false).find("EUR.LN~"), std::string::npos);
    EXPECT_EQ(KQMarket::MakeListText(9, false), KQMarket::MakeListText(0, false));
    EXPECT_NE(KQMarket::MakeListText(3, false).find("|CAD~Canadian Dollar=1703%CANADA"), std::string::npos);
}

struct YearCase {
    int32_t market;
    int year;
    std::vector<std::string> holidays;
};

TEST_F(MarketTest, EmbeddedUsAndLondonHolidays) {
    const YearCase cases[] = {
        {21, 2021, {"1/1", "1/18", "2/15", "5/31", "7/5", "9/6", "10/11", "11/11", "11/25", "12/25"}},
        {21, 2011, {"1/1", "1/17", "2/21", "5/30", "7/4", "9/5", "10/10", "11/11", "11/24", "12/26"}},
        {21,
         1999,
         {"1/1", "1/18", "2/15", "5/31", "7/5", "9/6", "10/11", "11/11", "11/25", "12/25", "12/31"}},
        {11, 2021, {"1/1", "4/2", "4/5", "5/3", "5/31", "8/30", "12/27", "12/28"}},
        {11, 2012, {"1/2", "4/6", "4/9", "5/7", "6/4", "6/5", "8/27", "12/25", "12/26"}},
        {11, 2011, {"1/3", "4/22", "4/25", "4/29", "5/2", "5/30", "8/29", "12/26", "12/27"}},
    };
    for (const YearCase& c : cases) {
        std::vector<KQDate> dates;
        KQMarket(c.market).GetHolidays(c.year, dates);
        EXPECT_EQ(Texts(dates), c.holidays) << c.market << " " << c.year;
    }
}

TEST_F(MarketTest, BusinessDaysFollowLinkedCalendars) {
    const KQDate boxingDay(2021, 11, 28); // London holiday, not a US one
    EXPECT_FALSE(KQMarket(21).IsBusinessDay(boxingDay));
    EXPECT_TRUE(KQMarket(121).IsBusinessDay(boxingDay));
    EXPECT_FALSE(KQMarket(11).IsBusinessDay(boxingDay));
    EXPECT_FALSE(KQMarket(21).IsBusinessDay(KQDate(2021, 6, 5))); // US Independence Day, observed
    EXPECT_TRUE(KQMarket(11).IsBusinessDay(KQDate(2021, 6, 5)));
    EXPECT_FALSE(KQMarket(121).IsBusinessDay(KQDate(2021, 11, 25))); // a Saturday
}

TEST_F(MarketTest, SpotDates) {
    // Thursday before the August bank holiday: two London days (Fri, Tue), then a US day.
    KQDate date(2021, 7, 26);
    KQMarket(21).ComputeSpotDate(date);
    EXPECT_TRUE(date == KQDate(2021, 7, 31));

    KQDate sameDay(2021, 7, 26); // lag 0 on a business day
    KQMarket(11).ComputeSpotDate(sameDay);
    EXPECT_TRUE(sameDay == KQDate(2021, 7, 26));
    KQDate saturday(2021, 11, 25); // lag 0 on a weekend before two holidays
    KQMarket(11).ComputeSpotDate(saturday);
    EXPECT_TRUE(saturday == KQDate(2021, 11, 29));

    KQDate friday(2021, 7, 27);
    KQMarket(121).ComputeSpotDate(friday); // no calendar: weekends only
    EXPECT_TRUE(friday == KQDate(2021, 7, 31));

    KQDate d(2021, 0, 4);
    EXPECT_THROW(KQMarket(11).Roll(d, 2), ValueException);
}

// The UTC instant at which a zone's local clock shows the given time on 2021-01-15.
int64_t UtcMsAtLocal(int32_t zone, int hour, int minute) {
    constexpr int64_t kJan15Ms = 18642LL * 86400000;
    SystemTime noon{2021, 1, 5, 15, 12, 0, 0, 0}, local;
    TimeZone(zone).UtcToLocal(noon, local);
    const int64_t offsetMinutes = (local.day - 15) * 1440 + (local.hour - 12) * 60 + local.minute;
    return kJan15Ms + (hour * 60 + minute - offsetMinutes) * 60000;
}

TEST_F(MarketTest, TodayStartsAtTheMarketsDayStart) {
    platform::ManualWallClock clock(UtcMsAtLocal(KQMarket(21).GetZoneIndex(), 5, 59));
    platform::ScopedWallClock installed(clock);
    EXPECT_TRUE(KQMarket(21).Today() == KQDate(2021, 0, 14));
    clock.Advance(60000);
    EXPECT_TRUE(KQMarket(21).Today() == KQDate(2021, 0, 15));

    clock.Set(UtcMsAtLocal(KQMarket(9921).GetZoneIndex(), 0, 1)); // day start 0: the local date
    EXPECT_TRUE(KQMarket(9921).Today() == KQDate(2021, 0, 15));
    clock.Advance(-120000);
    EXPECT_TRUE(KQMarket(9921).Today() == KQDate(2021, 0, 14));
}

TEST_F(MarketTest, RangeExtension) {
    HolidayCalendar calendar{KQMarket(11)};
    calendar.LoadRules({{0, 0, 0, 0, 0, 0, 7, 65, 0}});
    EXPECT_TRUE(calendar.IsNotHoliday(KQDate(2018, 5, 5)));
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(2028, 0, 3))); // inside 2018..2028: Jan 1 2028 is a Saturday
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(2050, 0, 3))); // extends to 2050
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(2040, 0, 2))); // Jan 1 2040 is a Sunday
}

TEST_F(MarketTest, EveryDayOfTheRangeAgreesWithAPerYearComputation) {
    const KQMarket london(11);
    std::vector<KQDate> holidays;
    int holidayYear = 0;
    KQDate date(1901, 0, 1);
    for (;;) {
        if (date.GetYear() != holidayYear) {
            holidayYear = date.GetYear();
            london.GetHolidays(holidayYear, holidays);
        }
        bool expected = date.DayOfWeek() != 0 && date.DayOfWeek() != 6;
        for (const KQDate& h : holidays)
            expected = expected && !(h == date);
        ASSERT_EQ(london.IsBusinessDay(date), expected) << date.AsSerial();
        if (date.GetYear() < 2999) {
            KQDate spot = date;
            london.ComputeSpotDate(spot);
            ASSERT_TRUE(date <= spot);
            ASSERT_TRUE(london.IsBusinessDay(spot));
        }
        if (date.AsSerial() == 401768)
            break;
        date.AddDays(1);
    }
}

TEST_F(MarketTest, MalformedHolidayFileGivesNoHolidaysAndIsNotReopened) {
    WriteHolidayFile("PLN", {0xFF, 0xFF, 0xFF});
    HolidayCalendar calendar{KQMarket(3032)};
    std::vector<KQDate> out{KQDate()};
    calendar.GetHolidays(2021, out);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(calendar.IsLoaded());
    EXPECT_TRUE(calendar.IsNotHoliday(KQDate(2021, 0, 1)));
    std::filesystem::remove(folder_ / "TheTOVRIK" / "PLN.hdf");
    calendar.GetHolidays(2021, out);
    EXPECT_TRUE(out.empty());
}

// Holiday data in the compact tagged encoding: a count, then the records.
template <class Fill> std::vector<uint8_t> Packed(int32_t count, Fill fill) {
    BufferStream stream(0, true);
    MemberwisePack pack(&stream);
    pack.WriteInt(count);
    fill(pack);
    const uint8_t* bytes = stream.GetBuffer();
    return std::vector<uint8_t>(bytes, bytes + stream.GetSize());
}

std::vector<uint8_t> WithBytes(std::vector<uint8_t> bytes, std::initializer_list<uint8_t> more) {
    bytes.insert(bytes.end(), more);
    return bytes;
}

TEST_F(MarketTest, DateListCalendarFromABufferIsSortedAndUnique) {
    auto bytes = Packed(3, [](MemberwisePack& pack) {
        pack.WriteDate(KQDate(2021, 8, 16));
        pack.WriteDate(KQDate(2021, 0, 1));
        pack.WriteDate(KQDate(2021, 8, 16));
    });
    HolidayCalendar calendar{KQMarket(2325)};
    ASSERT_FALSE(calendar.UsesRules());
    calendar.LoadFromBuffer(bytes.data(), bytes.size());
    std::vector<KQDate> out;
    calendar.GetHolidays(2021, out);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"1/1", "9/16"}));
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(2021, 8, 16)));
}

TEST_F(MarketTest, RuleFileWithAnOverstatedCountReadsWhatIsThere) {
    WriteHolidayFile("NOK", Packed(1000000, [](MemberwisePack& pack) {
                         for (int32_t v : {0, 0, 0, 4, 16, 0, 7, 0, 0}) // May 17
                             pack.WriteInt(v);
                     }));
    HolidayCalendar calendar{KQMarket(917)};
    std::vector<KQDate> out;
    calendar.GetHolidays(2021, out);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"5/17"}));
    EXPECT_EQ(calendar.GetRules().size(), 1u);
}

TEST_F(MarketTest, RuleFieldsOutOfRangeAreRefused) {
    HolidayCalendar calendar{KQMarket(11)};
    EXPECT_THROW(calendar.LoadRules({{0, 0, 0, 17, 0, 0, 7, 0, 0}}), ValueException);
    EXPECT_THROW(calendar.LoadRules({{0, 0, 0, 1, 0, 0, 8, 0, 0}}), ValueException);
}

// Any occurrence and day offset are taken: far beyond a year they once overflowed the date
// arithmetic; now such a date leaves the calendar's years and the rule gives nothing that year.
TEST_F(MarketTest, RulesTakeAnyOccurrenceAndOffset) {
    for (const char* name : {"overflowing-occurrence.hdf", "overflowing-offset.hdf"}) {
        const auto bytes =
            testing::ReadFuzzInput(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "holiday-corpus" / name);
        HolidayCalendar calendar{KQMarket(21)};
        // Their counts promise more rules than follow: the load fails, the rules read stay.
        EXPECT_THROW(calendar.LoadFromBuffer(bytes.data(), bytes.size()), KQException) << name;
        EXPECT_FALSE(calendar.GetRules().empty()) << name;
        std::vector<KQDate> out;
        calendar.GetHolidays(2021, out);
        EXPECT_TRUE(calendar.IsNotHoliday(KQDate(2021, 4, 17))) << name;
    }
    struct Case {
        HolidayCalcDef rule;
        std::vector<std::string> holidays;
    };
    const Case cases[] = {
        {{0, 0, 0, 0, 367, 0, 7, 0, 0}, {}},
        {{0, 0, 0, 0, 0, 54, 1, 0, 0}, {}},
        // 413 days before January 1, then the 60th Monday on or after: January 4.
        {{0, 0, 0, 0, -413, 60, 1, 0, 0}, {"1/4"}},
        // -2: the Monday after the date, a week on when the date is one.
        {{0, 0, 0, 0, 3, -2, 1, 0, 0}, {"1/11"}},
        {{0, 0, 0, 0, INT32_MAX, INT32_MAX, 1, 0, 0}, {}},
        {{0, 0, 0, 11, INT32_MIN, INT32_MIN, 1, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        HolidayCalendar calendar{KQMarket(11)};
        calendar.LoadRules({c.rule});
        std::vector<KQDate> out;
        calendar.GetHolidays(2021, out);
        EXPECT_EQ(Texts(out), c.holidays) << c.rule.dayOffset << " " << c.rule.occurrence;
    }
}

// A backward roll passes over the first holiday listed on or after the date, not one before it.
TEST_F(MarketTest, ABackwardRollStopsOnAnEarlierListedHoliday) {
    HolidayCalendar calendar{KQMarket(121)};
    // July 3; July 4 with a Sunday moving to Monday and a Saturday to Friday.
    calendar.LoadRules({{0, 0, 0, 6, 2, 0, 7, 0, 0}, {0, 0, 0, 6, 3, 0, 7, 1, 64}});
    std::vector<KQDate> out;
    calendar.GetHolidays(2026, out);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"7/3"}));
    // Forward, the holiday listed on the day moved to is passed over.
    calendar.LoadRules({{0, 0, 0, 6, 5, 0, 7, 0, 0}, {0, 0, 0, 6, 3, 0, 7, 65, 0}});
    calendar.GetHolidays(2026, out);
    EXPECT_EQ(Texts(out), (std::vector<std::string>{"7/6", "7/7"}));
}

// A malformed file (a bad record, or a count larger than what follows it) keeps the records read
// before the fault: the question that loaded it gets the same answer as every later one, the fault
// is logged once and the file is not read again.
TEST_F(MarketTest, AMalformedFileAnswersEveryQuestionWithWhatItHeldBeforeTheFault) {
    const auto rules = [](std::initializer_list<int32_t> values) {
        return [values](MemberwisePack& pack) {
            for (int32_t v : values)
                pack.WriteInt(v);
        };
    };
    struct Case {
        const char* code;
        int32_t market;
        std::vector<uint8_t> bytes;
        std::vector<std::string> holidays;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"SEK", 1020,
         Packed(3, rules({0, 0, 0, 4, 16, 0, 7, 0, 0, /* kind 17: */ 0, 0, 0, 17, 0, 0, 7, 0, 0, 0, 0, 0, 0,
                          0, 0, 7, 0, 0})),
         {"5/17"}, "SEK.hdf malformed, its first 1 rules used"},
        {"GRD", 2830, Packed(1000000, rules({0, 0, 0, 4, 16, 0, 7, 0, 0})), {"5/17"},
         "GRD.hdf malformed, its first 1 rules used"},
        {"TRL", 2628, Packed(2, rules({0, 0, 0, 4, 16, 0, 7, 0, 0, /* cut short: */ 0, 0, 0, 0})), {"5/17"},
         "TRL.hdf malformed, its first 1 rules used"},
        {"HUF", 2931, Packed(-1, [](MemberwisePack&) {}), {}, "HUF.hdf not loaded"},
        {"MXN", 2325,
         Packed(5,
                [](MemberwisePack& pack) {
                    pack.WriteDate(KQDate(2021, 8, 16));
                    pack.WriteDate(KQDate(2021, 0, 1));
                }),
         {"1/1", "9/16"}, "MXN.hdf malformed, its first 2 dates used"},
        {"ARP", 2527, WithBytes(Packed(2, [](MemberwisePack& pack) { pack.WriteDate(KQDate(2021, 4, 17)); }),
                                {0x97, 0x70, 0x01}), // January 1, 3000
         {"5/17"}, "ARP.hdf malformed, its first 1 dates used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        WriteHolidayFile(c.code, c.bytes);
        testing::RecordingLogSink log;
        HolidayCalendar calendar{KQMarket(c.market)};
        std::vector<KQDate> out;
        calendar.GetHolidays(2021, out);
        EXPECT_EQ(Texts(out), c.holidays);
        EXPECT_TRUE(calendar.IsLoaded());
        for (const KQDate& holiday : out)
            EXPECT_FALSE(calendar.IsNotHoliday(holiday));
        EXPECT_TRUE(calendar.IsNotHoliday(KQDate(2021, 2, 3)));
        std::filesystem::remove(folder_ / "TheTOVRIK" / (std::string(c.code) + ".hdf"));
        calendar.GetHolidays(2021, out);
        EXPECT_EQ(Texts(out), c.holidays);
        EXPECT_EQ(log.Count(c.logged), 1u);
    }
}

// A rule date beyond 1901 to 2999 is no holiday of the year asked about, and only where a rule
// ends counts: the other holidays of the calendar's first and last years stay.
TEST_F(MarketTest, RulesAtTheEndsOfTheCalendarsYears) {
    HolidayCalendar calendar{KQMarket(11)};
    calendar.LoadRules({
        {0, 0, 0, 0, 0, 0, 7, 0, 0},  // January 1
        {0, 0, 0, 11, 30, 1, 1, 0, 0}, // the Monday on or after December 31
        {0, 0, 0, 11, 30, 0, 7, 4, 0}, // December 31, a Tuesday moving forward
        {0, 0, 0, 0, -3, 1, 4, 0, 0},  // the Thursday on or after three days before January 1
    });
    std::vector<KQDate> out;
    // Both years begin on a Tuesday: December 29 before them is a Saturday, and December 31 of
    // 2999 a Tuesday, January 6, 3000 a Monday.
    for (int year : {1901, 2999}) {
        calendar.GetHolidays(year, out);
        EXPECT_EQ(Texts(out), (std::vector<std::string>{"1/1", "1/3"})) << year;
    }
    EXPECT_TRUE(calendar.IsNotHoliday(KQDate(2999, 11, 31)));
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(1901, 0, 3)));
    EXPECT_FALSE(calendar.IsNotHoliday(KQDate(2999, 0, 1)));
}

// Calendars the program carries as resources load at start-up; the market of a malformed one
// reads its file instead, as a market without one does.
TEST_F(MarketTest, CalendarResourcesLoadWithoutTheirFiles) {
    // January 1, and December 25 with a Sunday moving to Monday.
    static const std::vector<uint8_t> rules = Packed(2, [](MemberwisePack& pack) {
        for (int32_t v : {0, 0, 0, 0, 0, 0, 7, 0, 0, 0, 0, 0, 11, 24, 0, 7, 1, 0})
            pack.WriteInt(v);
    });
    // Its second rule has no kind 17.
    static const std::vector<uint8_t> broken = Packed(2, [](MemberwisePack& pack) {
        for (int32_t v : {0, 0, 0, 4, 16, 0, 7, 0, 0, 0, 0, 0, 17, 0, 0, 7, 0, 0})
            pack.WriteInt(v);
    });
    platform::EmbeddedResources::Program().AddNamed(HolidayCalendar::kCalendarResourceType, "CZK", rules);
    platform::EmbeddedResources::Program().AddNamed(HolidayCalendar::kCalendarResourceType, "dkk", broken);
    // A file that must not be read, and the one read in place of the broken resource.
    WriteHolidayFile("CZK", {});
    WriteHolidayFile("DKK", rules);
    testing::RecordingLogSink log;
    HolidayCalendar::LoadCalendarResources();

    HolidayCalendar& czk = HolidayCalendar::ForMarket(KQMarket(2205));
    EXPECT_TRUE(czk.IsLoaded());
    EXPECT_EQ(czk.GetRules().size(), 2u);
    std::vector<KQDate> holidays;
    czk.GetHolidays(2022, holidays);
    EXPECT_EQ(holidays, (std::vector<KQDate>{KQDate(2022, 0, 1), KQDate(2022, 11, 26)}));

    HolidayCalendar& dkk = HolidayCalendar::ForMarket(KQMarket(807));
    EXPECT_FALSE(dkk.IsLoaded());
    dkk.GetHolidays(2021, holidays);
    EXPECT_EQ(holidays, (std::vector<KQDate>{KQDate(2021, 0, 1), KQDate(2021, 11, 25)}));
    EXPECT_EQ(dkk.GetRules().size(), 2u);
    log.WaitFor("Holiday calendar resource DKK not loaded");
}

} // namespace
} // namespace TheTovrik

/*
 * Turns wall-clock milliseconds since 1970 into day serials with a time of day, in UTC or the
 * machine's zone, and converts given UTC times to local. Current readings go through Reading,
 * which picks plain UTC arithmetic or the platform's zone conversion. SetServerTime stores an
 * offset that NowServerAdjusted applies; Now and Today ignore it.
 */
#include "util/SystemClock.h"

#include "platform/WallClock.h"
#include "util/FloorDivide.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQTime.h"

#include <atomic>
#include <cmath>

namespace TheTovrik::SystemClock {

namespace {

constexpr int64_t kMsPerDay = 86400000;
constexpr int64_t kSecondsPerDay = 86400;
// The serial of 1970-01-01.
constexpr int64_t kEpochSerial = 25569;
constexpr double kDefaultDateSerial = 367.0;

// Relaxed order is enough: no other data is published along with this value.
std::atomic<int64_t> serverOffsetSeconds{0};

KQTime MakeTime(int32_t serial, int32_t hour, int32_t minute, int32_t second, int32_t millisecond) {
    KQTime time;
    time.SetDays(serial);
    time.Set(hour, minute, second);
    time.SetMillisecond(millisecond);
    return time;
}

KQTime UtcTime(int64_t utcMs) {
    // Rounding down keeps the time of day positive before 1970: -1 ms gives day -1 with 86399999
    // ms left, thus serial 25568 at 23:59:59.999.
    const int64_t day = FloorDivide(utcMs, kMsPerDay);
    int64_t ms = utcMs - day * kMsPerDay;
    const int32_t hour = static_cast<int32_t>(ms / 3600000);
    ms %= 3600000;
    const int32_t minute = static_cast<int32_t>(ms / 60000);
    ms %= 60000;
    return MakeTime(static_cast<int32_t>(day + kEpochSerial), hour, minute, static_cast<int32_t>(ms / 1000),
                    static_cast<int32_t>(ms % 1000));
}

KQTime LocalTime(int64_t utcMs) {
    const int64_t second = FloorDivide(utcMs, 1000);
    platform::CivilTime civil;
    if (!platform::MachineLocalTime(second, civil))
        KQ_THROW_VALUE(2);
    const KQDate date(civil.year, civil.month - 1, civil.day);
    // The zone conversion works in whole seconds, so the milliseconds are carried over from the
    // input.
    return MakeTime(date.AsSerial(), civil.hour, civil.minute, civil.second,
                    static_cast<int32_t>(utcMs - second * 1000));
}

KQTime Reading(bool utc, int64_t utcMs) {
    return utc ? UtcTime(utcMs) : LocalTime(utcMs);
}

} // namespace

KQTime Now(bool utc) {
    return Reading(utc, platform::GetWallClock().NowUtcMs());
}

double NowAsDouble(bool utc) {
    return Now(utc).AsDouble();
}

KQDate Today(bool utc) {
    return KQDate(static_cast<double>(Now(utc).GetDays()));
}

void ConvertToLocal(KQTime& time) {
    if (time.IsNegative())
        KQ_THROW_VALUE(2);
    if (time.GetDays() == 0) {
        time.SetDays(kDefaultDateSerial);
        return;
    }
    // Serial 25570 at 01:00:00 gives 1 * 86400 + 3600 = 90000 seconds since 1970.
    const int64_t utcSecond = (static_cast<int64_t>(time.GetDays()) - kEpochSerial) * kSecondsPerDay +
                              time.GetHours() * 3600 + time.GetMinutes() * 60 + time.GetSeconds();
    platform::CivilTime civil;
    if (!platform::MachineLocalTime(utcSecond, civil))
        KQ_THROW_VALUE(2);
    const KQDate date(civil.year, civil.month - 1, civil.day);
    // Read before time is overwritten, since utcSecond does not carry the milliseconds.
    const int32_t millisecond = time.GetMillisecond();
    time = MakeTime(date.AsSerial(), civil.hour, civil.minute, civil.second, millisecond);
}

double UtcToLocal(double serial) {
    if (!std::isfinite(serial))
        KQ_THROW_VALUE(2);
    KQTime time(serial);
    ConvertToLocal(time);
    return time.AsDouble();
}

void SetServerTime(int64_t serverSeconds) {
    // Both sides are whole seconds: a server at 1000 against a clock at 990500 ms stores 1000 -
    // 990 = 10.
    const int64_t localSeconds = FloorDivide(platform::GetWallClock().NowUtcMs(), 1000);
    serverOffsetSeconds.store(serverSeconds - localSeconds, std::memory_order_relaxed);
}

int64_t ServerOffsetSeconds() {
    return serverOffsetSeconds.load(std::memory_order_relaxed);
}

double NowServerAdjusted(bool utc) {
    const int64_t second = FloorDivide(platform::GetWallClock().NowUtcMs(), 1000) +
                           serverOffsetSeconds.load(std::memory_order_relaxed);
    return Reading(utc, second * 1000).AsDouble();
}

} // namespace TheTovrik::SystemClock

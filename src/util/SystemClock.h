#pragma once

#include <cstdint>

namespace TheTovrik {

class KQDate;
class KQTime;

// The platform clock as dates, times and date-time serials, the conversion of UTC to the
// machine's local time, and the offset between the server's clock and ours. The offset is the
// module's only state.
namespace SystemClock {

// The current instant: day count = serial of the current date, time of day to the millisecond.
KQTime Now(bool utc);
// Now(utc) as a date-time serial.
double NowAsDouble(bool utc);
KQDate Today(bool utc);

// UTC to the machine's local time. A negative time raises ValueException 2; a time whose day
// count is 0 is not converted and gets the day count of 1901-01-01.
void ConvertToLocal(KQTime& time);
double UtcToLocal(double serial);

// Takes the server's clock (seconds since 1970-01-01 UTC) and keeps its distance from ours.
void SetServerTime(int64_t serverSeconds);
// Seconds the server's clock is ahead of ours (negative when behind).
int64_t ServerOffsetSeconds();
// The current reading moved by the server offset, as a serial with milliseconds 0.
double NowServerAdjusted(bool utc);

} // namespace SystemClock

} // namespace TheTovrik

/*
 * Decides whether a log record passes a filter: level, time, user and server must all match, and a
 * default filter's empty names match anyone.
 */
#include "app/LogFilter.h"
#include "util/TextCase.h"

#include "app/LogEntry.h"

#include <strings.h>

namespace TheTovrik {

namespace {

// Date-times closer than half a second count as equal.
constexpr double kHalfSecond = 0.5 / 86400.0;

bool SameText(const std::string& wanted, const std::string& actual) {
    return wanted.empty() || EqualsIgnoringCase(wanted, actual);
}

} // namespace

LogFilter::LogFilter() : From(0.0), To(OleDateTime(9999, 1, 1, 1, 1, 1)) {}

bool LogFilter::Accepts(const LogEntry& entry) const {
    const double when = entry.Timestamp.GetValue();
    // Both ends are included and widened by half a second: From 10:00:00 still accepts 09:59:59.6.
    return entry.Level >= MinLevel && entry.Level <= MaxLevel && when >= From.GetValue() - kHalfSecond &&
           when <= To.GetValue() + kHalfSecond && SameText(User, entry.User) &&
           SameText(Server, entry.Server);
}

} // namespace TheTovrik

#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace TheTovrik {

// Gives the process a machine time zone (a POSIX TZ rule) for one test and puts the old one back.
class ScopedTimeZoneRule {
public:
    explicit ScopedTimeZoneRule(const char* rule) {
        if (const char* old = std::getenv("TZ"))
            previous_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~ScopedTimeZoneRule() {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    ScopedTimeZoneRule(const ScopedTimeZoneRule&) = delete;
    ScopedTimeZoneRule& operator=(const ScopedTimeZoneRule&) = delete;

private:
    std::optional<std::string> previous_;
};

// US Eastern and Central European rules, written out so that no zone database is needed.
inline constexpr char kEasternRule[] = "EST5EDT,M3.2.0,M11.1.0";
inline constexpr char kCentralEuropeRule[] = "CET-1CEST,M3.5.0,M10.5.0/3";

} // namespace TheTovrik

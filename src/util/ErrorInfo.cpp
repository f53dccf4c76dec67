/*
 * Builds a log record in its constructor: thread, time and process details first, then the
 * category derived from the id, then the message and source position. Each text is cut to its own
 * byte limit on the way in.
 */
#include "util/ErrorInfo.h"

#include "platform/Process.h"
#include "platform/ProcessIdentity.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/SystemClock.h"
#include "util/ValueFormat.h"

namespace TheTovrik {

namespace {

std::string Cut(std::string_view text, size_t limit) {
    return std::string(text.substr(0, limit));
}

} // namespace

ErrorInfo::ErrorInfo(uint32_t id, std::string_view sourceFile, int line, std::string_view text,
                     const char* origin) {
    FillHeader();
    SetCategory(id);
    // This has to follow FillHeader, which sets the machine name and would overwrite the origin.
    if (origin)
        host = Cut(origin, kHostLimit);
    if (!text.empty())
        AppendText(text);
    this->sourceFile = Cut(sourceFile, kSourceFileLimit);
    this->line = line;
}

void ErrorInfo::FillHeader() {
    threadId = platform::CurrentThreadId();
    try {
        time = SystemClock::Now(true);
        SystemClock::ConvertToLocal(time);
        const ValueFormat& format = ValueFormat::Instance();
        KQDate date;
        date.SetFromSerial(time.GetDays());
        timeText = Cut(format.FormatDate(date, kDateFormat) + " " + format.FormatTime(time, kTimeFormat),
                       kTimeTextLimit);
    } catch (const KQException&) {
        // A clock outside the calendar's range leaves the record without a time; it is still logged.
        time = KQTime();
        timeText.clear();
    }
    module = Cut(platform::ExecutablePath(), kModuleLimit);
    host = Cut(platform::ComputerName(), kHostLimit);
    commandLine = Cut(platform::CommandLineText(), kCommandLineLimit);
}

void ErrorInfo::SetCategory(uint32_t newId) {
    id = newId;
    // Id 0xC1010005 gives facility 0x101, severity 3 and so group 1. Id 2 has neither part and
    // takes the defaults 0x1FF and 3, also group 1.
    facility = static_cast<int>((newId >> 16) & 0xFFF);
    if (facility == 0)
        facility = kDefaultFacility;
    severity = static_cast<int>(newId >> 30);
    if (severity == 0)
        severity = kDefaultSeverity;
}

bool ErrorInfo::AppendText(std::string_view more) {
    if (!text.empty() && text.size() < kTextLimit)
        text += ' ';
    // The blank counts towards the limit: a text of 2046 bytes becomes 2047 with it, and the call
    // returns false with the blank left at the end.
    if (text.size() >= kTextLimit)
        return false;
    text.append(more.substr(0, kTextLimit - text.size()));
    return true;
}

} // namespace TheTovrik

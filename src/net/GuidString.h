#pragma once

#include "platform/Guid.h"

#include <string>
#include <string_view>

namespace TheTovrik {

class KQStream;

// A GUID together with its text, rebuilt whenever the GUID changes. Identifies transactions,
// images and persistent objects.
class GuidString {
public:
    static constexpr const char* kInvalidText = "InvalidGUID";

    // A new random GUID; throws OSException when the system gives no random bytes.
    GuidString();
    // The zero GUID with its first field set to value.
    explicit GuidString(int value);
    GuidString(const platform::GUID& guid);

    void SetGuid(const platform::GUID& guid);
    // The 36-character form, either case; anything else leaves the zero GUID and "InvalidGUID".
    void SetFromString(std::string_view text);

    // The 16 bytes of the wire form at the stream's cursor.
    void Read(KQStream& stream);
    void Write(KQStream& stream) const;

    const platform::GUID& GetGuid() const { return guid_; }
    const std::string& GetText() const { return text_; }

    friend bool operator==(const GuidString& a, const GuidString& b) { return a.guid_ == b.guid_; }

private:
    void GuidToString();

    platform::GUID guid_;
    std::string text_;
};

} // namespace TheTovrik

/*
 * Keeps a GUID and its text in step: the constructors, SetGuid, Read and a successful parse each
 * set the GUID and then rebuild the text from it.
 */
#include "net/GuidString.h"

#include "util/KQException.h"
#include "util/KQStream.h"

#include <cerrno>

namespace TheTovrik {

GuidString::GuidString() {
    if (!platform::UuidCreate(guid_))
        KQ_THROW_OS(errno);
    GuidToString();
}

GuidString::GuidString(int value) {
    guid_.Data1 = static_cast<uint32_t>(value);
    GuidToString();
}

GuidString::GuidString(const platform::GUID& guid) : guid_(guid) {
    GuidToString();
}

void GuidString::SetGuid(const platform::GUID& guid) {
    guid_ = guid;
    GuidToString();
}

void GuidString::SetFromString(std::string_view text) {
    if (platform::UuidFromString(text, guid_)) {
        GuidToString();
        return;
    }
    // The text is not rebuilt here, so a failed parse reads "InvalidGUID" while GuidString(0)
    // reads as zeros; the two still compare equal, since == looks at the GUID alone.
    guid_ = platform::GUID{};
    text_ = kInvalidText;
}

void GuidString::Read(KQStream& stream) {
    uint8_t bytes[platform::kGuidBytes];
    stream.Read(bytes, sizeof bytes);
    SetGuid(platform::GuidFromBytes(bytes));
}

void GuidString::Write(KQStream& stream) const {
    uint8_t bytes[platform::kGuidBytes];
    platform::GuidToBytes(guid_, bytes);
    stream.Write(bytes, sizeof bytes);
}

void GuidString::GuidToString() {
    text_ = platform::UuidToString(guid_);
}

} // namespace TheTovrik

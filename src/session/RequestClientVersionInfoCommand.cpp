/*
 * Reads the server's accepted client versions from the reply into a list kept in the server's
 * order, which CompareVersions then searches for the workstation's own versions. The comparison is
 * meaningful only after the reply has been read or SetVersions was called.
 */
#include "session/RequestClientVersionInfoCommand.h"

#include "lists/StringMapping.h"
#include "util/TextCase.h"

namespace TheTovrik {

RequestClientVersionInfoCommand::RequestClientVersionInfoCommand(const GuidString& applicationGuid,
                                                                 const ServerKey& key)
    : ClientObjectCommand(applicationGuid, key), applicationGuid_(applicationGuid) {}

void RequestClientVersionInfoCommand::OnSucceeded(MessageObject* reply) {
    if (NetworkStream* stream = DataOf(reply)) {
        NetworkStream& data = *stream;
        const int32_t size = data.GetSize();
        // Data of four bytes or fewer holds no version text and adds no versions.
        if (size > kDataPrefixLength) {
            // The buffer is copied with its exact length because the parser takes a C string and
            // needs the terminating null.
            const std::string text(reinterpret_cast<const char*>(data.GetBuffer()) + kDataPrefixLength,
                                   static_cast<size_t>(size - kDataPrefixLength));
            const StringMapping versions(text.c_str());
            for (int row = 0; row < versions.GetRowCount(); ++row) {
                if (const std::string* name = versions.GetShortName(row))
                    versions_.push_back(*name);
            }
        }
    }
    AsyncCommand::OnSucceeded(reply);
}

// With own "2.0" and received "3.0", "2.0", the first pair sets newest to "3.0" and notes a
// mismatch; the second matches and gives kAcceptedNotNewest. Without own versions nothing is
// compared, and the result is kNotAccepted.
int RequestClientVersionInfoCommand::CompareVersions(const std::vector<std::string>& ownVersions,
                                                     std::string& newest, std::string& own) const {
    newest.clear();
    own.clear();
    if (!ownVersions.empty())
        own = ownVersions.front();
    bool mismatch = false;
    bool newestTaken = false;
    for (const std::string& ownVersion : ownVersions) {
        for (const std::string& received : versions_) {
            // Tested before newest is taken, so a leading "DEVELOPMENT" accepts the client and
            // leaves newest empty.
            if (EqualsIgnoringCase(received, kDevelopment))
                return mismatch ? kAcceptedNotNewest : kCurrent;
            if (!newestTaken) {
                newest = received;
                newestTaken = true;
            }
            if (received == ownVersion)
                return mismatch ? kAcceptedNotNewest : kCurrent;
            mismatch = true;
        }
    }
    return kNotAccepted;
}

} // namespace TheTovrik

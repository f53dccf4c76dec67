#include "support/ServerCommands.h"

#include "net/ImageStatusMessage.h"
#include "net/MessageTypes.h"
#include "platform/Guid.h"
#include "support/ScriptedServer.h"

#include <charconv>
#include <cstdint>
#include <sstream>
#include <vector>

namespace TheTovrik::testing {

namespace {

constexpr int32_t kEveryCommand = -1;
constexpr uint32_t kRefusedStatus = 1;

bool ToNumber(const std::string& text, long& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return !text.empty() && error == std::errc() && stop == end;
}

} // namespace

std::string RunServerCommand(ScriptedServer& server, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    if (words.empty())
        return "ERR empty command";
    const std::string& name = words[0];
    long number = 0;
    const bool numbered = words.size() == 2 && ToNumber(words[1], number) && number >= 0;

    if (name == "drop" && words.size() == 1) {
        server.DropAll();
        return "ok";
    }
    if (name == "drop-at-object" && numbered) {
        // An outage while an answer is on its way: the next request about an object of the class
        // (200: the client versions the first logon checks) drops the connection instead.
        server.DropOnNextObjectRequest(static_cast<uint32_t>(number));
        return "ok";
    }
    if (name == "drop-after-logon" && words.size() == 1) {
        // The logon is answered and the line goes at once: whatever the client does after its
        // logon finds the connection gone.
        server.DropAfterNextLogon();
        return "ok";
    }
    if (name == "drop-after-answer" && words.size() == 1) {
        // The same after whichever request comes next: the answer goes whole, then the line.
        server.DropAfterNextRequest();
        return "ok";
    }
    if (name == "restart" && words.size() == 2) {
        if (words[1] == "keep")
            server.Restart(RestartMode::KeepImages);
        else if (words[1] == "forget")
            server.Restart(RestartMode::ForgetImages);
        else if (words[1] == "new")
            server.Restart(RestartMode::NewGuids);
        else
            return "ERR restart keep|forget|new";
        return "ok";
    }
    if (name == "refuse" && words.size() == 1) {
        server.RefuseNext(MessageType::kImageClientRequest, kEveryCommand, kRefusedStatus,
                          "Refused by the test");
        return "ok";
    }
    if (name == "refuse" && words.size() == 3 && words[1] == "held" && ToNumber(words[2], number)) {
        // The client's request stays pending until the test lets the refusal go, at the moment
        // its failure must come.
        server.RefuseNext(MessageType::kImageClientRequest, static_cast<int32_t>(number), kRefusedStatus,
                          "Refused by the test", true);
        return "ok";
    }
    if (name == "refuse-logons" && numbered) {
        server.RefuseLogons(static_cast<uint32_t>(number), ServerText::kBadLogon);
        return "ok";
    }
    if (name == "accept-logons" && words.size() == 1) {
        server.AcceptLogons();
        return "ok";
    }
    if (name == "unanswered-logons" && numbered) {
        server.LeaveLogonsUnanswered(static_cast<int>(number));
        return "ok";
    }
    if (name == "unanswered") {
        // A request nobody answers while the line and its heartbeats stay up.
        long code = 0;
        if (words.size() == 2 && words[1] == "any")
            server.LeaveNextUnanswered(kAnyRequestType, kEveryCommand);
        else if (words.size() == 2 && words[1] == "password")
            server.LeaveNextUnanswered(MessageType::kChangePassword, kEveryCommand);
        else if (words.size() == 3 && words[1] == "image" && ToNumber(words[2], code))
            server.LeaveNextUnanswered(MessageType::kImageClientRequest, static_cast<int32_t>(code));
        else if ((words.size() == 3 || (words.size() == 4 && words[3] == "release")) && words[1] == "object" &&
                 ToNumber(words[2], code) && code >= 0)
            server.LeaveNextUnanswered(MessageType::kPersistentObjectRequest, kEveryCommand,
                                       static_cast<uint32_t>(code), words.size() == 4);
        else
            return "ERR unanswered any|password|image <code>|object <class> [release]";
        return "ok";
    }
    if (name == "stall" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        server.SetStalled(words[1] == "on");
        return "ok";
    }
    if (name == "stall-at-image" && words.size() == 2 && ToNumber(words[1], number)) {
        // The server stops as the next image request of the code (-1: any) arrives: that request
        // is never answered, and everything after it waits until "stall off".
        server.StallOnNext(MessageType::kImageClientRequest, static_cast<int32_t>(number));
        return "ok";
    }
    if (name == "deaf" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        server.SetDeaf(words[1] == "on");
        return "ok";
    }
    if (name == "silent" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        server.SetSilent(words[1] == "on");
        return "ok";
    }
    if (name == "flood" && numbered) {
        const std::vector<GuidString> images = server.GetImageGuids();
        for (long i = 0; i < number; ++i)
            for (const GuidString& guid : images)
                server.SendIncrementalUpdate(guid);
        return images.empty() ? "none" : "ok";
    }
    if (name == "malformed" && numbered)
        // Each refused by the client with a line in its log.
        return server.SendMalformedUpdates(static_cast<int>(number)) > 0 ? "ok" : "none";
    if (name == "owner" && words.size() == 2)
        return server.SetOwnerOfAll(words[1] == "-" ? std::string() : words[1]) ? "ok" : "none";
    if (name == "pend" && words.size() == 1) {
        server.PendNext(kEveryCommand, "Starting");
        return "ok";
    }
    if ((name == "end" || name == "stale") && numbered) {
        const std::vector<GuidString> images = server.GetImageGuids();
        if (images.empty())
            return "none";
        const GuidString& guid = images[static_cast<size_t>(number) % images.size()];
        if (name == "end")
            return server.KillImage(guid) ? "ok" : "none";
        // A gap in the updates, then the image said stale and revived, as a server that lost
        // and found its source does.
        server.SkipSequence(guid);
        server.SendIncrementalUpdate(guid);
        server.SendImageStatus(guid, ImageStatusCode::ImageStale);
        server.SendImageStatus(guid, ImageStatusCode::ImageRevived);
        return "ok";
    }
    if ((name == "create" || name == "start" || name == "define") && numbered) {
        const auto screen = static_cast<int32_t>(number);
        if (name == "define")
            return server.PublishNewVersion(screen) > 0 ? "ok" : "none";
        const int32_t version = server.GetLatestVersion(screen);
        if (version == 0)
            return "none";
        if (name == "create")
            return server.SendImageCreateRequest(screen, version, "Walk", "") ? "ok" : "none";
        return server.StartImage(screen, version, "Started by the server", 0) == GuidString(0) ? "none" : "ok";
    }
    // Faults of a screen's replies and updates.
    if (name == "hold" && words.size() == 1) {
        // The answer to the next image request, and what its handling sends, wait for "release".
        server.HoldNext(MessageType::kImageClientRequest, kEveryCommand);
        return "ok";
    }
    if (name == "release" && words.size() == 1)
        return std::to_string(server.ReleaseHeld());
    if (name == "mistype" && numbered)
        return std::to_string(server.MistypeInFullUpdates(static_cast<int32_t>(number)));
    if (name == "newer-client" && words.size() == 5) {
        platform::GUID application;
        platform::GUID installer;
        long parts = 0;
        if (!platform::UuidFromString(words[1], application) || !platform::UuidFromString(words[2], installer) ||
            !ToNumber(words[4], parts) || parts < 1 || parts > kMaxNewerClientParts)
            return "ERR newer-client <application GUID> <installer GUID> <version> <parts 1-100>";
        server.PutClientVersions(GuidString(application), {words[3]});
        std::vector<std::vector<uint8_t>> files;
        for (long k = 1; k <= parts; ++k)
            files.emplace_back(kNewerClientPartBytes, static_cast<uint8_t>(k));
        server.PutInstaller(GuidString(installer), files);
        return "ok";
    }
    return "ERR unknown command " + line;
}

} // namespace TheTovrik::testing

#pragma once

#include <cstddef>
#include <string>

namespace TheTovrik::testing {

class ScriptedServer;

// One server event a test asks a running TovrikTestServer for, as a line of words:
//   end <n>                  the server ends its image n (modulo the images it runs)
//   drop                     every client connection dropped
//   drop-after-answer        the next request of any kind answered, then its connection dropped
//   restart keep|forget|new  dropped with a new session; images kept, forgotten or renamed
//   refuse                   the next image request refused
//   refuse held <code>       the next image request with the code (-1: any) refused, the refusal
//                            waiting as a held answer does until release
//   refuse-logons <reason>   every logon refused with the reason (LogonReason) until accept-logons
//   accept-logons            logons checked again
//   unanswered-logons <n>    the next n logon requests get no answer at all
//   unanswered any|password|image <code>|object <class> [release]
//                            the next request (of any kind, a password change, an image request
//                            with the code, a request about an object of the class) gets no
//                            answer at all, the line kept up; with release, what was held goes out
//                            as that object request arrives
//   silent on|off            a client that connects gets no logon prompt (on) or gets it again
//   stall on|off             the server stops reading and sending anything, its heartbeats
//                            included, the connections kept open (on), and goes on (off)
//   deaf on|off              the server stops reading, the connections kept open, but still
//                            sends updates and heartbeats (on), and reads again (off)
//   pend                     the next image request answered "Result Pending" first
//   owner <user>|-           every running image owned by the user (or by nobody with "-"), as
//                            the clients' active-image lists show
//   stale <n>                image n reported stale, then revived after a skipped update
//   create <screen>          every client asked to show a new image of the screen's latest version
//   start <screen>           an image of the screen's latest version started by the server itself
//   define <screen>          a new version of the screen takes the latest's place in the stock list
//   newer-client <application> <installer> <version> <parts>
//                            only <version> is accepted for the application object (a GUID), and
//                            a new client waits under the installer object in <parts> parts of
//                            kNewerClientPartBytes bytes, each byte of part k being k modulo 256
//   hold                     the answer to the next image request waits, with what follows it
//   release                  what was held goes out; answers the number of messages
//   flood <count>            every image sent <count> incremental updates at once
//   malformed <count>        every image sent <count> malformed incremental updates at the
//                            sequence number it expects next
//   mistype <field>          full updates carry the field's value as a double whatever its type,
//                            one sent to each image at once; 0 ends it; answers the images sent one
// The answer: "ok", "none" when there was nothing to act on, a number where said, or "ERR <why>".
inline constexpr size_t kNewerClientPartBytes = 1024;
inline constexpr long kMaxNewerClientParts = 100;
std::string RunServerCommand(ScriptedServer& server, const std::string& line);

} // namespace TheTovrik::testing

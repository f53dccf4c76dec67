#pragma once

#include <cstdint>

namespace TheTovrik {

// Type codes of the messages the framework and the workstation exchange. 101-106, 3000 and
// 10000 never leave the process; 108 and 109 go to peers; 111 carries tunnelled bytes.
namespace MessageType {
inline constexpr int32_t kDisconnectNotice = 101;
inline constexpr int32_t kSendFailed = 102;
inline constexpr int32_t kAcceptEnd = 103;
inline constexpr int32_t kConnectAttempt = 104;
inline constexpr int32_t kHeartbeatMissed = 105;
inline constexpr int32_t kSessionFailed = 106;
inline constexpr int32_t kHeartbeat = 108;
inline constexpr int32_t kSessionEstablished = 109;
inline constexpr int32_t kRawData = 111;
inline constexpr int32_t kTransactionTimedOut = 3000;
inline constexpr int32_t kConnectFailed = 10000;

inline constexpr int32_t kImageUpdate = 1001;
inline constexpr int32_t kListTransport = 1002;
inline constexpr int32_t kImageClientRequest = 1003;
inline constexpr int32_t kPersistentObjectRequest = 1004;
inline constexpr int32_t kLogon = 1005;
inline constexpr int32_t kImageStatus = 1007;
inline constexpr int32_t kListRequestNotice = 1017;
inline constexpr int32_t kChangePassword = 1040;
} // namespace MessageType

// Where a message stands.
enum class MessageKind : int32_t {
    Local = 0,
    Outbound = 1,
    Inbound = 2,
    OutboundHeartbeat = 3,
};

// The command of a transactional reply.
namespace TransactionResult {
inline constexpr int32_t Succeeded = 0;
inline constexpr int32_t Failed = 1;
inline constexpr int32_t TimedOut = 2;
} // namespace TransactionResult

} // namespace TheTovrik

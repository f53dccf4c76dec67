#pragma once

#include "util/CookieJar.h"

#include <string>

namespace TheTovrik {

// The named values that all elements of one stack share.
using StackCookieJar = CookieJarTemplate<std::string, void*>;

namespace StackCookie {
inline constexpr const char* kMsgTypeRegListPtr = "KQ_MsgTypeRegListPtr";
inline constexpr const char* kLastHeartbeat = "KQ_LastHeartbeat";
inline constexpr const char* kProtocolPtr = "KQ_ProtocolPtr";
inline constexpr const char* kProtocolSvr = "KQ_ProtocolSvr";
} // namespace StackCookie

} // namespace TheTovrik

#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace TheTovrik::platform {

// IPv4 and local stream sockets as the framework uses them. Handles are file descriptors;
// failures return false, -1 or 0 with the reason left in errno. Addresses are IPv4 in network
// byte order, ports in host order.

// A new TCP socket (close-on-exec), never descriptor 0, which the framework reads as "no socket".
int CreateTcpSocket();

bool SetSendBufferSize(int socket, int bytes);
bool SetNonBlocking(int socket, bool nonBlocking);
bool SetNoDelay(int socket, bool noDelay);
// Acknowledges what the socket has received at once instead of after the delayed-ACK timer, and
// keeps acknowledging promptly until the system falls back to delaying. Called once a read is
// consumed: a peer whose Nagle algorithm holds its next small segment until our ACK would
// otherwise wait up to that timer (40 ms here) with its last messages.
bool AcknowledgeAtOnce(int socket);

// Connects a non-blocking socket, waiting at most timeoutMs for the outcome. A refused or failed
// connection returns false with the socket's error; a time-out returns false with ETIMEDOUT.
bool ConnectWithTimeout(int socket, uint32_t address, uint16_t port, int timeoutMs);

// Closes the socket once the reactor has sent what it holds for it and the system has sent the
// rest, reading away what the peer sends meanwhile; the peer then sees the end of the stream after
// the last byte. Nobody waits for it: what cannot be done at once the reactor thread finishes, at
// most timeoutMs later (a peer that does not read gets what was sent by then). ending runs once,
// right after the socket closes, on the calling thread when nothing was left to wait for,
// otherwise on the reactor thread, where it must not wait; timedOut: the reactor still held
// writes at the limit, which the close fails. False when the shutdown or the close failed at once.
bool CloseGracefullyThen(int socket, int timeoutMs, std::function<void(bool timedOut)> ending);
// Waits until the graceful closes under way have ended, each within its bound. The end of the
// process does so too, after the program's own end.
void WaitForGracefulCloses();
// Fails the requests still pending on the socket, then closes it.
bool CloseSocket(int socket);

// "a.b.c.d:port" of the peer; false when the socket has none.
bool PeerAddressText(int socket, std::string& text);

// The host name of this machine; empty when it cannot be read.
std::string LocalHostName();
// The first IPv4 address of a host name; 0 when it has none, with errno 0 unless a system call
// failed on the way.
uint32_t ResolveHostName(const std::string& name);
// A dotted address in any form the classic parser accepts; all ones when it is not one.
uint32_t ParseDottedAddress(const std::string& text);

// A listening socket bound to the address (0: any) and port (0: chosen by the system), which may
// be bound again at once after the listener closed (SO_REUSEADDR).
int ListenTcp(uint32_t address, uint16_t port, int backlog);
// The port a socket is bound to; 0 when it cannot be read.
uint16_t LocalPort(int socket);
// Waits for the next connection of a listening socket; -1 when accepting failed.
int AcceptConnection(int listenSocket);
// Wakes a thread blocked in AcceptConnection on that socket (it fails with EINVAL) and makes every
// later call fail at once; the socket stays open until closed.
bool StopListening(int listenSocket);
// Waits up to timeoutMs for the socket to be readable or writable; false on time-out or error.
bool WaitUsable(int socket, int timeoutMs);
// Reads and clears the pending error of a socket.
int TakeSocketError(int socket);

// Local stream sockets, named by a file path.

// A listening socket (non-blocking, close-on-exec) on the path, replacing a file left there. The
// file is its owner's alone before anyone can connect. -1 when the path cannot be listened on.
int ListenLocal(const std::string& path);
// Whether something listens on the path now: a local connect is answered at once by a
// listener's queue, or refused.
bool LocalListenerAnswers(const std::string& path);
// The user and process at the other end of a connected local socket.
bool LocalPeer(int socket, uint32_t& uid, uint32_t& pid);

} // namespace TheTovrik::platform

namespace TheTovrik::platform {

// The internet connection as a desktop sees it: connected when an interface other than loopback
// is up with an address; flags then hold 0x02, a local network (modem links are not told apart).
bool GetInternetConnectedState(uint32_t& flags);

} // namespace TheTovrik::platform

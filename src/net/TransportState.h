#pragma once

namespace TheTovrik {

// The state a stack reports; only a stack in Connected accepts data to send.
enum TransportState : int {
    Connected = 1,
    Closing = 2,
    Created = 3,
    Destroyed = 5,
    NoTransport = 6,
};

} // namespace TheTovrik

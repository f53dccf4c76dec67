#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace TheTovrik {

// The order in which a stack is built from the modules of its connection URL. The URL lists the
// modules bottom-up; the stack is built top-down below the end point and the session filter,
// taking the modules from the last to the first: message filters (M), exactly one message
// builder (B, the default one inserted when the URL names none), stream filters (S) and the
// protocol (P) last.
struct StackPlan {
    enum class Make {
        DefaultBuilder, // inserted, no module
        RawBuilder,     // "RAW"
        Module,         // a stream filter the builder knows
        Unknown,        // a filter or builder module nobody knows: logged and skipped
        Protocol,       // the transport, whatever its name
    };
    struct Step {
        Make make;
        size_t module; // index into the URL's modules; unused for DefaultBuilder
    };

    std::vector<Step> steps;
    // The modules break the order (or there are none): the steps stop where it broke.
    bool violated = false;
    // Why a stack of these modules could never carry a message, whoever the peer; empty when it
    // could. Such a plan is violated too.
    std::string refusal;
};

// The kind letter of a module name: its first character when it is longer than two and its
// second character is "_", else B for "RAW" and P for every other name. Any case.
char StackModuleKind(const std::string& name);

// Compression reads message frames and encryption sends its key-exchange record before any:
// compression must stand above encryption, so the URL writes S_COMPRESS after S_SECURE_C.
inline constexpr const char* kCompressionBelowEncryption =
    "S_COMPRESS stands below S_SECURE_C: messages must be compressed before they are encrypted, so "
    "write S_COMPRESS after S_SECURE_C";

// Plans the stack of the modules, named as the URL lists them.
StackPlan PlanStack(const std::vector<std::string>& moduleNames);

} // namespace TheTovrik

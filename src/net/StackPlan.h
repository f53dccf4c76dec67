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
};

// The kind letter of a module name: its first character when it is longer than two and its
// second character is "_", else B for "RAW" and P for every other name. Any case.
char StackModuleKind(const std::string& name);

// Plans the stack of the modules, named as the URL lists them.
StackPlan PlanStack(const std::vector<std::string>& moduleNames);

} // namespace TheTovrik

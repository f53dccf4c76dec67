/*
 * Lets a handler veto each queued message: the nested dispatcher asks DispatchHook on its handler
 * and goes on to ordinary dispatch only when the answer is true.
 */
#include "net/DispatchHandler.h"

namespace TheTovrik {

DispatchHandler::HookedMessageDispatcher::HookedMessageDispatcher(DispatchHandler* handler)
    : MessageDispatcher(DeferStart{}), handler_(handler) {
    StartDispatcher();
}

DispatchHandler::HookedMessageDispatcher::~HookedMessageDispatcher() {
    // Must happen here: once this body ends, Process resolves to the base version.
    StopDispatcher();
}

bool DispatchHandler::HookedMessageDispatcher::Process(MessageObject* message) {
    return ProcessItem(message);
}

bool DispatchHandler::HookedMessageDispatcher::ProcessItem(MessageObject* message) {
    if (!handler_->DispatchHook(message))
        return false;
    return Dispatch(message);
}

DispatchHandler::DispatchHandler() : dispatcher_(this) {}

DispatchHandler::~DispatchHandler() = default;

bool DispatchHandler::DispatchHook(MessageObject*) {
    return true;
}

} // namespace TheTovrik

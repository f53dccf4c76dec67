/*
 * Hands out the default timer field and the default web browser field, each built on first request
 * and shared by later calls.
 */
#include "peers/TimerFieldInterfaceIOPeer.h"

#include "fields/FieldType.h"
#include "fields/TimerField.h"
#include "fields/WebBrowserField.h"

namespace TheTovrik {

const BaseField& TimerFieldInterfaceIOPeer::GetPrototypeField() const {
    static const TimerField prototype(0, nullptr, FT_TIMERCONTROL);
    return prototype;
}

const BaseField& WebBrowserFieldInterfaceIOPeer::GetPrototypeField() const {
    static const WebBrowserField prototype(0, nullptr, FT_WEBBROWSER);
    return prototype;
}

} // namespace TheTovrik

/*
 * Hides the title group from the list field's load, store and refresh, and provides the default
 * button. Each of the three calls passes the base class a reduced copy of the requested groups.
 */
#include "peers/URLButtonFieldInterfaceIOPeer.h"

#include "fields/URLButtonField.h"

namespace TheTovrik {

namespace {

FieldFlags WithoutTitle(const FieldFlags& groups) {
    // The copy keeps the title bit in the caller's set; likewise, changes the base class makes to
    // the copy do not reach the caller.
    FieldFlags copy = groups;
    copy.Reset(FieldFlags::F_TITLE);
    return copy;
}

} // namespace

const BaseField& URLButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const URLButtonField prototype(0, nullptr);
    return prototype;
}

bool URLButtonFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldFlags copy = WithoutTitle(groups);
    return ListFieldInterfaceIOPeer::LoadFlags(copy);
}

bool URLButtonFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldFlags copy = WithoutTitle(groups);
    return ListFieldInterfaceIOPeer::StoreFlags(copy);
}

bool URLButtonFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldFlags copy = WithoutTitle(groups);
    return ListFieldInterfaceIOPeer::RefreshFlags(copy);
}

} // namespace TheTovrik

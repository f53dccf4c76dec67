/*
 * Carries a binary value between a field and the interface, or from a source field list, when the
 * value group is asked for. Loading and refreshing write the field through SetBytes, while storing
 * compares it with the empty prototype to decide whether the property is needed at all. The base
 * peer then handles the same groups in each case, and a missing list, interface or field skips
 * just the value step.
 */
#include "peers/BinaryFieldInterfaceIOPeer.h"

#include "fields/BinaryField.h"
#include "fields/FieldList.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"

#include <cstring>

namespace TheTovrik {

namespace {

bool SameBytes(const uint8_t* a, int aLength, const uint8_t* b, int bLength) {
    if (aLength != bLength)
        return false;
    return !a || !b || aLength == 0 || std::memcmp(a, b, static_cast<size_t>(aLength)) == 0;
}

// Gives the field an empty value as bytes rather than as a resize, which the field would count as a
// change even when it is empty already.
void SetBytes(BaseField& field, const uint8_t* bytes, int length) {
    static constexpr uint8_t kNoBytes = 0;
    // A null pointer or a length of 0 or less becomes kNoBytes with length 0, so SetBinaryValue
    // gets a non-null pointer even for an empty value.
    field.SetBinaryValue(length > 0 && bytes ? bytes : &kNoBytes, length > 0 && bytes ? length : 0);
}

} // namespace

const BaseField& BinaryFieldInterfaceIOPeer::GetPrototypeField() const {
    static const BinaryField prototype(0, nullptr);
    return prototype;
}

bool BinaryFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    BaseField* field = GetField();
    if (iface && field && groups.Test(FieldFlags::F_VALUE)) {
        int length = 0;
        const uint8_t* bytes = GetPrototypeField().GetBinaryValue(length);
        const void* stored = nullptr;
        int32_t storedLength = 0;
        const bool found = iface->GetBinary(field->GetId(), kBinaryValueProperty, &stored, &storedLength);
        if (found) {
            bytes = static_cast<const uint8_t*>(stored);
            length = storedLength;
        }
        // In a partial load an absent property leaves the field alone; in a full load it resets
        // the value to the prototype's.
        if (found || !list->IsPartialLoad())
            SetBytes(*field, bytes, length);
    }
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

bool BinaryFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    KQInterface* iface = list ? list->GetCurrentInterface() : nullptr;
    const BaseField* field = GetField();
    bool written = true;
    if (iface && field && groups.Test(FieldFlags::F_VALUE)) {
        int length = 0;
        const uint8_t* bytes = field->GetBinaryValue(length);
        int prototypeLength = 0;
        const uint8_t* prototypeBytes = GetPrototypeField().GetBinaryValue(prototypeLength);
        // A value equal to the default is removed from the interface instead of written, and
        // LoadFlags gives it back from the prototype in a full load.
        if (list->StoresAllProperties() || !SameBytes(bytes, length, prototypeBytes, prototypeLength))
            written = iface->SetBinary(field->GetId(), kBinaryValueProperty, bytes, length);
        else
            iface->RemoveProperty(field->GetId(), kBinaryValueProperty);
    }
    // The base call stands first so that the other groups are stored even when SetBinary failed.
    return BaseFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool BinaryFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const FieldList* sourceList = list ? list->GetSourceFieldList() : nullptr;
    BaseField* field = GetField();
    if (sourceList && field && groups.Test(FieldFlags::F_VALUE)) {
        const BaseField* source = sourceList->FindField(field->GetId());
        if (!source)
            source = &GetPrototypeField();
        int length = 0;
        const uint8_t* bytes = source->GetBinaryValue(length);
        SetBytes(*field, bytes, length);
    }
    return BaseFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

#pragma once

#include "peers/BaseFieldNetworkIOPeer.h"

namespace TheTovrik {

// Reads and writes the value groups of a value field in its record: the value in the encoding of
// its value type, the string length and filter, click capture, the bounds and the validity check.
// Unlike the interface, a record may carry any of them for any value field; a value a field
// does not serve is read and ignored by the field's setter.
class ValueFieldNetworkIOPeer : public BaseFieldNetworkIOPeer {
public:
    explicit ValueFieldNetworkIOPeer(BaseField* field) : BaseFieldNetworkIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

protected:
    // A value type the block carries ahead of its value: while decoding, the value is read in it
    // though the field does not have it yet.
    void NoteDecodedValueType(int32_t type) { decodedValueType_ = type; }

private:
    int32_t decodedValueType_ = -1;
};

} // namespace TheTovrik

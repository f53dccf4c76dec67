/*
 * Carries a value field's groups between the field and its network record, one group per call,
 * picked by its bit. LoadProperty and SaveProperty are mirror images: for a given bit both must
 * use the same encoding, or the groups that follow in the block are misread. The encoding of the
 * value itself hangs on the value type, which comes from the field or, while a block is only being
 * decoded, from the type noted in decodedValueType_. Bits that neither switch lists go to the base
 * class.
 */
#include "peers/ValueFieldNetworkIOPeer.h"

#include "fields/ValueField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/KQDate.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <limits>
#include <string>

namespace TheTovrik {

namespace {

// What a field outside the value family sends for the groups it does not hold, so that the block
// stays readable.
constexpr double kNoMinValue = -std::numeric_limits<double>::max();
// The lower bound above negates max() because min() of a double is the smallest positive normal
// number, not the most negative one.
constexpr double kNoMaxValue = std::numeric_limits<double>::max();

} // namespace

// Forgets the type noted for an earlier block, so that it cannot decide how the value of this one
// is decoded.
bool ValueFieldNetworkIOPeer::LoadFlags(FieldFlags& groups) {
    decodedValueType_ = -1;
    return BaseFieldNetworkIOPeer::LoadFlags(groups);
}

// With apply false the data is still read and then dropped, which moves the reader past the group
// and leaves the field untouched.
void ValueFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    BaseField* field = GetField();
    if (!field)
        return;
    auto* value = dynamic_cast<ValueField*>(field);
    switch (bit) {
    case FieldFlags::F_VALUE:
        // A noted type counts only while decoding. If the field is an integer and the block
        // announced a string, the decoding pass reads a long string, whereas the applying pass
        // goes by the field's own type.
        switch (!apply && decodedValueType_ >= 0 ? decodedValueType_ : field->GetValueType()) {
        case BaseField::kValueInteger: {
            const int32_t number = in.ReadInt();
            if (apply)
                field->SetIntValue(number);
            break;
        }
        case BaseField::kValueDate: {
            const KQDate date = in.ReadDate();
            if (apply)
                field->SetDateValue(date);
            break;
        }
        case BaseField::kValueString: {
            std::string text;
            in.ReadLongStringTo(text);
            if (apply)
                field->SetStringValue(text.c_str());
            break;
        }
        // Covers doubles and any type without a case of its own; SaveProperty falls back to a
        // double in the same way.
        default: {
            const double number = in.ReadDouble();
            if (apply)
                field->SetDoubleValue(number);
            break;
        }
        }
        break;
    case ValueField::F_STRINGLENGTH: {
        // The length travels as the field's integer value, not as a separate member.
        const int32_t length = in.ReadInt();
        if (apply)
            field->SetIntValue(length);
        break;
    }
    case ValueField::F_CLICKCAPTURE: {
        const bool capture = in.ReadBool();
        if (apply)
            field->SetClickCapture(capture);
        break;
    }
    case ValueField::F_FILTERSTRING: {
        std::string filter;
        in.ReadLongStringTo(filter);
        // The filter has been read by now even if the field is no ValueField, so the next group
        // still starts in the right place.
        if (apply && value)
            value->SetFilterString(filter.c_str());
        break;
    }
    case ValueField::F_MINVALUE:
    case ValueField::F_MAXVALUE: {
        const double bound = in.ReadDouble();
        if (apply && value) {
            if (bit == ValueField::F_MINVALUE)
                value->SetMinValue(bound);
            else
                value->SetMaxValue(bound);
        }
        break;
    }
    case ValueField::F_VALIDITYCHECK: {
        const bool check = in.ReadBool();
        if (apply && value)
            value->SetValidityCheck(check);
        break;
    }
    default:
        BaseFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        break;
    }
}

void ValueFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    const BaseField* field = GetField();
    if (!pack || !field)
        return;
    const auto* value = dynamic_cast<const ValueField*>(field);
    switch (bit) {
    case FieldFlags::F_VALUE:
        switch (field->GetValueType()) {
        case BaseField::kValueInteger:
            pack->WriteInt(field->GetIntValue());
            break;
        case BaseField::kValueDate:
            pack->WriteDate(field->GetDateValue());
            break;
        case BaseField::kValueString: {
            const char* text = field->GetStringValue();
            // A null string is sent as an empty one, since the reader expects a string in either
            // case.
            pack->WriteLongString(text ? text : "");
            break;
        }
        default:
            pack->WriteDouble(field->GetDoubleValue());
            break;
        }
        break;
    case ValueField::F_STRINGLENGTH:
        pack->WriteInt(field->GetIntValue());
        break;
    case ValueField::F_FILTERSTRING: {
        const char* filter = value ? value->GetFilterString() : nullptr;
        pack->WriteLongString(filter ? filter : "");
        break;
    }
    case ValueField::F_CLICKCAPTURE:
        pack->WriteBool(field->GetClickCapture());
        break;
    case ValueField::F_VALIDITYCHECK:
        pack->WriteBool(value && value->GetValidityCheck());
        break;
    case ValueField::F_MINVALUE:
        pack->WriteDouble(value ? value->GetMinValue() : kNoMinValue);
        break;
    case ValueField::F_MAXVALUE:
        pack->WriteDouble(value ? value->GetMaxValue() : kNoMaxValue);
        break;
    default:
        BaseFieldNetworkIOPeer::SaveProperty(bit);
        break;
    }
}

} // namespace TheTovrik

/*
 * Moves a spin button field's data type, value, range and step between the field and its element
 * in an interface, or copies them from the matching field of a source list. Load, store and
 * refresh each handle the data type first, then walk one shared table of number groups, and end by
 * handing the same groups to the base peer. The data type decides which property holds the value
 * and whether numbers are set as integers or doubles. Defaults for load and store come from one
 * prototype field.
 */
#include "peers/SpinButtonFieldInterfaceIOPeer.h"

#include "fields/FieldType.h"
#include "fields/SpinButtonField.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"
#include "peers/SpinButtonGroups.h"

namespace TheTovrik {

namespace {

using Groups = SpinButtonGroups;

// The groups that follow the data type and their properties, in the order they are loaded, stored
// and copied.
struct NumberGroup {
    int bit;
    int32_t property;
};

// The value's entry names the double property. For an integer field, load and store divert the
// value to the integer property before this entry's property is used.
const NumberGroup kNumberGroups[] = {
    {FieldFlags::F_VALUE, SpinButtonFieldInterfaceIOPeer::kDoubleValueProperty},
    {SpinButtonField::F_LOWERRANGE, SpinButtonFieldInterfaceIOPeer::kLowerRangeProperty},
    {SpinButtonField::F_UPPERRANGE, SpinButtonFieldInterfaceIOPeer::kUpperRangeProperty},
    {SpinButtonField::F_STEP, SpinButtonFieldInterfaceIOPeer::kStepProperty},
};

bool IsIntegerValue(const NumberGroup& group, int32_t dataType) {
    return group.bit == FieldFlags::F_VALUE && dataType == SpinButtonField::kInteger;
}

} // namespace

// Built on the first call and shared by later ones, so the reference outlives the peer that
// returned it.
const BaseField& SpinButtonFieldInterfaceIOPeer::GetPrototypeField() const {
    static const SpinButtonField prototype(0, nullptr, FT_SPINCONTROL);
    return prototype;
}

bool SpinButtonFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<SpinButtonField*>(GetField());
    const auto* prototype = dynamic_cast<const SpinButtonField*>(&GetPrototypeField());
    if (list && list->GetCurrentInterface() && field && prototype) {
        const InterfaceProperty element(*list, field->GetId());
        if (groups.Test(SpinButtonField::kDataTypeBit)) {
            // The local starts as the prototype's default, and the field is set only when LoadInt
            // answers true.
            int32_t dataType = prototype->GetDataType();
            if (element.LoadInt(kDataTypeProperty, dataType))
                field->SetDataType(dataType);
        }
        // Read after the step above so that the numbers follow a data type that was just loaded. A
        // field that has just become a double looks for its value under property 2000, no longer
        // under 22.
        const int32_t dataType = field->GetDataType();
        for (const NumberGroup& group : kNumberGroups) {
            if (!groups.Test(group.bit))
                continue;
            if (IsIntegerValue(group, dataType)) {
                int32_t value = prototype->GetIntValue();
                if (element.LoadInt(kIntValueProperty, value))
                    field->SetIntValue(value);
                // Without this, the integer value would also be looked up as a double under
                // property 2000.
                continue;
            }
            // An integer field's range and step arrive as doubles too, and SetNumber truncates
            // them: a stored step of 2.75 reaches the setter as 2.
            double value = Groups::GetDouble(*prototype, group.bit);
            if (element.LoadDouble(group.property, value))
                Groups::SetNumber(*field, dataType, group.bit, value);
        }
    }
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

bool SpinButtonFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const SpinButtonField*>(GetField());
    const auto* prototype = dynamic_cast<const SpinButtonField*>(&GetPrototypeField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field && prototype) {
        const InterfaceProperty element(*list, field->GetId());
        if (groups.Test(SpinButtonField::kDataTypeBit))
            written = element.StoreInt(kDataTypeProperty, field->GetDataType(), prototype->GetDataType());
        const int32_t dataType = field->GetDataType();
        for (const NumberGroup& group : kNumberGroups) {
            if (!groups.Test(group.bit))
                continue;
            // The write stands to the left of && so that an earlier failure does not skip it. Once
            // one write has failed, written stays false through the remaining groups.
            if (IsIntegerValue(group, dataType))
                written =
                    element.StoreInt(kIntValueProperty, field->GetIntValue(), prototype->GetIntValue()) &&
                    written;
            else if (dataType == SpinButtonField::kInteger)
                written = element.StoreDouble(group.property, Groups::GetInt(*field, group.bit),
                                              Groups::GetInt(*prototype, group.bit)) &&
                          written;
            else
                written = element.StoreDouble(group.property, Groups::GetDouble(*field, group.bit),
                                              Groups::GetDouble(*prototype, group.bit)) &&
                          written;
        }
    }
    // The base store also comes first in its expression, so the common groups are stored even
    // after a failed write.
    return BaseFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool SpinButtonFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<SpinButtonField*>(GetField());
    // Null without a list or a field, or when the source's field is of another class; then only
    // the base peer refreshes.
    const auto* source =
        list && field ? dynamic_cast<const SpinButtonField*>(InterfaceProperty::SourceOf(*list, *field))
                      : nullptr;
    if (source) {
        // The source's data type picks the setters below, whether or not the data type group was
        // asked for.
        const int32_t dataType = source->GetDataType();
        if (groups.Test(SpinButtonField::kDataTypeBit))
            field->SetDataType(dataType);
        for (const NumberGroup& group : kNumberGroups)
            if (groups.Test(group.bit))
                Groups::SetNumber(*field, dataType, group.bit, Groups::GetDouble(*source, group.bit));
    }
    return BaseFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

#include "peers/ElapsedTimeFieldInterfaceIOPeer.h"

#include "fields/ElapsedTimeField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

namespace {

using Field = ElapsedTimeField;

int32_t PackedSettings(const Field& field) {
    return field.GetDisplayMask() * Field::kMaskFactor + field.GetRedThreshold() * Field::kRedFactor +
           field.GetYellowThreshold();
}

} // namespace

const BaseField& ElapsedTimeFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ElapsedTimeField prototype(0, nullptr);
    return prototype;
}

bool ElapsedTimeFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    const auto& prototype = static_cast<const Field&>(GetPrototypeField());
    if (list && list->GetCurrentInterface() && field) {
        const InterfaceProperty element(*list, field->GetId());
        const int32_t settings = element.Interface().GetIntOr(field->GetId(), kIntValueProperty, 0);
        const bool partial = element.IsPartial();
        // Each part: the stored one, or the prototype's when nothing (or 0) is stored.
        auto apply = [&](int bit, int part, int fallback, auto set) {
            const int value = settings != 0 ? part : fallback;
            if (groups.Test(bit) && (value != fallback || !partial))
                set(value);
        };
        apply(Field::F_YELLOWTHRESHOLD, settings % Field::kMaskFactor % Field::kRedFactor,
              prototype.GetYellowThreshold(), [field](int v) { field->SetYellowThreshold(v); });
        apply(Field::F_REDTHRESHOLD, settings % Field::kMaskFactor / Field::kRedFactor,
              prototype.GetRedThreshold(), [field](int v) { field->SetRedThreshold(v); });
        if (groups.Test(Field::F_MESSAGE)) {
            std::string message = TextOf(prototype.GetStringValue());
            if (element.LoadString(kStringValueProperty, message))
                field->SetStringValue(message.c_str());
        }
        apply(Field::F_DISPLAYMASK, settings / Field::kMaskFactor, prototype.GetDisplayMask(),
              [field](int v) { field->SetDisplayMask(v); });
    }
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

bool ElapsedTimeFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const Field*>(GetField());
    const auto& prototype = static_cast<const Field&>(GetPrototypeField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field) {
        const InterfaceProperty element(*list, field->GetId());
        if (groups.Test(Field::F_YELLOWTHRESHOLD) || groups.Test(Field::F_REDTHRESHOLD) ||
            groups.Test(Field::F_DISPLAYMASK))
            written = element.StoreInt(kIntValueProperty, PackedSettings(*field), PackedSettings(prototype));
        if (groups.Test(Field::F_MESSAGE))
            written = element.StoreString(kStringValueProperty, TextOf(field->GetStringValue()),
                                          TextOf(prototype.GetStringValue())) &&
                      written;
    }
    return ValueFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool ElapsedTimeFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<Field*>(GetField());
    if (list && list->GetSourceFieldList() && field) {
        const auto* source = dynamic_cast<const Field*>(InterfaceProperty::SourceOf(*list, *field));
        if (!source)
            source = &static_cast<const Field&>(GetPrototypeField());
        if (groups.Test(Field::F_YELLOWTHRESHOLD))
            field->SetYellowThreshold(source->GetYellowThreshold());
        if (groups.Test(Field::F_REDTHRESHOLD))
            field->SetRedThreshold(source->GetRedThreshold());
        if (groups.Test(Field::F_MESSAGE))
            field->SetStringValue(source->GetStringValue());
        if (groups.Test(Field::F_DISPLAYMASK))
            field->SetDisplayMask(source->GetDisplayMask());
    }
    return ValueFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

/*
 * Loads, stores and refreshes an elapsed-time field's two thresholds, display mask and message,
 * then passes the groups on to ValueFieldInterfaceIOPeer. The thresholds and the mask share one
 * stored integer: PackedSettings builds it for storing, and LoadFlags takes it apart with the same
 * two factors, so the two must change together. The prototype supplies the defaults in all three
 * directions.
 */
#include "peers/ElapsedTimeFieldInterfaceIOPeer.h"

#include "fields/ElapsedTimeField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

namespace {

// The yellow threshold sits lowest, the red one above it and the mask on top. Unpacking gives the
// same parts back only while yellow is at least 0 and below kRedFactor, and red times kRedFactor
// plus yellow stays below kMaskFactor; a larger part would spill into the next one.
int32_t PackedSettings(const ElapsedTimeField& field) {
    return field.GetDisplayMask() * ElapsedTimeField::kMaskFactor +
           field.GetRedThreshold() * ElapsedTimeField::kRedFactor + field.GetYellowThreshold();
}

} // namespace

const BaseField& ElapsedTimeFieldInterfaceIOPeer::GetPrototypeField() const {
    static const ElapsedTimeField prototype(0, nullptr);
    return prototype;
}

bool ElapsedTimeFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ElapsedTimeField*>(GetField());
    // The static_cast holds because GetPrototypeField returns an ElapsedTimeField here; a subclass
    // that overrides it must return one as well.
    const auto& prototype = static_cast<const ElapsedTimeField&>(GetPrototypeField());
    if (list && list->GetCurrentInterface() && field) {
        const InterfaceProperty element(*list, field->GetId());
        const int32_t settings = element.Interface().GetIntOr(field->GetId(), kIntValueProperty, 0);
        const bool partial = element.IsPartial();
        // Each part: the stored one, or the prototype's when nothing (or 0) is stored.
        auto apply = [&](int bit, int part, int fallback, auto set) {
            // The test is on the whole integer, not on the single part. If only a yellow threshold
            // of 5 was packed, with kRedFactor above 5, settings is 5: yellow becomes 5, and red
            // and mask become 0, not the prototype's values.
            const int value = settings != 0 ? part : fallback;
            // A full load writes defaults too, which resets a field that held something else. A
            // partial load writes only parts that differ from the prototype.
            if (groups.Test(bit) && (value != fallback || !partial))
                set(value);
        };
        apply(ElapsedTimeField::F_YELLOWTHRESHOLD,
              settings % ElapsedTimeField::kMaskFactor % ElapsedTimeField::kRedFactor,
              prototype.GetYellowThreshold(), [field](int v) { field->SetYellowThreshold(v); });
        apply(ElapsedTimeField::F_REDTHRESHOLD,
              settings % ElapsedTimeField::kMaskFactor / ElapsedTimeField::kRedFactor,
              prototype.GetRedThreshold(), [field](int v) { field->SetRedThreshold(v); });
        if (groups.Test(ElapsedTimeField::F_MESSAGE)) {
            std::string message = TextOf(prototype.GetStringValue());
            if (element.LoadString(kStringValueProperty, message))
                field->SetStringValue(message.c_str());
        }
        apply(ElapsedTimeField::F_DISPLAYMASK, settings / ElapsedTimeField::kMaskFactor,
              prototype.GetDisplayMask(), [field](int v) { field->SetDisplayMask(v); });
    }
    return ValueFieldInterfaceIOPeer::LoadFlags(groups);
}

bool ElapsedTimeFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const ElapsedTimeField*>(GetField());
    const auto& prototype = static_cast<const ElapsedTimeField&>(GetPrototypeField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field) {
        const InterfaceProperty element(*list, field->GetId());
        // One changed part is enough to rewrite the whole integer, since the three cannot be
        // stored apart. The parts whose groups are not set go out with the field's current values.
        if (groups.Test(ElapsedTimeField::F_YELLOWTHRESHOLD) ||
            groups.Test(ElapsedTimeField::F_REDTHRESHOLD) || groups.Test(ElapsedTimeField::F_DISPLAYMASK))
            written = element.StoreInt(kIntValueProperty, PackedSettings(*field), PackedSettings(prototype));
        // The message is stored even if the integer failed, and the failure is kept in the result.
        if (groups.Test(ElapsedTimeField::F_MESSAGE))
            written = element.StoreString(kStringValueProperty, TextOf(field->GetStringValue()),
                                          TextOf(prototype.GetStringValue())) &&
                      written;
    }
    return ValueFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool ElapsedTimeFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ElapsedTimeField*>(GetField());
    // Without a source list the field's own parts stay as they are. With a list but no matching
    // elapsed-time field in it, the prototype steps in and the selected groups go back to their
    // defaults.
    if (list && list->GetSourceFieldList() && field) {
        const auto* source =
            dynamic_cast<const ElapsedTimeField*>(InterfaceProperty::SourceOf(*list, *field));
        if (!source)
            source = &static_cast<const ElapsedTimeField&>(GetPrototypeField());
        if (groups.Test(ElapsedTimeField::F_YELLOWTHRESHOLD))
            field->SetYellowThreshold(source->GetYellowThreshold());
        if (groups.Test(ElapsedTimeField::F_REDTHRESHOLD))
            field->SetRedThreshold(source->GetRedThreshold());
        if (groups.Test(ElapsedTimeField::F_MESSAGE))
            field->SetStringValue(source->GetStringValue());
        if (groups.Test(ElapsedTimeField::F_DISPLAYMASK))
            field->SetDisplayMask(source->GetDisplayMask());
    }
    return ValueFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

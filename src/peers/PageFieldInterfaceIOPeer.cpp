/*
 * Moves a page's options between the field and its interface element, or copies them from a source
 * page on a refresh. Each operation runs the binary field's peer first and then walks the shared
 * option table, acting on the options whose group bit is set. The options reuse property numbers
 * of common groups, so they must come second to have the last word.
 */
#include "peers/PageFieldInterfaceIOPeer.h"

#include "fields/PageField.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"
#include "peers/PageFieldOptions.h"

namespace TheTovrik {

const BaseField& PageFieldInterfaceIOPeer::GetPrototypeField() const {
    static const PageField prototype(0, nullptr);
    return prototype;
}

bool PageFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    const bool loaded = BinaryFieldInterfaceIOPeer::LoadFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* page = dynamic_cast<PageField*>(GetField());
    // InterfaceProperty holds the interface by reference, so a list without a current one is
    // turned away before it is built.
    if (!list || !list->GetCurrentInterface() || !page)
        return loaded;
    const auto& prototype = static_cast<const PageField&>(GetPrototypeField());
    const InterfaceProperty properties(*list, page->GetId());
    for (const PageFieldOption& option : PageFieldOptions()) {
        // Starts as the default for an absent property: a full load then applies that default,
        // while a partial load leaves the page's option alone.
        int32_t value = option.get(prototype);
        if (groups.Test(option.bit) && properties.LoadInt(option.property, value))
            option.set(*page, value);
    }
    return loaded;
}

bool PageFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    const bool stored = BinaryFieldInterfaceIOPeer::StoreFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* page = dynamic_cast<const PageField*>(GetField());
    if (!list || !list->GetCurrentInterface() || !page)
        return stored;
    const auto& prototype = static_cast<const PageField&>(GetPrototypeField());
    const InterfaceProperty properties(*list, page->GetId());
    // StoreInt is called before the running result is tested, so one refused write does not keep
    // the later options from being written, yet still makes the answer false.
    bool written = true;
    for (const PageFieldOption& option : PageFieldOptions())
        if (groups.Test(option.bit))
            written = properties.StoreInt(option.property, option.get(*page), option.get(prototype)) && written;
    return stored && written;
}

bool PageFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    const bool refreshed = BinaryFieldInterfaceIOPeer::RefreshFlags(groups);
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* page = dynamic_cast<PageField*>(GetField());
    if (!list || !list->GetSourceFieldList() || !page)
        return refreshed;
    const auto* source = dynamic_cast<const PageField*>(InterfaceProperty::SourceOf(*list, *page));
    // With a source list but no matching page in it, the selected options go back to the
    // prototype's defaults.
    const PageField& from = source ? *source : static_cast<const PageField&>(GetPrototypeField());
    for (const PageFieldOption& option : PageFieldOptions())
        if (groups.Test(option.bit))
            option.set(*page, option.get(from));
    return refreshed;
}

} // namespace TheTovrik

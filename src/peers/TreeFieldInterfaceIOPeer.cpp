/*
 * Provides the default tree and, before a load of the common groups, flags what an already filled
 * tree holds.
 */
#include "peers/TreeFieldInterfaceIOPeer.h"

#include "fields/FieldType.h"
#include "fields/TreeField.h"

namespace TheTovrik {

const BaseField& TreeFieldInterfaceIOPeer::GetPrototypeField() const {
    static const TreeField prototype(0, nullptr, FT_TREECTRL);
    return prototype;
}

bool TreeFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    // A tree without a root item keeps its change flags as they are.
    if (auto* tree = dynamic_cast<TreeField*>(GetField()); tree && tree->GetRootItem())
        tree->GetChangeFlags().Set(TreeField::F_ADDED).Set(TreeField::F_ROOT).Set(TreeField::F_ICONS);
    return BaseFieldInterfaceIOPeer::LoadFlags(groups);
}

} // namespace TheTovrik

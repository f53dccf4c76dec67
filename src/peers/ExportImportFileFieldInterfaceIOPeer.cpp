/*
 * Loads, stores and refreshes an export/import field's file name, path and action type, which
 * belong to the groups F_CUSTOM1, F_CUSTOM2 and F_CUSTOM3 in that order. The same mapping is
 * repeated in all three methods and must stay the same in each. Afterwards the groups go to
 * BinaryFieldInterfaceIOPeer, which runs even when there is no interface or the field is of
 * another class.
 */
#include "peers/ExportImportFileFieldInterfaceIOPeer.h"

#include "fields/ExportImportFileField.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceProperty.h"

#include <string>

namespace TheTovrik {

const BaseField& ExportImportFileFieldInterfaceIOPeer::GetPrototypeField() const {
    // Built once on first use and shared by all peers of this class, so it stays const: a change
    // to it would shift the defaults for every such field.
    static const ExportImportFileField prototype(0, nullptr);
    return prototype;
}

bool ExportImportFileFieldInterfaceIOPeer::LoadFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ExportImportFileField*>(GetField());
    if (list && list->GetCurrentInterface() && field) {
        const auto& prototype = static_cast<const ExportImportFileField&>(GetPrototypeField());
        const InterfaceProperty properties(*list, field->GetId());
        std::string name = prototype.GetFileName();
        // The group is tested first, so an unselected property is not looked up at all. The local
        // holds the prototype's name until LoadString replaces it, and the field is set only when
        // that call returns true.
        if (groups.Test(FieldFlags::F_CUSTOM1) && properties.LoadString(kFileNameProperty, name))
            field->SetFileName(name);
        std::string path = prototype.GetFilePath();
        if (groups.Test(FieldFlags::F_CUSTOM2) && properties.LoadString(kFilePathProperty, path))
            field->SetFilePath(path);
        int32_t type = prototype.GetFileActionType();
        if (groups.Test(FieldFlags::F_CUSTOM3) && properties.LoadInt(kActionTypeProperty, type))
            field->SetFileActionType(type);
    }
    return BinaryFieldInterfaceIOPeer::LoadFlags(groups);
}

bool ExportImportFileFieldInterfaceIOPeer::StoreFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    const auto* field = dynamic_cast<const ExportImportFileField*>(GetField());
    bool written = true;
    if (list && list->GetCurrentInterface() && field) {
        const auto& prototype = static_cast<const ExportImportFileField&>(GetPrototypeField());
        const InterfaceProperty properties(*list, field->GetId());
        if (groups.Test(FieldFlags::F_CUSTOM1))
            written = properties.StoreString(kFileNameProperty, field->GetFileName(), prototype.GetFileName());
        // Each later store comes before && written, so one failure does not stop the remaining
        // properties from being stored, yet the result still reports it.
        if (groups.Test(FieldFlags::F_CUSTOM2))
            written = properties.StoreString(kFilePathProperty, field->GetFilePath(), prototype.GetFilePath()) &&
                      written;
        if (groups.Test(FieldFlags::F_CUSTOM3))
            written = properties.StoreInt(kActionTypeProperty, field->GetFileActionType(),
                                          prototype.GetFileActionType()) &&
                      written;
    }
    // The base class stores its part first for the same reason; with && written in front, a
    // failure above would skip it.
    return BinaryFieldInterfaceIOPeer::StoreFlags(groups) && written;
}

bool ExportImportFileFieldInterfaceIOPeer::RefreshFlags(FieldFlags& groups) {
    FieldInterfaceIOPeerList* list = GetInterfaceList();
    auto* field = dynamic_cast<ExportImportFileField*>(GetField());
    if (list && list->GetSourceFieldList() && field) {
        const auto* source = dynamic_cast<const ExportImportFileField*>(InterfaceProperty::SourceOf(*list, *field));
        // A source list without a matching field resets the selected groups to the prototype's
        // values, while a missing source list leaves them untouched.
        const auto& from = source ? *source : static_cast<const ExportImportFileField&>(GetPrototypeField());
        if (groups.Test(FieldFlags::F_CUSTOM1))
            field->SetFileName(from.GetFileName());
        if (groups.Test(FieldFlags::F_CUSTOM2))
            field->SetFilePath(from.GetFilePath());
        if (groups.Test(FieldFlags::F_CUSTOM3))
            field->SetFileActionType(from.GetFileActionType());
    }
    return BinaryFieldInterfaceIOPeer::RefreshFlags(groups);
}

} // namespace TheTovrik

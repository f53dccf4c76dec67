/*
 * Shows three values of an export/import file field as rows of the properties bar and takes edited
 * text back into the field. The constructor registers the rows under flag bits; both text methods
 * turn a row index into its bit and switch on it. Rows they don't know go to the binary field
 * peer.
 */
#include "peers/ExportImportFileFieldPropertyPeer.h"

#include "fields/ExportImportFileField.h"
#include "fields/FieldFlags.h"
#include "peers/InterfaceProperty.h"

namespace TheTovrik {

ExportImportFileFieldPropertyPeer::ExportImportFileFieldPropertyPeer(BaseField* field)
    : BinaryFieldPropertyPeer(field) {
    // Entries already registered under these three ids go first, so that the rows added below
    // replace them instead of standing beside them.
    RemovePropertyById(FieldFlags::F_CUSTOM1);
    RemovePropertyById(FieldFlags::F_CUSTOM2);
    RemovePropertyById(FieldFlags::F_CUSTOM3);
    AddProperty("FileName", FieldFlags::F_CUSTOM1, PK_TEXT, 0);
    AddProperty("FilePath", FieldFlags::F_CUSTOM2, PK_TEXT, 0);
    // The list number ties this row to its choices; the value is held as an integer and crosses to
    // text through FormatChoice and ParseChoice.
    AddProperty("FileActionType", FieldFlags::F_CUSTOM3, PK_CHOICE, kFileActionTypeList);
}

ExportImportFileFieldPropertyPeer::~ExportImportFileFieldPropertyPeer() = default;

void ExportImportFileFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* field = dynamic_cast<const ExportImportFileField*>(GetField());
    // A field of another class gives -1, which lands in the default branch, so the cases can use
    // the pointer without a null check.
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_CUSTOM1:
        text = field->GetFileName();
        break;
    case FieldFlags::F_CUSTOM2:
        text = field->GetFilePath();
        break;
    case FieldFlags::F_CUSTOM3:
        FormatChoice(text, field->GetFileActionType(), index);
        break;
    default:
        BinaryFieldPropertyPeer::GetPropertyText(index, text);
    }
}

bool ExportImportFileFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* field = dynamic_cast<ExportImportFileField*>(GetField());
    switch (field ? GetPropertyBit(index) : -1) {
    case FieldFlags::F_CUSTOM1:
        field->SetFileName(TextOf(text));
        return true;
    case FieldFlags::F_CUSTOM2:
        field->SetFilePath(TextOf(text));
        return true;
    case FieldFlags::F_CUSTOM3: {
        int type = 0;
        // Text that does not parse as a choice returns false before the setter, leaving the old
        // type in place.
        if (!ParseChoice(type, text, index))
            return false;
        field->SetFileActionType(type);
        return true;
    }
    default:
        return BinaryFieldPropertyPeer::SetPropertyText(index, text);
    }
}

} // namespace TheTovrik

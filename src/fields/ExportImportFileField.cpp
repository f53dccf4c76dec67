/*
 * Keeps a file field's name, path and action type apart from its title, which serves here as the
 * name of the picture. A click either opens the editor or, with Import, marks the value and
 * notifies the container so that the field goes out as a request. Once bytes and a name are there,
 * OpenReceivedFile writes them through FieldFileWriter and hands the resulting path to the
 * desktop.
 */
#include "fields/ExportImportFileField.h"

#include "fields/FieldFileWriter.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DesktopOpener.h"
#include "util/TextCase.h"

namespace TheTovrik {

ExportImportFileField::ExportImportFileField(int32_t id, FieldList* list) : FileField(id, list) {
    SetType(FT_FILEIMPORTEXPORT);
    SetFileNameOnly({});
    SetFilePathOnly({});
    UpdateBitmap();
    // Drops the marks left by the setup above, so a new field reports no changes; Clear leaves its
    // groups unsettled.
    GetChangeFlags().Clear();
}

ExportImportFileField::ExportImportFileField(const ExportImportFileField& other)
    : FileField(other), actionType_(other.actionType_) {
    UpdateBitmap();
}

std::unique_ptr<BaseField> ExportImportFileField::Clone() const {
    return std::unique_ptr<BaseField>(new ExportImportFileField(*this));
}

void ExportImportFileField::UpdateBitmap() {
    if (GetTitle().empty())
        BaseField::SetTitle(kDefaultBitmapName);
    LoadBitmap(GetTitle());
}

bool ExportImportFileField::SetTitle(const char* title) {
    // The result is taken before UpdateBitmap, which replaces an empty title with the default
    // picture name.
    const bool changed = BaseField::SetTitle(title);
    UpdateBitmap();
    return changed;
}

bool ExportImportFileField::SetFileName(const std::string& name) {
    // A name differing only in case counts as unchanged: "Report.PDF" over "report.pdf" keeps the
    // stored spelling.
    const bool changed = !EqualsIgnoringCase(name, GetFileName());
    if (changed)
        SetFileNameOnly(name);
    return MarkChange(FieldFlags::F_CUSTOM1, changed);
}

bool ExportImportFileField::SetFilePath(const std::string& path) {
    const bool changed = !EqualsIgnoringCase(path, GetFilePath());
    if (changed)
        SetFilePathOnly(path);
    return MarkChange(FieldFlags::F_CUSTOM2, changed);
}

bool ExportImportFileField::SetFileActionType(int32_t type) {
    const bool changed = type != actionType_;
    actionType_ = type;
    return MarkChange(FieldFlags::F_CUSTOM3, changed);
}

void ExportImportFileField::Click() {
    if (actionType_ != kActionImport) {
        OpenEditor(actionType_);
        return;
    }
    // The field goes to the server as a request for the file.
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    // The mark has to be set before the container is told; without a list it just stays set.
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

void ExportImportFileField::OpenReceivedFile() {
    if (GetFileName().empty() || actionType_ != kActionImport)
        return;
    int length = 0;
    // Null or empty bytes need no check here, since Write refuses them and nothing is opened.
    const uint8_t* bytes = GetBinaryValue(length);
    // A server's name is reduced to a plain base name inside the private folder, and the desktop's
    // handler opens it by type with the path as one argument.
    if (const auto path = FieldFileWriter::Write(GetFileName(), bytes, length))
        platform::OpenWithDesktop(*path);
}

int ExportImportFileField::FaceColor() const {
    if (HasFocusMark())
        return kColorFocus;
    return IsDefaultColor(GetTitleBackColor()) ? kColorButtonBack : GetTitleBackColor();
}

} // namespace TheTovrik

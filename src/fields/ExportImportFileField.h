#pragma once

#include "fields/FileField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A file field (59) that keeps the file's name and path as properties of their own and has an
// action type. With Import a click sends the field to the server instead of opening the editor;
// a file name that then arrives makes the field write its bytes under that name into the private
// temporary folder and open the file with the desktop's handler. GUI thread only.
class ExportImportFileField : public FileField {
public:
    ExportImportFileField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    // The title names the picture; the file name is left alone.
    bool SetTitle(const char* title) override;
    void Click() override;
    // Case-insensitive comparisons; each marks its own group.
    bool SetFileName(const std::string& name) override;
    bool SetFilePath(const std::string& path) override;
    void UpdateBitmap() override;

    int32_t GetFileActionType() const { return actionType_; }
    bool SetFileActionType(int32_t type);
    // Only with a file name and the Import action. Programs and scripts are not opened.
    void OpenReceivedFile();

protected:
    ExportImportFileField(const ExportImportFileField& other);
    int FaceColor() const override;

private:
    int32_t actionType_ = kActionAll;
};

} // namespace TheTovrik

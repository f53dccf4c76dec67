#pragma once

#include "peers/BinaryFieldPropertyPeer.h"

namespace TheTovrik {

// The properties bar of an export/import file field: the binary field's, then "FileName",
// "FilePath" and "FileActionType" (a choice of "File Action Types").
class ExportImportFileFieldPropertyPeer : public BinaryFieldPropertyPeer {
public:
    static constexpr int kFileActionTypeList = 34;

    explicit ExportImportFileFieldPropertyPeer(BaseField* field);
    ~ExportImportFileFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class BaseField;
class FieldList;
class KQInterface;

// A screen built from its cached interface file inside one field of a dialog: the host field
// frames it and takes its colours. When the file is missing or builds no fields, the host field
// says "Image Not Found!".
class ImagePreview {
public:
    static constexpr const char* kNotFound = "Image Not Found!";
    static constexpr const char* kFileFormat = "Screen%.4d_v%d.sif";
    // Host field colours (colour table entries) for a missing file and for a file without fields.
    static constexpr int32_t kMissingBack = 67;
    static constexpr int32_t kMissingFore = 127;
    // The definition kind the preview's screens are built as.
    static constexpr int32_t kScreenKind = 2;
    static constexpr int32_t kEmptyBack = 126;
    static constexpr int32_t kEmptyFore = 128;
    // Units between the host field's edge and the screen.
    static constexpr int kMargin = 2;

    ImagePreview(BaseField& host, int32_t screenId, int32_t version);
    virtual ~ImagePreview();
    ImagePreview(const ImagePreview&) = delete;
    ImagePreview& operator=(const ImagePreview&) = delete;

    static std::string GetFilePath(int32_t screenId, int32_t version);
    // Fits the host field around the list's screen, which moves inside it.
    static void Fit(BaseField& host, FieldList& list);

    FieldList* GetFieldList() const { return fieldList_.get(); }
    const KQInterface* GetDefinition() const { return definition_.get(); }

private:
    std::unique_ptr<FieldList> fieldList_;
    std::unique_ptr<KQInterface> definition_;
};

} // namespace TheTovrik

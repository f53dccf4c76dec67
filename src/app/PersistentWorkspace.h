#pragma once

#include "interface/KQInterface.h"
#include "net/GuidString.h"
#include "util/KQStream.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace TheTovrik {

class PersistentWorkspaceLinks;
class clsWorkspaceConfiguration;
class clsWorkspaceImageConfiguration;
class clsWorkspaceSheetConfiguration;

// Converts a workspace between its records and the interface in which the server keeps it. One
// object serves one load or one save.
//
// Stored form: element 0 holds the header; element 1000 * (t + 1) holds tab t and the elements
// after it, up to 999 of them, the tab's images in order. Elements 1, 2, ... are shared-image
// entries of older data, which are read but never written.
class PersistentWorkspace {
public:
    static constexpr int32_t kDefinitionKind = 7;
    static constexpr int32_t kSheetElementStep = 1000;
    static constexpr int32_t kMaxImagesPerSheet = kSheetElementStep - 1;
    // String resource shown when stored data is not a workspace.
    static constexpr uint16_t kCorruptDataText = 177;

    // An image of older data that several workspaces shared, found by its key.
    struct SharedImage {
        GuidString Guid{0};
        int32_t Key = 0;
        // Null when the entry had no view state.
        std::unique_ptr<KQStream> Data;
    };

    struct GuidLess {
        bool operator()(const GuidString& a, const GuidString& b) const;
    };
    using SharedImageMap = std::map<GuidString, SharedImage, GuidLess>;

    explicit PersistentWorkspace(PersistentWorkspaceLinks& links);
    PersistentWorkspace(const PersistentWorkspace&) = delete;
    PersistentWorkspace& operator=(const PersistentWorkspace&) = delete;
    ~PersistentWorkspace();

    // Fills the interface from a configuration: the header, then each tab followed by its images.
    void Write(const clsWorkspaceConfiguration& configuration);
    // Stamps the header with Id, saves the interface and starts the save chain with it. False
    // when the interface cannot be saved (nothing is sent), else whether the chain started.
    bool Store(clsWorkspaceConfiguration& configuration);
    // Reads a stored workspace from the start of the stream (its position is kept) into the
    // configuration and hands it to the workspace manager; that result is the result. False with
    // the corrupt-data text when the stream holds no interface.
    bool Load(clsWorkspaceConfiguration& configuration, KQStream& stream);
    // The user's flows of saving the open images (their bodies live with the other workspace
    // flows). SaveInteractive asks for the name and the replace mode unless the save is quiet;
    // SaveAs saves at once, under "Last" unless the save is quiet. A null name is
    // "Default Configuration". True when the save chain started.
    static bool SaveInteractive(const char* name);
    static bool SaveAs(const char* name);
    // CaptureConfiguration of the workspace manager.
    static bool Capture(clsWorkspaceConfiguration& configuration);

    // The text of the last read failure; empty when there was none.
    std::string GetErrorText() const;
    uint16_t GetErrorTextId() const { return errorText_; }

    // The id under which the workspace is stored: a new GUID until an existing workspace's id
    // replaces it.
    const GuidString& GetId() const { return id_; }
    void SetId(const GuidString& id) { id_ = id; }
    KQInterface& GetInterface() { return interface_; }
    const SharedImageMap& GetSharedImages() const { return sharedImages_; }

private:
    void WriteHeader(const clsWorkspaceConfiguration& configuration);
    void WriteSheet(int32_t element, const clsWorkspaceSheetConfiguration& sheet);
    void WriteImage(int32_t element, const clsWorkspaceImageConfiguration& image);
    bool ReadInterface(KQStream& stream);
    void ReadHeader(clsWorkspaceConfiguration& configuration);
    void ReadSharedImages();
    void ReadSheets(clsWorkspaceConfiguration& configuration);
    void ReadImage(int32_t element, clsWorkspaceImageConfiguration& image);
    const SharedImage* FindSharedImage(int32_t key) const;
    std::string GetStringOr(int32_t element, int32_t property, std::string fallback) const;

    PersistentWorkspaceLinks& links_;
    KQInterface interface_{kDefinitionKind, 0};
    GuidString id_;
    SharedImageMap sharedImages_;
    uint16_t errorText_ = 0;
};

} // namespace TheTovrik

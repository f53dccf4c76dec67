#include "views/TovrikView.h"

#include "fields/BaseField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/Paths.h"
#include "platform/gui/MessageBox.h"
#include "util/KQException.h"
#include "util/KQStream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

constexpr unsigned kFolderMode = 0700;

// The properties a user may rearrange in a live image, with their field flag bits.
struct LayoutProperty {
    int32_t property;
    int bit;
};
constexpr LayoutProperty kLayoutProperties[] = {
    {1, FieldFlags::F_LEFT},       {2, FieldFlags::F_TOP},         {3, FieldFlags::F_WIDTH},
    {4, FieldFlags::F_HEIGHT},     {8, FieldFlags::F_VISIBLE},     {13, FieldFlags::F_FONTTYPE},
    {14, FieldFlags::F_FONTSIZE},  {15, FieldFlags::F_FONTSTYLE},  {16, FieldFlags::F_FORECOLOR},
    {17, FieldFlags::F_BACKCOLOR}, {18, FieldFlags::F_TITLEFORECOLOR}, {19, FieldFlags::F_TITLEBACKCOLOR},
    {8002, FieldFlags::F_FONTNAME},
};

std::unique_ptr<FieldInterfaceIOPeerList> InterfacePeers(FieldList* fields, bool withIdMap = false) {
    return std::unique_ptr<FieldInterfaceIOPeerList>(static_cast<FieldInterfaceIOPeerList*>(
        InterfaceIOPeerCreator().CreateInterfacePeerList(fields, withIdMap).release()));
}

// Every field's properties as the interface file of the screen holds them.
std::unique_ptr<KQInterface> LayoutOf(FieldList* fields) {
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfacePeers(fields);
    std::unique_ptr<KQInterface> layout = peers->BuildInterface(false);
    peers->StoreAllTo(layout.get(), nullptr);
    return layout;
}

// Saved edit copies by path, read once: every full update lays the copy over the fields again,
// and a live screen's update path reads no file. Only a view saving a copy writes one, and it
// drops what is kept here. A null entry: there is no copy (or it does not load).
class KeptEditCopies {
public:
    static std::shared_ptr<const KQInterface> Find(const std::string& path) {
        std::lock_guard lock(mutex_);
        auto [it, added] = copies_.try_emplace(path);
        if (added) {
            auto copy = std::make_shared<KQInterface>(1, 0);
            if (copy->LoadFromFile(path.c_str()))
                it->second = std::move(copy);
        }
        return it->second;
    }
    static void Forget(const std::string& path) {
        std::lock_guard lock(mutex_);
        copies_.erase(path);
    }

private:
    static inline std::mutex mutex_;
    static inline std::map<std::string, std::shared_ptr<const KQInterface>> copies_;
};

} // namespace

int TovrikView::LayoutPropertyBit(int32_t property) {
    for (const LayoutProperty& entry : kLayoutProperties)
        if (entry.property == property)
            return entry.bit;
    return -1;
}

bool TovrikView::IsPropertyLocked(int bit) const {
    if (bit < 0)
        return true;
    for (const LayoutProperty& entry : kLayoutProperties)
        if (entry.bit == bit)
            return false;
    return true;
}

std::string TovrikView::GetEditCopyPath() const {
    FieldList* fields = GetImageFields();
    if (!fields)
        return {};
    char name[32];
    std::snprintf(name, sizeof name, "Edit%.4d.sif", fields->GetListId());
    return KQInterfaceList::ResolveCacheFolder() + name;
}

void TovrikView::SetEditMode(bool on, bool save) {
    FieldList* fields = GetImageFields();
    if (editMode_ && !on) {
        editMode_ = false;
        editedLayout_ = fields ? LayoutOf(fields) : nullptr;
        if (editedLayout_ && save) {
            const std::string path = GetEditCopyPath();
            platform::MakeFolders(KQInterfaceList::ResolveCacheFolder(), kFolderMode);
            KeptEditCopies::Forget(path);
            if (!editedLayout_->SaveToFile(path.c_str()))
                platform::MessageBox(this, "The layout could not be saved to " + path + ".", kWarningTitle,
                                     platform::MB_OK | platform::MB_ICONWARNING);
        } else if (editedLayout_ && entryLayout_) {
            ApplyEditCopy(*editedLayout_, *entryLayout_);
        }
        FitFrameToImage(0);
        Invalidate(true);
        return;
    }
    if (!editMode_ && on) {
        editMode_ = true;
        entryLayout_ = fields ? LayoutOf(fields) : nullptr;
    }
}

void TovrikView::ApplyEditCopy(const KQInterface& base, const KQInterface& copy) {
    FieldList* fields = GetImageFields();
    if (!fields)
        return;
    // Only the unlocked properties that differ from the base are laid over, so that later
    // changes of the screen's other properties stay visible.
    KQInterface overlay(copy);
    for (int32_t index = 0; index < copy.GetElementCount(); ++index) {
        const int32_t id = copy.GetElementIdAt(index);
        std::vector<int32_t> dropped;
        KQInterface::PropertyCursor cursor = copy.GetFirstProperty(id);
        while (cursor) {
            const int32_t property = copy.NextProperty(&cursor);
            if (property == 0)
                continue;
            std::string mine;
            std::string theirs;
            copy.FormatPropertyText(id, property, &mine);
            const bool inBase = base.FormatPropertyText(id, property, &theirs);
            if (IsPropertyLocked(LayoutPropertyBit(property)) || (inBase && mine == theirs))
                dropped.push_back(property);
        }
        for (int32_t property : dropped)
            overlay.RemoveProperty(id, property);
    }
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfacePeers(fields);
    peers->SetPartialLoad(true);
    peers->LoadAllFrom(&overlay, nullptr);
}

void TovrikView::ApplySavedEditCopy() {
    const std::string path = GetEditCopyPath();
    if (path.empty() || !GetDefinition())
        return;
    const std::shared_ptr<const KQInterface> copy = KeptEditCopies::Find(path);
    if (!copy)
        return;
    ApplyEditCopy(*GetDefinition(), *copy);
    Invalidate(true);
}

bool TovrikView::WriteInterface(KQStream& stream) {
    FieldList* fields = GetImageFields();
    if (!actionPeers_ || !fields)
        return false;
    // The actions find their fields' peers by id.
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfacePeers(fields, true);
    actionPeers_->SelectSourcePeers(peers.get());
    // A value equal to the field's default is a value too: it is laid over what the server gives.
    peers->SetStoreAllProperties(true);
    try {
        // Only the selected fields: a field without an element keeps its value when loaded.
        std::unique_ptr<KQInterface> values = peers->BuildInterface(true);
        return peers->StoreAllTo(values.get(), nullptr) && values->SaveToStream(&stream, -1);
    } catch (const KQException&) {
        return false;
    }
}

bool TovrikView::ApplyStoredFieldValues(KQStream& stream) {
    FieldList* fields = GetImageFields();
    if (!fields || !stream.CanTell())
        return false;
    const int32_t start = stream.Tell();
    const std::vector<platform::RECT> controls = ZoomedControlFieldRects();
    bool loaded = false;
    try {
        // Only what was stored: the other properties keep what the server gave them.
        std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfacePeers(fields);
        peers->SetPartialLoad(true);
        loaded = peers->LoadAll(&stream, nullptr);
    } catch (const KQException&) {
        loaded = false;
    }
    if (loaded && actionPeers_)
        actionPeers_->UpdateAll(false);
    // A workspace loaded onto the open screen lays its zoom first, then its values.
    KeepMovedControlsAtZoom(controls);
    stream.Seek(start);
    return loaded;
}

void TovrikView::RefreshPropertiesBar() {
    if (editMode_)
        BaseImageView::RefreshPropertiesBar();
}

void TovrikView::FollowZoomPreset() {
    minimizingPreset_.reset();
    // A frame shown minimised goes on from the preset that minimises it, where there is one.
    if (IsFrameMinimized()) {
        for (int preset = 0; preset < kZoomPresetCount; ++preset) {
            if (GetZoomPresetValue(preset) == kMinimizePreset) {
                minimizingPreset_ = preset;
                break;
            }
        }
    }
    const double zoom = GetZoom();
    if (zoom <= 0)
        return;
    // A preset below the frame's smallest width shows the image at that width's zoom instead.
    const double smallest = GetSmallestFittedZoom();
    double nearest = std::numeric_limits<double>::infinity();
    for (int preset = 0; preset < kZoomPresetCount; ++preset) {
        const double value = GetZoomPresetValue(preset);
        if (value <= 0)
            continue;
        const double distance = std::abs(std::log(zoom / std::max(value, smallest)));
        if (distance < nearest) {
            nearest = distance;
            zoomPreset_ = preset;
        }
    }
}

void TovrikView::CycleZoomPreset(bool advance) {
    // An image being rearranged keeps its zoom.
    if (editMode_)
        return;
    zoomPreset_ = GetZoomPreset();
    minimizingPreset_.reset();
    if (advance)
        zoomPreset_ = (zoomPreset_ + 1) % kZoomPresetCount;
    const double preset = GetZoomPresetValue(zoomPreset_);
    if (preset == kMaximizePreset) {
        ShowFrame(FrameShow::Maximized);
    } else if (preset == kMinimizePreset) {
        ShowFrame(FrameShow::Minimized);
    } else {
        ShowFrame(FrameShow::Restored);
        SetZoom(preset);
        FitFrameToImage(0);
    }
}

} // namespace TheTovrik

#pragma once

#include "platform/Guarded.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik {

class GuidString;
class ImageStatusMessage;
class ImageUI;
class ImageUpdateMessage;

// Which open view shows which image of one server, and how far its opening has come. Routes the
// server's image updates and status notices to the views of their image. It owns no view: each is
// held through a guarded handle, so a view that went without leaving is never reached, and its
// entry only answers for its identity. Window thread only.
class UsedImages {
public:
    enum State : int32_t {
        kRegistered = 1,
        kOpening = 2,
        kActive = 4,
        kReleasedWhileOpening = 8,
    };

    UsedImages() = default;
    virtual ~UsedImages() = default;
    UsedImages(const UsedImages&) = delete;
    UsedImages& operator=(const UsedImages&) = delete;

    // Each view of the image reads the update's body from its start.
    virtual void OnImageUpdate(ImageUpdateMessage& message);
    // "ImageStale" and "ImageRevived" reach the views of the image.
    virtual void OnImageStatus(ImageStatusMessage& message);
    // False when the view is registered already; otherwise it is, in state kRegistered. The entry
    // of a view that went without leaving gives way to a new one at its address.
    virtual bool AddImageUI(ImageUI* view);
    // False when the view is not registered. The released set and the restore list stay.
    virtual bool RemoveImageUI(const ImageUI* view);
    // Forgets every view; the released set stays.
    virtual void RemoveAll();

    // False when the view is not registered.
    bool SetImageState(const ImageUI* view, State state);
    // 0 when the view is not registered.
    int GetImageState(const ImageUI* view) const;
    // Appends every registered view still there whose state has a bit of the mask, in the order
    // they came.
    void CollectImages(std::vector<ImageUI*>& views, int mask) const;
    ImageUI* FindImageUI(const GuidString& image) const;
    // An active view shows the image.
    bool HasImageGuid(const GuidString& image) const;
    // An active view shows the image, or a view is opening it (a restore re-attaching it, say).
    bool IsImageShownOrOpening(const GuidString& image) const;

    // False when the view is in the released set already.
    bool MarkReleasedWhileOpening(const ImageUI* view);
    bool IsReleasedWhileOpening(const ImageUI* view) const;
    void ForgetReleased(const ImageUI* view);

    // The image has gone from the server: its stale views wait for a restore, the others close.
    void OnImageGone(const GuidString& image);
    void CollectWaitingForRestore(std::vector<ImageUI*>& views) const;
    // The view is being destroyed: it leaves the restore list.
    void ForgetImageUI(const ImageUI* view);
    void RefreshCaptions(const GuidString& image);
    void NotifyOwnerChanged(const GuidString& image);

    // The key of an image: over the characters of its GUID text, key * 5 + character (signed),
    // wrapping at 32 bits. Different images may share a key.
    static uint32_t KeyOf(const std::string& guidText);

private:
    struct Entry {
        platform::Guarded<ImageUI> view;
        State state;
        // The by-image key it is filed under while active.
        uint32_t imageKey = 0;
    };

    // The active views of the image still there, in filing order.
    std::vector<ImageUI*> ViewsOf(const GuidString& image) const;
    void File(const ImageUI* key, Entry& entry);
    void Unfile(const ImageUI* key, const Entry& entry);

    // Keyed by the view's identity, which stays valid as a key after the view has gone.
    std::map<const ImageUI*, Entry> states_;
    // The registered views' keys in the order they came.
    std::vector<const ImageUI*> order_;
    std::map<uint32_t, std::vector<const ImageUI*>> byImage_;
    std::set<const ImageUI*> released_;
    std::vector<platform::Guarded<ImageUI>> waitingForRestore_;
};

} // namespace TheTovrik

/*
 * Keeps the registered views of a server with their states, and passes image notices on to them.
 * states_ holds the entry of each view and order_ the sequence of registration; the two change
 * together. byImage_ is an index of active views, kept by File and Unfile as SetImageState moves a
 * view into or out of kActive. Notices find their views through ViewsOf and then go through
 * guarded handles, because a called view may close others. The released set and the restore list
 * live apart from the registration.
 */
#include "session/UsedImages.h"

#include "net/GuidString.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "views/ImageUI.h"

#include <algorithm>

namespace TheTovrik {

// "05" gives 48 * 5 + 53 = 293 and "10" gives 49 * 5 + 48 = 293, so a key narrows the search but
// does not prove the image. The cast through signed char makes the result the same whether plain
// char is signed or not.
uint32_t UsedImages::KeyOf(const std::string& guidText) {
    uint32_t key = 0;
    for (char c : guidText)
        key = key * 5 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return key;
}

// The GUID is compared again because images can share a key, and because a view may show another
// image than when it was filed. The pointers are plain: a caller that calls into the views wraps
// them with Guard first.
std::vector<ImageUI*> UsedImages::ViewsOf(const GuidString& image) const {
    std::vector<ImageUI*> views;
    const auto found = byImage_.find(KeyOf(image.GetText()));
    if (found == byImage_.end())
        return views;
    for (const ImageUI* key : found->second) {
        const auto entry = states_.find(key);
        ImageUI* view = entry != states_.end() ? entry->second.view.Get() : nullptr;
        if (view && view->GetImageGuid() == image)
            views.push_back(view);
    }
    return views;
}

namespace {

std::vector<platform::Guarded<ImageUI>> Guard(const std::vector<ImageUI*>& views) {
    return std::vector<platform::Guarded<ImageUI>>(views.begin(), views.end());
}

} // namespace

void UsedImages::OnImageUpdate(ImageUpdateMessage& message) {
    // Handles: a view may close, and take others with it, while it takes the update.
    for (const platform::Guarded<ImageUI>& view : Guard(ViewsOf(message.GetImageGuid()))) {
        if (!view)
            continue;
        message.SeekToBody();
        if (message.GetCmd() == ImageUpdateMessage::kFullUpdate)
            view->OnFullUpdate(&message);
        else if (message.GetCmd() == ImageUpdateMessage::kIncrementalUpdate)
            view->OnIncrementalUpdate(&message);
    }
    // Leaves the message at its body for whoever reads it next, also when no view took it.
    message.SeekToBody();
}

void UsedImages::OnImageStatus(ImageStatusMessage& message) {
    const int32_t status = message.GetCmd();
    if (status != ImageStatusCode::ImageStale && status != ImageStatusCode::ImageRevived)
        return;
    for (const platform::Guarded<ImageUI>& view : Guard(ViewsOf(message.GetImageGuid()))) {
        if (view)
            view->SetStale(status == ImageStatusCode::ImageStale);
    }
}

bool UsedImages::AddImageUI(ImageUI* view) {
    const auto found = states_.find(view);
    if (found != states_.end()) {
        if (found->second.view)
            return false;
        // The address now belongs to a new view: the old one's filing and its place in order_ must
        // go, or the new view would inherit them.
        Unfile(found->first, found->second);
        states_.erase(found);
        std::erase(order_, view);
    }
    states_.emplace(view, Entry{platform::Guarded<ImageUI>(view), kRegistered});
    order_.push_back(view);
    return true;
}

bool UsedImages::RemoveImageUI(const ImageUI* view) {
    const auto found = states_.find(view);
    if (found == states_.end())
        return false;
    // Only active views are filed under an image, so the other states have nothing to take out.
    if (found->second.state == kActive)
        Unfile(found->first, found->second);
    states_.erase(found);
    std::erase(order_, view);
    return true;
}

void UsedImages::RemoveAll() {
    byImage_.clear();
    states_.clear();
    order_.clear();
    waitingForRestore_.clear();
}

// Setting the state a view already has does nothing. An active view is thus filed anew only by
// leaving kActive and returning, and until then stays under the image it showed when it became
// active.
bool UsedImages::SetImageState(const ImageUI* view, State state) {
    const auto found = states_.find(view);
    if (found == states_.end())
        return false;
    Entry& entry = found->second;
    if (entry.state == state)
        return true;
    if (entry.state == kActive)
        Unfile(found->first, entry);
    entry.state = state;
    if (state == kActive)
        File(found->first, entry);
    return true;
}

int UsedImages::GetImageState(const ImageUI* view) const {
    const auto found = states_.find(view);
    return found == states_.end() ? 0 : found->second.state;
}

void UsedImages::CollectImages(std::vector<ImageUI*>& views, int mask) const {
    for (const ImageUI* key : order_) {
        // at() relies on each key in order_ having its entry in states_. The mask combines states:
        // kOpening | kActive is 6 and takes both.
        const Entry& entry = states_.at(key);
        if ((entry.state & mask) && entry.view)
            views.push_back(entry.view.Get());
    }
}

// Looks at views in every state. With several views of the image, the map's key order decides, not
// the order of registration.
ImageUI* UsedImages::FindImageUI(const GuidString& image) const {
    for (const auto& [key, entry] : states_) {
        ImageUI* view = entry.view.Get();
        if (view && view->GetImageGuid() == image)
            return view;
    }
    return nullptr;
}

bool UsedImages::HasImageGuid(const GuidString& image) const {
    return !ViewsOf(image).empty();
}

// Opening views are not in byImage_, so the second half has to search states_.
bool UsedImages::IsImageShownOrOpening(const GuidString& image) const {
    return HasImageGuid(image) || std::any_of(states_.begin(), states_.end(), [&image](const auto& item) {
               ImageUI* view = item.second.view.Get();
               return item.second.state == kOpening && view && view->GetImageGuid() == image;
           });
}

// The pointer serves as a mere identity and is never followed; the mark lasts until
// ForgetReleased.
bool UsedImages::MarkReleasedWhileOpening(const ImageUI* view) {
    return released_.insert(view).second;
}

bool UsedImages::IsReleasedWhileOpening(const ImageUI* view) const {
    return released_.contains(view);
}

void UsedImages::ForgetReleased(const ImageUI* view) {
    released_.erase(view);
}

// Works in three passes: take the image's views out of the index, drop their entries, then call
// them. The records are settled before the first CloseView, so a close that comes back into this
// object finds no loop running over its maps.
void UsedImages::OnImageGone(const GuidString& image) {
    const auto found = byImage_.find(KeyOf(image.GetText()));
    if (found == byImage_.end())
        return;
    std::vector<std::pair<const ImageUI*, platform::Guarded<ImageUI>>> gone;
    std::vector<const ImageUI*>& keys = found->second;
    for (auto it = keys.rbegin(); it != keys.rend();) {
        const auto entry = states_.find(*it);
        ImageUI* view = entry != states_.end() ? entry->second.view.Get() : nullptr;
        if (view && view->GetImageGuid() == image) {
            gone.emplace_back(*it, entry->second.view);
            // next(it).base() is the element it refers to. With keys A, B, C and it at B, erase
            // returns the position of C, and the reverse iterator made from that goes on with A.
            it = std::make_reverse_iterator(keys.erase(std::next(it).base()));
        } else {
            ++it;
        }
    }
    if (keys.empty())
        byImage_.erase(found);
    for (const auto& [key, handle] : gone) {
        states_.erase(key);
        std::erase(order_, key);
    }
    // A view that closes may take another with it: each is reached through its handle.
    for (const auto& [key, handle] : gone) {
        ImageUI* view = handle.Get();
        if (!view)
            continue;
        // A stale view is no longer registered from here on; it is reachable through the restore
        // list alone.
        if (view->IsStale())
            waitingForRestore_.push_back(handle);
        else
            view->CloseView();
    }
}

void UsedImages::CollectWaitingForRestore(std::vector<ImageUI*>& views) const {
    for (const platform::Guarded<ImageUI>& view : waitingForRestore_) {
        if (view)
            views.push_back(view.Get());
    }
}

void UsedImages::ForgetImageUI(const ImageUI* view) {
    // Handles whose view has gone are cleared out along the way.
    std::erase_if(waitingForRestore_,
                  [view](const platform::Guarded<ImageUI>& waiting) { return !waiting || waiting.Get() == view; });
}

void UsedImages::RefreshCaptions(const GuidString& image) {
    for (const platform::Guarded<ImageUI>& view : Guard(ViewsOf(image))) {
        if (view)
            view->RefreshCaption();
    }
}

void UsedImages::NotifyOwnerChanged(const GuidString& image) {
    for (const platform::Guarded<ImageUI>& view : Guard(ViewsOf(image))) {
        if (view)
            view->OnOwnerChanged(image);
    }
}

void UsedImages::File(const ImageUI* key, Entry& entry) {
    ImageUI* view = entry.view.Get();
    if (!view)
        return;
    // The key is remembered in the entry because Unfile may run when the view has gone or shows
    // another image.
    entry.imageKey = KeyOf(view->GetImageGuid().GetText());
    byImage_[entry.imageKey].push_back(key);
}

// Removes the latest filing of the view and drops a list that becomes empty, so byImage_ keeps no
// empty lists. A view that is not filed changes nothing.
void UsedImages::Unfile(const ImageUI* key, const Entry& entry) {
    const auto found = byImage_.find(entry.imageKey);
    if (found == byImage_.end())
        return;
    std::vector<const ImageUI*>& keys = found->second;
    const auto last = std::find(keys.rbegin(), keys.rend(), key);
    if (last != keys.rend())
        keys.erase(std::next(last).base());
    if (keys.empty())
        byImage_.erase(found);
}

} // namespace TheTovrik

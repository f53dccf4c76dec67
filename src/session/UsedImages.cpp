#include "session/UsedImages.h"

#include "net/GuidString.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "views/ImageUI.h"

#include <algorithm>

namespace TheTovrik {

uint32_t UsedImages::KeyOf(const std::string& guidText) {
    uint32_t key = 0;
    for (char c : guidText)
        key = key * 5 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return key;
}

std::vector<ImageUI*> UsedImages::ViewsOf(const GuidString& image) const {
    std::vector<ImageUI*> views;
    const auto found = byImage_.find(KeyOf(image.GetText()));
    if (found == byImage_.end())
        return views;
    for (ImageUI* view : found->second) {
        if (view->GetImageGuid() == image)
            views.push_back(view);
    }
    return views;
}

void UsedImages::OnImageUpdate(ImageUpdateMessage& message) {
    // A copy: a view may close while it takes the update.
    for (ImageUI* view : ViewsOf(message.GetImageGuid())) {
        message.SeekToBody();
        if (message.GetCmd() == ImageUpdateMessage::kFullUpdate)
            view->OnFullUpdate(&message);
        else if (message.GetCmd() == ImageUpdateMessage::kIncrementalUpdate)
            view->OnIncrementalUpdate(&message);
    }
    message.SeekToBody();
}

void UsedImages::OnImageStatus(ImageStatusMessage& message) {
    const int32_t status = message.GetCmd();
    if (status != ImageStatusCode::ImageStale && status != ImageStatusCode::ImageRevived)
        return;
    for (ImageUI* view : ViewsOf(message.GetImageGuid()))
        view->SetStale(status == ImageStatusCode::ImageStale);
}

bool UsedImages::AddImageUI(ImageUI* view) {
    if (!states_.emplace(view, kRegistered).second)
        return false;
    order_.push_back(view);
    return true;
}

bool UsedImages::RemoveImageUI(ImageUI* view) {
    const auto found = states_.find(view);
    if (found == states_.end())
        return false;
    if (found->second == kActive)
        Unfile(view);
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

bool UsedImages::SetImageState(ImageUI* view, State state) {
    const auto found = states_.find(view);
    if (found == states_.end())
        return false;
    if (found->second == state)
        return true;
    if (found->second == kActive)
        Unfile(view);
    found->second = state;
    if (state == kActive)
        File(view);
    return true;
}

int UsedImages::GetImageState(ImageUI* view) const {
    const auto found = states_.find(view);
    return found == states_.end() ? 0 : found->second;
}

void UsedImages::CollectImages(std::vector<ImageUI*>& views, int mask) const {
    for (ImageUI* view : order_) {
        if (states_.at(view) & mask)
            views.push_back(view);
    }
}

ImageUI* UsedImages::FindImageUI(const GuidString& image) const {
    for (const auto& [view, state] : states_) {
        if (view->GetImageGuid() == image)
            return view;
    }
    return nullptr;
}

bool UsedImages::HasImageGuid(const GuidString& image) const {
    return !ViewsOf(image).empty();
}

bool UsedImages::MarkReleasedWhileOpening(ImageUI* view) {
    return released_.insert(view).second;
}

bool UsedImages::IsReleasedWhileOpening(ImageUI* view) const {
    return released_.contains(view);
}

void UsedImages::ForgetReleased(ImageUI* view) {
    released_.erase(view);
}

void UsedImages::OnImageGone(const GuidString& image) {
    const auto found = byImage_.find(KeyOf(image.GetText()));
    if (found == byImage_.end())
        return;
    std::vector<ImageUI*> gone;
    std::vector<ImageUI*>& views = found->second;
    for (auto it = views.rbegin(); it != views.rend();) {
        if ((*it)->GetImageGuid() == image) {
            gone.push_back(*it);
            it = std::make_reverse_iterator(views.erase(std::next(it).base()));
        } else {
            ++it;
        }
    }
    if (views.empty())
        byImage_.erase(found);
    for (ImageUI* view : gone) {
        states_.erase(view);
        std::erase(order_, view);
        if (view->IsStale())
            waitingForRestore_.push_back(view);
        else
            view->CloseView();
    }
}

void UsedImages::CollectWaitingForRestore(std::vector<ImageUI*>& views) const {
    views.insert(views.end(), waitingForRestore_.begin(), waitingForRestore_.end());
}

void UsedImages::ForgetImageUI(ImageUI* view) {
    std::erase(waitingForRestore_, view);
}

void UsedImages::RefreshCaptions(const GuidString& image) {
    for (ImageUI* view : ViewsOf(image))
        view->RefreshCaption();
}

void UsedImages::NotifyOwnerChanged(const GuidString& image) {
    for (ImageUI* view : ViewsOf(image))
        view->OnOwnerChanged(image);
}

void UsedImages::File(ImageUI* view) {
    byImage_[KeyOf(view->GetImageGuid().GetText())].push_back(view);
}

void UsedImages::Unfile(ImageUI* view) {
    const auto found = byImage_.find(KeyOf(view->GetImageGuid().GetText()));
    if (found == byImage_.end())
        return;
    std::vector<ImageUI*>& views = found->second;
    const auto last = std::find(views.rbegin(), views.rend(), view);
    if (last != views.rend())
        views.erase(std::next(last).base());
    if (views.empty())
        byImage_.erase(found);
}

} // namespace TheTovrik

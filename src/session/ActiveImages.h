#pragma once

#include "lists/ListUpdateNotification.h"
#include "session/BaseImageListInterface.h"

#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

class UsedImages;

// The images that run on the server for the user, as the server publishes them, with a short
// abbreviation of each row's host that the server does not send.
class ActiveImages : public BaseAvailableImageListInterface {
public:
    ActiveImages();

    // -1 when the host is known already; otherwise it is appended and its position returned.
    virtual int AddHostName(std::string_view host);
    // The shortest prefix of the host that no other known host starts with, or the whole name.
    std::string GetHostAbbreviation(std::string_view host) const;
    void ClearHostNames() { hostNames_.clear(); }

    // The views whose images leave the list; without them no row is removed.
    void SetUsedImages(UsedImages* views) { usedImages_ = views; }
    // The views of each removed row's image learn that it is gone, then the rows go; -1 when
    // there is nobody to tell.
    int DeleteRows(int firstRow, int count) override;

    int HostAbbreviationColumn() const { return hostAbbreviation_; }

private:
    int hostAbbreviation_;
    std::vector<std::string> hostNames_;
    UsedImages* usedImages_ = nullptr;
};

// Keeps "Host Abrv" current and tells the views of an image when its row changes. Runs inside
// the list's notifications, with the list lock held.
class ActiveImagesListUpdateNotification : public ListUpdateNotification {
public:
    ActiveImagesListUpdateNotification(ActiveImages& list, UsedImages& views) : list_(list), views_(views) {}

    void OnBeginUpdate() override {}
    void OnEndUpdate() override;
    void OnListCleared() override { abbreviationsCurrent_ = false; }
    void OnListReloaded() override {}
    void OnRowsInserted(int, int) override {}
    void OnRowInserted(int row) override;
    void OnRowsDeleting(int, int) override {}
    void OnRowsDeleted(int, int) override { abbreviationsCurrent_ = false; }
    void OnIntCellChanged(int row, int storageIndex) override;
    void OnDoubleCellChanged(int, int) override {}
    void OnStringCellChanged(int row, int storageIndex) override;

private:
    // A known host gets its abbreviation written; a new one makes every abbreviation stale.
    void TakeHostOf(int row);
    void WriteAbbreviation(int row);

    ActiveImages& list_;
    UsedImages& views_;
    bool abbreviationsCurrent_ = false;
};

} // namespace TheTovrik

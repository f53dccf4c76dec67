/*
 * Gives the rows of the running-image list a short form of their host name and tells the views
 * when a row changes or goes. The distinct host names collected so far are the basis: a known host
 * gets its abbreviation at once, while a new one may lengthen those already written and so marks
 * them stale. Stale abbreviations stay until an update ends, when the names are collected afresh
 * and the rows rewritten.
 */
#include "session/ActiveImages.h"

#include "net/GuidString.h"
#include "session/UsedImages.h"

#include <algorithm>

namespace TheTovrik {

ActiveImages::ActiveImages()
    : BaseAvailableImageListInterface(kOwnerId | kOwnerName | kCreatorId | kCreatorUserName | kProcessId) {
    hostAbbreviation_ = AddStringColumn(kSharedColumnKey, "", "Host Abrv");
}

int ActiveImages::AddHostName(std::string_view host) {
    if (std::find(hostNames_.begin(), hostNames_.end(), host) != hostNames_.end())
        return -1;
    hostNames_.emplace_back(host);
    return static_cast<int>(hostNames_.size()) - 1;
}

std::string ActiveImages::GetHostAbbreviation(std::string_view host) const {
    if (host.empty())
        return {};
    size_t length = 1;
    for (const std::string& other : hostNames_) {
        if (other == host)
            continue;
        // The length only grows, so a host passed earlier cannot match again and one pass is
        // enough. With "alpha" known, "alpine" goes from "a" to "alpi", the first prefix that
        // "alpha" does not share.
        while (length < host.size() && std::string_view(other).starts_with(host.substr(0, length)))
            ++length;
    }
    return std::string(host.substr(0, length));
}

int ActiveImages::DeleteRows(int firstRow, int count) {
    if (!usedImages_)
        return -1;
    Lock();
    if (firstRow >= 0 && count > 0) {
        const int end = firstRow + std::min(count, GetRowCount() - firstRow);
        // The views are told before the rows go, because the id is read from the row. With 10
        // rows, firstRow 8 and count 5, end is 10.
        for (int row = firstRow; row < end; ++row)
            usedImages_->OnImageGone(GetRowGuid(row));
    }
    const int removed = ColumnInfoListBase::DeleteRows(firstRow, count);
    Unlock();
    return removed;
}

void ActiveImagesListUpdateNotification::OnEndUpdate() {
    if (abbreviationsCurrent_)
        return;
    list_.ClearHostNames();
    const int rows = list_.GetRowCount();
    for (int row = 0; row < rows; ++row)
        list_.AddHostName(list_.GetString(row, list_.HostMachineColumn()));
    // A second pass is needed: a host in a later row can lengthen the abbreviation of an earlier
    // one.
    for (int row = 0; row < rows; ++row) {
        WriteAbbreviation(row);
        views_.RefreshCaptions(list_.GetRowGuid(row));
    }
    abbreviationsCurrent_ = true;
}

void ActiveImagesListUpdateNotification::OnRowInserted(int row) {
    if (abbreviationsCurrent_)
        TakeHostOf(row);
    views_.RefreshCaptions(list_.GetRowGuid(row));
}

void ActiveImagesListUpdateNotification::OnIntCellChanged(int row, int storageIndex) {
    if (storageIndex == list_.ProcessIdColumn())
        views_.NotifyOwnerChanged(list_.GetRowGuid(row));
}

void ActiveImagesListUpdateNotification::OnStringCellChanged(int row, int storageIndex) {
    if (storageIndex == list_.HostMachineColumn())
        TakeHostOf(row);
    views_.NotifyOwnerChanged(list_.GetRowGuid(row));
}

void ActiveImagesListUpdateNotification::TakeHostOf(int row) {
    if (list_.AddHostName(list_.GetString(row, list_.HostMachineColumn())) == -1)
        WriteAbbreviation(row);
    else
        abbreviationsCurrent_ = false;
}

void ActiveImagesListUpdateNotification::WriteAbbreviation(int row) {
    list_.UpdateString(list_.GetHostAbbreviation(list_.GetString(row, list_.HostMachineColumn())), row,
                       list_.HostAbbreviationColumn());
}

} // namespace TheTovrik

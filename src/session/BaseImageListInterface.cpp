/*
 * Defines the columns of the image lists and the lookups over them. The base constructor adds the
 * columns common to the lists, then the constructors for available and stock images add their own;
 * an optional column exists when its bit is set, and its index is -1 otherwise. Lookups that read
 * several cells hold the list lock from the first read to the last. The same lock guards the flag
 * that tells whether a full update has arrived since the rows were last cleared.
 */
#include "session/BaseImageListInterface.h"

#include "net/GuidString.h"
#include "util/TextCase.h"

namespace TheTovrik {

namespace {

// Holds the list lock for a whole lookup, so that rows do not move between its reads.
class HeldList {
public:
    explicit HeldList(const ColumnInfoListBase<KQLocal_Lock>& list) : list_(list) { list_.Lock(); }
    ~HeldList() { list_.Unlock(); }
    // A copy would unlock the list a second time when it is destroyed.
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;

private:
    const ColumnInfoListBase<KQLocal_Lock>& list_;
};

} // namespace

BaseImageListInterface::BaseImageListInterface(uint32_t optionalColumns)
    : optionalColumns_(optionalColumns) {
    screenId_ = AddIntColumn(kSharedColumnKey, 0, "Screen ID");
    version_ = AddIntColumn(kSharedColumnKey, 0, "Version");
    AddOptionalIntColumn(kDeleteDelay, "Delete Delay");
    serverFlags_ = AddOptionalIntColumn(kServerFlags, "Server Flags");
    lifeCycleFlags_ = AddOptionalIntColumn(kLifeCycleFlags, "Life Cycle Flags");
    AddIntIndex(screenId_);
}

int BaseImageListInterface::AddOptionalIntColumn(uint32_t bit, std::string_view name) {
    // Callers must test the index for -1 before using it as a column, since the bits given to the
    // constructor decide whether the column exists.
    return (optionalColumns_ & bit) ? AddIntColumn(kSharedColumnKey, 0, name) : -1;
}

int BaseImageListInterface::AddOptionalStringColumn(uint32_t bit, std::string_view name) {
    return (optionalColumns_ & bit) ? AddStringColumn(kSharedColumnKey, "", name) : -1;
}

int BaseImageListInterface::FindRowBySidVersion(int32_t screenId, int32_t version) const {
    HeldList held(*this);
    // The search starts at -1 and resumes from the last hit. If rows 2 and 5 both hold screen 7,
    // with versions 1 and 3, asking for version 3 passes over row 2 and returns 5.
    for (int row = FindRowByInt(screenId, screenId_, -1); row >= 0; row = FindRowByInt(screenId, screenId_, row)) {
        if (GetInt(row, version_) == version)
            return row;
    }
    return -1;
}

int BaseImageListInterface::FindLatestVersionRow(int32_t screenId) const {
    HeldList held(*this);
    int latest = -1;
    int32_t highest = -1;
    for (int row = FindRowByInt(screenId, screenId_, -1); row >= 0; row = FindRowByInt(screenId, screenId_, row)) {
        const int32_t version = GetInt(row, version_);
        // The strict comparison keeps the first of equal versions: versions 2, 5, 5 in rows 1, 4,
        // 6 give row 4. Because highest starts at -1, version 0 still counts, but a row with a
        // negative version is not found.
        if (version > highest) {
            highest = version;
            latest = row;
        }
    }
    return latest;
}

int BaseImageListInterface::FindRowByGuid(const GuidString& image) const {
    // A negative index means that the list has no global id column, so the answer is "no row"
    // without a search.
    return globalId_ < 0 ? -1 : FindRowByString(image.GetText(), globalId_, -1);
}

GuidString BaseImageListInterface::GetRowGuid(int row) const {
    GuidString guid;
    guid.SetFromString(globalId_ < 0 ? std::string() : GetString(row, globalId_));
    return guid;
}

bool BaseImageListInterface::IsReceived() const {
    HeldList held(*this);
    return received_;
}

void BaseImageListInterface::ClearRows() {
    HeldList held(*this);
    // Lowered before the rows go and under the same lock, so another thread asking IsReceived
    // cannot see an emptied list still marked as received.
    received_ = false;
    ColumnInfoListBase::ClearRows();
}

void BaseImageListInterface::EndUpdate() {
    HeldList held(*this);
    // Set before the base call, so whatever that call runs finds the list already marked as
    // received.
    received_ = true;
    ColumnInfoListBase::EndUpdate();
}

BaseAvailableImageListInterface::BaseAvailableImageListInterface(uint32_t optionalColumns)
    : BaseImageListInterface(optionalColumns | kServerFlags | kLifeCycleFlags) {
    SetListId(kListId);
    instanceId_ = AddIntColumn(kSharedColumnKey, 0, "Instance ID");
    information_ = AddStringColumn(kSharedColumnKey, "", "Information");
    hostMachine_ = AddStringColumn(kSharedColumnKey, "", "Host Machine");
    globalId_ = AddStringColumn(kSharedColumnKey, "", "Global ID");
    AddIntColumn(kSharedColumnKey, 0, "Market");
    AddIntColumn(kSharedColumnKey, 0, "InRecovery");
    AddOptionalIntColumn(kOwnerId, "Owner ID");
    ownerName_ = AddOptionalStringColumn(kOwnerName, "Owner Name");
    AddOptionalIntColumn(kCreatorId, "Creator ID");
    AddOptionalStringColumn(kImpersonatedUserName, "ImpersonatedUserName");
    AddOptionalStringColumn(kCreatorUserName, "CreatorUserName");
    processId_ = AddOptionalIntColumn(kProcessId, "Process ID");
    AddStringIndex(globalId_);
    SetGlobalIdColumn(globalId_);
}

int BaseAvailableImageListInterface::FindBySidAndInformation(int32_t screenId, std::string_view information) const {
    HeldList held(*this);
    const int screenColumn = ScreenIdColumn();
    for (int row = FindRowByInt(screenId, screenColumn, -1); row >= 0; row = FindRowByInt(screenId, screenColumn, row)) {
        // Several images can share a screen id, so the information text tells them apart. Case is
        // ignored: "Main" matches "MAIN", and the first such row wins.
        if (EqualsIgnoringCase(GetString(row, information_), information))
            return row;
    }
    return -1;
}

BaseStockImageListInterface::BaseStockImageListInterface(uint32_t optionalColumns)
    : BaseImageListInterface(optionalColumns | kServerFlags | kLifeCycleFlags) {
    SetListId(kListId);
    screenName_ = AddStringColumn(kSharedColumnKey, "", "Screen Name");
    AddIntColumn(kSharedColumnKey, 0, "Category");
    AddIntColumn(kSharedColumnKey, 0, "Instance Limit");
    AddIntColumn(kSharedColumnKey, 0, "Load Factor");
    // Stays -1 unless the caller passes kUserRights; unlike the two flag columns, it is not forced
    // on here.
    userRights_ = AddOptionalIntColumn(kUserRights, "User Rights");
    AddOptionalIntColumn(kClass, "Class");
}

} // namespace TheTovrik

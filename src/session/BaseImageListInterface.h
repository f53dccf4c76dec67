#pragma once

#include "lists/ColumnInfoListBase.h"
#include "util/Locks.h"

#include <cstdint>
#include <string_view>

namespace TheTovrik {

class GuidString;

// A server image list: a column table the list transport fills. Some columns exist only when
// their bit is given to the constructor; columns are added in a fixed order, so the server's
// column order matches the bits a list was made with.
class BaseImageListInterface : public ColumnInfoListBase<KQLocal_Lock> {
public:
    static constexpr uint32_t kDeleteDelay = 0x1;
    static constexpr uint32_t kServerFlags = 0x2;
    static constexpr uint32_t kLifeCycleFlags = 0x4;

    explicit BaseImageListInterface(uint32_t optionalColumns);

    // Each -1 when none.
    int FindRowBySidVersion(int32_t screenId, int32_t version) const;
    // The first row of the screen's highest version; versions below 0 never count.
    int FindLatestVersionRow(int32_t screenId) const;
    // Through "Global ID": -1 for a list without it.
    int FindRowByGuid(const GuidString& image) const;
    GuidString GetRowGuid(int row) const;

    // A batch has ended since the list was last cleared: the server has sent the list, even when
    // it has no rows.
    bool IsReceived() const;
    void ClearRows() override;
    // Announced with the list lock held: listeners write cells then, and the list lock always
    // comes before the listeners' lock.
    void EndUpdate() override;

    // Storage indexes; -1 for a column the list was made without.
    int ScreenIdColumn() const { return screenId_; }
    int VersionColumn() const { return version_; }
    int ServerFlagsColumn() const { return serverFlags_; }
    int LifeCycleFlagsColumn() const { return lifeCycleFlags_; }

protected:
    uint32_t OptionalColumns() const { return optionalColumns_; }
    // Adds the column when its bit was given; -1 otherwise.
    int AddOptionalIntColumn(uint32_t bit, std::string_view name);
    int AddOptionalStringColumn(uint32_t bit, std::string_view name);
    void SetGlobalIdColumn(int storageIndex) { globalId_ = storageIndex; }

private:
    uint32_t optionalColumns_;
    int screenId_;
    int version_;
    int serverFlags_;
    int lifeCycleFlags_;
    int globalId_ = -1;
    bool received_ = false;
};

// The images that run on the server (list id 2), with their instances, hosts and owners.
class BaseAvailableImageListInterface : public BaseImageListInterface {
public:
    static constexpr int kListId = 2;
    static constexpr uint32_t kOwnerId = 0x8;
    static constexpr uint32_t kOwnerName = 0x10;
    static constexpr uint32_t kCreatorId = 0x20;
    static constexpr uint32_t kImpersonatedUserName = 0x40;
    static constexpr uint32_t kCreatorUserName = 0x80;
    static constexpr uint32_t kProcessId = 0x100;

    explicit BaseAvailableImageListInterface(uint32_t optionalColumns);

    // The first row of the screen whose "Information" matches regardless of case; -1 when none.
    int FindBySidAndInformation(int32_t screenId, std::string_view information) const;

    int InstanceIdColumn() const { return instanceId_; }
    int InformationColumn() const { return information_; }
    int HostMachineColumn() const { return hostMachine_; }
    int GlobalIdColumn() const { return globalId_; }
    int OwnerNameColumn() const { return ownerName_; }
    int ProcessIdColumn() const { return processId_; }

private:
    int instanceId_;
    int information_;
    int hostMachine_;
    int globalId_;
    int ownerName_ = -1;
    int processId_ = -1;
};

// The screens the user may open (list id 1), with their names and limits.
class BaseStockImageListInterface : public BaseImageListInterface {
public:
    static constexpr int kListId = 1;
    static constexpr uint32_t kUserRights = 0x8;
    static constexpr uint32_t kClass = 0x10;

    explicit BaseStockImageListInterface(uint32_t optionalColumns);

    int ScreenNameColumn() const { return screenName_; }
    int UserRightsColumn() const { return userRights_; }

private:
    int screenName_;
    int userRights_ = -1;
};

} // namespace TheTovrik

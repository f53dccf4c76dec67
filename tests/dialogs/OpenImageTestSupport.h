#pragma once

#include "dialogs/OpenImageServices.h"
#include "net/GuidString.h"
#include "session/ActiveImages.h"
#include "session/ImageHost.h"

#include <set>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// The server's stock list as the dialog reads it.
class TestStockImages final : public OpenImageServices::StockList {
public:
    TestStockImages() {
        screenId = AddIntColumn(kSharedColumnKey, 0, "Screen ID");
        version = AddIntColumn(kSharedColumnKey, 0, "Version");
        flags = AddIntColumn(kSharedColumnKey, 0, "Server Flags");
        AddIntColumn(kSharedColumnKey, 0, "Life Cycle Flags");
        name = AddStringColumn(kSharedColumnKey, "", "Screen Name");
        category = AddIntColumn(kSharedColumnKey, 0, "Category");
        limit = AddIntColumn(kSharedColumnKey, -1, "Instance Limit");
        AddIntColumn(kSharedColumnKey, 0, "Load Factor");
        rights = AddIntColumn(kSharedColumnKey, 0, "User Rights");
        SetListId(kListId);
    }
    static constexpr int kListId = 1;
    struct Row {
        int32_t screenId;
        int32_t version;
        std::string name;
        int32_t category = 1;
        int32_t limit = -1;
        int32_t flags = 0;
        int32_t rights = 0x1800;
    };
    // One batch of rows, as the list transport delivers them.
    void Add(const std::vector<Row>& rows) {
        BeginUpdate();
        for (const Row& r : rows) {
            const int row = InsertRows(-1, 1);
            UpdateInt(r.screenId, row, screenId);
            UpdateInt(r.version, row, version);
            UpdateString(r.name, row, name);
            UpdateInt(r.category, row, category);
            UpdateInt(r.limit, row, limit);
            UpdateInt(r.flags, row, flags);
            UpdateInt(r.rights, row, rights);
            EndInsertRow(row);
        }
        EndUpdate();
    }

    int screenId, version, flags, name, category, limit, rights;
};

// What the shell gives the dialog, with the calls it receives recorded.
class FakeOpenImageServices final : public OpenImageServices {
public:
    struct Instance {
        int32_t screenId;
        int32_t version;
        int32_t instanceId;
        std::string host;
        std::string information = {};
        std::string owner = {};
        std::string guid = {};
        int32_t inRecovery = 0;
    };

    StockList* GetStockImages() override { return &stock; }
    ActiveImages* GetActiveImages() override { return &host.GetActiveImages(); }
    ImageHost* GetImageHost() override { return &host; }
    std::string GetLogonUserName() override { return user; }
    bool IsShownOnCurrentTab(const GuidString& image) override { return shownHere.count(image.GetText()) != 0; }
    bool IsImageUsed(const GuidString& image) override { return used.count(image.GetText()) != 0; }
    void RefreshCaptions(const GuidString& image) override { calls.push_back("captions " + image.GetText()); }
    bool OpenStockImage(int screenId, int version, int visibility) override {
        calls.push_back("open " + std::to_string(screenId) + " " + std::to_string(version) + " " +
                        std::to_string(visibility));
        return openResult;
    }
    bool ActivateImageByGuid(const GuidString& image) override {
        calls.push_back("activate " + image.GetText());
        return activateResult;
    }
    bool DeleteImage(const GuidString& image) override {
        calls.push_back("delete " + image.GetText());
        return true;
    }

    // One batch of running images.
    void AddInstances(const std::vector<Instance>& instances) {
        ActiveImages& list = host.GetActiveImages();
        const int instanceColumn = list.FindColumnStorageIndex("Instance ID");
        const int recoveryColumn = list.FindColumnStorageIndex("InRecovery");
        list.BeginUpdate();
        for (const Instance& i : instances) {
            const int row = list.InsertRows(-1, 1);
            list.UpdateInt(i.screenId, row, list.ScreenIdColumn());
            list.UpdateInt(i.version, row, list.VersionColumn());
            list.UpdateInt(i.instanceId, row, instanceColumn);
            list.UpdateInt(i.inRecovery, row, recoveryColumn);
            list.UpdateString(i.host, row, list.HostMachineColumn());
            list.UpdateString(i.information, row, list.InformationColumn());
            list.UpdateString(i.owner, row, list.OwnerNameColumn());
            list.UpdateString(i.guid.empty() ? GuidString().GetText() : i.guid, row, list.GlobalIdColumn());
            list.EndInsertRow(row);
        }
        list.EndUpdate();
    }

    TestStockImages stock;
    ImageHost host;
    std::set<std::string> shownHere;
    std::set<std::string> used;
    std::vector<std::string> calls;
    std::string user = "trader";
    bool openResult = true;
    bool activateResult = true;
};

} // namespace TheTovrik::testing

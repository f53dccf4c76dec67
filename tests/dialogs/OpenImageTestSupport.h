#pragma once

#include "dialogs/OpenImageServices.h"
#include "net/GuidString.h"
#include "session/ActiveImages.h"
#include "session/ImageHost.h"
#include "session/StockImages.h"

#include <set>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// One stock row as the server sends it.
struct StockRow {
    int32_t screenId;
    int32_t version;
    std::string name;
    // From here on the members have defaults, so a row written as {12, 3, "Quotes"} gets category
    // 1, limit -1, flags 0 and rights 0x1800.
    int32_t category = 1;
    int32_t limit = -1;
    int32_t flags = 0;
    int32_t rights = 0x1800;
};

// One batch of rows, as the list transport delivers them.
inline void AddStockRows(StockImages& stock, const std::vector<StockRow>& rows) {
    // These two columns are found by their heading text, the others through accessors. One lookup
    // ahead of the loop serves all rows.
    const int category = stock.FindColumnStorageIndex("Category");
    const int limit = stock.FindColumnStorageIndex("Instance Limit");
    stock.BeginUpdate();
    for (const StockRow& r : rows) {
        // The returned index names the new row; the updates below and EndInsertRow must all use
        // it.
        const int row = stock.InsertRows(-1, 1);
        stock.UpdateInt(r.screenId, row, stock.ScreenIdColumn());
        stock.UpdateInt(r.version, row, stock.VersionColumn());
        stock.UpdateString(r.name, row, stock.ScreenNameColumn());
        stock.UpdateInt(r.category, row, category);
        stock.UpdateInt(r.limit, row, limit);
        stock.UpdateInt(r.flags, row, stock.ServerFlagsColumn());
        stock.UpdateInt(r.rights, row, stock.UserRightsColumn());
        // Comes after the last cell, so the row is complete when the list is told that its
        // insertion has ended.
        stock.EndInsertRow(row);
    }
    stock.EndUpdate();
}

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

    // The fake keeps ownership: these pointers lead into its host member and must not outlive it.
    StockList* GetStockImages() override { return &host.GetStockImages(); }
    ActiveImages* GetActiveImages() override { return &host.GetActiveImages(); }
    ImageHost* GetImageHost() override { return &host; }
    std::string GetLogonUserName() override { return user; }
    // The lookup compares text, so a test must insert the GUID in exactly the form that GetText
    // returns.
    bool IsShownOnCurrentTab(const GuidString& image) override { return shownHere.count(image.GetText()) != 0; }
    bool IsImageUsed(const GuidString& image) override { return used.count(image.GetText()) != 0; }
    void RefreshCaptions(const GuidString& image) override { calls.push_back("captions " + image.GetText()); }
    bool OpenStockImage(int screenId, int version, int visibility) override {
        // A call with 12, 3 and 1 is recorded as "open 12 3 1", even when openResult makes the
        // call report failure.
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

    void AddStock(const std::vector<StockRow>& rows) { AddStockRows(host.GetStockImages(), rows); }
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
            // A given guid is stored unchanged. An empty one is replaced by the text of a
            // default-constructed GuidString.
            list.UpdateString(i.guid.empty() ? GuidString().GetText() : i.guid, row, list.GlobalIdColumn());
            list.EndInsertRow(row);
        }
        list.EndUpdate();
    }

    // Its stock and active lists stand for the server's.
    ImageHost host;
    std::set<std::string> shownHere;
    std::set<std::string> used;
    // Holds the calls in the order they arrive. Nothing here clears it, so a test sees everything
    // since the fake was built.
    std::vector<std::string> calls;
    std::string user = "trader";
    bool openResult = true;
    bool activateResult = true;
};

} // namespace TheTovrik::testing

#pragma once

#include "net/GuidString.h"
#include "platform/Guarded.h"
#include "session/BaseViewManager.h"

#include <mutex>
#include <string>
#include <vector>

namespace TheTovrik {

// The view manager of a server while its views are brought back after a reconnection: re-attaches
// each view to its own running image, to a shared running image of the same screen and
// information, or to a re-created one, and keeps what could not be restored. While it is the
// server's view manager, views that go away leave its list; it holds them through guarded handles,
// so one that went by another way is skipped, never read.
class ViewRestoreManager : public BaseViewManager {
public:
    static constexpr const char* kScreenGoneFormat = " SID %d does not exists.";
    // "Server Flags" of a running image other views may attach to.
    static constexpr int32_t kSharedImageFlag = 0x2;

    using RESTORE_DATA = platform::Guarded<ImageUI>;
    struct FAILED_DATA {
        std::string name;
        GuidString imageGuid;
        std::string text;
        // The view that failed: the one the report closes, since another view of the same image
        // may have come back meanwhile.
        RESTORE_DATA view;
    };

    ViewRestoreManager(const std::vector<ImageUI*>& views, const ServerKey& key);

    // The manager this one stands in for while it is filed for the server: what the user or the
    // server opens meanwhile goes there, rather than nowhere. Null: nothing opens.
    void SetOpener(BaseViewManager* opener) { opener_ = opener; }
    bool OpenStockImage(int screenId, int version, int firstParameter, int secondParameter, bool show,
                        const char* name, const std::string& values) override;
    bool OpenImageWithValues(int screenId, int version, const StringMapping& values, bool show) override;
    bool ActivateImageByGuid(const GuidString& image, bool show) override;

    // True when every view's screen is still offered.
    virtual bool RestoreViews();
    void ReleaseImage(ImageUI* view) override;
    // Off the list; a view that was waiting for its restore counts as failed.
    void ForgetView(ImageUI* view) override;
    // The failures to report, each view once; true when there is one.
    bool CollectRestoreData(std::vector<FAILED_DATA>& out);
    // The views of the list still there.
    void CopyViewList(std::vector<ImageUI*>& out);
    // Onto the list, each view once.
    void AddViews(const std::vector<ImageUI*>& views);

private:
    // False when the server no longer offers the view's screen.
    bool RestoreView(ServerImages& host, ImageUI* view);
    bool IsListed(const ImageUI* view) const;

    BaseViewManager* opener_ = nullptr;
    std::vector<RESTORE_DATA> views_;
    std::vector<FAILED_DATA> failedRestores_;
    // A chain that fails at once can release its view inside RestoreViews.
    std::recursive_mutex lock_;
};

} // namespace TheTovrik

#pragma once

#include "lists/ColumnInfoListBase.h"
#include "util/Locks.h"

#include <string>

namespace TheTovrik {

class ActiveImages;
class GuidString;
class ServerImages;

// What the open-image dialog needs of the shell: the server's image lists, where images are shown,
// and the view manager's open, bring-up and delete of images. The shell gives the objects of the
// default server. GUI thread only.
class OpenImageServices {
public:
    using StockList = ColumnInfoListBase<KQLocal_Lock>;

    virtual ~OpenImageServices() = default;

    // The screens the user may open; null while there is no session.
    virtual StockList* GetStockImages() = 0;
    // The images running for the user; null while there is no session.
    virtual ActiveImages* GetActiveImages() = 0;
    // The host the image preview attaches through; null while there is no session.
    virtual ServerImages* GetImageHost() = 0;
    // The user of the last logon.
    virtual std::string GetLogonUserName() = 0;
    // A window of the current workspace tab shows the image.
    virtual bool IsShownOnCurrentTab(const GuidString& image) = 0;
    // An image view of this workstation has the image registered.
    virtual bool IsImageUsed(const GuidString& image) = 0;
    // The views of the image rebuild their captions.
    virtual void RefreshCaptions(const GuidString& image) = 0;

    // A new image of the stock screen with the visibility code; false on failure.
    virtual bool OpenStockImage(int screenId, int version, int visibility) = 0;
    // Brings up the window of a running image, opening one when needed; false on failure.
    virtual bool ActivateImageByGuid(const GuidString& image) = 0;
    virtual bool DeleteImage(const GuidString& image) = 0;
};

} // namespace TheTovrik

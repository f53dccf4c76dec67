#pragma once

#include "views/BaseDoc.h"

#include <string>
#include <string_view>

namespace TheTovrik {

// The document of an image frame. Documents of other programs embedded in a file cannot be shown
// here (there is no object server on this desktop): opening one reports the failure and makes
// no document.
class BaseImageDoc : public BaseDoc {
public:
    static constexpr const char* kOpenFailure =
        "Failed to create object.\nMake sure the object is entered in the system registry.";

    bool OnNewDocument() { return true; }
    // Shows the failure text and answers false.
    bool OnOpenDocument(std::string_view path);
    // Nothing can be written without the embedded object; false without a message.
    bool OnSaveDocument(std::string_view path);

    // Such a frame sizes freely, without the Scale-mode aspect rule.
    bool IsOpenedFromFile() const { return openedFromFile_; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(std::string_view title) { title_ = std::string(title); }
    // The designer works on a live image only while its view is in edit mode.
    FieldList* GetFieldList() override;
    // The frames of the document's views show its title again.
    void RenewCaptions() override;

private:
    bool openedFromFile_ = false;
    std::string title_;
};

} // namespace TheTovrik

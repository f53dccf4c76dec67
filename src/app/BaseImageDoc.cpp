/*
 * Refuses to open or save files, and passes requests for fields and captions on to the document's
 * views.
 */
#include "app/BaseImageDoc.h"

#include "platform/gui/MessageBox.h"
#include "views/ImageViewFrame.h"
#include "views/TovrikView.h"

namespace TheTovrik {

bool BaseImageDoc::OnOpenDocument(std::string_view) {
    platform::MessageBox(nullptr, kOpenFailure, "", platform::MB_OK | platform::MB_ICONWARNING);
    return false;
}

bool BaseImageDoc::OnSaveDocument(std::string_view) {
    return false;
}

FieldList* BaseImageDoc::GetFieldList() {
    auto* view = dynamic_cast<TovrikView*>(GetFirstView());
    // Only the first view is asked; one that is missing or no TovrikView gives null.
    return view && view->IsEditMode() ? view->GetDisplayFieldList() : nullptr;
}

void BaseImageDoc::RenewCaptions() {
    for (BaseView* view : GetViews()) {
        // Views whose parent is another kind of window are passed over.
        if (auto* frame = dynamic_cast<ImageViewFrame*>(view->GetParent()))
            frame->SetImageTitle(title_);
    }
}

} // namespace TheTovrik

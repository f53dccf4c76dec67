/*
 * Keeps a document's list of guarded view references and hands out the designer's selections and
 * property sources. The designer objects are function-local statics, while the view list belongs
 * to each document. Adding or removing a view also drops entries whose view is gone, and the
 * readers skip such entries.
 */
#include "views/BaseDoc.h"
#include "fields/FieldSelection.h"

#include <algorithm>
#include <utility>

namespace TheTovrik {

namespace {

// The designer's objects live for the whole process and are shared by every document.
FieldSelection& DesignerSelection() {
    // Created on first use; the getters return its address, which is never null.
    static FieldSelection selection;
    return selection;
}

FieldSelection& PreviousDesignerSelection() {
    static FieldSelection selection;
    return selection;
}

std::vector<PropertySource*>& DesignerPropertySources() {
    static std::vector<PropertySource*> sources;
    return sources;
}

} // namespace

BaseDoc::~BaseDoc() {
    // A view outliving its document must not reach it any more, not even while its parts go.
    RevokeHandles();
}

FieldSelection* BaseDoc::GetSelection() {
    return &DesignerSelection();
}

FieldSelection* BaseDoc::GetPreviousSelection() {
    return &PreviousDesignerSelection();
}

std::vector<PropertySource*>* BaseDoc::GetPropertySources() {
    return &DesignerPropertySources();
}

void BaseDoc::AddView(platform::Guarded<BaseView> view) {
    std::erase_if(views_, [](const platform::Guarded<BaseView>& listed) { return !listed; });
    // Empty references and views already listed are ignored, so registering twice is harmless.
    if (view && std::none_of(views_.begin(), views_.end(), [&view](const platform::Guarded<BaseView>& listed) {
            return listed == view.Get();
        }))
        views_.push_back(std::move(view));
}

void BaseDoc::RemoveView(BaseView* view) {
    std::erase_if(views_,
                  [view](const platform::Guarded<BaseView>& listed) { return !listed || listed == view; });
}

BaseView* BaseDoc::GetFirstView() const {
    // Views keep the order they were added in, so this finds the earliest one still alive.
    for (const platform::Guarded<BaseView>& view : views_) {
        if (view)
            return view.Get();
    }
    return nullptr;
}

std::vector<BaseView*> BaseDoc::GetViews() const {
    // The result is a separate list of plain pointers: changing it leaves the document alone, but
    // it does not follow views that go away later.
    std::vector<BaseView*> views;
    for (const platform::Guarded<BaseView>& view : views_) {
        if (view)
            views.push_back(view.Get());
    }
    return views;
}

} // namespace TheTovrik

#include "views/BaseDoc.h"
#include "fields/FieldSelection.h"
#include "views/BaseView.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// The designer's objects live for the whole process and are shared by every document.
FieldSelection& DesignerSelection() {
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
    // A view outliving its document must not reach it any more.
    for (BaseView* view : std::vector<BaseView*>(views_))
        view->SetDocument(nullptr);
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

void BaseDoc::AddView(BaseView* view) {
    if (view && std::find(views_.begin(), views_.end(), view) == views_.end())
        views_.push_back(view);
}

void BaseDoc::RemoveView(BaseView* view) {
    std::erase(views_, view);
}

} // namespace TheTovrik

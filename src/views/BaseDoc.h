#pragma once

#include "platform/Guarded.h"

#include <string_view>
#include <vector>

namespace TheTovrik {

class BaseView;
class FieldList;
class FieldSelection;
class PropertySource;

// The document base of the image documents and the layout designer's access point: it hands the
// designer the field list being edited, the process-wide selections and property sources, and
// the hooks around designer changes. GUI thread only.
class BaseDoc : public virtual platform::GuardedTarget {
public:
    BaseDoc() = default;
    virtual ~BaseDoc();
    BaseDoc(const BaseDoc&) = delete;
    BaseDoc& operator=(const BaseDoc&) = delete;

    // None here: a document without a screen gives the designer nothing to act on.
    virtual FieldList* GetFieldList() { return nullptr; }
    // Shared by every document, so switching views keeps the designer's selection.
    virtual FieldSelection* GetSelection();
    virtual FieldSelection* GetPreviousSelection();
    virtual std::vector<PropertySource*>* GetPropertySources();
    virtual PropertySource* FindPropertySource(std::string_view /*name*/) { return nullptr; }
    // Called after the properties bar changed a field's id.
    virtual void OnFieldIdChanged(int /*oldId*/, int /*newId*/) {}
    // Called before every designer change; the place where a document would record it.
    virtual void BeginLayoutChange() {}
    // The screen's title changed in the designer: the windows showing it renew their captions.
    virtual void RenewCaptions() {}
    void SetModifiedFlag(bool modified) { modified_ = modified; }
    bool IsModified() const { return modified_; }

    // The views showing this document, in the order they were added; borrowed, and held through
    // guarded handles: a view gone without leaving is no longer listed. A view keeps its document
    // through a guarded handle too, which reads empty once the document is gone.
    void AddView(platform::Guarded<BaseView> view);
    void RemoveView(BaseView* view);
    BaseView* GetFirstView() const;
    std::vector<BaseView*> GetViews() const;

private:
    std::vector<platform::Guarded<BaseView>> views_;
    bool modified_ = false;
};

} // namespace TheTovrik

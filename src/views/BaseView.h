#pragma once

#include "fields/FieldListContainer.h"
#include "platform/gui/Window.h"
#include "views/DefaultSpacing.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

class BaseDoc;
class BaseField;
class FieldList;
class ViewActionList;

// The scrolling view that hosts the field list of an image: it owns the list and the list's view
// actions, paints the list, hands it mouse and keyboard input, zooms it to the width of the
// window and sizes its parent frame to the image. It also carries the state of the in-view
// layout designer. GUI thread only.
class BaseView : public platform::Window, public FieldListContainer {
public:
    // Steps of the keyboard state IsKeyDown reports for a held key.
    static constexpr int kKeyDownState = 0x8001;
    // The image size a list without extent is fitted as.
    static constexpr platform::SIZE kEmptyImageSize{141, 50};

    // One field of a line group built by the designer.
    struct LineEntry {
        int32_t fieldId = 0;
        int position = 0;
    };
    struct LineGroup {
        int key = 0;
        std::vector<LineEntry> entries;
    };

    BaseView();
    ~BaseView() override;

    // FieldListContainer.
    platform::Window* GetContainerWnd() override { return this; }
    std::unique_ptr<platform::DC> CreateClientDC() override;
    void ReleaseClientDC(std::unique_ptr<platform::DC> dc) override;
    void InvalidateArea(const platform::RECT* rect) override;
    void CaptureMouse() override;
    bool HasMouseCapture() override;
    void ReleaseMouse() override;
    platform::POINT GetScreenOrigin() override;
    void OnFieldEvent(BaseField* field) override;
    bool IsLocked() override { return locked_; }
    void FireViewActions(int32_t sourceFieldId) override;

    // Field list hosting. Either argument may be null; the view owns what it is given.
    virtual void SetDisplayFieldList(std::unique_ptr<FieldList> list,
                                     std::unique_ptr<ViewActionList> actions);
    // Hands the list back to the caller; the actions go to actionsOut when given, else are deleted.
    virtual std::unique_ptr<FieldList> TakeDisplayFieldList(std::unique_ptr<ViewActionList>* actionsOut);
    FieldList* GetDisplayFieldList() const { return fieldList_.get(); }
    ViewActionList* GetViewActions() const { return viewActions_.get(); }
    BaseField* GetFieldById(int32_t id) const;
    // The list's extent in logical units, or the client size without a list.
    platform::SIZE GetImageSize() const;
    // Only with a list shown.
    void ScaleToDevice(platform::SIZE& size) const;
    double GetZoom() const;
    void SetZoom(double zoom);
    virtual void SetImageExtent(int width, int height);
    virtual void FitFrameToImage(int);

    virtual void SetLocked(bool locked) { locked_ = locked; }
    virtual void SetOwned(bool owned) { owned_ = owned; }
    virtual bool IsOwned() const { return owned_; }

    // The document this view shows; null when there is none.
    virtual BaseDoc* GetBaseDoc() const { return document_; }
    // Registers the view with the document (and leaves the previous one).
    void SetDocument(BaseDoc* document);

    virtual int IsKeyDown(int virtualKey) const;
    // Asks for a properties refresh at idle time; a pending delay is kept.
    virtual void RequestPropertiesRefresh(unsigned delayMs);
    unsigned GetRefreshDelay() const { return refreshDelayMs_; }
    uint32_t GetRefreshStartTick() const { return refreshStartTick_; }
    bool IsPropertiesDirty() const { return propertiesDirty_; }
    const DefaultSpacing& GetDefaultSpacing() const { return defaultSpacing_; }

    // The scroll view: sizes in the map mode's units, converted to device units. A page of 0 is a
    // tenth of the total and a line of 0 a tenth of the page.
    void SetScrollSizes(int mapMode, platform::SIZE total, platform::SIZE page = {},
                        platform::SIZE line = {});
    int GetMapMode() const { return mapMode_; }
    platform::SIZE GetTotalSize() const { return totalSize_; }
    platform::SIZE GetPageSize() const { return pageSize_; }
    platform::SIZE GetLineSize() const { return lineSize_; }
    platform::POINT GetScrollPosition() const { return scrollPosition_; }
    void ScrollToPosition(platform::POINT position);
    // In centring mode an image smaller than the window is shown in its middle.
    void SetCentering(bool centering) { centering_ = centering; }
    // Sets the origin of a DC for this view's scroll position.
    virtual void OnPrepareDC(platform::DC& dc);
    virtual void OnDraw(platform::DC& dc);

protected:
    // Shows the field information dialog of a field id (0: no field) of the list; the view that
    // can open dialogs provides it.
    virtual void ShowFieldInformation(FieldList& list, int32_t fieldId);
    // Runs the actions of a source field and fits the frame when they changed a field.
    bool RunViewActions(int32_t sourceFieldId);

    void OnPaint(platform::DC& dc) override;
    bool OnEraseBkgnd(platform::DC& dc) override;
    void OnSize(platform::UINT type, int cx, int cy) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnMouseMove(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    void OnLButtonDblClk(platform::UINT flags, platform::POINT point) override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnKeyUp(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;

    // Designer state: line groups, the drag offset of each selected field and the rows of the
    // properties bar, all owned by the view.
    std::vector<LineGroup> lineGroups_;
    DefaultSpacing defaultSpacing_;
    std::vector<std::pair<int, int>> dragOffsets_;
    std::vector<std::pair<std::string, std::string>> propertyRows_;

private:
    platform::POINT ToListPoint(platform::POINT client) const;
    void PressAt(platform::UINT flags, platform::POINT point);

    unsigned refreshDelayMs_ = 0;
    uint32_t refreshStartTick_ = 0;
    bool propertiesDirty_ = false;
    std::unique_ptr<FieldList> fieldList_;
    std::unique_ptr<ViewActionList> viewActions_;
    bool locked_ = false;
    bool owned_ = false;
    BaseDoc* document_ = nullptr;
    int mapMode_ = 0;
    platform::SIZE totalSize_;
    platform::SIZE pageSize_;
    platform::SIZE lineSize_;
    platform::POINT scrollPosition_;
    bool centering_ = false;
};

} // namespace TheTovrik

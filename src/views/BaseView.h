#pragma once

#include "fields/FieldListContainer.h"
#include "platform/Guarded.h"
#include "platform/gui/Window.h"
#include "views/DefaultSpacing.h"
#include "views/ResizeTracker.h"
#include "views/RubberBandTracker.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace TheTovrik {

namespace platform {
class FrameWnd;
}

class BaseDoc;
class BaseFrame;
class BaseField;
class FieldList;
class FieldSelection;
class PropertiesDialogBar;
class ViewActionList;

// The scrolling view that hosts the field list of an image: it owns the list and the list's view
// actions, paints the list, hands it mouse and keyboard input, zooms it to the width of the
// window and sizes its parent frame to the image. It also carries the state of the in-view
// layout designer. GUI thread only.
class BaseView : public platform::Window, public FieldListContainer, public virtual platform::GuardedTarget {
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
    // The view scrolls to show it.
    void OnFocusMarkMoved(BaseField& field) override;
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
    // The zoom at which the image is as wide as the frame's smallest width allows, to which
    // fitting the frame raises a smaller zoom; 0 without a frame or an image width.
    double GetSmallestFittedZoom() const;

    virtual void SetLocked(bool locked) { locked_ = locked; }
    virtual void SetOwned(bool owned) { owned_ = owned; }
    virtual bool IsOwned() const { return owned_; }

    // The document this view shows; null when there is none.
    virtual BaseDoc* GetBaseDoc() const { return document_.Get(); }
    // Registers the view with the document (and leaves the previous one).
    void SetDocument(BaseDoc* document);

    virtual int IsKeyDown(int virtualKey) const;
    // Asks for a properties refresh at idle time; a pending delay is kept.
    virtual void RequestPropertiesRefresh(unsigned delayMs);
    unsigned GetRefreshDelay() const { return refreshDelayMs_; }
    uint32_t GetRefreshStartTick() const { return refreshStartTick_; }
    bool IsPropertiesDirty() const { return propertiesDirty_; }
    const DefaultSpacing& GetDefaultSpacing() const { return defaultSpacing_; }

    // ---- Properties bar ----
    // The idle-time refresh: a delayed request waits out its delay, then a pending refit, the
    // property rows and the field list of the bar are brought up to date.
    virtual void RefreshPropertiesBar();
    // The bar of the frame the view lives in, looked up through its frames; null when none has one.
    virtual PropertiesDialogBar* GetPropertiesBar() const;
    // The main frame the view lives in, also from a floating image frame; null outside one.
    BaseFrame* GetBaseFrame() const;
    // Empty for an index outside the rows (the id row among them).
    std::string GetPropertyName(int row) const;
    std::string GetPropertyValue(int row) const;
    int GetPropertyRowCount() const { return static_cast<int>(propertyRows_.size()); }
    // The first row of exactly that name, -1 when none.
    int FindPropertyRow(const std::string& name) const;
    // Opens the row's editor in the bar; false when the row's kind cannot be edited.
    virtual bool EditPropertyRow(int row);
    // Sets the row's property to the text on every selected field, or on the screen when none is.
    virtual void ApplyPropertyValue(int row, const std::string& text, FieldSelection& selection);
    // True forbids editing the properties of that field-flags bit (-1: the id row).
    virtual bool IsPropertyLocked(int /*bit*/) const { return false; }
    virtual void DeleteSelection() {}
    bool IsRefitPending() const { return refitPending_; }

    // ---- Layout designer: selection and trackers ----
    // Edit-mode input, with client points as the messages give them: they are brought into the
    // list's own units (scroll position and zoom undone) before they meet field rectangles.
    virtual void OnDesignMouseDown(platform::UINT flags, int x, int y);
    virtual void OnDesignMouseMove(platform::UINT flags, int x, int y);
    virtual void OnDesignMouseUp(platform::UINT flags, int x, int y);
    virtual void OnDesignKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags);
    virtual bool CanEditLayout() const { return !tabOrderMode_; }
    // Leaves out unchanged when no field is under the client point.
    virtual void PickFieldAtPoint(FieldSelection& out, int x, int y);
    // Grows the field by the deltas: left and top move out by dl and dt, right and bottom by dr
    // and db.
    virtual void OffsetField(BaseField* field, int dl, int dt, int dr, int db);
    virtual void OffsetSelection(int dl, int dt, int dr, int db, platform::UINT repeat);
    virtual void InvalidateField(BaseField* field);
    virtual void InvalidateSelection();
    virtual void RepaintSelection();
    // Without a DC the handles are invalidated instead of drawn.
    virtual void PaintSelectionHandles(platform::DC* dc);
    virtual void PaintRectHandles(platform::DC* dc, platform::RECT& rect);
    virtual void PaintHandle(platform::DC* dc, int x, int y);
    // Points and rectangles in the list's logical units. On a hit the hovered handle becomes the
    // one hit and point moves to its centre.
    virtual bool HitHandle(platform::POINT& point, int left, int top, int right, int bottom);
    virtual BaseField* FindHandleAt(platform::POINT& point);
    void ShowNearestFieldGuide(BaseField* moved, int dl, int dt, int dr, int db);
    platform::RECT FindNearestFieldRect(int x, int y);

    // The host gives the trackers its window on entering edit mode.
    void SetTrackerWindow(platform::Window* window);
    const RubberBandTracker& GetRubberBandTracker() const { return rubberBand_; }
    const ResizeTracker& GetResizeTracker() const { return resizeTracker_; }
    bool IsMoveActive() const { return moveActive_; }
    bool IsRubberBandActive() const { return rubberBandActive_; }
    bool IsResizeActive() const { return resizeActive_; }
    BaseField* GetHoveredHandleField() const { return hoveredHandleField_.Get(); }
    int GetHoveredHandle() const { return hoveredHandle_; }
    const std::vector<std::pair<int, int>>& GetDragOffsets() const { return dragOffsets_; }
    void SetDotGrid(bool on, int stepX, int stepY);
    void SetNearestFieldGuide(bool on) { guideOn_ = on; }
    // The guide line to the nearest field, shared by every view; the drag-line field draws it.
    static bool IsGuideVisible() { return guideVisible_; }

    // ---- Layout designer commands ----
    virtual bool AreFieldDefaultsFixed() const { return false; }
    virtual void RequestFieldListRefresh() { fieldListDirty_ = true; }
    bool IsFieldListDirty() const { return fieldListDirty_; }
    virtual void MatchSizes(bool height, bool width, bool titleWidth);
    enum class Side { Left, Top, Right, Bottom };
    virtual void AlignSelection(Side side);
    virtual void CenterHorizontally();
    virtual void CenterVertically();
    virtual void ApplyDefaultXGap();
    virtual void ApplyDefaultYGap();
    // Rows when vertical is false, columns when true.
    virtual void StepSpacing(bool vertical, int step);
    virtual void SpaceEvenly(bool vertical);
    virtual void MoveSelectionToFront();
    virtual void MoveSelectionToBack();
    virtual bool MoveSelectionInOrder(bool up);
    virtual void ShiftSelection();
    virtual void ReorderSelection();
    virtual void GroupSelection();
    virtual void GroupSelectionByLine(bool vertical);
    const std::vector<LineGroup>& GetLineGroups() const { return lineGroups_; }
    virtual void ToggleTabOrderMode();
    bool IsTabOrderMode() const { return tabOrderMode_; }
    int GetTabOrderCounter() const { return tabOrderCounter_; }
    virtual void OnTabOrderClick(platform::UINT flags, int x, int y);
    virtual void PaintTabOrder(platform::DC* dc);
    virtual void OnDefaultValues();

    // Menu command wrappers.
    void OnSameAll();
    void OnSameHeight();
    void OnSameTitleWidth();
    void OnSameWidth();
    virtual void OnIncreaseHorizontal();
    virtual void OnDecreaseHorizontal();
    virtual void OnIncreaseVertical();
    virtual void OnDecreaseVertical();
    virtual void OnAlignLeft();
    virtual void OnAlignTop();
    virtual void OnAlignRight();
    virtual void OnAlignBottom();
    virtual void OnSpaceAcross();
    virtual void OnSpaceDown();
    void OnMoveSelectionUp();
    void OnMoveSelectionDown();
    // The check mark of the tab-order edit item.
    bool OnUpdateEditTabOrder() const { return tabOrderMode_; }
    // Runs a designer menu command by id; false for an id that is not one.
    bool OnDesignerCommand(int commandId);

    // The scroll view: sizes in the map mode's units, converted to device units. A page of 0 is a
    // tenth of the total and a line of 0 a tenth of the page.
    void SetScrollSizes(int mapMode, platform::SIZE total, platform::SIZE page = {},
                        platform::SIZE line = {});
    int GetMapMode() const { return mapMode_; }
    platform::SIZE GetTotalSize() const { return totalSize_; }
    platform::SIZE GetPageSize() const { return pageSize_; }
    platform::SIZE GetLineSize() const { return lineSize_; }
    platform::POINT GetScrollPosition() const { return scrollPosition_; }
    // The field windows move with it. Any position is taken (a print preview shows parts outside
    // the image); what the user scrolls is kept within the image.
    void ScrollToPosition(platform::POINT position);
    // Scrolls as little as brings the field's rectangle into the client area (its top-left corner
    // when it is larger).
    void ScrollFieldIntoView(const BaseField& field);
    // The scroll bars for the total size and the client area now.
    void UpdateScrollBars();
    // In centring mode an image smaller than the window is shown in its middle.
    void SetCentering(bool centering) { centering_ = centering; }
    // Sets the origin of a DC for this view's scroll position.
    virtual void OnPrepareDC(platform::DC& dc);
    virtual void OnDraw(platform::DC& dc);

protected:
    // Runs the field information dialog on a field id (0: no field) of the list.
    virtual void ShowFieldInformation(FieldList& list, int32_t fieldId);
    // The properties bar marks the designer selection in its field list.
    virtual void MarkSelectionInPropertiesBar();
    // Tab-order mode disables the value editors of the properties bar.
    virtual void EnablePropertyEditors(bool enable);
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
    void OnHScroll(platform::UINT code, int position) override;
    void OnVScroll(platform::UINT code, int position) override;
    void OnChildFocus(platform::Window* child) override;
    // The list's open popup editor: keys typed before it has the keyboard are its own.
    platform::Window* GetTypeAheadWindow() override;
    // Tab moves the list's focus mark; the toolkit's focus chain would take the keyboard away.
    bool MovesItsOwnFocus() const override { return true; }

    // Designer state: line groups, the drag offset of each selected field and the rows of the
    // properties bar, all owned by the view.
    std::vector<LineGroup> lineGroups_;
    DefaultSpacing defaultSpacing_;
    std::vector<std::pair<int, int>> dragOffsets_;
    std::vector<std::pair<std::string, std::string>> propertyRows_;

private:
    // The frame's size less the client area's: what lies around the image.
    platform::SIZE FrameSurround(const platform::FrameWnd& frame) const;
    // Around a field: where the designer paints its frame and handles.
    static constexpr int kFieldMargin = 4;
    // The designer's field list and selection, from the document; null without them.
    FieldList* DesignList() const;
    FieldSelection* DesignSelection() const;
    void BeginLayoutChange();
    // The hovered handle field, cleared when it is no longer in the list.
    BaseField* HoveredFieldStillShown();
    // Each treated field is invalidated before and after the change.
    template <class Change> void ChangeEachSelected(Change change);
    template <class Change> void ChangeEachInLines(bool vertical, Change change);
    void SelectPicked(FieldSelection& selection, const FieldSelection* hits, bool toggle);

    // The rows of the selection, or of the screen when nothing is selected; false when there is
    // nothing to show them for.
    bool RebuildPropertyRows(PropertiesDialogBar* bar);

    platform::POINT ToListPoint(platform::POINT client) const;
    // Scrolls as little as brings a rectangle of the list's device units into the client area.
    void ScrollIntoView(const platform::RECT& shown);
    // Between 0 and the total size less the client size.
    platform::POINT ClampScrollPosition(platform::POINT position) const;
    // Between client coordinates and the logical units of the designer's list (the shown list
    // when the document has none).
    const FieldList* DesignMapping() const;
    platform::POINT ClientToLogical(int x, int y) const;
    platform::RECT ClientToLogical(const platform::RECT& client) const;
    platform::RECT LogicalToClient(const platform::RECT& logical) const;
    // Invalidates a rectangle in logical units.
    void InvalidateLogical(const platform::RECT& logical);
    void PressAt(platform::UINT flags, platform::POINT point);

    unsigned refreshDelayMs_ = 0;
    uint32_t refreshStartTick_ = 0;
    bool propertiesDirty_ = false;
    bool fieldListDirty_ = false;
    bool refitPending_ = false;
    bool tabOrderMode_ = false;
    int tabOrderCounter_ = 0;
    bool rubberBandActive_ = false;
    bool moveActive_ = false;
    RubberBandTracker rubberBand_;
    ResizeTracker resizeTracker_;
    bool resizeActive_ = false;
    platform::Guarded<BaseField> hoveredHandleField_;
    int hoveredHandle_ = 0;
    std::unique_ptr<FieldList> fieldList_;
    std::unique_ptr<ViewActionList> viewActions_;
    bool locked_ = false;
    bool owned_ = false;
    platform::Guarded<BaseDoc> document_;
    int mapMode_ = 0;
    platform::SIZE totalSize_;
    platform::SIZE pageSize_;
    platform::SIZE lineSize_;
    platform::POINT scrollPosition_;
    // The child window that last took the focus: the focus coming back to it (the frame activated
    // again, a popup closed) leaves the scroll position where the user put it.
    platform::Guarded<platform::Window> focusedChild_;
    bool centering_ = false;
    bool dotGrid_ = false;
    int gridStepX_ = 0;
    int gridStepY_ = 0;
    bool guideOn_ = false;
    static inline bool guideVisible_ = false;
};

} // namespace TheTovrik

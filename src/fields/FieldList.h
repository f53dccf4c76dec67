#pragma once

#include "fields/FieldOwner.h"
#include "fields/FontSelection.h"
#include "lists/StringMappingRegistry.h"
#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class DC;
class Window;
} // namespace platform

class BaseField;
class FieldFilter;
class FieldListContainer;
class FieldSelection;
class InterfaceLoader;

// The fields of one screen image or dialog. It owns them and keeps them in one order that is
// both the paint order (last on top) and the tab order, finds them by id, carries the list
// defaults in a root field of type 4, converts between the logical units of the field
// rectangles and the device units of its window, paints, turns mouse presses into clicks and
// moves a keyboard focus mark. It reaches its window only through its container. GUI thread only.
class FieldList : public virtual platform::GuardedTarget, public FieldOwner {
public:
    // Never a target of Page Up.
    static constexpr int32_t kSkippedByPrevId = 99999993;

    explicit FieldList(int32_t listId);
    // Clones the root and every field, and takes its own copy of the string mappings; the copy
    // has no container, press or focus mode.
    FieldList(const FieldList& other);
    FieldList& operator=(const FieldList&) = delete;
    // Deletes every field, then the root.
    ~FieldList() override;

    FieldList* AsFieldList() override { return this; }

    int32_t GetListId() const { return listId_; }
    void SetListId(int32_t id);

    // Registry and order. The list owns every field it holds; a field removed from it belongs to
    // the caller again.
    bool InsertField(BaseField* field, int index) override;
    bool RemoveField(BaseField* field) override;
    bool RemoveFieldById(int32_t id);
    bool ChangeFieldId(int32_t oldId, int32_t newId) override;
    BaseField* FindField(int32_t id) const override;
    BaseField* GetFieldAt(int index) const;
    int GetFieldCount(const FieldFilter* filter = nullptr) const override;
    int IndexOf(const BaseField* field) const override;
    bool BringToFront(BaseField* field);
    bool SendToBack(BaseField* field);
    bool BringForward(BaseField* field);
    bool SendBackward(BaseField* field);
    bool PlaceAfter(BaseField* field, BaseField* other);

    void ClearChangeFlags();
    void CopyChangeFlagsFrom(const FieldList& other);

    // List defaults, kept by the root field; setters repaint the list when the value changed.
    // The list-data mappings of the fields, by field id, shared with the fields of this list that
    // use them.
    StringMappingRegistry& GetStringMappings() { return stringMappings_; }
    const StringMappingRegistry& GetStringMappings() const { return stringMappings_; }
    BaseField& GetRootField() { return *root_; }
    const BaseField& GetRootField() const { return *root_; }
    const std::string& GetTitle() const;
    int32_t GetForeColor() const override;
    int32_t GetBackColor() const override;
    bool SetForeColor(int32_t index);
    bool SetBackColor(int32_t index);
    bool SetTitle(const char* title);
    bool SetFontName(const char* name);
    bool SetFontSize(int size);
    bool SetFontStyle(int32_t style);
    bool SetFontType(int type);
    const std::string& GetFontName() const override;
    int GetFontSize() const override;
    int32_t GetFontStyle() const override;
    int GetFontType() const override;
    int GetBackgroundColorIndex() const override;
    int GetForegroundColorIndex() const override;
    bool SetBackgroundColorIndex(int index);
    bool SetForegroundColorIndex(int index);
    platform::SIZE GetExtent() const;

    // Geometry.
    double GetZoom() const override { return zoom_; }
    bool SetZoom(double zoom);
    // Puts every window control at its rectangle times the zoom, as a change of zoom does: for
    // windows made after the list was zoomed, which start at their unzoomed rectangles.
    void MoveControls();
    platform::POINT GetScrollOffset() const { return origin_; }
    bool SetScrollOffset(int x, int y);
    platform::POINT DeviceToLogicalPoint(platform::POINT point) const override;
    platform::RECT DeviceToLogicalRect(const platform::RECT& rect) const;
    platform::RECT LogicalToDeviceRect(const platform::RECT& rect) const override;
    platform::SIZE ScaleToDevice(platform::SIZE size) const;
    // Half away from zero.
    static int RoundToInt(double value);

    // Container and drawing context.
    void SetContainer(FieldListContainer* container);
    // Null once the container's window is gone, even when it never let go of the list.
    FieldListContainer* GetContainer() const override;
    platform::Window* GetWindow() const override;
    // Null without a container.
    std::unique_ptr<platform::DC> GetDC();
    void ReleaseDC(std::unique_ptr<platform::DC> dc);
    void PrepareDC(platform::DC& dc) const;
    // Null repaints the whole window.
    void InvalidateRect(const platform::RECT* logicalRect) override;
    bool SetRedraw(bool redraw);
    bool IsRedraw() const { return redraw_; }
    InterfaceLoader* GetInterfaceLoader() override;
    bool IsApplyingUpdate() const override { return applyingUpdate_; }
    void SetApplyingUpdate(bool applying) { applyingUpdate_ = applying; }

    // Painting.
    void PaintBackground(platform::DC& dc, const platform::RECT* rect);
    void Paint(platform::DC& dc);
    void SelectColors(platform::DC& dc);
    FontSelection SelectListFont(platform::DC& dc) const;
    static void RestoreFont(platform::DC& dc, const FontSelection& selection);

    // Hit tests with device points; a null filter accepts every field.
    BaseField* HitTest(platform::POINT devicePoint, const FieldFilter* filter) const;
    std::unique_ptr<FieldSelection> GetFieldsAtPoint(platform::POINT devicePoint,
                                                     const FieldFilter* filter) const;
    std::unique_ptr<FieldSelection> GetFieldsInRect(const platform::RECT& deviceRect, bool inside,
                                                    const FieldFilter* filter) const;
    // Brings the selection into list order; returns how many of its entries are not in this list.
    int SortSelection(FieldSelection& selection) const;
    // Top, then left, then list position.
    int FieldGeometryCompare(const BaseField* first, const BaseField* second) const;

    // Mouse, with device points; the container must be set. The filter is borrowed.
    void OnMouseDown(platform::UINT flags, int x, int y, const FieldFilter* filter);
    void OnMouseMove(platform::UINT flags, int x, int y);
    BaseField* OnMouseUp(platform::UINT flags, int x, int y, bool click);
    bool OnDoubleClick(platform::UINT flags, int x, int y);
    bool ActivateField(BaseField* field);
    BaseField* GetPressedField() const { return pressedField_; }
    void SetActiveWidget(platform::Window* widget) override;
    // Null once the editor is gone, however it went.
    platform::Window* GetActiveWidget() const { return widgetWindow_.Get(); }
    // Forgets the open editor and returns it; a pressed field first takes its value when asked
    // and the container is not locked.
    platform::Window* ReleaseActiveWidget(bool takeValue) override;
    void CloseActiveWidget(bool takeValue);
    void NotifyContainer() override;
    bool NotifyButtonAction();

    // Keyboard focus mode; the filter is borrowed.
    bool OnKeyDown(platform::UINT flags, platform::UINT key);
    void BeginFocusMode(const FieldFilter* filter);
    void EndFocusMode();
    bool IsFocusMode() const override { return focusMode_; }
    BaseField* GetFocusField() const { return focusField_; }
    int32_t GetLastFocusId() const { return lastFocusId_; }
    bool SetFocusField(BaseField* field);
    // Visible and enabled fields.
    static const FieldFilter* GetDefaultFocusFilter();
    // Tab, or Shift-Tab when backward, with the wrap to the first or last field.
    bool FocusAsTab(bool backward) override;

    BaseField* GetNextInOrder(const BaseField* field, const FieldFilter* filter) const;
    BaseField* GetPrevInOrder(const BaseField* field, const FieldFilter* filter) const;
    BaseField* GetFirstInOrder(const FieldFilter* filter) const { return GetNextInOrder(nullptr, filter); }
    BaseField* GetLastInOrder(const FieldFilter* filter) const { return GetPrevInOrder(nullptr, filter); }
    BaseField* GetNextById(const BaseField* field, const FieldFilter* filter) const;
    BaseField* GetPrevById(const BaseField* field, const FieldFilter* filter) const;
    BaseField* GetFirstById(const FieldFilter* filter) const { return GetNextById(nullptr, filter); }
    BaseField* GetLastById(const FieldFilter* filter) const { return GetPrevById(nullptr, filter); }
    BaseField* GetExtremeByPosition(bool smallest, const FieldFilter* filter) const;
    BaseField* FindHorizontalNeighbour(const BaseField* field, bool backward,
                                       const FieldFilter* filter) const;
    BaseField* FindVerticalNeighbour(const BaseField* field, bool backward, const FieldFilter* filter) const;
    // The Tab order among visible, enabled fields with a window control.
    BaseField* GetNextControlField(const BaseField* field) const;
    BaseField* GetPrevControlField(const BaseField* field) const;

    bool FocusRight(bool geometric);
    bool FocusLeft(bool geometric);
    bool FocusDown(bool geometric);
    bool FocusUp(bool geometric);
    bool FocusFirstInOrder();
    bool FocusLastInOrder();
    bool FocusFirstById();
    bool FocusLastById();
    bool FocusTopLeft();
    bool FocusBottomRight();

private:
    static bool Accepts(const FieldFilter* filter, const BaseField& field);
    void Repaint(BaseField* field);
    void Exchange(int first, int second);
    void Highlight(BaseField* field, bool on);
    void ForgetVanishedWidget();
    void EndActiveWidgetForPress();
    bool IsUnderMouse(BaseField* field, platform::POINT point) const;
    BaseField* FindNeighbour(const BaseField* field, bool backward, bool vertical,
                             const FieldFilter* filter) const;
    template <class Pick> BaseField* PickAccepted(const FieldFilter* filter, Pick better) const;

    int32_t listId_;
    std::vector<BaseField*> fields_;
    std::map<int32_t, BaseField*> idMap_;
    std::unique_ptr<BaseField> root_;
    StringMappingRegistry stringMappings_;
    FieldListContainer* container_ = nullptr;
    platform::Guarded<platform::Window> containerWindow_;
    bool redraw_ = true;
    platform::Guarded<platform::Window> widgetWindow_;
    BaseField* pressedField_ = nullptr;
    const FieldFilter* pressFilter_ = nullptr;
    bool focusMode_ = false;
    BaseField* focusField_ = nullptr;
    const FieldFilter* focusFilter_ = nullptr;
    int32_t lastFocusId_ = -1;
    double zoom_ = 1.0;
    platform::POINT origin_;
    bool applyingUpdate_ = false;
};

} // namespace TheTovrik

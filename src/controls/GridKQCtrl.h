#pragma once

#include "controls/GridContainer.h"
#include "controls/GridCtrl.h"
#include "platform/Guarded.h"
#include "platform/gui/Font.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class BaseField;

// The grid window control of a grid field: forwards every notification of the grid to its
// receiver with its grid id appended, and falls back to its own behaviour where there is no
// receiver or the receiver declines: default set-up, drag and drop of cell text, editing on
// double-click, sorting by a heading click, tool tips and a numeric-or-text cell comparison.
class KQGridCtrl : public CUGCtrl {
public:
    static constexpr int kInitialRows = 5;
    static constexpr int kInitialCols = 5;
    static constexpr int kDefaultFontHeight = 16;
    static constexpr int kDefaultFontWeight = 500;
    static constexpr const char* kDefaultFontFace = "Arial";
    static constexpr const char* kCellHintFormat = "Col:%d Row:%ld";

    KQGridCtrl();
    ~KQGridCtrl() override;

    // Non-zero on success; the set-up runs inside.
    int CreateGridWindow(platform::RECT rect, platform::Window* parent, int rows, int cols, int id);
    void SetBounds(platform::RECT rect);
    void SetAttachedField(BaseField* field);
    BaseField* GetAttachedField() const { return field_.Get(); }
    void SetGridContainer(GridContainer* receiver);
    GridContainer* GetGridContainer() const { return receiver_.Get(); }
    int GetGridId() const { return gridId_; }
    // The id notifications carry before the window exists.
    void SetGridId(int id) { gridId_ = id; }

    bool GetGridFlagA() const { return dragAndDrop_ != 0; }
    void SetGridFlagA(bool on);
    bool GetGridFlagB() const { return editOnDoubleClick_ != 0; }
    void SetGridFlagB(bool on);
    void SetMultiSelect(bool on);
    void SetRowSelect(bool on);
    bool IsMultiCellSelect() const { return (GetMultiSelectMode() & UG_MULTISELECT_CELL) != 0; }
    bool IsMultiRowSelect() const { return (GetMultiSelectMode() & UG_MULTISELECT_ROW) != 0; }
    // Always false; tells the receiver when the text was recorded as a change.
    bool SetEditedCellText(int col, long row, const std::string& text) override;
    // Forwards to the receiver's last forwarded slot; nothing raises it.
    virtual void ForwardNotifyC(int first, int second);

    int GetLastSortedColumn() const { return lastSortedCol_; }
    bool GetAscendingToggle() const { return ascending_ != 0; }

    void OnSetup() override;
    void OnSheetSetup(int sheet) override;
    int OnCanMove(int oldCol, long oldRow, int newCol, long newRow) override;
    int OnCanViewMove(int oldCol, int newCol, long oldRow, long newRow) override;
    void OnHitBottom(long rows, long past, long found) override;
    int OnCanSizeCol(int col) override;
    void OnColSizing(int col, int* width) override;
    void OnColSized(int col, int* width) override;
    int OnCanSizeRow(long row) override;
    void OnRowSizing(long row, int* height) override;
    void OnRowSized(long row, int* height) override;
    int OnCanSizeTopHdg() override;
    int OnCanSizeSideHdg() override;
    int OnTopHdgSizing(int* height) override;
    int OnSideHdgSizing(int* width) override;
    int OnTopHdgSized(int* height) override;
    int OnSideHdgSized(int* width) override;
    void OnColChange(int oldCol, int newCol) override;
    void OnRowChange(long oldRow, long newRow) override;
    void OnCellChange(int oldCol, int newCol, long oldRow, long newRow) override;
    void OnLeftColChange(int oldCol, int newCol) override;
    void OnTopRowChange(long oldRow, long newRow) override;
    void OnLClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                    bool processed) override;
    void OnRClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                    bool processed) override;
    void OnDClicked(int col, long row, platform::RECT* rect, platform::POINT* point, bool processed) override;
    void OnMouseMove(int col, long row, platform::POINT* point, platform::UINT flags,
                     bool processed) override;
    void OnTH_LClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnTH_RClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnTH_DClicked(int col, long row, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnSH_LClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnSH_RClicked(int col, long row, int updn, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnSH_DClicked(int col, long row, platform::RECT* rect, platform::POINT* point,
                       bool processed) override;
    void OnCB_LClicked(int updn, platform::RECT* rect, platform::POINT* point, bool processed) override;
    void OnCB_RClicked(int updn, platform::RECT* rect, platform::POINT* point, bool processed) override;
    void OnCB_DClicked(platform::RECT* rect, platform::POINT* point, bool processed) override;
    void OnKeyDown(platform::UINT* key, bool processed) override;
    void OnCharDown(platform::UINT* key, bool processed) override;
    void OnEditKeyDown(platform::UINT* key, platform::Window* editor) override;
    int OnCellTypeNotify(long id, int col, long row, long msg, long param) override;
    int OnEditStart(int col, long row, platform::Window** editor) override;
    int OnEditVerify(int col, long row, platform::Window* editor, platform::UINT* key) override;
    int OnEditFinish(int col, long row, platform::Window* editor, const char* text, bool cancelled) override;
    int OnEditContinue(int oldCol, long oldRow, int* newCol, long* newRow) override;
    void OnMenuCommand(int col, long row, int section, int item) override;
    int OnMenuStart(int col, long row, int section) override;
    int OnHint(int col, long row, int section, std::string* text) override;
    int OnVScrollHint(long row, std::string* text) override;
    int OnHScrollHint(int col, std::string* text) override;
    void OnAdjustComponentSizes(platform::RECT* grid, platform::RECT* topHeading, platform::RECT* sideHeading,
                                platform::RECT* corner, platform::RECT* vScroll, platform::RECT* hScroll,
                                platform::RECT* tabs) override;
    void OnTabSelected(int id) override;
    void OnDrawFocusRect(platform::DC* dc, platform::RECT* rect) override;
    void OnSetFocus(int section) override;
    void OnKillFocus(int section) override;
    int OnColSwapStart(int col) override;
    int OnCanColSwap(int fromCol, int toCol) override;
    void OnTrackingWindowMove(platform::RECT* cell, platform::RECT* window) override;
    int OnDragEnter(const GridDropData* data) override;
    int OnDragOver(const GridDropData* data, int col, long row) override;
    int OnDragDrop(const GridDropData* data, int col, long row) override;
    platform::COLORREF OnGetDefBackColor(int section) override;
    int OnSortEvaluate(CUGCell* cell1, CUGCell* cell2, int flags, int col) override;
    // After a heading click, the keys of that click: an update re-sorts the grid as the user
    // last asked, not the other way round.
    void SortKeysToApply(std::vector<int>& cols, std::vector<int>& directions) const override;

private:
    // The column flag C of the column position that displays col, or the grid's drag flag.
    bool CanDropOn(int col) const;
    void SortByHeading(int col);
    // The descriptors with the one at column position first; heading-click keys take direction.
    // False when no descriptor names the position.
    bool HeadingKeys(int position, int direction, std::vector<int>& cols, std::vector<int>& directions) const;
    void ApplyDefaultSetup();

    int gridId_ = 0;
    int initialRows_ = kInitialRows;
    int initialCols_ = kInitialCols;
    int lastSortedCol_ = 0;
    int ascending_ = 1;
    // The column position and direction of the last heading sort; no direction before one.
    int headingPosition_ = 0;
    int headingDirection_ = SortInfo::kHeadingDirection;
    platform::Guarded<BaseField> field_;
    platform::Font defaultFont_;
    uint8_t editOnDoubleClick_ = 0;
    uint8_t dragAndDrop_ = 0;
    uint8_t rowSelect_ = 0;
    uint8_t multiSelect_ = 0;
    int pressedHeadingCol_ = -1;
    platform::Guarded<GridContainer> receiver_;
};

} // namespace TheTovrik

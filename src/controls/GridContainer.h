/*
 * Declares the callbacks through which a grid asks permission, reports changes and passes on
 * input. The Can slots answer 1 by default, so a receiver that overrides nothing permits
 * everything. Slots that return nothing only inform, though those taking non-const pointers also
 * let the receiver write a value back. The drag and drop slots answer in two parts, a result and a
 * separate handled flag.
 */
#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

namespace platform {
class DC;
class Window;
} // namespace platform

// Named only, since the slots take it by pointer; a receiver needs the full definition only to
// read its contents.
struct GridDropData;

// The receiver of a grid control's notifications. Every slot but the three drop-target ones ends
// with the grid id, so that one receiver serves many grids; every slot has a default, so a
// receiver overrides only what it needs. Where a slot's result means handled, non-zero makes the
// control skip its own default. The order of the slots is fixed.
class GridContainer : public virtual platform::GuardedTarget {
public:
    // Deleting a receiver through a GridContainer pointer runs its own destructor. The virtual
    // base leaves a single GuardedTarget in a receiver that also inherits it virtually by another
    // path.
    virtual ~GridContainer() = default;

    virtual int OnGridSetup(int) { return 0; }
    virtual int OnSheetSetup(int, int) { return 0; }
    // Columns are int and rows long, here as two column and row pairs followed by the grid id.
    virtual int CanMoveCurrentCell(int, long, int, long, int) { return 1; }
    virtual int CanScrollView(int, int, long, long, int) { return 1; }
    virtual void OnRowsPastEnd(long, long, long, int) {}
    // Forwarded but never raised.
    virtual void ForwardedNotifyA(int, int, int) {}
    virtual int CanSizeColumn(int, int) { return 1; }
    // The int pointer lets a receiver change the size in place, as there is no result to return it
    // by.
    virtual void OnColumnSizing(int, int*, int) {}
    virtual void OnColumnSized(int, int*, int) {}
    virtual int CanSizeRow(long, int) { return 1; }
    virtual void OnRowSizing(long, int*, int) {}
    virtual void OnRowSized(long, int*, int) {}
    virtual int CanSizeTopHeading(int) { return 1; }
    virtual int CanSizeSideHeading(int) { return 1; }
    // Unlike the column and row sizing slots, the heading ones also return a result, 1 by default.
    virtual int OnTopHeadingSizing(int*, int) { return 1; }
    virtual int OnSideHeadingSizing(int*, int) { return 1; }
    virtual int OnTopHeadingSized(int*, int) { return 1; }
    virtual int OnSideHeadingSized(int*, int) { return 1; }
    virtual void OnCurrentColumnChanged(int, int, int) {}
    virtual void OnCurrentRowChanged(long, long, int) {}
    // Takes both columns first and then both rows, unlike CanMoveCurrentCell, which interleaves
    // them. Int and long convert silently, so a mixed-up order still compiles.
    virtual void OnCurrentCellChanged(int, int, long, long, int) {}
    virtual void OnFirstVisibleColumnChanged(int, int, int) {}
    virtual void OnFirstVisibleRowChanged(long, long, int) {}
    // The string comes by value, so the receiver may keep or move it freely.
    virtual void OnCellTextEdited(int, long, std::string, int) {}
    virtual int OnGridClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) { return 0; }
    virtual void OnGridRightClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual int OnGridDoubleClick(int, long, platform::RECT*, platform::POINT*, bool, int) { return 0; }
    virtual void OnGridMouseMove(int, long, platform::POINT*, platform::UINT, bool, int) {}
    // The only heading click slot with a result; the default 0 leaves the click to the control.
    virtual int OnTopHeadingClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) { return 0; }
    virtual void OnTopHeadingRightClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnTopHeadingDoubleClick(int, long, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnSideHeadingClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnSideHeadingRightClick(int, long, int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnSideHeadingDoubleClick(int, long, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnCornerClick(int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnCornerRightClick(int, platform::RECT*, platform::POINT*, bool, int) {}
    virtual void OnCornerDoubleClick(platform::RECT*, platform::POINT*, bool, int) {}
    // The key comes by pointer, so an override can replace it as well as read it.
    virtual void OnGridKeyDown(platform::UINT*, bool, int) {}
    virtual void OnGridChar(platform::UINT*, bool, int) {}
    virtual void OnEditorKeyDown(platform::UINT*, platform::Window*, int) {}
    // Forwarded but never raised.
    virtual void ForwardedNotifyB(int, int, int, int) {}
    // The values before the grid id have the shape of what cell types pass to OnCellTypeNotify:
    // type index, column, row, event number and parameter. A check box being ticked passes 53 and
    // 1 as the last two.
    virtual int OnCellTypeEvent(long, int, long, long, long, int) { return 1; }
    // The double pointer lets an override put another window in place of the one passed in.
    virtual int OnEditStarting(int, long, platform::Window**, int) { return 1; }
    virtual int OnEditKey(int, long, platform::Window*, platform::UINT*, int) { return 1; }
    // The text is a bare pointer here, not a string as in OnCellTextEdited, so a receiver that
    // wants to keep it should copy it.
    virtual int OnEditFinished(int, long, platform::Window*, const char*, bool, int) { return 1; }
    // Column and row come by pointer, so an override can redirect the move as well as answer it.
    virtual int OnEditMoveOn(int, long, int*, long*, int) { return 1; }
    virtual void OnMenuItem(int, long, int, int, int) {}
    virtual int CanShowMenu(int, long, int, int) { return 1; }
    // The default returns 1 and leaves the hint string as it came; an override writes its own text
    // through the pointer.
    virtual int OnCellHint(int, long, int, std::string*, int) { return 1; }
    virtual int OnVScrollHint(long, std::string*, int) { return 1; }
    virtual int OnHScrollHint(int, std::string*, int) { return 1; }
    // Forwarded but never raised.
    virtual void ForwardedNotifyC(int, int, int) {}
    // Seven rectangles come by pointer, so an override can adjust them in place; the default
    // leaves them unchanged.
    virtual void OnLayoutParts(platform::RECT*, platform::RECT*, platform::RECT*, platform::RECT*,
                               platform::RECT*, platform::RECT*, platform::RECT*, int) {}
    virtual void OnSheetTabClick(int, int) {}
    virtual int OnDrawFocusFrame(platform::DC*, platform::RECT*, int) { return 0; }
    virtual void OnGridFocus(int, int) {}
    virtual void OnGridFocusLost(int, int) {}
    virtual int CanDragColumn(int, int) { return 1; }
    virtual int CanMoveColumn(int, int, int) { return 1; }
    virtual void OnTrackingWindowMove(platform::RECT*, platform::RECT*, int) {}
    // The flag is written without a null check, so the caller must pass a valid pointer. An
    // override has to set it too, because the result alone does not say whether the drag was
    // handled.
    virtual int OnDragEnter(const GridDropData*, bool* handled) {
        *handled = false;
        return 0;
    }
    virtual int OnDragOver(const GridDropData*, int, long, bool* handled) {
        *handled = false;
        return 0;
    }
    // Unless overridden, a drop is reported as not handled, with result 0.
    virtual int OnDrop(const GridDropData*, int, long, bool* handled) {
        *handled = false;
        return 0;
    }
};

} // namespace TheTovrik

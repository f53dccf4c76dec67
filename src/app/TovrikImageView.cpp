/*
 * Connects the image view to the colour dialogs, the status window, the workspace tabs, the image
 * frames and the plain-text export. Colours are read from and written to the field list; without
 * one the getters answer 0 and the setters do nothing. A workspace record takes one of two paths:
 * SetImageConfiguration holds it until TakeWaitingConfiguration lays it onto the fields and
 * returns the frame placement, or ApplyImageConfiguration lays it and places the frame at once.
 * Constructor and destructor keep the set of live views that the static functions walk. The export
 * turns field rectangles into character cells and draws texts first, lines second.
 */
#include "app/TovrikImageView.h"

#include "app/BaseImageDoc.h"
#include "app/ChildFrame.h"
#include "app/ImageChildFrame.h"
#include "app/BaseApp.h"
#include "app/MainWindow.h"
#include "views/BaseFrame.h"
#include "app/WorkspaceManager.h"
#include "app/WorkstationSettings.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "controls/GridField.h"
#include "dialogs/ColorManagerDlg.h"
#include "dialogs/TextCanvas.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/WindowStacking.h"
#include "views/ImageStatusDlg.h"
#include "views/ImageViewFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

// The live image views, for the colour manager's repaint. GUI thread only.
std::set<TovrikImageView*>& LiveViews() {
    // Built on the first call, so it does not depend on the order in which other static objects
    // are set up.
    static std::set<TovrikImageView*> views;
    return views;
}

// Null at any missing link of the chain: no application, no main window, no active frame, or an
// active view of another kind, which the dynamic_cast turns into null.
TovrikImageView* ActiveTovrikView() {
    BaseApp* app = BaseApp::Get();
    MainWindow* main = app ? app->GetMainWindow() : nullptr;
    platform::FrameWnd* frame = main ? main->GetFrameWindow().GetActiveFrame() : nullptr;
    return frame ? dynamic_cast<TovrikImageView*>(frame->GetActiveView()) : nullptr;
}

std::string StringValue(const BaseField& field) {
    // A std::string must not be built from a null pointer, so a field without a string value gives
    // an empty one.
    const char* text = field.GetStringValue();
    return text ? text : "";
}

} // namespace

TovrikImageView::TovrikImageView() {
    LiveViews().insert(this);
}

TovrikImageView::~TovrikImageView() {
    // The set holds raw pointers that the repaint and the popup check dereference, so an entry
    // must not outlive its view.
    LiveViews().erase(this);
}

void TovrikImageView::InstallColorServices() {
    // The lookup runs on each call of the lambda, so the answer follows the active frame and is
    // not tied to the view active at installation.
    SetActiveScreenSource([]() -> ScreenColors* { return ActiveTovrikView(); });
    ColorManagerDlg::SetImageRepainter([] {
        // The loop walks the live set itself, so a repaint must not destroy the view being
        // painted: erasing its entry would invalidate the iterator.
        for (TovrikImageView* view : LiveViews())
            view->RepaintNow();
    });
}

bool TovrikImageView::IsAnyPopupEditorOpen() {
    for (const TovrikImageView* view : LiveViews()) {
        const FieldList* shown = view->GetDisplayFieldList();
        if (shown && shown->GetActiveWidget())
            return true;
    }
    return false;
}

void TovrikImageView::ShowImageStatus(uintptr_t, platform::POINT screen) {
    // The window deletes itself once it closes.
    std::unique_ptr<ImageStatusDlg> status = MakeImageStatus(screen);
    // Once shown, the window owns itself and the pointer lets go; if showing fails, the pointer
    // still owns the dialog and frees it on return.
    if (status->ShowModeless(*this))
        status.release();
}

// Each source is optional: without peers, without a field list or without one of the two fields,
// the matching members keep the dialog's initial values.
std::unique_ptr<ImageStatusDlg> TovrikImageView::MakeImageStatus(platform::POINT screen) {
    auto status = std::make_unique<ImageStatusDlg>();
    const auto* document = dynamic_cast<const BaseImageDoc*>(GetBaseDoc());
    // The view's own title stands in when there is no document or it is not a BaseImageDoc.
    status->imageName = document ? document->GetTitle() : GetTitle();
    if (const FieldNetworkIOPeerList* peers = GetNetworkPeers()) {
        status->statusCode = peers->GetCurrentData();
        status->statusText = peers->GetCaptionText();
    }
    if (FieldList* fields = GetImageFields()) {
        if (const BaseField* actions = fields->FindField(kStatusInfoField))
            status->userActions = StringValue(*actions);
        if (const BaseField* description = fields->FindField(kStatusTextField)) {
            status->description = StringValue(*description);
            status->descriptionState = description->GetState();
            status->descriptionManual = description->GetManual();
        }
    }
    status->position = screen;
    return status;
}

int TovrikImageView::GetScreenBackgroundColor() const {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackgroundColorIndex() : 0;
}

int TovrikImageView::GetScreenForegroundColor() const {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForegroundColorIndex() : 0;
}

void TovrikImageView::SetScreenBackgroundColor(int index) {
    if (FieldList* fields = GetDisplayFieldList())
        fields->SetBackgroundColorIndex(index);
}

void TovrikImageView::SetScreenForegroundColor(int index) {
    if (FieldList* fields = GetDisplayFieldList())
        fields->SetForegroundColorIndex(index);
}

void TovrikImageView::RepaintNow() {
    // A view is in the live set from its constructor on, so the colour manager's repaint can reach
    // one that has no window yet.
    if (!GetSafeHwnd())
        return;
    Invalidate();
    // Invalidate only marks the area; UpdateWindow paints it before the call returns.
    UpdateWindow();
}

platform::Window* TovrikImageView::GetFrameWindow() {
    return dynamic_cast<platform::Window*>(GetImageFrame());
}

ChildFrame* TovrikImageView::GetChildFrame() {
    return dynamic_cast<ChildFrame*>(GetImageFrame());
}

// The data colours are the list's ForeColor and BackColor, the screen colours its two colour
// indexes. LayConfiguration writes the same four values, so a change to one pair must be made on
// both sides.
int TovrikImageView::GetDataNormalColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForeColor() : 0;
}

int TovrikImageView::GetDataBackgroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackColor() : 0;
}

// The non-const overloads answer WorkspaceWindow, the const ones ScreenColors. A call through a
// non-const view picks this one, so both must give the same value.
int TovrikImageView::GetScreenForegroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetForegroundColorIndex() : 0;
}

int TovrikImageView::GetScreenBackgroundColor() {
    const FieldList* fields = GetDisplayFieldList();
    return fields ? fields->GetBackgroundColorIndex() : 0;
}

void TovrikImageView::SetImageConfiguration(clsWorkspaceImageConfiguration* image) {
    configuration_ = image;
    // A null record ends the waiting but does not take the kept mark back; only SetKept can clear
    // it.
    kept_ = kept_ || image != nullptr;
    SetConfigurationWaiting(image != nullptr);
}

void TovrikImageView::LayConfiguration(clsWorkspaceImageConfiguration& image) {
    if (FieldList* fields = GetImageFields()) {
        fields->SetForeColor(image.DataNormalColor);
        fields->SetBackColor(image.DataBackgroundColor);
        fields->SetForegroundColorIndex(image.ScreenForegroundColor);
        fields->SetBackgroundColorIndex(image.ScreenBackgroundColor);
        // A stored zoom of 0 or less leaves the list's present zoom alone.
        if (image.Zoom > 0)
            fields->SetZoom(image.Zoom);
    }
    // Stored values do not hang on the field list check above; they are handed on whenever the
    // record has them.
    if (image.ViewState)
        ApplyStoredFieldValues(*image.ViewState);
}

namespace {

TovrikView::FramePlacement PlacementOf(const clsWorkspaceImageConfiguration& image) {
    TovrikView::FramePlacement placement;
    placement.position = platform::POINT{image.Left, image.Top};
    placement.size = platform::SIZE{image.Width, image.Height};
    placement.minimized = image.Minimized;
    placement.minimizedPosition = platform::POINT{image.MinimizedX, image.MinimizedY};
    placement.zoom = image.Zoom;
    return placement;
}

} // namespace

TovrikView::FramePlacement TovrikImageView::TakeWaitingConfiguration() {
    // The local reference keeps the record alive while it is laid, and the member is emptied
    // first, so a record is used once: a second call returns a default placement.
    const KQRef_Ptr<clsWorkspaceImageConfiguration> image = std::move(configuration_);
    configuration_ = nullptr;
    if (!image)
        return {};
    LayConfiguration(*image);
    return PlacementOf(*image);
}

void TovrikImageView::ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) {
    LayConfiguration(image);
    PlaceReconfiguredFrame(PlacementOf(image));
    if (WorkspaceManager* workspaces = WorkspaceManager::Current()) {
        workspaces->BringWindowToFront(this);
        // A minimized record stays minimized, and a view in a tab other than the current one is
        // not restored.
        if (!image.Minimized && workspaces->FindTabOfWindow(this) == workspaces->GetCurrentTab())
            workspaces->RestoreImageWindow(this);
    }
    Invalidate(true);
    SetKept(true);
}

double TovrikImageView::GetZoomPresetValue(int preset) const {
    const WorkspaceManager* workspaces = WorkspaceManager::Current();
    if (!workspaces)
        return TovrikView::GetZoomPresetValue(preset);
    const WorkstationSettings& settings = workspaces->GetSettings();
    // Preset 1 gives ZoomFactor1 and 2 gives ZoomFactor2; any other number falls to ZoomDefault.
    return preset == 1 ? settings.ZoomFactor1 : preset == 2 ? settings.ZoomFactor2 : settings.ZoomDefault;
}

void TovrikImageView::ShowFrame(FrameShow show) {
    auto* frame = dynamic_cast<ImageChildFrame*>(GetImageFrame());
    if (!frame)
        return;
    if (show == FrameShow::Minimized) {
        frame->ShowMinimized();
        return;
    }
    // A frame without a parent floats, so the window system does the maximizing and remembers the
    // normal rectangle itself. Restoring one that is neither iconic nor zoomed does nothing.
    if (!frame->GetParent()) {
        if (show == FrameShow::Maximized)
            platform::ShowMaximized(*frame);
        else if (frame->IsIconic() || frame->IsZoomed())
            frame->ShowRestored();
        return;
    }
    // Out of its caption bar first: what follows works on the frame's own rectangle.
    frame->ShowRestored();
    const platform::RECT area = frame->GetArea();
    if (show == FrameShow::Maximized) {
        // Stored only while the frame does not fill the area. A frame at 10,10,210,160 in an area
        // 0,0,800,600 is remembered on the first call; a second call finds it equal to the area
        // and must not overwrite the small rectangle with the large one.
        if (frame->GetWindowRect() != area)
            normalFrameRect_ = frame->GetWindowRect();
        frame->MoveWindow(area);
    } else if (show == FrameShow::Restored) {
        // Moved or sized since, the frame is no longer maximized.
        if (normalFrameRect_ && frame->GetWindowRect() == area)
            frame->MoveWindow(*normalFrameRect_);
        // Dropped even when the frame was not moved back, because a rectangle from before a manual
        // move is out of date.
        normalFrameRect_.reset();
    }
}

bool TovrikImageView::IsFrameMinimized() const {
    const auto* frame = dynamic_cast<const ImageChildFrame*>(GetImageFrame());
    return frame && frame->IsIconic();
}

void TovrikImageView::OnDestroy() {
    // The view leaves its tab before the base class handles the destruction, so the tabs do not
    // keep a window that is going away.
    if (WorkspaceManager* workspaces = WorkspaceManager::Current())
        workspaces->RemoveWindowFromTabs(this);
    TovrikView::OnDestroy();
}

namespace {

// Attributes passed to TextCanvas::DrawText: the first with titles and captions, the second with
// values whose manual setting is not kManualNone.
constexpr uint8_t kTitleAttribute = 1;
constexpr uint8_t kManualAttribute = 4;

// A rectangle in character cells: x and w count text columns, y and h text rows.
struct Cells {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

int Columns(double units) {
    return static_cast<int>(units / TovrikImageView::kTextColumnWidth);
}

// The top is rounded up, while left, width and height are cut down. Top 20 and bottom 52 give row
// (20 + 15) / 16 = 2 and height 32 / 16 = 2; a field less than 16 units high gets height 0. The
// width comes from the unrounded difference of the edges.
Cells CellsOf(const BaseField& field) {
    const platform::RECT& rect = field.GetRect();
    return Cells{Columns(rect.left), (rect.top + TovrikImageView::kTextRowHeight - 1) / TovrikImageView::kTextRowHeight,
                 Columns(rect.right - rect.left), (rect.bottom - rect.top) / TovrikImageView::kTextRowHeight};
}

// The lines of a multi-line value: the first starts at the second character; text after the
// last line feed is not a line.
std::vector<std::string> ValueLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 1;
    // "#ab\ncd\nef" gives "ab" and "cd". An empty text gives no lines, since a search that starts
    // past the end finds nothing.
    for (size_t end = text.find('\n', start); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void DrawLines(TextCanvas& canvas, const Cells& cells, const std::vector<std::string>& lines, int firstRow,
               int step, size_t maxLines) {
    int row = cells.y + firstRow;
    for (size_t i = 0; i < lines.size() && i < maxLines; ++i, row += step) {
        // A line is drawn only if all its rows fit. With y 5, h 6, firstRow 2 and step 2, lines go
        // to rows 7 and 9; the next would need rows 11 and 12, past the end at 11.
        if (row + step > cells.y + cells.h)
            break;
        canvas.DrawText(cells.x, row, cells.w, step, lines[i].c_str(), -1, 0);
    }
}

// Expects cells with the title's columns already cut off and a state other than blank; the caller
// sees to both.
void DrawValue(TextCanvas& canvas, BaseField& field, Cells cells) {
    const int32_t state = field.GetState();
    const uint8_t attribute = field.GetManual() != BaseField::kManualNone ? kManualAttribute : 0;
    const std::string text = state == BaseField::kStateError            ? "Error"
                             : state == BaseField::kStateNotAvailable ? "N/A"
                                                                        : field.GetText();
    const int32_t type = field.GetType();
    if (type == FT_GRIDCONTROL) {
        auto& grid = static_cast<GridField&>(field);
        // Rounded up to whole text rows: 20 units give (20 + 15) / 16 = 2. The minimum of 1
        // matters for a height of 0, where a step of 0 would put all lines on the same row.
        const int rowHeight = std::max(1, (grid.GetDefRowHeight() + TovrikImageView::kTextRowHeight - 1) /
                                              TovrikImageView::kTextRowHeight);
        DrawLines(canvas, cells, ValueLines(text), rowHeight, rowHeight, static_cast<size_t>(grid.GetNumberRows()) + 1);
        return;
    }
    if (type == FT_TREECTRL) {
        // A tree has no line limit of its own; only the height of its cells stops it.
        DrawLines(canvas, cells, ValueLines(text), 1, 1, SIZE_MAX);
        return;
    }
    canvas.DrawText(cells.x, cells.y, cells.w, cells.h, text.c_str(), field.GetJustify(), attribute);
}

// A combo box field's rectangle is as high as its open list; its text sits in the closed box,
// the height of its window in rows, rounded up.
int ClosedComboRows(const BaseField& field, double zoom, int rows) {
    const platform::Window* box = field.GetControlWindow();
    if (!box || zoom <= 0)
        return rows;
    // Dividing by the zoom brings the window's height back to list units: 30 at zoom 1.5 is 20
    // units, which is 1.25 text rows and so takes 2.
    const double height = box->GetWindowRect().Height() / zoom;
    return static_cast<int>(std::ceil(height / TovrikImageView::kTextRowHeight));
}

} // namespace

std::unique_ptr<TextCanvas> TovrikImageView::RenderAsText() {
    return RenderImageAsText(*this);
}

std::unique_ptr<TextCanvas> RenderImageAsText(BaseImageView& view) {
    constexpr double kTextColumnWidth = TovrikImageView::kTextColumnWidth;
    constexpr int kTextRowHeight = TovrikImageView::kTextRowHeight;
    FieldList* fields = view.GetImageFields();
    if (!fields)
        return nullptr;
    const platform::SIZE extent = fields->GetExtent();
    const int columns = static_cast<int>((extent.cx + kTextColumnWidth - 1) / kTextColumnWidth);
    // A partly filled last row still counts: 100 units give 115 / 16 = 7 rows. An extent of 0
    // gives 0, which ends in null below.
    const int rows = (extent.cy + kTextRowHeight - 1) / kTextRowHeight;
    if (columns <= 0 || rows <= 0)
        return nullptr;
    auto canvas = std::make_unique<TextCanvas>(columns, rows);
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        BaseField& field = *fields->GetFieldAt(i);
        const int32_t type = field.GetType();
        if (!field.IsVisible() || type == FT_HORZLINE || type == FT_VERTLINE)
            continue;
        Cells cells = CellsOf(field);
        if (type == FT_COMBOBOXCONTROL)
            cells.h = ClosedComboRows(field, fields->GetZoom(), cells.h);
        // A caption's title is all it shows, so it gets the full width and no value is drawn.
        if (type == FT_CAPTION) {
            canvas->DrawText(cells.x, cells.y, cells.w, cells.h, field.GetTitle().c_str(), field.GetJustify(),
                             kTitleAttribute);
            continue;
        }
        // The title takes the left columns and the value the rest: at x 3 with width 20, a title
        // of 8 columns leaves the value x 11 and width 12. A blank field still shows its title.
        const int titleColumns = Columns(field.GetTitleWidth());
        if (titleColumns > 0) {
            canvas->DrawText(cells.x, cells.y, titleColumns, cells.h, field.GetTitle().c_str(), 1, kTitleAttribute);
            cells.x += titleColumns;
            cells.w -= titleColumns;
        }
        if (field.GetState() != BaseField::kStateBlank)
            DrawValue(*canvas, field, cells);
    }
    // Lines go round the texts.
    canvas->overwriteProtected = false;
    for (int i = 0; i < fields->GetFieldCount(); ++i) {
        BaseField& field = *fields->GetFieldAt(i);
        if (!field.IsVisible())
            continue;
        const Cells cells = CellsOf(field);
        if (field.GetType() == FT_HORZLINE) {
            // Set anew before each line, since horizontal and vertical lines may alternate in the
            // list and need opposite settings.
            canvas->protectWritten = true;
            // The line runs through the middle row of its cells: y 4 and h 3 give row 5, and h 0
            // stays on row y.
            canvas->DrawLine(cells.x, cells.y + cells.h / 2, cells.w, '-', 0);
        } else if (field.GetType() == FT_VERTLINE) {
            canvas->protectWritten = false;
            canvas->FillRect(cells.x + cells.w / 2, cells.y, 1, cells.h, '|', 0);
        }
    }
    // Must come last: cell positions refer to the full canvas, and removing rows earlier would
    // shift everything drawn afterwards.
    canvas->RemoveBlankRows();
    return canvas;
}

} // namespace TheTovrik

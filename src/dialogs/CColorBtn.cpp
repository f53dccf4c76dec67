/*
 * Draws a drop-down colour button and runs its palette as a modal popup. A press and release
 * inside the button lead to Click, which builds a palette, lets DoModal loop until End sets
 * ended_, copies the chosen colour and then tells the parent. Presses in the palette go through
 * ItemAt to Act, which ends with a cell or opens the colour dialog. Colours and recency numbers
 * live in two function-local statics, so a colour added through one button appears in the next
 * palette opened from another.
 */
#include "dialogs/CColorBtn.h"

#include "platform/gui/Brush.h"
#include "platform/gui/ColorDialog.h"
#include "platform/gui/DC.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Pen.h"
#include "platform/gui/WindowStacking.h"

#include <algorithm>

namespace TheTovrik {

using platform::COLORREF;
using platform::DC;
using platform::POINT;
using platform::RECT;
using platform::RGB;
using platform::SIZE;

namespace {

using Palette = CColorBtn::CColorBtnDlg;

constexpr std::array<COLORREF, CColorBtn::kCellCount> kInitialColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};
// Each number from 1 to 20 occurs once, and MarkChosen and TakeOtherColor depend on that. Cell 10
// starts as 20, so the first unlisted colour replaces it; the second then goes to cell 9, which
// has moved from 19 to 20.
constexpr std::array<uint8_t, CColorBtn::kCellCount> kInitialRecency = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                                      20, 18, 16, 14, 12, 10, 8,  6,  4,  2};
constexpr uint8_t kLeastRecent = CColorBtn::kCellCount;
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);

std::array<COLORREF, CColorBtn::kCellCount>& SharedColors() {
    static std::array<COLORREF, CColorBtn::kCellCount> colors = kInitialColors;
    return colors;
}

std::array<uint8_t, CColorBtn::kCellCount>& SharedRecency() {
    static std::array<uint8_t, CColorBtn::kCellCount> recency = kInitialRecency;
    return recency;
}

// Joins the points into one open line. The list must hold at least one point, since the first is
// read unchecked. Callers end a line one pixel beyond the last they want, as GDI's LineTo leaves
// its end pixel out.
void Line(DC& dc, const platform::Pen& pen, std::initializer_list<POINT> points) {
    dc.SelectPen(pen);
    const POINT* first = points.begin();
    dc.MoveTo(first->x, first->y);
    for (const POINT* p = first + 1; p != points.end(); ++p)
        dc.LineTo(p->x, p->y);
}

// Left and top edges count as inside, right and bottom do not, so rectangles that touch never both
// claim a point.
bool Contains(const RECT& rect, POINT point) {
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

} // namespace

// The palette.

Palette::CColorBtnDlg(const CColorBtn& button) : button_(button) {}

Palette::~CColorBtnDlg() {
    DestroyWindow();
}

const std::array<COLORREF, CColorBtn::kCellCount>& Palette::Colors() {
    return SharedColors();
}

const std::array<uint8_t, CColorBtn::kCellCount>& Palette::Recency() {
    return SharedRecency();
}

// Buttons hold a colour value, not a cell number, so neither this nor a replaced cell alters a
// colour already chosen.
void Palette::ResetShared() {
    SharedColors() = kInitialColors;
    SharedRecency() = kInitialRecency;
}

// The cell must be 0 to 19; it is not checked. Choosing a cell numbered 5 turns 1 to 4 into 2 to
// 5, leaves 6 to 20 alone and gives the cell 1, so the numbers stay a permutation.
void Palette::MarkChosen(int cell) {
    std::array<uint8_t, kCellCount>& recency = SharedRecency();
    const uint8_t chosen = recency[static_cast<size_t>(cell)];
    for (uint8_t& number : recency)
        if (number < chosen)
            ++number;
    recency[static_cast<size_t>(cell)] = 1;
}

int Palette::TakeOtherColor(COLORREF color) {
    std::array<COLORREF, kCellCount>& colors = SharedColors();
    auto found = std::find(colors.begin(), colors.end(), color);
    if (found == colors.end()) {
        const std::array<uint8_t, kCellCount>& recency = SharedRecency();
        // This search has to succeed: were no cell numbered 20, the write below would land past
        // the end of the colours. A colour that already has a cell never gets here, so no
        // duplicate is added.
        const auto oldest = std::find(recency.begin(), recency.end(), kLeastRecent);
        found = colors.begin() + (oldest - recency.begin());
        *found = color;
    }
    const int cell = static_cast<int>(found - colors.begin());
    MarkChosen(cell);
    return cell;
}

// Twenty cells in five columns round up to 4 rows, which gives 4 + 5 * 22 = 114 wide and 4 + 4 *
// 22 + 22 + 4 = 118 high.
SIZE Palette::PaletteSize() {
    const int rows = (kCellCount + kColumns - 1) / kColumns;
    return SIZE{kMargin + kColumns * kCellStep, kMargin + rows * kCellStep + kOtherHeight + kMargin};
}

// Cell 7 is column 2 of row 1, so it spans 48 to 66 across and 26 to 44 down. The "other" button
// is measured from the bottom edge and spans 4 to 110 by 92 to 114.
RECT Palette::ItemRect(int item) {
    if (item == kCellCount) {
        const SIZE size = PaletteSize();
        return RECT{kMargin, size.cy - kMargin - kOtherHeight, size.cx - kMargin, size.cy - kMargin};
    }
    const int left = kMargin + (item % kColumns) * kCellStep;
    const int top = kMargin + (item / kColumns) * kCellStep;
    return RECT{left, top, left + kCellSize, top + kCellSize};
}

// The margins and the 4-pixel gaps between cells belong to no item; Act ignores the -1, so a press
// there leaves the palette open.
int Palette::ItemAt(POINT point) {
    for (int item = 0; item <= kCellCount; ++item)
        if (Contains(ItemRect(item), point))
            return item;
    return -1;
}

RECT Palette::Place(const RECT& button, SIZE size, const RECT& screen) {
    RECT rect{button.left, button.bottom, button.left + size.cx, button.bottom + size.cy};
    if (rect.bottom > screen.Height()) {
        // Moves the palette's bottom onto the button's top. With a button from 700 to 724 on a
        // screen 768 high, the bottom of 842 goes up by 142 and the palette spans 582 to 700.
        const int up = rect.bottom - button.top;
        rect.top -= up;
        rect.bottom -= up;
    }
    if (rect.right > screen.Width()) {
        const int left = rect.right - screen.Width();
        rect.left -= left;
        rect.right -= left;
    }
    return rect;
}

// Good for one run per object, because ended_ is never cleared again; Click makes a new palette
// each time. A window that cannot be created counts as closed without a choice.
int Palette::DoModal() {
    const SIZE size = PaletteSize();
    const RECT client = button_.GetClientRect();
    const POINT topLeft = button_.ClientToScreen(POINT{client.left, client.top});
    const RECT onScreen{topLeft.x, topLeft.y, topLeft.x + client.Width(), topLeft.y + client.Height()};
    SetCaptionless(true);
    if (!Create(nullptr, Place(onScreen, size, platform::GetDesktopRect()), "", false))
        return 2;
    // A popup: a press anywhere else closes it, as it does inside the program's own windows.
    platform::ShowAsPopup(*this);
    // The capture brings presses outside the window here too, which is how OnLButtonDown can close
    // the palette on them.
    SetCapture();
    platform::ModalLoop::Run(*this, [this] { return ended_; });
    if (GetCapture() == this)
        ReleaseCapture();
    DestroyWindow();
    return result_;
}

// Only records the result and hides the window; the loop in DoModal then sees ended_ and destroys
// it.
void Palette::End(int result) {
    if (GetCapture() == this)
        ReleaseCapture();
    result_ = result;
    ended_ = true;
    ShowWindow(false);
}

void Palette::Act(int item) {
    if (item < 0)
        return;
    if (item < kCellCount) {
        chosen_ = item;
        MarkChosen(item);
        End(1);
        return;
    }
    // The colour dialog needs the mouse for itself, so the capture is given up first and taken
    // again below if the user picks nothing.
    ReleaseCapture();
    // The popup steps aside for the colour dialog, whose presses would otherwise close it.
    ShowWindow(false);
    COLORREF picked = 0;
    if (platform::ChooseColor(picked)) {
        chosen_ = TakeOtherColor(picked);
        End(1);
        return;
    }
    platform::ShowAsPopup(*this);
    SetCapture();
}

void Palette::OnLButtonDown(platform::UINT, POINT point) {
    if (!Contains(GetClientRect(), point)) {
        End(2);
        return;
    }
    Act(ItemAt(point));
}

// A press on the colour button dragged into the palette chooses where it is let go.
void Palette::OnLButtonUp(platform::UINT, POINT point) {
    if (Contains(GetClientRect(), point))
        Act(ItemAt(point));
}

void Palette::OnKeyDown(platform::UINT key, platform::UINT, platform::UINT) {
    if (key == platform::VK_ESCAPE)
        End(2);
}

void Palette::OnClose() {
    End(2);
}

void Palette::OnPaint(DC& dc) {
    Draw(dc);
}

void Palette::Draw(DC& dc) {
    const SIZE size = PaletteSize();
    dc.FillRect(RECT{0, 0, size.cx, size.cy}, platform::Brush(platform::GetSysColor(platform::COLOR_BTNFACE)));
    for (int cell = 0; cell < kCellCount; ++cell) {
        RECT rect = ItemRect(cell);
        // The painted cell is one pixel wider and taller than the 18 by 18 area that ItemAt tests.
        ++rect.right;
        ++rect.bottom;
        dc.FillRect(rect, platform::Brush(Colors()[static_cast<size_t>(cell)]));
    }
    const RECT other = ItemRect(kCellCount);
    dc.FrameRect(other, platform::Brush(kGrey));
    RECT text = other;
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(kBlack);
    dc.DrawText(kOtherText, text, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
}

// The button.

CColorBtn::CColorBtn() : color_(kWhite) {}

CColorBtn::~CColorBtn() {
    DestroyWindow();
}

bool CColorBtn::Create(platform::Window* parent, const RECT& rect, int controlId, std::string_view text) {
    controlId_ = controlId;
    return Window::Create(parent, rect, text, true);
}

// Sends no WM_COMMAND, so a parent can set the colour without hearing its own change back.
void CColorBtn::SetColor(COLORREF color) {
    color_ = color;
    Invalidate();
}

void CColorBtn::Click() {
    {
        // The inner block destroys the palette before the parent is told, and the colour is set by
        // then, so the parent's handler can read it with GetColor.
        CColorBtnDlg palette(*this);
        if (palette.DoModal() == 1)
            SetColor(CColorBtnDlg::Colors()[static_cast<size_t>(palette.GetChosen())]);
    }
    if (platform::Window* parent = GetParent())
        parent->SendMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(controlId_), 0);
}

void CColorBtn::DrawItem(DC& dc, RECT rect, bool pushed, bool disabled) const {
    // Restoring the saved state at the end deselects the pens before these locals are destroyed.
    const int saved = dc.SaveDC();
    const platform::Pen black(platform::PS_SOLID, 1, kBlack);
    const platform::Pen white(platform::PS_SOLID, 1, kWhite);
    const platform::Pen grey(platform::PS_SOLID, 1, kGrey);
    dc.SelectPen(platform::Pen::Null());
    dc.FillRect(rect, platform::Brush(platform::GetSysColor(platform::COLOR_BTNFACE)));
    const int l = rect.left;
    const int t = rect.top;
    const int r = rect.right;
    const int b = rect.bottom;
    if (!pushed) {
        Line(dc, black, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
        Line(dc, grey, {{l + 1, b - 2}, {r - 2, b - 2}, {r - 2, t}});
        Line(dc, white, {{l, b - 2}, {l, t}, {r - 1, t}});
    } else {
        Line(dc, grey, {{l, b - 1}, {l, t}, {r, t}});
        Line(dc, white, {{l, b - 1}, {r - 1, b - 1}, {r - 1, t - 1}});
        Line(dc, black, {{l + 1, b - 2}, {l + 1, t + 1}, {r - 1, t + 1}});
        // The edges are already drawn, so moving the rectangle by one pixel shifts just the
        // separator, arrow and swatch, which makes the face look pressed in.
        rect = RECT{l + 1, t + 1, r + 1, b + 1};
    }
    const int right = rect.right;
    const int top = rect.top;
    const int bottom = rect.bottom;
    Line(dc, white, {{right - 10, top + 4}, {right - 10, bottom - 4}});
    Line(dc, grey, {{right - 11, top + 4}, {right - 11, bottom - 4}});
    const int middle = bottom / 2;
    const platform::Pen& arrow = disabled ? grey : black;
    Line(dc, arrow, {{right - 9, middle - 1}, {right - 4, middle - 1}});
    Line(dc, arrow, {{right - 8, middle}, {right - 5, middle}});
    dc.SetPixel(right - 6, middle + 1, kBlack);
    // A disabled button gets white pixels along the arrow's slope and no swatch. For an enabled
    // one 80 wide and 20 high, the swatch spans 5 to 65 by 4 to 16, left of the separator at 69
    // and 70.
    if (disabled) {
        dc.SetPixel(right - 4, middle - 1, kWhite);
        dc.SetPixel(right - 5, middle, kWhite);
        dc.SetPixel(right - 6, middle + 1, kWhite);
    } else {
        dc.SelectPen(black);
        dc.SelectBrush(platform::Brush(color_));
        dc.Rectangle(RECT{rect.left + 5, top + 4, right - 15, bottom - 4});
    }
    dc.RestoreDC(saved);
}

void CColorBtn::OnPaint(DC& dc) {
    DrawItem(dc, GetClientRect(), pushed_, !IsWindowEnabled());
}

void CColorBtn::OnKeyDown(platform::UINT key, platform::UINT, platform::UINT flags) {
    if (key == platform::VK_TAB && GetParent())
        GetParent()->SendMessage(platform::WM_KEYDOWN, key, flags);
}

void CColorBtn::OnLButtonDown(platform::UINT, POINT) {
    pushed_ = true;
    // Without the capture a release outside the button would go elsewhere and leave it drawn as
    // pushed.
    SetCapture();
    Invalidate();
}

void CColorBtn::OnLButtonUp(platform::UINT, POINT point) {
    if (!pushed_)
        return;
    // State and capture are settled before Click, which runs the palette's own loop and lets the
    // palette take the capture. A release outside the button ends here without a click.
    pushed_ = false;
    if (GetCapture() == this)
        ReleaseCapture();
    Invalidate();
    if (Contains(GetClientRect(), point))
        Click();
}

} // namespace TheTovrik

/*
 * Builds a message box whose size follows its text and whose buttons follow the requested answers.
 * The constructors set the answer flags and call Build, which loads the layout, fits the text,
 * shows the buttons and centres them. The same flags later let ResultOfButton turn a pressed
 * button into a dialog result, so the button choice in Build and that mapping must change
 * together. Clicks and the Return key both end the box through that mapping.
 */
#include "dialogs/KQ_MsgBox.h"

#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/MsgBoxHost.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FontSelection.h"
#include "platform/gui/DC.h"
#include "platform/gui/MessageBox.h"
#include "views/BaseFrame.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace TheTovrik {

namespace {

// Shared by all boxes and not owned here. While it is null, PrepareDesktop does nothing.
MsgBoxHost* host = nullptr;

// Text areas grow only from this many lines on.
constexpr int kGrowFromLines = 3;
// A grown box puts its bottom line this far above the end of the text area.
constexpr int kBottomLineRise = 3;
constexpr int kButtonGap = 10;
// Room left and right of the widest line of a widened box.
constexpr int kTextMargin = 12;

// Counts only lines that hold characters: "a\n\nb" gives 2 and an empty text gives 0. Blank lines
// therefore add no height.
int CountLines(const std::string& text) {
    int lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            ++lines;
        // At the last line end equals the text size, so start moves past it and the loop ends.
        start = end + 1;
    }
    return lines;
}

// Closes the splash and, if the main frame has a window, restores it from its icon and closes its
// active popup, before the box is built.
void PrepareDesktop() {
    if (!host)
        return;
    host->CloseSplashIfShown();
    BaseFrame* frame = host->GetMainFrame();
    if (!frame || frame->GetSafeHwnd() == 0)
        return;
    if (frame->IsIconic())
        frame->ShowRestored();
    frame->CloseActivePopupWidget();
}

} // namespace

KQ_MsgBox::KQ_MsgBox(const std::string& text, const std::string& caption, platform::Window* parent)
    : BaseDialog(parent) {
    ok_ = true;
    Build(text, caption, true);
}

KQ_MsgBox::KQ_MsgBox(const std::string& text, const std::string& caption, bool yes, bool no, bool cancel,
                     bool ok, platform::Window* parent)
    : BaseDialog(parent) {
    yes_ = yes;
    no_ = no;
    cancel_ = cancel;
    ok_ = ok;
    Build(text, caption, false);
}

KQ_MsgBox::~KQ_MsgBox() = default;

void KQ_MsgBox::SetHost(MsgBoxHost* newHost) {
    host = newHost;
}

// The layout and bitmaps are registered before the field list is loaded by name. The text is laid
// out before the buttons because its height decides where they go, and centring comes last because
// it looks at which ones are visible.
void KQ_MsgBox::Build(std::string text, const std::string& caption, bool okBox) {
    PrepareDesktop();
    MessageBoxLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(MessageBoxLayout::kName, nullptr);
    // Only carriage returns are replaced; the newlines stay, as the line count and the width
    // measurement split on them.
    if (okBox)
        std::replace(text.begin(), text.end(), '\r', ' ');
    // 0 means the buttons keep their designed height in the box.
    const int top = LayOutText(text);

    using Layout = MessageBoxLayout;
    if (okBox) {
        ShowButton(Layout::kMiddleButton, "OK", top);
    } else if (yes_ && no_ && cancel_) {
        ShowButton(Layout::kLeftButton, "Yes", top);
        ShowButton(Layout::kMiddleButton, "No", top);
        ShowButton(Layout::kRightButton, "%Cancel", top);
    } else if (yes_ && no_) {
        // Without Cancel, Yes moves to the middle button and No to the right one; ResultOfButton
        // reads the flags to follow this.
        ShowButton(Layout::kMiddleButton, "Yes", top);
        ShowButton(Layout::kRightButton, "No", top);
    } else if (cancel_ && ok_) {
        ShowButton(Layout::kMiddleButton, "%OK", top);
        ShowButton(Layout::kRightButton, "%Cancel", top);
    } else {
        // Any other set would leave the box without a way to answer but Escape.
        ShowButton(Layout::kMiddleButton, "OK", top);
    }
    CentreShownButtons();

    if (FieldList* list = GetFieldList())
        list->GetRootField().SetTitle(caption.c_str());
}

// Returns the new top for the buttons, or 0 when the text has fewer than three filled lines and
// the box keeps its height.
int KQ_MsgBox::LayOutText(const std::string& text) {
    FieldList* list = GetFieldList();
    BaseField* area = list ? list->FindField(MessageBoxLayout::kText) : nullptr;
    if (!area)
        return 0;
    int buttonTop = 0;
    const int lines = CountLines(text);
    if (lines >= kGrowFromLines) {
        // Half the designed height counts as one line: a height of 32 and four lines give 16 * 4 =
        // 64. With the area's top at 10, the bottom line goes to 71 and the buttons to 84.
        const int height = (area->GetHeight() / 2) * lines;
        area->SetHeight(height);
        for (int32_t id : {MessageBoxLayout::kRightLine, MessageBoxLayout::kLeftLine})
            if (BaseField* line = list->FindField(id))
                line->SetHeight(height);
        if (BaseField* bottom = list->FindField(MessageBoxLayout::kBottomLine))
            bottom->SetTop(area->GetTop() + height - kBottomLineRise);
        buttonTop = area->GetTop() + height + kButtonGap;
    }
    area->SetTitle(text.c_str());
    WidenForText(text);
    return buttonTop;
}

// Measures each line and widens the box for the longest one, but never narrows it.
void KQ_MsgBox::WidenForText(const std::string& text) {
    FieldList* list = GetFieldList();
    BaseField* area = list ? list->FindField(MessageBoxLayout::kText) : nullptr;
    if (!area)
        return;
    std::unique_ptr<platform::DC> dc = platform::DC::CreateCompatibleDC();
    // The area's own font is selected first, so the measured widths match the text as it is drawn.
    const FontSelection font = area->SelectFont(*dc);
    int widest = 0;
    for (size_t start = 0; start <= text.size();) {
        // Without a further newline, find returns npos, and min turns that into the end of the
        // text.
        const size_t end = std::min(text.find('\n', start), text.size());
        widest = std::max(widest, static_cast<int>(dc->GetTextExtent(text.substr(start, end - start)).cx));
        start = end + 1;
    }
    // An area 300 wide with a line of 320 grows by 320 + 24 - 300 = 44, and the buttons move by
    // 22.
    const int grow = widest + 2 * kTextMargin - area->GetWidth();
    if (grow <= 0)
        return;
    // A line wider than the designed area would be cut at the box's edges: the box grows instead,
    // its frame with it, and the buttons stay in the middle.
    const auto widen = [&](BaseField* field, int moveBy, int growBy) {
        if (field)
            field->SetRect(field->GetLeft() + moveBy, field->GetTop(), field->GetWidth() + growBy, field->GetHeight());
    };
    // The text area and the horizontal lines get longer, while the right line keeps its size and
    // moves out to the new edge.
    widen(area, 0, grow);
    widen(list->FindField(MessageBoxLayout::kTopLine), 0, grow);
    widen(list->FindField(MessageBoxLayout::kBottomLine), 0, grow);
    widen(list->FindField(MessageBoxLayout::kRightLine), grow, 0);
    // Hidden buttons move as well, because CentreShownButtons measures the row from all three.
    for (int32_t id : {MessageBoxLayout::kLeftButton, MessageBoxLayout::kMiddleButton, MessageBoxLayout::kRightButton})
        widen(list->FindField(id), grow / 2, 0);
}

void KQ_MsgBox::ShowButton(int32_t id, const char* text, int top) {
    FieldList* list = GetFieldList();
    BaseField* button = list ? list->FindField(id) : nullptr;
    if (!button)
        return;
    button->SetTitle(text);
    button->SetVisible(true);
    // A top of 0 leaves the button where the layout put it.
    if (top != 0)
        button->SetTop(top);
}

void KQ_MsgBox::CentreShownButtons() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    // The designed places leave room for three buttons; a set of fewer would leave an empty slot at
    // the left where a press does nothing, so the shown ones move together to the middle of the row.
    int rowLeft = INT_MAX, rowRight = INT_MIN, shownLeft = INT_MAX, shownRight = INT_MIN;
    std::vector<BaseField*> shown;
    for (int32_t id : {MessageBoxLayout::kLeftButton, MessageBoxLayout::kMiddleButton, MessageBoxLayout::kRightButton}) {
        BaseField* button = list->FindField(id);
        if (!button)
            continue;
        const int left = button->GetLeft();
        const int right = left + button->GetWidth();
        // The row's extent includes hidden buttons; only visible ones count towards the group that
        // is moved.
        rowLeft = std::min(rowLeft, left);
        rowRight = std::max(rowRight, right);
        if (!button->IsVisible())
            continue;
        shown.push_back(button);
        shownLeft = std::min(shownLeft, left);
        shownRight = std::max(shownRight, right);
    }
    if (shown.empty())
        return;
    // Moves the middle of the shown group onto the middle of the row. With buttons at 10-60,
    // 70-120 and 130-180 and the last two shown, (10 + 180 - 70 - 180) / 2 = -30 puts them at
    // 40-150, around 95.
    const int moveBy = (rowLeft + rowRight - shownLeft - shownRight) / 2;
    for (BaseField* button : shown)
        button->SetLeft(button->GetLeft() + moveBy);
}

// Returns 0 for a field that is not an answer button, which callers take as no answer.
int KQ_MsgBox::ResultOfButton(int32_t id) const {
    switch (id) {
    case MessageBoxLayout::kLeftButton:
        return platform::IDYES;
    case MessageBoxLayout::kMiddleButton:
        // The middle button is No with three answers and Yes with two. Every other set has OK
        // there, including the fallback in Build.
        if (yes_ && no_)
            return cancel_ ? platform::IDNO : platform::IDYES;
        return platform::IDOK;
    case MessageBoxLayout::kRightButton:
        return yes_ && no_ && !cancel_ ? platform::IDNO : platform::IDCANCEL;
    default:
        return 0;
    }
}

// Takes the first visible button from the left, which is Yes when both Yes and No were asked for
// and OK otherwise.
int KQ_MsgBox::DefaultResult() const {
    const FieldList* list = GetFieldList();
    for (int32_t id : {MessageBoxLayout::kLeftButton, MessageBoxLayout::kMiddleButton, MessageBoxLayout::kRightButton}) {
        const BaseField* button = list ? list->FindField(id) : nullptr;
        if (button && button->IsVisible())
            return ResultOfButton(id);
    }
    return platform::IDOK;
}

bool KQ_MsgBox::PreTranslateMessage(platform::UINT message, platform::WPARAM wParam) {
    if (message != platform::WM_KEYDOWN || wParam != platform::VK_RETURN)
        return BaseDialog::PreTranslateMessage(message, wParam);
    const FieldList* list = GetFieldList();
    const BaseField* focus = list && list->IsFocusMode() ? list->GetFocusField() : nullptr;
    // The focused field decides only in focus mode, while visible and if it is an answer button;
    // otherwise Return gives the default result.
    const int focused = focus && focus->IsVisible() ? ResultOfButton(focus->GetId()) : 0;
    EndDialog(focused != 0 ? focused : DefaultResult());
    return true;
}

// Events from fields other than the answer buttons map to 0 and leave the box open.
void KQ_MsgBox::OnFieldEvent(BaseField* field) {
    const int result = field ? ResultOfButton(field->GetId()) : 0;
    if (result != 0)
        EndDialog(result);
}

} // namespace TheTovrik

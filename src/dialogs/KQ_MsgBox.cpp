#include "dialogs/KQ_MsgBox.h"

#include "dialogs/MessageBoxBitmaps.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/MsgBoxHost.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/gui/MessageBox.h"
#include "views/BaseFrame.h"

#include <algorithm>

namespace TheTovrik {

namespace {

MsgBoxHost* host = nullptr;

// Text areas grow only from this many lines on.
constexpr int kGrowFromLines = 3;
constexpr int kBottomLineRise = 3;
constexpr int kButtonGap = 10;

int CountLines(const std::string& text) {
    int lines = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            ++lines;
        start = end + 1;
    }
    return lines;
}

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

void KQ_MsgBox::Build(std::string text, const std::string& caption, bool okBox) {
    PrepareDesktop();
    MessageBoxLayout::Register();
    MessageBoxBitmaps::Register();
    LoadFieldList(MessageBoxLayout::kName, nullptr);
    if (okBox)
        std::replace(text.begin(), text.end(), '\r', ' ');
    const int top = LayOutText(text);

    using Layout = MessageBoxLayout;
    if (okBox) {
        ShowButton(Layout::kMiddleButton, "OK", top);
    } else if (yes_ && no_ && cancel_) {
        ShowButton(Layout::kLeftButton, "Yes", top);
        ShowButton(Layout::kMiddleButton, "No", top);
        ShowButton(Layout::kRightButton, "%Cancel", top);
    } else if (yes_ && no_) {
        ShowButton(Layout::kMiddleButton, "Yes", top);
        ShowButton(Layout::kRightButton, "No", top);
    } else if (cancel_ && ok_) {
        ShowButton(Layout::kMiddleButton, "%OK", top);
        ShowButton(Layout::kRightButton, "%Cancel", top);
    } else {
        // Any other set would leave the box without a way to answer but Escape.
        ShowButton(Layout::kMiddleButton, "OK", top);
    }

    if (FieldList* list = GetFieldList())
        list->GetRootField().SetTitle(caption.c_str());
}

int KQ_MsgBox::LayOutText(const std::string& text) {
    FieldList* list = GetFieldList();
    BaseField* area = list ? list->FindField(MessageBoxLayout::kText) : nullptr;
    if (!area)
        return 0;
    int buttonTop = 0;
    const int lines = CountLines(text);
    if (lines >= kGrowFromLines) {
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
    return buttonTop;
}

void KQ_MsgBox::ShowButton(int32_t id, const char* text, int top) {
    FieldList* list = GetFieldList();
    BaseField* button = list ? list->FindField(id) : nullptr;
    if (!button)
        return;
    button->SetTitle(text);
    button->SetVisible(true);
    if (top != 0)
        button->SetTop(top);
}

int KQ_MsgBox::ResultOfButton(int32_t id) const {
    switch (id) {
    case MessageBoxLayout::kLeftButton:
        return platform::IDYES;
    case MessageBoxLayout::kMiddleButton:
        if (yes_ && no_)
            return cancel_ ? platform::IDNO : platform::IDYES;
        return platform::IDOK;
    case MessageBoxLayout::kRightButton:
        return yes_ && no_ && !cancel_ ? platform::IDNO : platform::IDCANCEL;
    default:
        return 0;
    }
}

void KQ_MsgBox::OnFieldEvent(BaseField* field) {
    const int result = field ? ResultOfButton(field->GetId()) : 0;
    if (result != 0)
        EndDialog(result);
}

} // namespace TheTovrik

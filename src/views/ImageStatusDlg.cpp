/*
 * Shows an image's name, status and report in a modeless window and hands an edited description
 * back to the view. The caller fills the public members and calls ShowModeless; OnInitDialog
 * copies them into the fields and the list. Closing goes through CloseReporting, which reports the
 * description, or OnCancel, which does not; closing_ lets only the first of them act. Both post
 * kCloseMessage, and WindowProc then calls OnClose.
 */
#include "views/ImageStatusDlg.h"

#include "controls/LayoutBuilder.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/ListControl.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <mutex>

namespace TheTovrik {

namespace {

using L = LayoutBuilder;

constexpr int kWidth = 490;

// Appends one row for each line. A "\r\n" at the very end adds no empty row, but one in the middle
// does: "a\r\n\r\nb" gives "a", "" and "b". Empty text gives no rows.
void SplitLines(const std::string& text, platform::ListControl& list) {
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        list.InsertItem(list.GetItemCount(),
                        text.substr(start, end == std::string::npos ? std::string::npos : end - start), 0);
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
}

} // namespace

// The layout must be registered before LoadFieldList asks for it by name.
ImageStatusDlg::ImageStatusDlg() : BaseDialog(nullptr, false) {
    RegisterLayout();
    LoadFieldList(kLayoutName, nullptr);
    SetDefaultButton(kOkButton);
}

// Defined here because the header only declares ListControl, and destroying list_ needs the
// complete type.
ImageStatusDlg::~ImageStatusDlg() = default;

void ImageStatusDlg::RegisterLayout() {
    // Shared by all instances, so the layout is registered once however many windows are opened.
    static std::once_flag once;
    std::call_once(once, [] {
        L layout(L::kScreenKind, "Image status");
        layout.DialogTitleColours();
        layout.Add(kNameField, FT_STRING, 10, 10, kWidth - 20, 22).Title("ImageName").Disabled();
        layout.Int(L::kJustify, L::kJustifyLeft);
        layout.Add(kStatusField, FT_STRING, 10, 38, kWidth - 20, 22).Title("ImageStatus").Disabled();
        layout.Int(L::kJustify, L::kJustifyLeft);
        // The report rows are a list control over this area.
        layout.Add(kTextField, FT_STRING, kListRect.left, kListRect.top, kListRect.right - kListRect.left,
                   kListRect.bottom - kListRect.top)
            .Title("ImageText")
            .Hidden();
        layout.Add(kDescriptionCaption, FT_CAPTION, 10, 390, 150, 22).Title("Image Description");
        layout.Add(kDescriptionField, FT_STRING, 165, 390, kWidth - 175, 22).Int(L::kJustify, L::kJustifyLeft);
        layout.Add(kOkButton, FT_PUSHBUTTON, kWidth - 110, 420, 100, 30).Title("OK");
        layout.Register(kLayoutName);
    });
}

// Null when the field list is not loaded, so callers test the result before use.
BaseField* ImageStatusDlg::Field(int32_t id) const {
    FieldList* list = GetFieldList();
    return list ? list->FindField(id) : nullptr;
}

std::string ImageStatusDlg::StatusLine(int32_t statusCode) {
    // The higher limit is tested first, since an error code also passes the warning test: 300
    // gives "Error", 299 "Warning" and 199 "Normal".
    const char* label = statusCode >= kErrorCode ? "Error" : statusCode >= kWarningCode ? "Warning" : "Normal";
    return std::string(label) + " (" + std::to_string(statusCode) + ")";
}

// An empty part is left out with its heading, so two empty strings give an empty report. The "\n"
// of headings and texts becomes "\r\n", the only break SplitLines knows; without that the whole
// report would be one row.
std::string ImageStatusDlg::ReportText(const std::string& statusText, const std::string& userActions) {
    std::string text;
    if (!statusText.empty())
        text += kStatusHeading + statusText;
    if (!userActions.empty())
        text += kActionsHeading + userActions;
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

bool ImageStatusDlg::ShowModeless(ImageStatusOwner& ownerView) {
    // Set before the window exists, so that a close at any later moment finds the view to report
    // to.
    ownerView_ = &ownerView;
    SetTemplateStyle(kDialogStyle);
    if (!CreateIndirect(&ownerView.GetStatusOwnerWindow()))
        return false;
    ShowWindow(true);
    return true;
}

bool ImageStatusDlg::OnInitDialog() {
    if (BaseField* name = Field(kNameField))
        name->SetStringValue(imageName.c_str());
    if (BaseField* status = Field(kStatusField))
        status->SetStringValue(StatusLine(statusCode).c_str());
    if (BaseField* edit = Field(kDescriptionField)) {
        // Without a description the caption is hidden along with the field, and CloseReporting
        // then skips the hidden field.
        if (descriptionState == -1) {
            edit->SetVisible(false);
            if (BaseField* caption = Field(kDescriptionCaption))
                caption->SetVisible(false);
        } else {
            edit->SetStringValue(description.c_str());
            edit->SetState(descriptionState);
            edit->SetManual(descriptionManual);
        }
    }
    const std::string report = ReportText(statusText, userActions);
    if (BaseField* page = Field(kTextField))
        page->SetStringValue(report.c_str());
    // The list needs a parent window. Without one only the fields are filled.
    if (GetSafeHwnd()) {
        list_ = std::make_unique<platform::ListControl>();
        if (list_->CreateList(this, kListRect, kListId, false)) {
            list_->SetHeadingsVisible(false);
            list_->InsertColumn(0, "", kListRect.Width());
            list_->ShowWindow(true);
            SplitLines(report, *list_);
        }
    }
    const bool result = BaseDialog::OnInitDialog();
    // A -1 in either coordinate leaves the window where it is. Otherwise it is pulled back from
    // the right and bottom edges: at x 1600 with a width of 490 on a desktop ending at 1920, left
    // becomes 1430. The size is kept.
    if (GetSafeHwnd() && position.x != -1 && position.y != -1) {
        const platform::RECT desktop = platform::GetDesktopRect();
        const platform::RECT window = GetWindowRect();
        const int width = window.Width();
        const int height = window.Height();
        const int left = std::min<int>(position.x, desktop.right - width);
        const int top = std::min<int>(position.y, desktop.bottom - height);
        MoveWindow(platform::RECT{left, top, left + width, top + height});
    }
    return result;
}

void ImageStatusDlg::OnFieldEvent(BaseField* field) {
    if (field && field->GetId() == kOkButton)
        CloseReporting();
}

void ImageStatusDlg::CloseReporting() {
    // Closing can itself take the focus away and lead here again; the flag keeps the description
    // from being posted twice.
    if (closing_)
        return;
    closing_ = true;
    BaseField* edit = Field(kDescriptionField);
    const char* text = edit ? edit->GetStringValue() : nullptr;
    // Compared with the text the view supplied, so an unedited description is not sent. A null
    // string counts as empty.
    if (edit && edit->IsVisible() && ownerView_ && (text ? text : "") != description)
        ownerView_->PostStatusFieldText(text ? text : "");
    // Without a window there is nothing to close.
    if (GetSafeHwnd() && !PostMessage(kCloseMessage))
        OnClose();
}

void ImageStatusDlg::OnCancel() {
    // A window without a loop of its own: ending it would only hide it. It goes as by its close
    // box, without the changed description.
    if (closing_)
        return;
    // Also stops the loss of focus that follows from reporting the description.
    closing_ = true;
    if (GetSafeHwnd() && !PostMessage(kCloseMessage))
        OnClose();
}

platform::LRESULT ImageStatusDlg::WindowProc(platform::UINT message, platform::WPARAM wParam,
                                             platform::LPARAM lParam) {
    if (message == kCloseMessage) {
        // Nothing of the object is touched after this call, since it may be gone.
        OnClose();
        return 0;
    }
    if (message == platform::WM_KILLFOCUS) {
        FieldList* fields = GetFieldList();
        // For WM_KILLFOCUS, wParam is the window gaining the focus. A move to the list or to an
        // active field widget stays inside this window and must not close it.
        const bool toOwnPart = list_ && wParam == list_->GetSafeHwnd();
        if (!toOwnPart && !(fields && fields->GetActiveWidget()))
            CloseReporting();
    }
    return BaseDialog::WindowProc(message, wParam, lParam);
}

} // namespace TheTovrik

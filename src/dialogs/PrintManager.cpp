/*
 * Lets the user set up a print and then paints the chosen screens on a single page. PrintManager
 * owns a PrintJob; PrintDialog edits a copy of it and assigns the copy back when the user accepts.
 * PrintImages then drops the unchosen views, sorts the rest and starts the print job, whose
 * callback is PaintPage. PaintPage draws the header and borders first, because that step yields
 * the rectangle DrawImage scales the screens into. A modeless status window exists only during
 * PrintImages, so the painting code tests for it and also works without it.
 */
#include "dialogs/PrintManager.h"

#include "controls/LayoutBuilder.h"
#include "dialogs/ItemSelectDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Font.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/Printer.h"
#include "views/BaseImageView.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace TheTovrik {

namespace {

constexpr const char* kNone = "None";
constexpr const char* kNoSubject = "No Subject";
constexpr const char* kSubjectPrefix = "TOVRIK: ";
constexpr const char* kAllScreensImage = "All Screens in Current View";
constexpr const char* kAllScreens = "(All Screens)";
constexpr const char* kScreensFormat = "(%d Screens)";
constexpr const char* kDefaultPrinter = "Default Printer";
constexpr const char* kColorText = "Color";
constexpr const char* kMonochromeText = "Monochrome";
// Colour-table entries of the print: the monochrome background and caption text, and the caption's back.
constexpr int kPrintPaper = 22;
constexpr int kPrintCaptionBack = 21;
constexpr platform::COLORREF kPaperWhite = platform::RGB(255, 255, 255);
const platform::Brush kBlackBrush(platform::RGB(0, 0, 0));

// Called for two screens or more, so the plural fits. Even the largest int gives only 20
// characters, well inside the buffer.
std::string Screens(int n) {
    char text[32];
    std::snprintf(text, sizeof text, kScreensFormat, n);
    return text;
}

// The printer as the user sees it: the file printed into, the chosen printer or the default one.
std::string PrinterText(const PrintJob& job) {
    // The output file is tested first, so a job that carries both a file and a printer name shows
    // the file.
    if (!job.outputFile.empty())
        return job.outputFile;
    return job.printerName.empty() ? std::string(kDefaultPrinter) : job.printerName;
}

// The parent window is the frame that carries the caption. A view without a parent is its own
// frame, so its frame and client rectangles come out equal and DrawImage gives it no caption
// strip.
const platform::Window* FrameOf(const BaseImageView& view) {
    return view.GetParent() ? view.GetParent() : &view;
}

// A grid prints its cells from the first one at its own rectangle, not the part its window shows:
// over the screen's picture, the grids draw themselves on paper the way the screen's fields are
// laid out at its zoom and scroll position, scaled as the picture is.
void PrintGrids(platform::DC& dc, const BaseImageView& view, const platform::RECT& client, double scaleX,
                double scaleY, const platform::Brush& paper) {
    FieldList* list = view.GetDisplayFieldList();
    if (!list)
        return;
    // The window and viewport extents are integers, so the scale is expressed as a ratio over
    // 10000, which keeps about four decimals of it.
    constexpr int kExtent = 10000;
    const int saved = dc.SaveDC();
    // The client rectangle is in page units, so the clip is set before the mapping below changes
    // what coordinates mean. It keeps a grid larger than its view from running over neighbouring
    // screens.
    dc.IntersectClipRect(client);
    dc.SetMapMode(platform::MM_ANISOTROPIC);
    dc.SetWindowExt(kExtent, kExtent);
    // With a zoom of 1.5 and a scale of 2.0 the viewport extent is 30000 against a window extent
    // of 10000, so one field unit covers three page units.
    dc.SetViewportExt(static_cast<int>(kExtent * list->GetZoom() * scaleX + 0.5),
                      static_cast<int>(kExtent * list->GetZoom() * scaleY + 0.5));
    const platform::POINT scroll = list->GetScrollOffset();
    // The scroll offset is scaled to the page but not multiplied by the zoom, so it counts in
    // screen pixels. It is added to the origin, so a negative offset moves the fields left and up.
    dc.SetViewportOrg(client.left + static_cast<int>(scroll.x * scaleX),
                      client.top + static_cast<int>(scroll.y * scaleY));
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* field = list->GetFieldAt(i);
        if (field->GetType() != FT_GRIDCONTROL || !field->IsVisible() || !field->HasControl())
            continue;
        // Covers the grid's part of the captured picture, which would otherwise show through
        // behind the cells painted next.
        dc.FillRect(field->GetRect(), paper);
        field->Paint(dc);
    }
    // Undoes the clip and the mapping together. The caller goes on drawing borders and captions in
    // plain page units.
    dc.RestoreDC(saved);
}

// The colour the screen paints its background with, which its picture on the page shows too; a
// view without a screen is left as paper.
platform::COLORREF ScreenBackground(const BaseImageView& view) {
    const FieldList* list = view.GetDisplayFieldList();
    return list ? ColorManager::Instance().GetColor(list->GetBackgroundColorIndex()) : kPaperWhite;
}

} // namespace

// The copy constructor goes through here as well, so a field added to PrintJob must be copied here
// or it is lost in both ways of copying.
PrintJob& PrintJob::operator=(const PrintJob& other) {
    if (this != &other) {
        subject = other.subject;
        monochrome = other.monochrome;
        views.Assign(other.views);
        printerName = other.printerName;
        outputFile = other.outputFile;
    }
    return *this;
}

// The order of the tests decides the overlaps. No items at all counts as none chosen, and a single
// screen that is also the only one gives its name rather than the text for all. With three
// screens, two chosen give "(2 Screens)" and three give "All Screens in Current View".
PrintChoiceText DescribePrintChoice(const SelectionItemViewContainer& views) {
    const auto& items = views.GetItems();
    const int n = static_cast<int>(std::count_if(items.begin(), items.end(), [](const auto& i) { return i->selected; }));
    const int t = static_cast<int>(items.size());
    if (n == 0)
        return {kNone, kNoSubject};
    if (n == 1) {
        const auto one = std::find_if(items.begin(), items.end(), [](const auto& i) { return i->selected; });
        return {(*one)->name, kSubjectPrefix + (*one)->name};
    }
    if (n == t)
        return {kAllScreensImage, std::string(kSubjectPrefix) + kAllScreens};
    return {Screens(n), kSubjectPrefix + Screens(n)};
}

// Runs for each dialog constructed, but the layout is built and registered a single time. The
// field ids used here are the ones OnFieldEvent switches on and Field looks up.
void PrintDialogLayout::Register() {
    static std::once_flag once;
    std::call_once(once, [] {
        LayoutBuilder layout(LayoutBuilder::kScreenKind, "Print Dialog");
        layout.DialogTitleColours();
        // Disabled because it only displays: the text comes from ShowPrinterName, and the button
        // beside it changes the choice. The image text below works the same way.
        layout.Add(kPrinterText, FT_STRING, 10, 10, 260, 26).Title("Printer Text").Disabled();
        layout.Add(kPrinter, FT_PUSHBUTTON, 280, 8, 110, 30).Title("Printer");
        layout.Add(kImageText, FT_STRING, 10, 46, 260, 26).Title("Image Text").Disabled();
        layout.Add(kImageSelect, FT_PUSHBUTTON, 280, 44, 110, 30).Title("Image Select");
        layout.Add(kColor, FT_PUSHBUTTON, 280, 80, 110, 30).Title(kColorText);
        layout.Add(kSubjectCaption, FT_CAPTION, 10, 122, 70, 20).Title("Subject");
        layout.Add(kSubject, FT_STRING, 80, 118, 310, 26).Title("Subject Text");
        layout.Add(kOk, FT_PUSHBUTTON, 60, 160, 130, 44).Title("%OK");
        layout.Add(kCancel, FT_PUSHBUTTON, 210, 160, 130, 44).Title("%Cancel");
        layout.Register(kName);
    });
}

// job is kept by reference and must outlive the dialog. The controls change jobCopy_, and job_ is
// written only in OnPrint.
PrintDialog::PrintDialog(PrintJob& job, platform::Window* parent) : BaseDialog(parent), job_(job), jobCopy_(job) {
    PrintDialogLayout::Register();
}

// The result can be null, both before the field list is loaded and for an id it does not hold, so
// callers test it.
BaseField* PrintDialog::Field(int32_t id) const {
    return GetFieldList() ? GetFieldList()->FindField(id) : nullptr;
}

std::string PrintDialog::SubjectText() const {
    const BaseField* subject = Field(PrintDialogLayout::kSubject);
    return subject ? subject->GetText() : std::string{};
}

bool PrintDialog::OnInitDialog() {
    // Without its fields the dialog has nothing to show, so it closes with IDCANCEL, which Print
    // takes as a request not to print.
    if (!GetFieldList() && !LoadFieldList(PrintDialogLayout::kName, nullptr)) {
        EndDialog(platform::IDCANCEL);
        return false;
    }
    SetDefaultButton(PrintDialogLayout::kOk);
    const bool result = BaseDialog::OnInitDialog();
    ShowPrinterName();
    UpdateImageText();
    // Passes the value the job already has; the call is there to bring the button's title in line
    // with it.
    SetColorMode(jobCopy_.monochrome);
    return result;
}

void PrintDialog::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    switch (field->GetId()) {
    case PrintDialogLayout::kColor:
        SetColorMode(!jobCopy_.monochrome);
        break;
    case PrintDialogLayout::kImageSelect:
        SelectImages();
        break;
    case PrintDialogLayout::kPrinter:
        ChoosePrinter();
        break;
    case PrintDialogLayout::kSubject:
        // A subject typed by the user is kept until it is cleared.
        subjectManual_ = true;
        // While the field holds text, this call leaves the subject alone. Once the user has
        // emptied it, the call fills in the generated subject and clears the manual flag set just
        // above.
        UpdateImageText();
        break;
    case PrintDialogLayout::kOk:
        OnPrint();
        break;
    case PrintDialogLayout::kCancel:
        EndDialog(platform::IDCANCEL);
        break;
    default:
        break;
    }
}

// The button's title names the mode now in force, not the one a click would switch to.
void PrintDialog::SetColorMode(bool monochrome) {
    jobCopy_.monochrome = monochrome;
    if (BaseField* button = Field(PrintDialogLayout::kColor))
        button->SetTitle(monochrome ? kMonochromeText : kColorText);
}

void PrintDialog::SelectImages() {
    // The dialog works on pointers to the items held by jobCopy_, so these must stay in place
    // until it closes. The texts are then worked out again from the same items.
    ItemSelectDialog dialog(this);
    for (const auto& item : jobCopy_.views.GetItems())
        dialog.AddItem(item.get());
    dialog.SortByName();
    if (dialog.DoModal() == platform::IDOK)
        UpdateImageText();
}

void PrintDialog::ChoosePrinter() {
    // Starts from the present choice. Printer and file are taken over together and only when the
    // user confirms, so the two always come from the same choice.
    platform::PrinterChoice choice{jobCopy_.printerName, jobCopy_.outputFile};
    if (platform::ChoosePrinter(choice)) {
        jobCopy_.printerName = choice.printerName;
        jobCopy_.outputFile = choice.outputFile;
        ShowPrinterName();
    }
}

void PrintDialog::ShowPrinterName() {
    if (BaseField* printer = Field(PrintDialogLayout::kPrinterText))
        printer->SetStringValue(PrinterText(jobCopy_).c_str());
}

void PrintDialog::UpdateImageText() {
    const PrintChoiceText text = DescribePrintChoice(jobCopy_.views);
    if (BaseField* image = Field(PrintDialogLayout::kImageText))
        image->SetStringValue(text.imageText.c_str());
    BaseField* subject = Field(PrintDialogLayout::kSubject);
    // The generated subject replaces the field's text in two cases: the user has not typed one, or
    // the typed one is now empty. Clearing the flag lets later screen choices update the subject
    // again.
    if (subject && (!subjectManual_ || subject->GetText().empty())) {
        subject->SetStringValue(text.subject.c_str());
        subjectManual_ = false;
    }
}

void PrintDialog::OnPrint() {
    jobCopy_.subject = SubjectText();
    // Print hands over its own job by reference, so this assignment is how the choices reach
    // PrintImages.
    job_ = jobCopy_;
    // A chosen printer or an output file makes a default printer unnecessary; the message comes up
    // only when all three are missing.
    if (jobCopy_.printerName.empty() && jobCopy_.outputFile.empty() && platform::DefaultPrinterName().empty()) {
        // The dialog stays: its Printer button is where another printer or a file is chosen.
        KQ_MsgBox box(kNoDefaultPrinter, kCaption, this);
        box.DoModal();
        return;
    }
    EndDialog(platform::IDOK);
}

PrintManager::PrintManager(const std::vector<BaseImageView*>& views, std::string userName, std::string title)
    : userName_(std::move(userName)), title_(std::move(title)) {
    for (BaseImageView* view : views)
        job_.views.Add(std::make_unique<SelectionItemView>(view, true));
}

bool PrintManager::Print() {
    PrintDialog dialog(job_, nullptr);
    // The && keeps PrintImages from running unless the dialog was accepted.
    return dialog.DoModal() == platform::IDOK && PrintImages();
}

bool PrintManager::IsLandscape() const {
    const platform::RECT source = job_.views.GetBoundingRect(true);
    // A square area prints in portrait, since the comparison is strict.
    return source.Width() > source.Height();
}

bool PrintManager::PrintImages() {
    // DrawImage paints each item without looking at its selection, so the unchosen ones must be
    // gone first. They are removed from job_ itself, not from a copy.
    job_.views.RemoveItemsWithFlag(false);
    // DrawImage paints in container order and later screens cover earlier ones, so the sort
    // decides which one is on top where they overlap.
    job_.views.SortByZOrder(true);
    const platform::RECT source = job_.views.GetBoundingRect(true);
    // Nothing to scale, so it returns before a status window or a print job exists, and without a
    // message.
    if (source.Width() <= 0 || source.Height() <= 0)
        return false;
    statusDialog_ = std::make_unique<PrintStatusDialog>(job_.subject);
    statusDialog_->SetStatus(PrintStatusDialog::kLookingForPrinter);
    // The printer the page goes to: the default one by its own name.
    const std::string defaultPrinter =
        job_.printerName.empty() && job_.outputFile.empty() ? platform::DefaultPrinterName() : std::string();
    // Used for display only. The print target below gets the name as stored in the job, which is
    // empty for the default printer.
    const std::string printer = defaultPrinter.empty() ? PrinterText(job_) : defaultPrinter;
    statusDialog_->SetPrinterName(printer);
    statusDialog_->SetPortName(printer);
    statusDialog_->SetStatus(PrintStatusDialog::kPrinting);
    platform::PrintTarget target{job_.printerName, kDocumentName, IsLandscape(), job_.outputFile};
    // The callback reports progress through statusDialog_, so the window has to exist until this
    // call returns.
    const platform::PrintOutcome outcome =
        platform::PrintOnePage(target, [this](platform::PrinterPage& page) { PaintPage(page); });
    // Takes the status window down before the message box can open, and makes later PaintPage
    // calls skip the progress reports.
    statusDialog_.reset();
    if (outcome == platform::PrintOutcome::kNotStarted) {
        KQ_MsgBox box(kNotStarted, PrintDialog::kCaption, nullptr);
        box.DoModal();
    }
    // An outcome other than kPrinted gives false, but only kNotStarted was told to the user above.
    return outcome == platform::PrintOutcome::kPrinted;
}

// The subject "TOVRIK: (All Screens)" and the user "user1" give "TOVRIK: (All Screens) (Print
// By:user1)". Without a user name the bracketed part is left off.
std::string PrintManager::HeaderText() const {
    std::string header = job_.subject.empty() ? title_ : job_.subject;
    if (!userName_.empty())
        header += " (Print By:" + userName_ + ")";
    return header;
}

std::string PrintManager::DateText() const {
    // A negative time stands for now, so 0 is a usable moment, the start of 1970. The text is in
    // local time and in the date and time format of the current C locale.
    const std::time_t now = headerTime_ >= 0 ? static_cast<std::time_t>(headerTime_) : std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    std::strftime(text, sizeof text, "%x %X", &local);
    return text;
}

void PrintManager::PaintPage(platform::PrinterPage& page) {
    const platform::RECT area = DrawPageFrame(page);
    platform::RECT source = job_.views.GetBoundingRect(true);
    const long drawW = area.Width();
    const long drawH = area.Height();
    const long srcW = source.Width();
    const long srcH = source.Height();
    // The header and borders are already on the page at this point. The return protects the
    // divisions here and in DrawImage from a zero size.
    if (drawW <= 0 || drawH <= 0 || srcW <= 0 || srcH <= 0)
        return;
    // The source grows (never shrinks) to the page's proportions, so the screens keep theirs.
    if (drawW * srcH < srcW * drawH)
        source.bottom = source.top + static_cast<int>(srcW * drawH / drawW);
    else
        source.right = source.left + static_cast<int>(srcH * drawW / drawH);
    // An area of 3000 by 2000 and screens spanning 1600 by 1200 give a source of 1800 by 1200.
    // Both directions then scale by about 1.67, and the unused width lies to the right of the
    // screens.
    DrawImage(page, area, source);
    if (statusDialog_)
        statusDialog_->SetStatus(PrintStatusDialog::kFinishedPrinting);
}

// Works inwards from the page edges in fractions of an inch and returns the area left for the
// screens. At 600 dpi a page of 4800 by 6600 gets side margins of 150, top and bottom margins of
// 75 and a header 225 high, and the returned rectangle runs from (225, 375) to (4574, 6449).
platform::RECT PrintManager::DrawPageFrame(platform::PrinterPage& page) {
    platform::DC& dc = page.GetDC();
    platform::RECT r{0, 0, page.size.cx - 1, page.size.cy - 1};
    r.left += page.dpiX / 4;
    r.right -= page.dpiX / 4;
    r.top += page.dpiY / 8;
    r.bottom -= page.dpiY / 8;
    platform::LOGFONT logFont;
    // Points are 1/72 inch, so 12 points at 600 dpi give -100. A negative height asks for the
    // character height rather than the cell height. Multiplying first keeps the integer division
    // from losing precision.
    logFont.lfHeight = -kFontPoints * page.dpiY / 72;
    logFont.lfFaceName = kFontFace;
    const platform::Font previous = dc.SelectFont(platform::Font::Create(logFont));
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(platform::RGB(0, 0, 0));
    platform::RECT line{r.left, r.top, r.right, r.top + page.dpiY * 3 / 8};
    dc.DrawText(HeaderText(), line, platform::DT_LEFT | platform::DT_SINGLELINE);
    dc.DrawText(DateText(), line, platform::DT_RIGHT | platform::DT_SINGLELINE);
    dc.SelectFont(previous);
    r.top += page.dpiY * 3 / 8;
    // A double border round the picture area.
    dc.FrameRect(r, kBlackBrush);
    // The distance between the two borders grows with the resolution, 16 pixels at 600 dpi, but
    // never falls below 2, so they stay apart on a coarse page.
    const int gap = std::max(2, page.dpiX / 36);
    dc.FrameRect(platform::RECT{r.left + gap, r.top + gap, r.right - gap, r.bottom - gap}, kBlackBrush);
    return platform::RECT{r.left + page.dpiX / 8, r.top + page.dpiY / 8, r.right - page.dpiX / 8,
                          r.bottom - page.dpiY / 8};
}

void PrintManager::DrawImage(platform::PrinterPage& page, const platform::RECT& area, platform::RECT source) {
    platform::DC& dc = page.GetDC();
    const double scaleX = static_cast<double>(area.Width()) / source.Width();
    const double scaleY = static_cast<double>(area.Height()) / source.Height();
    // Converts a screen rectangle to page units. Each edge is converted by itself, so two screens
    // that share an edge on the display share it on the page too.
    const auto map = [&](const platform::RECT& screen) {
        return platform::RECT{area.left + static_cast<int>((screen.left - source.left) * scaleX),
                              area.top + static_cast<int>((screen.top - source.top) * scaleY),
                              area.left + static_cast<int>((screen.right - source.left) * scaleX),
                              area.top + static_cast<int>((screen.bottom - source.top) * scaleY)};
    };
    const ColorManager& colors = ColorManager::Instance();
    platform::LOGFONT logFont;
    // Three quarters of the header's size: -100 at 600 dpi becomes -75.
    logFont.lfHeight = -kFontPoints * page.dpiY / 72 * 3 / 4;
    logFont.lfFaceName = kFontFace;
    const platform::Font previous = dc.SelectFont(platform::Font::Create(logFont));
    for (const auto& item : job_.views.GetItems()) {
        // A view that has gone since the dialog was shown is skipped.
        if (!item->data)
            continue;
        BaseImageView& view = *item->data;
        if (statusDialog_)
            statusDialog_->SetImageName(view.GetTitle());
        const platform::RECT frame = map(ScreenRectOf(*FrameOf(view)));
        const platform::RECT client = map(ScreenRectOf(view));
        const platform::Brush paper(job_.monochrome ? colors.GetPrintColor(kPrintPaper) : ScreenBackground(view));
        // Filled before the picture is drawn, so a view whose picture cannot be taken still shows
        // as an empty sheet with its grids, border and caption.
        dc.FillRect(frame, paper);
        const platform::RECT screen = ScreenRectOf(view);
        // The bitmap has the view's size on the screen; the scaling to the page happens when it is
        // drawn into the client rectangle.
        std::unique_ptr<platform::Bitmap> pixels = platform::Bitmap::CreateCompatible(screen.Width(), screen.Height());
        if (pixels && view.PrintWindow(*pixels))
            page.DrawBitmap(client, *pixels);
        PrintGrids(dc, view, client, scaleX, scaleY, paper);
        // The border goes over the contents, which fill the frame to its edges.
        dc.FrameRect(frame, kBlackBrush);
        // The strip between the top of the frame and the top of the view. It has no height when
        // the view is its own frame, and then no caption is drawn.
        platform::RECT caption{frame.left, frame.top, frame.right, client.top};
        if (caption.Height() > 0) {
            dc.FrameRect(caption, kBlackBrush);
            dc.SetBkMode(platform::OPAQUE);
            dc.SetBkColor(colors.GetPrintColor(kPrintCaptionBack));
            dc.SetTextColor(colors.GetPrintColor(kPrintPaper));
            dc.DrawText(view.GetTitle(), caption, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
        }
    }
    dc.SelectFont(previous);
    if (statusDialog_)
        statusDialog_->SetImageName({});
}

namespace {

using namespace platform::DialogStyle;

// The labels share the id -1 because their text never changes; the value fields have ids of their
// own so that Set can reach them. Rows are 12 units apart.
constexpr platform::DialogControl kStatusControls[] = {
    {-1, "static", "Printer Name:", 7, 7, 60, 9, SS_NOPREFIX},
    {PrintManager::PrintStatusDialog::kPrinterName, "static", "", 70, 7, 150, 9, SS_NOPREFIX},
    {-1, "static", "Document Name:", 7, 19, 60, 9, SS_NOPREFIX},
    {PrintManager::PrintStatusDialog::kDocumentName, "static", "", 70, 19, 150, 9, SS_NOPREFIX},
    {-1, "static", "Port Name:", 7, 31, 60, 9, SS_NOPREFIX},
    {PrintManager::PrintStatusDialog::kPortName, "static", "", 70, 31, 150, 9, SS_NOPREFIX},
    {-1, "static", "Image Name:", 7, 43, 60, 9, SS_NOPREFIX},
    {PrintManager::PrintStatusDialog::kImageName, "static", "", 70, 43, 150, 9, SS_NOPREFIX},
    {-1, "static", "Status:", 7, 55, 60, 9, SS_NOPREFIX},
    {PrintManager::PrintStatusDialog::kStatus, "static", "", 70, 55, 150, 9, SS_NOPREFIX},
};

constexpr platform::DialogTemplate kStatusTemplate{"Print Status", "MS Sans Serif", 8, 228, 72,
                                                   WS_POPUP | WS_CAPTION, kStatusControls};

} // namespace

// If the window cannot be created the object still works: Set finds no window and does nothing, so
// the print goes on without a progress display.
PrintManager::PrintStatusDialog::PrintStatusDialog(const std::string& documentName)
    : dialog_(kStatusTemplate, *this) {
    if (dialog_.CreateModeless(platform::ModalLoop::FindOwner(nullptr)))
        Set(kDocumentName, documentName);
}

PrintManager::PrintStatusDialog::~PrintStatusDialog() {
    dialog_.DestroyWindow();
}

void PrintManager::PrintStatusDialog::Set(int control, const std::string& text) {
    if (dialog_.GetSafeHwnd())
        dialog_.SetItemText(control, text);
}

void PrintManager::PrintStatusDialog::SetPrinterName(const std::string& name) {
    Set(kPrinterName, name);
}

// PrintImages passes the printer's text here as well, so the same name appears in both rows, here
// with "on " before it.
void PrintManager::PrintStatusDialog::SetPortName(const std::string& port) {
    Set(kPortName, "on " + port);
}

void PrintManager::PrintStatusDialog::SetImageName(const std::string& name) {
    Set(kImageName, name);
}

void PrintManager::PrintStatusDialog::SetStatus(const std::string& status) {
    Set(kStatus, status);
}

} // namespace TheTovrik

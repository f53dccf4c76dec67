#pragma once

#include "controls/BaseDialog.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/TemplateDialog.h"
#include "views/SelectionItemViewContainer.h"

#include <memory>
#include <string>

namespace TheTovrik {

namespace platform {
class DC;
class PrinterPage;
}

// One print command's choices: the subject, colour or monochrome, the screens and the printer (an
// empty name is the default printer).
struct PrintJob {
    PrintJob() = default;
    PrintJob(const PrintJob& other) { *this = other; }
    PrintJob& operator=(const PrintJob& other);

    std::string subject;
    bool monochrome = false;
    SelectionItemViewContainer views;
    std::string printerName;
    // A PDF file chosen instead of a printer.
    std::string outputFile;
};

// The image text and the generated subject for the screens chosen.
struct PrintChoiceText {
    std::string imageText;
    std::string subject;
};
PrintChoiceText DescribePrintChoice(const SelectionItemViewContainer& views);

namespace PrintDialogLayout {
inline constexpr const char* kName = "PRINTDIALOG";
inline constexpr int32_t kPrinterText = 1;
inline constexpr int32_t kColor = 3;
inline constexpr int32_t kImageText = 4;
inline constexpr int32_t kSubjectCaption = 5;
inline constexpr int32_t kImageSelect = 6;
inline constexpr int32_t kPrinter = 7;
inline constexpr int32_t kSubject = 8;
inline constexpr int32_t kOk = 9;
inline constexpr int32_t kCancel = 10;

void Register();
} // namespace PrintDialogLayout

// Picks the printer, the screens, colour or monochrome and the subject of a print. A subject the
// user typed stays when the screens change; an empty one gives way to the generated one again.
class PrintDialog : public BaseDialog {
public:
    static constexpr const char* kNoDefaultPrinter = "Could not find a Default Printer!";
    static constexpr const char* kCaption = "Printing";

    PrintDialog(PrintJob& job, platform::Window* parent);

    bool OnInitDialog() override;
    void OnFieldEvent(BaseField* field) override;
    void SetColorMode(bool monochrome);
    void SelectImages();
    void ChoosePrinter();
    void ShowPrinterName();
    void UpdateImageText();
    void OnPrint();

    const PrintJob& GetJobCopy() const { return jobCopy_; }
    bool IsSubjectManual() const { return subjectManual_; }

private:
    BaseField* Field(int32_t id) const;
    std::string SubjectText() const;

    PrintJob& job_;
    PrintJob jobCopy_;
    bool subjectManual_ = false;
};

// Prints the image windows of the current view on one page as they lie on the screen, under a
// header with the subject, the user and the date and time. GUI thread, modal.
class PrintManager {
public:
    // The progress of a print: printer, document, port, the image being drawn and the status.
    // Modeless over the main window while the page prints; setters do nothing without a window.
    class PrintStatusDialog : private platform::TemplateDialogClient {
    public:
        static constexpr int kPrinterName = 1005;
        static constexpr int kDocumentName = 1006;
        static constexpr int kPortName = 1007;
        static constexpr int kImageName = 1008;
        static constexpr int kStatus = 1009;
        static constexpr const char* kLookingForPrinter = "Looking for Printer";
        static constexpr const char* kPrinting = "Printing";
        static constexpr const char* kFinishedPrinting = "Finished Printing";

        explicit PrintStatusDialog(const std::string& documentName);
        ~PrintStatusDialog() override;
        void SetPrinterName(const std::string& name);
        // Shown as "on <port>".
        void SetPortName(const std::string& port);
        void SetImageName(const std::string& name);
        void SetStatus(const std::string& status);
        platform::TemplateDialog& GetDialog() { return dialog_; }

    private:
        void OnInitDialog(platform::TemplateDialog&) override {}
        void OnClicked(platform::TemplateDialog&, int) override {}
        bool OnOK(platform::TemplateDialog&) override { return false; }
        void Set(int control, const std::string& text);

        platform::TemplateDialog dialog_;
    };

    static constexpr const char* kNotStarted = "Could not start print job.";
    static constexpr const char* kDocumentName = "Tovrik Images";
    static constexpr const char* kFontFace = "Arial";
    static constexpr int kFontPoints = 12;

    // userName goes into the header as " (Print By:user)"; title heads a page without subject.
    PrintManager(const std::vector<BaseImageView*>& views, std::string userName, std::string title);

    // The print dialog, then the page; whether a page was printed.
    bool Print();
    bool PrintImages();
    // The page as it prints, painted on any page (the printer's, or a picture of one).
    void PaintPage(platform::PrinterPage& page);
    // Whether the page prints in landscape: the chosen screens are wider than high.
    bool IsLandscape() const;

    PrintJob& GetJob() { return job_; }
    // The moment in the header, in seconds since 1970; now by default.
    void SetHeaderTime(int64_t seconds) { headerTime_ = seconds; }

private:
    platform::RECT DrawPageFrame(platform::PrinterPage& page);
    void DrawImage(platform::PrinterPage& page, const platform::RECT& area, platform::RECT source);
    std::string HeaderText() const;
    std::string DateText() const;

    PrintJob job_;
    // Present only while the page prints.
    std::unique_ptr<PrintStatusDialog> statusDialog_;
    std::string userName_;
    std::string title_;
    int64_t headerTime_ = -1;
};

} // namespace TheTovrik

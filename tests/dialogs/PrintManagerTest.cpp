/*
 * Covers printing from the choice of screens to the finished page. One plain test checks the texts
 * that describe a choice. The dialog tests drive a PrintDialog by field events, without its own
 * modal loop. The page tests build a small desk of real windows and compare what PrintManager
 * paints or writes to a PDF with reference pictures. Windows that open modally are answered by a
 * script, set for the whole process before the event that opens them and cleared afterwards.
 */
#include "dialogs/PrintManager.h"
#include "../common/GuiTestApplication.h"
#include "../common/ReferencePicture.h"

#include "controls/GridField.h"
#include "dialogs/DialogServices.h"
#include "dialogs/ItemSelectDialog.h"
#include "dialogs/OpenImageLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/GridView.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Printer.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "platform/gui/TestControl.h"
#include "platform/gui/Window.h"
#include "views/BaseImageView.h"
#include "views/ViewActionList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace TheTovrik {
namespace {

using platform::RECT;

// googletest calls SetUp once, before the first test of the run, so the GUI application is up
// before any test here makes a window or a bitmap.
class PrintManagerEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ::TheTovrik::testing::StartTestGuiApplication(); }
};

// The call runs while globals are initialised, ahead of main's test run, and googletest takes
// ownership of the environment. The variable exists only to make that call happen, so nothing
// reads it.
[[maybe_unused]] ::testing::Environment* const printManagerEnvironment =
    ::testing::AddGlobalTestEnvironment(new PrintManagerEnvironment());

// A view whose title is simply the string it was built with, so a test can give its screens known
// names.
class TitledView final : public BaseImageView {
public:
    explicit TitledView(std::string title) : title_(std::move(title)) {}
    std::string GetTitle() override { return title_; }

private:
    std::string title_;
};

// Five screens, the given ones picked.
void Fill(PrintJob& job, const std::vector<bool>& picked) {
    // Names count from 1 and indexes from 0, so picked[1] belongs to "Screen 2". The null data
    // pointer means that no view stands behind the item. Items are appended, so the job should
    // start empty.
    for (size_t i = 0; i < picked.size(); ++i)
        job.views.Add(std::make_unique<SelectionItemView>("Screen " + std::to_string(i + 1), picked[i], nullptr));
}

TEST(PrintChoiceTest, SubjectAndImageTextFollowTheScreensChosen) {
    struct Case {
        std::vector<bool> picked;
        std::string imageText;
        std::string subject;
    };
    // The four outcomes are none, exactly one, all and some. One screen is named in both texts;
    // several are counted, so picks at indexes 0, 2 and 4 out of five give "(3 Screens)". The full
    // choice has a long wording for the image text and a short one for the subject.
    const std::vector<Case> cases{
        {{false, false, false, false, false}, "None", "No Subject"},
        {{false, true, false, false, false}, "Screen 2", "TOVRIK: Screen 2"},
        {{true, true, true, true, true}, "All Screens in Current View", "TOVRIK: (All Screens)"},
        {{true, false, true, false, true}, "(3 Screens)", "TOVRIK: (3 Screens)"},
    };
    for (const Case& c : cases) {
        // Each case needs its own job, because Fill adds to the screens that are already listed.
        PrintJob job;
        Fill(job, c.picked);
        const PrintChoiceText text = DescribePrintChoice(job.views);
        EXPECT_EQ(text.imageText, c.imageText);
        EXPECT_EQ(text.subject, c.subject);
    }
}

// The program installs its dialog services (the OK and Cancel buttons' pictures among them) as it
// starts, before it shows any dialog.
class PrintDialogTest : public ::testing::Test {
protected:
    void SetUp() override { InstallDialogServices(); }
    // The script is shared by the whole process. Left in place, it would answer windows of later
    // tests through captured locals that no longer exist.
    void TearDown() override { platform::ModalLoop::SetScript(nullptr); }
    // Fill job_ before calling this, since the tests expect the first texts to describe the
    // screens already in the job. OnInitDialog is called directly, so the dialog is ready for
    // field events without a loop running.
    void Open() {
        dialog_ = std::make_unique<PrintDialog>(job_, nullptr);
        ASSERT_TRUE(dialog_->OnInitDialog());
    }
    // The result of the search is dereferenced unchecked, so the id must be one that the dialog's
    // layout contains.
    BaseField& Field(int32_t id) { return *dialog_->GetFieldList()->FindField(id); }
    // Hands the event straight to the dialog's handler. For a text field this stands for the
    // user's edit: SetStringValue changes the text and the event then tells the dialog about it.
    void Press(int32_t id) { dialog_->OnFieldEvent(&Field(id)); }
    // The item selection dialog flips its first row and takes it.
    void FlipFirstScreen() {
        platform::ModalLoop::SetScript([](platform::Window& window) {
            // The script is given whatever window runs modally, so the cast picks out the
            // selection dialog and leaves other windows alone.
            auto* select = dynamic_cast<ItemSelectDialog*>(&window);
            if (!select)
                return;
            // The row event toggles the pick, so calling this helper twice brings back the first
            // choice.
            select->OnFieldEvent(select->GetFieldList()->FindField(ItemSelectLayout::kFirstRow));
            select->OnFieldEvent(select->GetFieldList()->FindField(ItemSelectLayout::kOk));
        });
        // This press opens the selection dialog, so the script above has to be installed first.
        Press(PrintDialogLayout::kImageSelect);
    }

    // The dialog is built on this job. Members are destroyed in reverse order, so with job_
    // declared first the dialog goes while its job still exists.
    PrintJob job_;
    std::unique_ptr<PrintDialog> dialog_;
};

TEST_F(PrintDialogTest, ATypedSubjectSurvivesAChangeOfScreensUntilItIsCleared) {
    Fill(job_, {true, true, true, true, true});
    Open();
    EXPECT_EQ(Field(PrintDialogLayout::kSubject).GetText(), "TOVRIK: (All Screens)");
    EXPECT_EQ(Field(PrintDialogLayout::kImageText).GetText(), "All Screens in Current View");

    // Text and event together make up the typing. From here the subject counts as the user's own.
    Field(PrintDialogLayout::kSubject).SetStringValue("Morning book");
    Press(PrintDialogLayout::kSubject);
    // Five screens were picked and the first is now off, which leaves four. The image text
    // follows, the typed subject does not.
    FlipFirstScreen();
    EXPECT_EQ(Field(PrintDialogLayout::kImageText).GetText(), "(4 Screens)");
    EXPECT_EQ(Field(PrintDialogLayout::kSubject).GetText(), "Morning book");

    // Clearing the subject hands it back to the dialog, which fills in the text for the four
    // screens at once, without waiting for another change of the choice.
    Field(PrintDialogLayout::kSubject).SetStringValue("");
    Press(PrintDialogLayout::kSubject);
    EXPECT_EQ(Field(PrintDialogLayout::kSubject).GetText(), "TOVRIK: (4 Screens)");
    // The second flip picks the first screen again. The subject now follows, which shows that
    // clearing it ended the typed state and did more than replace the text once.
    FlipFirstScreen();
    EXPECT_EQ(Field(PrintDialogLayout::kSubject).GetText(), "TOVRIK: (All Screens)");
}

TEST_F(PrintDialogTest, TheColourButtonTogglesToMonochrome) {
    // Opened with no screens in the job, as colour and printer do not depend on the choice.
    Open();
    EXPECT_EQ(Field(PrintDialogLayout::kColor).GetTitle(), "Color");
    EXPECT_EQ(Field(PrintDialogLayout::kPrinterText).GetText(), "Default Printer");
    // The same field is both the button and the display of the mode: its title changes and the
    // job's flag changes with it.
    Press(PrintDialogLayout::kColor);
    EXPECT_EQ(Field(PrintDialogLayout::kColor).GetTitle(), "Monochrome");
    EXPECT_TRUE(dialog_->GetJobCopy().monochrome);
}

TEST_F(PrintDialogTest, WithoutADefaultPrinterOkSaysSoAndTheDialogStaysForAnotherChoice) {
    // The message is shown only when there is no default printer, so on a machine that has one
    // there is nothing to test.
    if (!platform::DefaultPrinterName().empty())
        GTEST_SKIP() << "this machine has a default printer";
    Fill(job_, {true});
    Open();
    std::string shown;
    // The message box runs its own modal loop inside the OK press below. The script notes its
    // caption and answers it with Return; otherwise the press would wait for a user.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        shown = window.GetWindowText();
        platform::ScriptedInput::PressKey(window, platform::VK_RETURN);
    });
    Press(PrintDialogLayout::kOk);
    EXPECT_EQ(shown, PrintDialog::kCaption);
    // The failed OK must leave the dialog open, so that the user can choose a printer or a file
    // and try again.
    EXPECT_FALSE(dialog_->IsEnded());
    EXPECT_EQ(Field(PrintDialogLayout::kPrinterText).GetText(), "Default Printer");
    // The job has its subject although nothing was printed. The only screen is also all the
    // screens, and here its name wins over "(All Screens)".
    EXPECT_EQ(job_.subject, "TOVRIK: Screen 1");
}

// Two frames side by side on a desk, 500 and 300 wide with a gap of 20, their views under a title
// bar of 20.
class PrintPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDialogServices();
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // Child rectangles are relative to their parent. The frames span 100 to 600 and 620 to 920
        // on the desk, and a view starts at 20 in its frame, which leaves it 380 of the frame's
        // 400 in height.
        ASSERT_TRUE(desk.Create(nullptr, RECT{0, 0, 1000, 600}, "desk", true));
        ASSERT_TRUE(leftFrame.Create(&desk, RECT{100, 50, 600, 450}, "left", true));
        ASSERT_TRUE(rightFrame.Create(&desk, RECT{620, 50, 920, 450}, "right", true));
        ASSERT_TRUE(left.Create(&leftFrame, RECT{0, 20, 500, 400}, "left view", true));
        ASSERT_TRUE(right.Create(&rightFrame, RECT{0, 20, 300, 400}, "right view", true));
        // The process id keeps test programs that run at the same time from writing into each
        // other's file.
        pdf_ = (std::filesystem::temp_directory_path() / ("print-test-" + std::to_string(::getpid()) + ".pdf")).string();
    }
    void TearDown() override {
        // The PDF printer set by a test replaces the default printer for the whole process, so it
        // must be taken back before the next test.
        platform::SetPdfPrinterForTesting({});
        std::filesystem::remove(pdf_);
    }

    // Declared from parent to child. Destruction runs the other way, so the views go before their
    // frames and the frames before the desk.
    platform::Window desk;
    platform::Window leftFrame;
    platform::Window rightFrame;
    TitledView left{"Rates"};
    TitledView right{"Quotes"};
    std::string pdf_;
};

TEST_F(PrintPageTest, TwoScreensSideBySidePrintOnOneLandscapePageAsTheyLie) {
    PrintManager printing({&left, &right}, "jdoe", "The Tovrik Apps Desktop");
    // No dialog runs in this test, so nothing else would fill in the subject.
    printing.GetJob().subject = "TOVRIK: (All Screens)";
    // A fixed time, together with the UTC zone set in SetUp, keeps the page header identical from
    // run to run, as the reference pictures need.
    printing.SetHeaderTime(1700000000);
    // Together the frames cover 100 to 920 across and 50 to 450 down, so 820 by 400, which is
    // wider than high.
    EXPECT_TRUE(printing.IsLandscape());

    platform::SetPdfPrinterForTesting(pdf_);
    // Has to exist before the print starts, because the status window is closed again by the time
    // PrintImages returns and can then only be asked for among the windows that are gone.
    platform::TestControlServer windows;
    ASSERT_TRUE(printing.PrintImages());
    // The status window as the print left it: on the default printer by its name, both screens
    // drawn and no screen's name left, the page finished.
    EXPECT_EQ(windows.Execute("gone"), std::vector<std::string>{"Print Status|Printer Name:|PDF|Document Name:|"
                                                                "TOVRIK: (All Screens)|Port Name:|on PDF|"
                                                                "Image Name:||Status:|Finished Printing"});
    std::ifstream in(pdf_, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string pdf = bytes.str();
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // the prefix.
    ASSERT_EQ(pdf.rfind("%PDF", 0), 0u);
    std::smatch box;
    // The two captured numbers are the page's width and height, since the box starts at 0 0.
    ASSERT_TRUE(std::regex_search(pdf, box, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
    EXPECT_GT(std::stod(box[1]), std::stod(box[2])) << "landscape";
    // The word boundary keeps "/Type /Pages", the node of the page tree, from being counted as a
    // page.
    const std::regex page(R"(/Type /Page\b)");
    EXPECT_EQ(std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator()), 1);

    // The printed page itself, rendered from the PDF at 100 dpi.
    const std::string rendered = pdf_.substr(0, pdf_.size() - 4) + "-page";
    // Needs pdftoppm on the search path. The output name is the PDF's without its four characters
    // ".pdf", plus "-page"; with -singlefile the tool appends just ".png" and no page number.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf_ + "' '" + rendered + "'").c_str()), 0);
    std::unique_ptr<platform::Bitmap> printed = platform::Bitmap::LoadFromFile(rendered + ".png");
    // Removed before the checks, so that a failing comparison leaves no file behind.
    std::filesystem::remove(rendered + ".png");
    ASSERT_NE(printed, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*printed, "gui/print-two-screens-pdf.png"));

    // The same page, painted at 100 dpi on US letter turned sideways.
    std::unique_ptr<platform::Bitmap> picture = platform::PaintPagePicture(
        platform::SIZE{1100, 850}, 100, [&](platform::PrinterPage& sheet) { printing.PaintPage(sheet); });
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/print-two-screens.png"));

    // The status window came and went with the page.
    for (platform::Window* window : platform::Window::GetTopLevelWindows())
        EXPECT_NE(window->GetWindowText(), "Print Status");
}

// In colour each frame is filled with its screen's background, around and under its picture; in
// monochrome with the print's paper colour.
TEST_F(PrintPageTest, InColourAFrameIsFilledWithItsScreensBackground) {
    auto fields = std::make_unique<FieldList>(5);
    // 500 by 380 is the size of the left view, so the fields' root covers it completely.
    fields->GetRootField().SetRect(0, 0, 500, 380);
    ASSERT_TRUE(fields->SetBackgroundColorIndex(FieldList::kFirstBackgroundScheme + 2));
    // The view takes over the field list and keeps it for both passes of the loop, so the two
    // pictures differ only in the job's colour mode.
    left.SetDisplayFieldList(std::move(fields), nullptr);
    for (bool monochrome : {false, true}) {
        PrintManager printing({&left, &right}, "jdoe", "The Tovrik Apps Desktop");
        printing.GetJob().subject = "TOVRIK: (All Screens)";
        printing.GetJob().monochrome = monochrome;
        printing.SetHeaderTime(1700000000);
        // 1100 by 850 pixels at 100 dpi make a sheet of 11 by 8.5 inches. The picture is painted
        // in memory and needs no printer.
        std::unique_ptr<platform::Bitmap> picture = platform::PaintPagePicture(
            platform::SIZE{1100, 850}, 100, [&](platform::PrinterPage& sheet) { printing.PaintPage(sheet); });
        EXPECT_TRUE(testing::MatchesReferencePicture(
            *picture, monochrome ? "gui/print-screen-background-monochrome.png" : "gui/print-screen-background.png"));
    }
}

// The server ends one of the listed images while the print dialog is up: OK prints the screens
// still there and skips the one that has gone.
TEST_F(PrintPageTest, AScreenThatGoesWhileTheDialogIsOpenIsSkippedWhenOkPrints) {
    auto ending = std::make_unique<TitledView>("Ending");
    ASSERT_TRUE(ending->Create(&rightFrame, RECT{0, 20, 300, 400}, "ending view", true));
    // The view that will end is listed first, so the job has to drop an entry ahead of the one it
    // keeps.
    PrintManager printing({ending.get(), &left}, "jdoe", "The Tovrik Apps Desktop");
    platform::SetPdfPrinterForTesting(pdf_);
    bool shown = false;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<PrintDialog*>(&window);
        if (!dialog)
            return;
        // Proves that the script reached the print dialog. Without this flag the test could not
        // tell a print through the dialog from one that never showed it.
        shown = true;
        // Destroys the view while the job still lists it, and before OK, which is the order the
        // test is about.
        ending.reset();
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(PrintDialogLayout::kOk));
    });
    const bool printed = printing.Print();
    // This fixture's TearDown does not clear the script, and the script refers to locals of this
    // test, so it must be cleared here.
    platform::ModalLoop::SetScript(nullptr);
    ASSERT_TRUE(shown);
    EXPECT_TRUE(printed);
    // The lost screen is removed from the list, not merely left unpicked, and the entry that
    // remains is the left view's.
    ASSERT_EQ(printing.GetJob().views.size(), 1u);
    EXPECT_TRUE(printing.GetJob().views.GetItems().front()->data == &left);
}

TEST_F(PrintPageTest, WithoutADefaultPrinterOkSaysSoAndTheFileThenChosenInThePrinterDialogIsPrintedInto) {
    if (!platform::DefaultPrinterName().empty())
        GTEST_SKIP() << "this machine has a default printer";
    PrintManager printing({&left, &right}, "jdoe", "The Tovrik Apps Desktop");
    std::string printerText;
    std::vector<std::string> boxes;
    bool shownAfterTheBox = false;
    // This script is entered again while it runs: pressing OK below opens the message box, whose
    // modal loop calls the same script with another window. That inner call takes the branch for
    // windows that are not the print dialog.
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<PrintDialog*>(&window);
        if (!dialog) {
            boxes.push_back(window.GetWindowText());
            platform::ScriptedInput::PressKey(window, platform::VK_RETURN);
            return;
        }
        // OK first, as after a fresh start: the box says there is no printer and its OK comes
        // back here, where the file is chosen.
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(PrintDialogLayout::kOk));
        // Taken right after the box has closed, because the second OK further down ends the
        // dialog.
        shownAfterTheBox = !dialog->IsEnded() && dialog->IsWindowVisible();
        const platform::RECT client = dialog->GetClientRect();
        auto shown = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
        EXPECT_TRUE(dialog->PrintWindow(*shown));
        EXPECT_TRUE(testing::MatchesReferencePicture(*shown, "gui/print-dialog-after-no-printer.png"));
        // The real printer dialog, with the file typed in as the destination.
        platform::ChoosePdfFileInNextPrinterDialog(pdf_);
        // The file for the next printer dialog has been set just above, so this press returns with
        // that choice made and needs no answer from the script.
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(PrintDialogLayout::kPrinter));
        printerText = dialog->GetFieldList()->FindField(PrintDialogLayout::kPrinterText)->GetText();
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(PrintDialogLayout::kOk));
    });
    const bool printed = printing.Print();
    platform::ModalLoop::SetScript(nullptr);
    EXPECT_TRUE(printed);
    EXPECT_TRUE(shownAfterTheBox);
    // Exactly one box was shown. The second OK found a destination and raised no message.
    EXPECT_EQ(boxes, std::vector<std::string>{PrintDialog::kCaption});
    // A chosen file takes the printer's place: its path is shown as the printer text and is stored
    // in the job as the output file.
    EXPECT_EQ(printerText, pdf_);
    EXPECT_EQ(printing.GetJob().outputFile, pdf_);
    std::ifstream in(pdf_, std::ios::binary);
    // Filled with zero bytes first, so a missing or shorter file fails the comparison below.
    std::string head(4, '\0');
    in.read(head.data(), 4);
    EXPECT_EQ(head, "%PDF");
}

TEST_F(PrintPageTest, AGridPrintsItsCellsFromTheFirstRowWhereverItsWindowIsScrolled) {
    auto list = std::make_unique<FieldList>(1);
    // Kept as a plain pointer, because the list moves into the view further down and the test
    // still has to reach the grid after that.
    auto* grid = new GridField(5, list.get(), FT_GRIDCONTROL);
    grid->SetRect(20, 20, 300, 200);
    grid->SetNumberCols(2);
    grid->SetNumberRows(30);
    for (long row = 0; row < 30; ++row) {
        grid->SetCellText(0, row, "Bond " + std::to_string(row));
        // std::to_string writes six decimals, so the first four characters keep two of them: row 7
        // gives 4.070000 and then "4.07", row 29 gives "4.29".
        grid->SetCellText(1, row, std::to_string(4.0 + row / 100.0).substr(0, 4));
    }
    left.SetDisplayFieldList(std::move(list), nullptr);
    // The control is created only once the field list belongs to a view that has a window.
    ASSERT_TRUE(grid->CreateControl(false));
    grid->SetColHeadings("Bond|Yield");
    grid->Grid().GotoCell(0, 29);
    // Guards the test itself: if the grid had not scrolled, starting the print at the first row
    // would prove nothing.
    ASSERT_GT(grid->Grid().GetGridWindow()->GetFirstVisibleRow(), 0);

    PrintManager printing({&left}, "jdoe", "The Tovrik Apps Desktop");
    printing.GetJob().subject = "TOVRIK: Rates";
    printing.SetHeaderTime(1700000000);
    std::unique_ptr<platform::Bitmap> picture = platform::PaintPagePicture(
        platform::SIZE{1100, 850}, 100, [&](platform::PrinterPage& sheet) { printing.PaintPage(sheet); });
    EXPECT_TRUE(testing::MatchesReferencePicture(*picture, "gui/print-grid-cells.png"));
    // The window shows what it showed before.
    EXPECT_GT(grid->Grid().GetGridWindow()->GetFirstVisibleRow(), 0);
}

TEST(PrintStatusDialogTest, ThePrintsProgressShowsInItsLabelledTexts) {
    PrintManager::PrintStatusDialog status("TOVRIK: (All Screens)");
    status.SetPrinterName("Office Laser");
    // The port gets the bare name; the dialog puts "on " in front of it, as the check of the
    // port's text below shows.
    status.SetPortName("Office Laser");
    status.SetImageName("EUR/USD Quotes");
    status.SetStatus(PrintManager::PrintStatusDialog::kPrinting);
    platform::TemplateDialog& dialog = status.GetDialog();
    // The window is up without a call to show it, so building the object is enough.
    ASSERT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(dialog.GetWindowText(), "Print Status");
    EXPECT_EQ(dialog.GetItemText(PrintManager::PrintStatusDialog::kPortName), "on Office Laser");
    const platform::RECT client = dialog.GetClientRect();
    auto painted = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(dialog.PrintWindow(*painted));
    EXPECT_TRUE(testing::MatchesReferencePicture(*painted, "gui/print-status.png"));
}

} // namespace
} // namespace TheTovrik

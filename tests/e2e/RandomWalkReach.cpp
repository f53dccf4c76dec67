// The walk's steps to windows a user reaches only one way: the status window of a print, which
// lives only while the page prints; the image status window behind a screen's caption button; a
// field's context menu and the Copy/Paste Settings dialog of its array commands; Item Select from
// the Print dialog; the designer's Move Selection and Default Values on a screen in edit mode.

#include "e2e/RandomWalk.h"

#include "dialogs/MessageBoxLayout.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/PrintManager.h"
#include "e2e/E2eSteps.h"
#include "fields/BaseField.h"
#include "support/FixtureScreens.h"
#include "views/ImageStatusDlg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <thread>

namespace TheTovrik::e2e {

namespace {

namespace Screens = testing::FixtureScreens;
using Status = ImageStatusDlg;

constexpr int kReachEnterKey = 0x0D;
constexpr int kReachEscapeKey = 0x1B;
constexpr int kBackspaceKey = 0x08;

// How long a window a step opens may take to come, and a print to be written.
constexpr std::chrono::seconds kReachWait{5};
constexpr std::chrono::seconds kPrintWait{30};
// A window that must not come is given this long to come wrongly.
constexpr std::chrono::milliseconds kSettleTime{600};

constexpr const char* kPrintStatusTitle = "Print Status";
constexpr const char* kPdfPrinterName = "PDF";
constexpr const char* kCopyPasteTitle = "Copy/Paste Settings";
// The box of an edit the server did not take.
constexpr const char* kUpdateRequestTitle = "Update Request";
constexpr int kCellsItem = 59166;
// The image view's context menu, in its order.
const std::vector<std::string> kContextMenu = {"Copy",
                                               "Paste",
                                               "Copy As Image",
                                               "Copy Vertical Array",
                                               "Copy Horrizontal  Array",
                                               "Paste Vertical Array",
                                               "Paste Horizontal Array"};
// The array commands, which ask for the number of cells first.
const std::vector<std::string> kArrayCommands = {"Copy Vertical Array", "Copy Horrizontal  Array",
                                                 "Paste Vertical Array", "Paste Horizontal Array"};
constexpr const char* kAllScreens = "All Screens in Current View";
// The image frame's Edit Mode, and the designer's commands, which the main frame's menu hands to
// the image in use: the walk gives them to the image it clicked, as it cannot make a frame the
// active one the way a window manager does.
constexpr int kEditModeCommand = 52;
constexpr int kDefaultValuesCommand = 32906;
constexpr int kMoveSelectionUpCommand = 32912;
constexpr int kMoveSelectionDownCommand = 32913;
constexpr const char* kDefaultValuesTitle = "Default Values";
// Default Values' X Gap.
constexpr int kXGapItem = 1118;

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, separator))
        parts.push_back(part);
    return parts;
}

// The value beside each label of a window that has gone: "<title>|<label>|<value>|...".
std::map<std::string, std::string> LabelledValues(const std::string& gone) {
    const std::vector<std::string> parts = Split(gone, '|');
    std::map<std::string, std::string> values;
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        if (parts[i].ends_with(":")) {
            values[parts[i]] = parts[i + 1];
            ++i;
        }
    }
    return values;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += (text.empty() ? "" : "|") + line;
    return text;
}

bool IsBox(WorkstationRun& run, const ShownWindow& window) {
    return HasIds(run.Fields(window.hwnd), {MessageBoxLayout::kText});
}

// Whether another user owns the image the view shows, which then takes no edit.
bool IsLocked(WorkstationRun& run, const std::string& view) {
    const std::vector<std::string> state = run.Ask("lock " + view);
    return state.size() == 1 && state[0].starts_with("1 ");
}

std::string TextOf(WorkstationRun& run, const std::string& window, int id) {
    const std::optional<ShownField> field = run.Field(window, id);
    return field ? field->text : std::string();
}

bool HasView(WorkstationRun& run, const std::string& hwnd) {
    const std::vector<ShownView> views = run.Views();
    return std::any_of(views.begin(), views.end(), [&](const ShownView& view) { return view.hwnd == hwnd; });
}

// The text as a number, its thousands' separators left out; none when it is no number.
std::optional<double> Number(std::string text) {
    std::erase(text, ',');
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() ? std::optional<double>(value) : std::nullopt;
}

// Whether a field showing the text holds the value copied from it: a number is copied in a form
// of its own ("%lf", "%d") and may show rounded to fewer places; other fields copy as they show.
bool ShowsAs(const std::string& shown, const std::string& copied) {
    const std::optional<double> copiedNumber = Number(copied);
    const std::optional<double> shownNumber = Number(shown);
    const size_t point = shown.find('.');
    const int places = point == std::string::npos ? 0 : static_cast<int>(shown.size() - point - 1);
    return shown == copied ||
           (copiedNumber && shownNumber &&
            std::abs(*copiedNumber - *shownNumber) <= 0.5 * std::pow(10.0, -places) + 1e-9);
}

// The clipboard's text from the one line "clipboard" tells it on.
std::string Unescaped(const std::string& told) {
    std::string text;
    for (size_t i = 0; i < told.size(); ++i) {
        if (told[i] != '\\' || i + 1 == told.size()) {
            text += told[i];
            continue;
        }
        const char next = told[++i];
        text += next == 'r' ? '\r' : next == 'n' ? '\n' : next == 't' ? '\t' : next;
    }
    return text;
}

// The centre of a field, in its window's client coordinates.
std::string CentreOf(const ShownField& field) {
    return std::to_string((field.left + field.right) / 2) + " " +
           std::to_string((field.top + field.bottom) / 2);
}

} // namespace

struct RandomWalk::ArrayCommand {
    ShownView view;
    ShownField from;
    std::vector<ShownField> fields;
    std::string command;
    std::vector<ShownWindow> before;
    // The clipboard as "clipboard" tells it, before the command.
    std::string clipboard;
    size_t sentBefore;
    // The session up, so that a paste's values reach the server.
    bool watched;
    // The image locked, and the manual-entry code of the field clicked on (1: a value the user
    // set here), before the command.
    bool locked;
    std::string manual;
};

bool RandomWalk::MainFrameAlone() {
    const std::vector<ShownWindow> windows = run_.Windows();
    const auto enabled =
        std::count_if(windows.begin(), windows.end(), [](const ShownWindow& w) { return w.enabled; });
    return enabled == 1 && std::any_of(windows.begin(), windows.end(),
                                       [](const ShownWindow& w) { return w.enabled && IsMainFrame(w); });
}

bool RandomWalk::ScreenInFront() {
    // The screens of the other tabs are hidden.
    const std::vector<ShownView> views = run_.Views();
    return std::any_of(views.begin(), views.end(), [&](const ShownView& view) {
        return view.tab != "-" && IsFrameShown(run_, view.frame);
    });
}

std::vector<ShownView> RandomWalk::LiveViewsOf(int screen) {
    std::vector<ShownView> live;
    const auto find = [&] {
        live.clear();
        for (const ShownView& view : run_.Views())
            if (view.screenId == screen && view.updates > 0)
                live.push_back(view);
        return !live.empty();
    };
    if (!find()) {
        run_.Ask("open " + std::to_string(screen) + " " + std::to_string(Version(screen)));
        WorkstationRun::WaitUntil(find, kReachWait);
    }
    return live;
}

std::vector<ShownView> RandomWalk::QuoteScreensToWorkOn() {
    TidyUp();
    if (!MainFrameAlone())
        return {};
    std::vector<ShownView> quotes = LiveViewsOf(Screens::kQuoteScreen);
    // Opening one may have brought a box.
    if (!MainFrameAlone())
        return {};
    return quotes;
}

void RandomWalk::TidyUp() {
    for (int i = 0; i < 3 && !MainFrameAlone(); ++i) {
        std::string left;
        for (const ShownWindow& window : run_.Windows())
            if (window.enabled && !IsMainFrame(window))
                left = window.hwnd;
        if (left.empty() || left == LogonDialog())
            return;
        run_.PressKey(left, kReachEscapeKey);
        WorkstationRun::WaitUntil([&] { return !IsShownEnabled(left); }, kSettleTime);
    }
}

bool RandomWalk::AnswerBoxes(const std::vector<ShownWindow>& before, int key, std::string& failure,
                             const std::string& what, int* answered) {
    const auto end = std::chrono::steady_clock::now() + kSettleTime;
    while (std::chrono::steady_clock::now() < end) {
        const std::string box = NewWindow(run_, before, [&](const ShownWindow& w) { return IsBox(run_, w); });
        if (box.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        run_.PressKey(box, key);
        if (!WorkstationRun::WaitUntil([&] { return !IsShown(box); }, kReachWait)) {
            failure = what + ": the box \"" + TextOf(run_, box, MessageBoxLayout::kText) +
                      "\" did not end by its key";
            return false;
        }
        if (answered)
            ++*answered;
    }
    return true;
}

RandomWalk::Sent RandomWalk::ManualUpdatesSince(size_t before, const std::string& value, std::string& last) {
    std::vector<std::string> sent;
    const bool arrived = WorkstationRun::WaitUntil(
        [&] {
            sent.clear();
            for (const std::string& line : run_.Transcript())
                if (line.find("Manual Update") != std::string::npos)
                    sent.push_back(line);
            return sent.size() > before;
        },
        kReachWait);
    if (!arrived)
        return Sent::Nothing;
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(before));
    last = sent.back();
    // A request the server refused or holds carries no values it read.
    if (std::none_of(sent.begin(), sent.end(),
                     [](const std::string& line) { return line.find(" values") != std::string::npos; }))
        return Sent::Unread;
    return std::any_of(sent.begin(), sent.end(),
                       [&](const std::string& line) { return line.find(" " + value) != std::string::npos; })
               ? Sent::Holds
               : Sent::Lacks;
}

bool RandomWalk::PrintStatus(std::string& failure) {
    TidyUp();
    const std::vector<ShownView> views = run_.Views();
    if (views.empty() || !MainFrameAlone())
        return true;
    const std::string file = run_.Folder() + "/print-" + std::to_string(++prints_) + ".pdf";
    run_.Ask("gone");
    run_.Ask("pdfprinter " + file);
    const std::string window = OpenNamedDialog("Print");
    const auto done = [&](bool result) {
        run_.Ask("pdfprinter -");
        return result;
    };
    if (window.empty())
        return done(true);
    const std::string subject = TextOf(run_, window, PrintDialogLayout::kSubject);
    // Enter is the dialog's OK: the page prints before the program takes the next request.
    run_.PressKey(window, kReachEnterKey);
    if (!WorkstationRun::WaitUntil([&] { return !IsShown(window); }, kPrintWait)) {
        // A box of the session over it took the key.
        if (!IsShownEnabled(window))
            return done(true);
        failure = "Print did not end on Enter with a printer to print on";
        return done(false);
    }
    std::vector<std::string> status;
    for (const std::string& line : run_.Ask("gone"))
        if (line.starts_with(std::string(kPrintStatusTitle) + "|"))
            status.push_back(line);
    const bool printed = std::filesystem::exists(file);
    // The screens may have gone while the dialog was up: nothing to print then, and no status.
    if (!printed && status.empty())
        return done(true);
    if (!printed) {
        failure = "Print showed its status (" + status.back() + ") but wrote no page into " + file;
        return done(false);
    }
    const std::string page = ReadWholeFile(file);
    if (!page.starts_with("%PDF")) {
        failure = "Print wrote no PDF page (" + std::to_string(page.size()) + " bytes)";
        return done(false);
    }
    Checked("Print Enter prints the page");
    if (status.size() != 1) {
        failure = "Print showed " + std::to_string(status.size()) + " status windows while it printed";
        return done(false);
    }
    // As it was when the page was done: the screens drawn, no screen's name left.
    std::map<std::string, std::string> shown = LabelledValues(status[0]);
    if (shown["Printer Name:"] != kPdfPrinterName ||
        shown["Port Name:"] != std::string("on ") + kPdfPrinterName || shown["Document Name:"] != subject ||
        !shown["Image Name:"].empty() ||
        shown["Status:"] != PrintManager::PrintStatusDialog::kFinishedPrinting) {
        failure = "Print Status showed \"" + status[0] + "\" at the end of printing \"" + subject + "\" on " +
                  kPdfPrinterName;
        return done(false);
    }
    Checked("Print Status shows the printer, subject and end of the print");
    for (const ShownWindow& shownNow : run_.Windows()) {
        if (shownNow.title == kPrintStatusTitle) {
            failure = "Print Status stayed after the print";
            return done(false);
        }
    }
    return done(true);
}

bool RandomWalk::ImageStatus(std::string& failure) {
    TidyUp();
    if (!MainFrameAlone())
        return true;
    const std::vector<ShownView> buttons = LiveViewsOf(Screens::kButtonsScreen);
    // Only a live image has a status: one the server would not open shows its requests instead.
    if (buttons.empty() || !MainFrameAlone())
        return true;
    const std::optional<ShownView> view = buttons.front();
    const auto buttonsView = [&]() -> std::optional<ShownView> {
        for (const ShownView& shown : run_.Views())
            if (shown.hwnd == view->hwnd)
                return shown;
        return std::nullopt;
    };
    // The button comes with the image's fields, its colour with the status in an update.
    std::vector<std::string> button;
    WorkstationRun::WaitUntil(
        [&] {
            const std::vector<std::string> answer = run_.Ask("captionbutton " + view->frame);
            // "none", or an error where the frame has gone.
            button = answer.size() == 1 && !answer[0].starts_with("ERR") ? Split(answer[0], ' ')
                                                                         : std::vector<std::string>{};
            return button.size() == 5 && button[4] == std::to_string(Screens::kButtonsStatusCode);
        },
        kReachWait);
    if (button.size() != 5) {
        if (trace_)
            std::fprintf(stderr, "walk imagestatus: caption button %s on %s (stale %s, connected %d)\n",
                         Joined(run_.Ask("captionbutton " + view->frame)).c_str(), view->frame.c_str(),
                         Joined(run_.Ask("stale " + view->frame)).c_str(), run_.IsConnected() ? 1 : 0);
        return true;
    }
    // Its colour is the status code the server sent; a screen being brought back has none yet.
    if (button[4] != std::to_string(Screens::kButtonsStatusCode) && run_.IsConnected() && !serverDown_ &&
        run_.Ask("stale " + view->frame) == std::vector<std::string>{"0"}) {
        failure = "the Buttons screen's caption button holds " + button[4] + ", not the status " +
                  std::to_string(Screens::kButtonsStatusCode);
        if (trace_) {
            for (const std::string& line : run_.Ask("views"))
                failure += "\n  view " + line;
            for (const std::string& line : run_.Ask("fields " + view->hwnd))
                failure += "\n  field " + line;
        }
        return false;
    }
    const int x = (std::stoi(button[0]) + std::stoi(button[2])) / 2;
    const int y = (std::stoi(button[1]) + std::stoi(button[3])) / 2;
    const std::vector<ShownWindow> before = run_.Windows();
    if (!MainFrameAlone())
        return true;
    run_.Ask("click " + view->frame + " " + std::to_string(x) + " " + std::to_string(y));
    std::string window;
    WorkstationRun::WaitUntil(
        [&] {
            window = NewWindow(run_, before, [&](const ShownWindow& w) {
                return HasIds(run_.Fields(w.hwnd),
                              {Status::kNameField, Status::kStatusField, Status::kOkButton});
            });
            return !window.empty();
        },
        kReachWait);
    if (window.empty()) {
        // Closed meanwhile, or a box of the session took the click.
        if (!buttonsView() || !MainFrameAlone())
            return true;
        failure = "a click on the Buttons screen's caption button opened no image status window";
        return false;
    }
    Checked("the caption button opens the image status window");
    const std::string name = TextOf(run_, window, Status::kNameField);
    const std::string code = TextOf(run_, window, Status::kStatusField);
    // It closes as it loses the focus: a box of the session that came meanwhile took it.
    if (!IsShown(window) && !MainFrameAlone())
        return true;
    // The code is a warning's.
    const std::string expectedCode = "Warning (" + std::to_string(Screens::kButtonsStatusCode) + ")";
    if (code != expectedCode) {
        failure = "the image status window shows the status \"" + code + "\", not \"" + expectedCode + "\"";
        return false;
    }
    if (name.empty()) {
        failure = "the image status window shows no image name";
        return false;
    }
    Checked("the image status window shows the image's status");
    const uint32_t a = Draw();
    const size_t sentBefore = CountTranscript("Manual Update");
    const size_t descriptionsSent = CountTranscript(std::to_string(Screens::kDescriptionField) + "=");
    if (a % 2 == 0) {
        // Escape closes it and tells nothing.
        run_.PressKey(window, kReachEscapeKey);
        if (!WorkstationRun::WaitUntil([&] { return !IsShown(window); }, kReachWait)) {
            if (!IsShownEnabled(window))
                return true;
            failure = "the image status window did not close on Escape";
            return false;
        }
        std::this_thread::sleep_for(kSettleTime);
        if (CountTranscript(std::to_string(Screens::kDescriptionField) + "=") != descriptionsSent) {
            failure = "the image status window closed by Escape sent its description";
            return false;
        }
        Checked("the image status window closes on Escape, sending nothing");
        return true;
    }
    // A new description typed into its field, and OK: the server receives it.
    const std::string description = "Walk note " + std::to_string(++descriptions_);
    std::optional<ShownField> field = run_.Field(window, Status::kDescriptionField);
    if (!field) {
        failure = "the image status window has no description field for the screen's description";
        return false;
    }
    run_.ClickField(window, Status::kDescriptionField);
    const std::string editor = OpenedEditor(window, kReachWait);
    if (editor.empty()) {
        if (!IsShownEnabled(window))
            return true;
        failure = "the image status window's description opened no editor on a click";
        return false;
    }
    // The old text goes first, a character at a time.
    for (size_t i = 0; i < field->text.size() + 2; ++i)
        run_.PressKey(editor, kBackspaceKey);
    run_.Ask("type " + editor + " " + description);
    run_.PressKey(editor, kReachEnterKey);
    WorkstationRun::WaitUntil([&] { return run_.Ask("editor " + window) == std::vector<std::string>{"0"}; },
                              kReachWait);
    if (!IsShownEnabled(window))
        return true;
    const std::string typed = TextOf(run_, window, Status::kDescriptionField);
    if (typed != description) {
        failure = "the image status window's description shows \"" + typed + "\" after \"" + description +
                  "\" was typed";
        return false;
    }
    const bool watched = !serverDown_ && spellSteps_ == 0 && run_.IsConnected();
    // A locked image takes no edit; one whose restore is reopening it says the edit was not sent.
    const bool lockedBefore = IsLocked(run_, view->hwnd);
    const std::vector<ShownWindow> beforeOk = run_.Windows();
    run_.ClickField(window, Status::kOkButton);
    if (!WorkstationRun::WaitUntil([&] { return !IsShown(window); }, kReachWait)) {
        if (!IsShownEnabled(window))
            return true;
        failure = "the image status window did not close on OK";
        return false;
    }
    if (!watched)
        return true;
    const std::string expected = std::to_string(Screens::kDescriptionField) + "=" + description;
    std::string last;
    const Sent sent = ManualUpdatesSince(sentBefore, expected, last);
    // The screen closed meanwhile, or the session went or its image is not live: the view had
    // nowhere to send it.
    const std::optional<ShownView> still = buttonsView();
    if (!still || !run_.IsConnected() || serverDown_ ||
        run_.Ask("stale " + still->frame) != std::vector<std::string>{"0"} || sent == Sent::Unread)
        return true;
    const bool lockedAfter = IsLocked(run_, still->hwnd);
    if (lockedBefore && lockedAfter && sent != Sent::Nothing) {
        failure = "the image status window's OK on a locked image sent " + last;
        return false;
    }
    if (sent == Sent::Nothing) {
        if (lockedBefore || lockedAfter) {
            Checked("the image status window's OK on a locked image sends nothing");
            return true;
        }
        if (!NewWindow(run_, beforeOk, [&](const ShownWindow& w) {
                 return w.title == kUpdateRequestTitle && IsBox(run_, w);
             }).empty()) {
            Checked("the image status window's OK on a screen not open at the server says it was not sent");
            return true;
        }
        failure = "the image status window's OK sent no manual update of " + expected + " and said nothing";
        return false;
    }
    if (sent != Sent::Holds) {
        failure = "the description changed in the image status window did not reach the server (" + expected +
                  (sent == Sent::Lacks ? "; it received " + last : std::string()) + ")";
        return false;
    }
    Checked("the image status window's OK sends the changed description");
    return true;
}

bool RandomWalk::CopyPaste(std::string& failure) {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const std::vector<ShownView> quotes = QuoteScreensToWorkOn();
    if (quotes.empty())
        return true;
    const ShownView& view = quotes[a % quotes.size()];
    std::vector<ShownField> fields;
    for (const ShownField& field : run_.Fields(view.hwnd))
        if (field.id >= Screens::kBidField && field.id <= Screens::kCurrencyField)
            fields.push_back(field);
    if (fields.empty())
        return true;
    const ShownField& field = fields[b % fields.size()];
    run_.Ask("rclick " + view.hwnd + " " + CentreOf(field));
    std::vector<std::string> menu;
    WorkstationRun::WaitUntil([&] { return !(menu = run_.Ask("menu")).empty(); }, kReachWait);
    if (menu.empty()) {
        if (!MainFrameAlone() || !HasView(run_, view.hwnd))
            return true;
        failure = "a right click on field " + std::to_string(field.id) + " opened no context menu";
        return false;
    }
    if (menu != kContextMenu) {
        std::string items;
        for (const std::string& item : menu)
            items += " [" + item + "]";
        failure = "the screen's context menu lists" + items;
        return false;
    }
    Checked("a right click on a field opens its context menu");
    const std::string command = kArrayCommands[(b / 7) % kArrayCommands.size()];
    const std::vector<ShownWindow> before = run_.Windows();
    const std::vector<std::string> clipboard = run_.Ask("clipboard");
    const ArrayCommand array{view,
                             field,
                             fields,
                             command,
                             before,
                             clipboard.size() == 1 ? clipboard[0] : std::string(),
                             CountTranscript("Manual Update"),
                             !serverDown_ && spellSteps_ == 0 && run_.IsConnected(),
                             IsLocked(run_, view.hwnd),
                             Joined(run_.Ask("manual " + view.hwnd + " " + std::to_string(field.id)))};
    if (run_.Ask("menuitem " + command) != std::vector<std::string>{"OK"}) {
        failure = "the context menu's \"" + command + "\" could not be picked";
        return false;
    }
    std::string dialog;
    std::string box;
    WorkstationRun::WaitUntil(
        [&] {
            dialog = NewWindow(run_, before, [](const ShownWindow& w) { return w.title == kCopyPasteTitle; });
            box = NewWindow(run_, before, [&](const ShownWindow& w) { return IsBox(run_, w); });
            return !dialog.empty() || !box.empty();
        },
        kReachWait);
    if (dialog.empty()) {
        // A paste onto a field that takes none says so first; a box of the session may have come.
        if (!box.empty())
            return AnswerBoxes(before, kReachEnterKey, failure, command);
        if (!HasView(run_, view.hwnd) || !MainFrameAlone())
            return true;
        failure = "\"" + command + "\" opened no Copy/Paste Settings";
        return false;
    }
    // It shows the number the user last confirmed.
    const std::vector<std::string> cells = run_.Ask("item " + dialog + " " + std::to_string(kCellsItem));
    if (cells != std::vector<std::string>{std::to_string(copyPasteCells_)} && IsShownEnabled(dialog)) {
        failure = "Copy/Paste Settings opened on " + (cells.empty() ? std::string("nothing") : cells[0]) +
                  " cells, not the " + std::to_string(copyPasteCells_) + " confirmed last";
        return false;
    }
    Checked("Copy/Paste Settings shows the cells confirmed last");
    const auto end = [&](int key) {
        run_.PressKey(dialog, key);
        return WorkstationRun::WaitUntil([&] { return !IsShown(dialog); }, kReachWait);
    };
    // Cancelled, the command goes on with the number it had.
    if (a % 3 == 0) {
        if (!end(kReachEscapeKey)) {
            if (!IsShownEnabled(dialog))
                return true;
            failure = "Copy/Paste Settings did not end on Escape";
            return false;
        }
        Checked("Copy/Paste Settings Escape ends it");
        return DidAsAsked(array, failure);
    }
    // A new number typed over the old one, taken by Enter.
    const int wanted = 1 + static_cast<int>(b % 3);
    for (size_t i = 0; i < std::to_string(copyPasteCells_).size(); ++i)
        run_.PressKey(dialog, kBackspaceKey);
    run_.Ask("type " + dialog + " " + std::to_string(wanted));
    std::vector<std::string> typed;
    WorkstationRun::WaitUntil(
        [&] {
            typed = run_.Ask("item " + dialog + " " + std::to_string(kCellsItem));
            return typed == std::vector<std::string>{std::to_string(wanted)};
        },
        kSettleTime);
    if (typed != std::vector<std::string>{std::to_string(wanted)}) {
        if (!IsShownEnabled(dialog))
            return true;
        failure = "Copy/Paste Settings shows \"" + (typed.empty() ? std::string() : typed[0]) + "\" after " +
                  std::to_string(wanted) + " was typed over " + std::to_string(copyPasteCells_);
        return false;
    }
    if (!end(kReachEnterKey)) {
        if (!IsShownEnabled(dialog))
            return true;
        failure = "Copy/Paste Settings did not end on Enter";
        return false;
    }
    copyPasteCells_ = wanted;
    Checked("Copy/Paste Settings Enter takes the typed cells");
    return DidAsAsked(array, failure);
}

bool RandomWalk::DidAsAsked(const ArrayCommand& array, std::string& failure) {
    const ShownView& view = array.view;
    const ShownField& from = array.from;
    const std::string& command = array.command;
    // What the command says when it runs out of fields, or asks about one it cannot paste into.
    int boxes = 0;
    if (!AnswerBoxes(array.before, kReachEnterKey, failure, command, &boxes))
        return false;
    if (!HasView(run_, view.hwnd) || !MainFrameAlone())
        return true;
    if (command.starts_with("Paste"))
        return PastedAsAsked(array, failure);
    // The fields' texts one after another, each ended by the array's separator; as they were before
    // and as they are now, should an update have come meanwhile.
    const std::string separator = command == "Copy Vertical Array" ? "\\r\\n" : "\\t";
    std::vector<std::string> texts;
    std::vector<std::string> fromTexts{from.text};
    for (const ShownField& field : array.fields)
        texts.push_back(field.text);
    for (const ShownField& field : run_.Fields(view.hwnd)) {
        texts.push_back(field.text);
        if (field.id == from.id)
            fromTexts.push_back(field.text);
    }
    const std::vector<std::string> answer = run_.Ask("clipboard");
    const std::string copied = answer.size() == 1 ? answer[0] : std::string("?");
    std::vector<std::string> items;
    size_t at = 0;
    for (size_t next; (next = copied.find(separator, at)) != std::string::npos; at = next + separator.size())
        items.push_back(copied.substr(at, next - at));
    // A field's text comes on the control line with its line breaks as spaces (a string field may
    // hold a pasted "\r\n"); the copied item, told written out, is compared as that line shows it.
    const auto among = [](const std::vector<std::string>& shown, const std::string& item) {
        std::string asShown = Unescaped(item);
        std::replace_if(asShown.begin(), asShown.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        return std::any_of(shown.begin(), shown.end(),
                           [&](const std::string& text) { return ShowsAs(text, asShown); });
    };
    const auto known = [&](const std::string& item) { return among(texts, item); };
    const bool fromField = copyPasteCells_ == 0 || (!items.empty() && among(fromTexts, items[0]));
    const bool whole = static_cast<int>(items.size()) == copyPasteCells_ ||
                       (boxes > 0 && static_cast<int>(items.size()) < copyPasteCells_);
    if (at != copied.size() || !whole || !fromField || !std::all_of(items.begin(), items.end(), known)) {
        failure = "\"" + command + "\" of " + std::to_string(copyPasteCells_) + " cells from field " +
                  std::to_string(from.id) + " (\"" + from.text + "\") put \"" + copied +
                  "\" on the clipboard" + (boxes > 0 ? " and said it ran out of fields" : "");
        return false;
    }
    Checked("an array copy puts the fields' texts on the clipboard");
    return true;
}

bool RandomWalk::PastedAsAsked(const ArrayCommand& array, std::string& failure) {
    // The first item pasted goes into a price as C's atof reads it, up to the first character that
    // is no part of a number: the server must receive it.
    const std::string separator = array.command == "Paste Vertical Array" ? "\r\n" : "\t";
    const std::string clipboard = Unescaped(array.clipboard);
    const std::string first = clipboard.substr(0, clipboard.find(separator));
    char* end = nullptr;
    const double value = std::strtod(first.c_str(), &end);
    const bool number = end != first.c_str();
    const bool price = array.from.id >= Screens::kBidField && array.from.id <= Screens::kLastField;
    if (copyPasteCells_ == 0 || !array.watched || !number || !price ||
        run_.Ask("stale " + array.view.frame) != std::vector<std::string>{"0"})
        return true;
    // A locked image takes no paste.
    if (array.locked && IsLocked(run_, array.view.hwnd)) {
        std::this_thread::sleep_for(kSettleTime);
        if (CountTranscript("Manual Update") != array.sentBefore) {
            failure = "\"" + array.command + "\" onto a locked image sent the server an update";
            return false;
        }
        Checked("an array paste onto a locked image sends nothing");
        return true;
    }
    char shown[32];
    std::snprintf(shown, sizeof shown, "%g", value);
    if (ShowsAs(array.from.text, shown))
        return PastedItsOwnValue(array, shown, failure);
    const std::string expected = std::to_string(array.from.id) + "=" + shown;
    std::string last;
    const Sent sent = ManualUpdatesSince(array.sentBefore, expected, last);
    if (!run_.IsConnected() || serverDown_)
        return true;
    if (sent == Sent::Nothing || sent == Sent::Lacks) {
        failure = "\"" + array.command + "\" of " + std::to_string(copyPasteCells_) + " cells of \"" +
                  array.clipboard + "\" onto field " + std::to_string(array.from.id) + " sent the server " +
                  (sent == Sent::Nothing ? "nothing" : last + ", not " + expected);
        return false;
    }
    if (sent == Sent::Unread)
        return true;
    Checked("an array paste sends the pasted price to the server");
    return true;
}

bool RandomWalk::PastedItsOwnValue(const ArrayCommand& array, const std::string& shown, std::string& failure) {
    // Only the field's manual-entry code can change: it goes once, while the field does not show
    // a value the user set here (code 1); such a field has nothing to send. A value may still go
    // where the field held more digits than it shows.
    const std::string id = std::to_string(array.from.id);
    const bool fromServer = array.manual != std::to_string(BaseField::kManualLocal);
    std::vector<std::string> sent;
    WorkstationRun::WaitUntil(
        [&] {
            sent.clear();
            for (const std::string& line : run_.Transcript())
                if (line.find("Manual Update") != std::string::npos)
                    sent.push_back(line);
            return sent.size() > array.sentBefore;
        },
        fromServer ? std::chrono::milliseconds(kReachWait) : kSettleTime);
    if (!run_.IsConnected() || serverDown_ || sent.size() < array.sentBefore)
        return true;
    sent.erase(sent.begin(), sent.begin() + static_cast<std::ptrdiff_t>(array.sentBefore));
    bool value = false;
    bool manual = false;
    for (const std::string& line : sent) {
        const size_t values = line.find(" values");
        if (values == std::string::npos)
            continue;
        value = value || line.find(" " + id + "=", values) != std::string::npos;
        const size_t marks = line.rfind(" manual");
        if (marks != std::string::npos && marks > values) {
            std::istringstream ids(line.substr(marks + 7));
            for (std::string word; ids >> word;)
                manual = manual || word == id;
        }
    }
    // Refused or held: the server read nothing.
    if (!sent.empty() && std::none_of(sent.begin(), sent.end(), [](const std::string& line) {
            return line.find(" values") != std::string::npos;
        }))
        return true;
    if (fromServer && !value && !manual) {
        failure = "\"" + array.command + "\" of \"" + array.clipboard + "\" onto field " + id +
                  ", which showed " + shown + " (manual code " + array.manual + "), sent the server no manual-entry code";
        return false;
    }
    if (!fromServer && !value && manual) {
        failure = "\"" + array.command + "\" of \"" + array.clipboard + "\" onto field " + id +
                  ", which the user had set to " + shown + " already (manual code " + array.manual +
                  "), sent its manual-entry code again";
        return false;
    }
    Checked(fromServer ? "pasting the value a field shows sends its manual-entry code"
                       : "pasting the value the user set sends nothing for the field");
    return true;
}

bool RandomWalk::ItemSelect(std::string& failure) {
    const uint32_t a = Draw();
    TidyUp();
    const std::string print = OpenNamedDialog("Print");
    if (print.empty())
        return true;
    const std::string imageBefore = TextOf(run_, print, PrintDialogLayout::kImageText);
    std::vector<ShownWindow> before = run_.Windows();
    run_.ClickField(print, PrintDialogLayout::kImageSelect);
    std::string select;
    WorkstationRun::WaitUntil(
        [&] {
            select = NewWindow(run_, before, [&](const ShownWindow& w) {
                return HasIds(run_.Fields(w.hwnd), {ItemSelectLayout::kInvert, ItemSelectLayout::kSelectAll,
                                                    ItemSelectLayout::kOk});
            });
            return !select.empty();
        },
        kReachWait);
    const auto closePrint = [&] {
        return !IsShown(print) || PressOnNamedDialog("Print", print, kReachEscapeKey, failure);
    };
    if (select.empty()) {
        if (!IsShownEnabled(print))
            return true;
        failure = "the Print dialog's Image Select opened no Item Select";
        return false;
    }
    // The screens it lists, by the rows Tab stops at: those shown.
    std::vector<std::string> names;
    for (const std::string& id : run_.Ask("tabstops " + select + " " + ItemSelectLayout::kName)) {
        const int row = std::atoi(id.c_str());
        if (row >= ItemSelectLayout::kFirstRow &&
            row < ItemSelectLayout::kFirstRow + ItemSelectLayout::kRows) {
            const std::vector<std::string> title = run_.Ask("fieldtitle " + select + " " + id);
            names.push_back(title.size() == 1 ? title[0] : std::string());
        }
    }
    // More than one page: the last row turns the page.
    if (names.empty() || names.size() >= static_cast<size_t>(ItemSelectLayout::kRows))
        return PressOnNamedDialog("Item Select", select, kReachEscapeKey, failure) && closePrint();
    const std::string all = names.size() == 1 ? names[0] : kAllScreens;
    if (imageBefore != all && IsShownEnabled(select)) {
        failure = "Print shows \"" + imageBefore + "\" with all of" + std::to_string(names.size()) +
                  " screens chosen";
        return false;
    }
    std::string expected = imageBefore;
    int key = kReachEnterKey;
    switch (a % 3) {
    case 0:
        // Taken as it is: all chosen.
        break;
    case 1:
        key = kReachEscapeKey;
        break;
    default:
        // The first unchosen; with it the only one, OK asks for a choice and the dialog stays.
        run_.ClickField(select, ItemSelectLayout::kFirstRow);
        if (names.size() == 1)
            key = kReachEscapeKey;
        else if (names.size() == 2)
            expected = names[1];
        else
            expected = "(" + std::to_string(names.size() - 1) + " Screens)";
        break;
    }
    // Enter's OK with nothing chosen asks for a choice in a box, which takes its own Enter, and
    // the dialog stays.
    if (a % 3 == 2 && names.size() == 1 &&
        !PressOnNamedDialog("Item Select", select, kReachEnterKey, failure))
        return false;
    if (!IsShownEnabled(select))
        return true;
    run_.PressKey(select, key);
    if (!WorkstationRun::WaitUntil([&] { return !IsShown(select); }, kReachWait)) {
        if (!IsShownEnabled(select))
            return true;
        failure = std::string("Item Select did not end on ") + (key == kReachEnterKey ? "Enter" : "Escape");
        return false;
    }
    if (!IsShownEnabled(print))
        return true;
    const std::string imageAfter = TextOf(run_, print, PrintDialogLayout::kImageText);
    if (imageAfter != expected) {
        failure = "after Item Select " + std::string(key == kReachEnterKey ? "Enter" : "Escape") +
                  " Print shows \"" + imageAfter + "\", not \"" + expected + "\"";
        return false;
    }
    Checked(std::string("Item Select ") + (key == kReachEnterKey ? "Enter" : "Escape") +
            (expected == imageBefore ? " leaves Print's screens" : " gives Print its choice"));
    return closePrint();
}

bool RandomWalk::Designer(std::string& failure) {
    const uint32_t a = Draw();
    const uint32_t b = Draw();
    const std::vector<ShownView> quotes = QuoteScreensToWorkOn();
    if (quotes.empty())
        return true;
    const std::optional<ShownView> view = quotes[(a / 11) % quotes.size()];
    const auto order = [&] {
        std::vector<int> ids;
        for (const ShownField& field : run_.Fields(view->hwnd))
            ids.push_back(field.id);
        return ids;
    };
    const std::vector<int> listed = order();
    if (listed.size() < 2)
        return true;
    run_.Ask("post " + view->frame + " " + std::to_string(kEditModeCommand));
    // Edit mode left, as the user leaves it: changes are not kept.
    const auto leave = [&](bool result) {
        if (!HasView(run_, view->hwnd))
            return result;
        run_.Ask("post " + view->frame + " " + std::to_string(kEditModeCommand));
        if (WorkstationRun::WaitUntil(
                [&] {
                    const std::vector<std::string> boxes = run_.Ask("boxes");
                    return Contains(boxes, kSaveChangesQuestion);
                },
                kSettleTime))
            run_.Ask("boxbutton No");
        WorkstationRun::WaitUntil([&] { return run_.Ask("boxes").empty(); }, kReachWait);
        return result;
    };
    // A click selects a field, and Move Selection puts it one place earlier or later in the list.
    const size_t at = 1 + a % (listed.size() - 1);
    const bool up = b % 2 == 0;
    const size_t picked = up ? at : at - 1;
    std::vector<int> moved = listed;
    std::swap(moved[at - 1], moved[at]);
    std::vector<int> now;
    // The frame takes edit mode from its queue, which the click does not wait for: a click that
    // came first selected nothing, and is given again.
    bool reordered = false;
    for (int attempt = 0; attempt < 2 && !reordered && (attempt == 0 || now == listed); ++attempt) {
        std::this_thread::sleep_for(kSettleTime);
        run_.ClickField(view->hwnd, listed[picked]);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        run_.Ask("post " + view->hwnd + " " +
                 std::to_string(up ? kMoveSelectionUpCommand : kMoveSelectionDownCommand));
        reordered = WorkstationRun::WaitUntil([&] { return (now = order()) == moved; }, kReachWait / 2);
    }
    if (!HasView(run_, view->hwnd) || !MainFrameAlone())
        return leave(true);
    if (!reordered) {
        std::string ids;
        for (const int id : now)
            ids += " " + std::to_string(id);
        failure = std::string("Move Selection ") + (up ? "Up" : "Down") + " on field " +
                  std::to_string(listed[picked]) + " in edit mode left the fields in the order" + ids;
        return leave(false);
    }
    Checked(std::string("Move Selection ") + (up ? "Up" : "Down") + " moves the field one place");
    // Default Values shows the X gap confirmed last; Enter keeps a typed one, Escape keeps none.
    const std::vector<ShownWindow> before = run_.Windows();
    run_.Ask("post " + view->hwnd + " " + std::to_string(kDefaultValuesCommand));
    std::string dialog;
    WorkstationRun::WaitUntil(
        [&] {
            dialog =
                NewWindow(run_, before, [](const ShownWindow& w) { return w.title == kDefaultValuesTitle; });
            return !dialog.empty();
        },
        kReachWait);
    if (dialog.empty()) {
        if (!HasView(run_, view->hwnd) || !MainFrameAlone())
            return leave(true);
        failure = "Default Values opened no dialog over the screen in edit mode";
        return leave(false);
    }
    const auto gap = [&] {
        const std::vector<std::string> answer = run_.Ask("item " + dialog + " " + std::to_string(kXGapItem));
        return answer.size() == 1 ? answer[0] : std::string("?");
    };
    const std::string shown = gap();
    if (xGap_ >= 0 && shown != std::to_string(xGap_) && IsShownEnabled(dialog)) {
        failure = "Default Values opened with the X gap " + shown + ", not the " + std::to_string(xGap_) +
                  " confirmed last";
        return leave(false);
    }
    if (xGap_ >= 0)
        Checked("Default Values shows the X gap confirmed last");
    const std::optional<double> was = Number(shown);
    const int wanted = 2 + static_cast<int>(a % 7);
    const bool enter = b % 3 != 0 && was;
    if (enter) {
        for (size_t i = 0; i < shown.size(); ++i)
            run_.PressKey(dialog, kBackspaceKey);
        run_.Ask("type " + dialog + " " + std::to_string(wanted));
        if (!WorkstationRun::WaitUntil([&] { return gap() == std::to_string(wanted); }, kSettleTime)) {
            if (!IsShownEnabled(dialog))
                return leave(true);
            failure = "Default Values shows the X gap \"" + gap() + "\" after " + std::to_string(wanted) +
                      " was typed over " + shown;
            return leave(false);
        }
    }
    run_.PressKey(dialog, enter ? kReachEnterKey : kReachEscapeKey);
    if (!WorkstationRun::WaitUntil([&] { return !IsShown(dialog); }, kReachWait)) {
        if (!IsShownEnabled(dialog))
            return leave(true);
        failure = std::string("Default Values did not end on ") + (enter ? "Enter" : "Escape");
        return leave(false);
    }
    Checked(std::string("Default Values ") + (enter ? "Enter" : "Escape") + " ends it");
    xGap_ = enter ? wanted : static_cast<int>(was.value_or(-1));
    return leave(true);
}

} // namespace TheTovrik::e2e

#pragma once

#include "e2e/WorkstationRun.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik::e2e {

// A seeded random walk over the running program and the test server: each step is one user
// action or one server event, and after each the program must still answer its control line with
// nothing reported by the sanitizers. The seed fixes every choice, so a walk that fails is run again
// the same way from its seed (with the timing of the machine it runs on).
class RandomWalk {
public:
    // Around the steps that found the hardest faults, to tell a new fault from an old one come
    // back: an editor or a Print or Send dialog left open while the server changes the image under
    // it, an editor closed by its close box or by a click elsewhere, Apply & Reconnect.
    enum class Reach { Everything, AroundOpenFaults };

    RandomWalk(WorkstationRun& run, uint64_t seed, Reach reach = Reach::Everything);

    // Starts the server and the program and logs on; false with the reason in `failure`.
    bool Start(std::string& failure);
    // Takes the steps; false with the reason (and the step it failed at) in `failure`.
    bool Walk(int steps, std::string& failure);

    uint64_t GetSeed() const { return seed_; }
    int GetSteps() const { return steps_; }
    // How often each kind of step was taken.
    const std::map<std::string, int>& GetCounts() const { return counts_; }
    // "seed S: N steps; kind count, ..." for the figures of a soak.
    std::string Figures() const;
    // What the keyboard steps found checkable and checked, by what, with how often: a step whose
    // dialog did not open, or that a box of the session came over, checks nothing.
    const std::map<std::string, int>& GetChecks() const { return checks_; }

    // A dialog the walk ends by the keyboard, and what each key must do to it.
    struct KeyedDialog;

    // What the server is started with: its commands file and a slow update script.
    std::vector<std::string> ServerArguments() const;

private:
    // The step's own checks; the common ones follow every step.
    bool Step(const std::string& kind, std::string& failure);
    // What every step must leave: a program that answers, no sanitizer report, no crash report.
    bool Healthy(std::string& failure);
    // A logon dialog the program shows is answered, as the user does after a reconnection.
    void AnswerLogon();
    std::string LogonDialog();
    bool ServerCommand(const std::string& command, std::string& failure);
    // What the server does as the user confirms the quit: it goes on answering, stops reading and
    // answering (its connection kept open), or drops the connection so that the session connects
    // again. The program must end all the same, within seconds unless the server answers.
    enum class QuitWhile { Answering, Stalled, Reconnecting };
    bool QuitAndStartAgain(QuitWhile server, std::string& failure);
    bool ApplyAndReconnect();
    // A random screen's minimise box clicked: with the main window alone taking input, the screen
    // becomes its caption bar in the image area, or a minimised one comes back.
    bool MinimiseOrRestore(std::string& failure);
    // After the frame's minimise the screen in use, which the main frame's commands reach, is a
    // shown one of the tab, or the minimised one when none is shown.
    bool ActiveAfterMinimise(const std::string& frame, std::string& failure);
    // The main window un-maximised to a drawn size and maximised again: the caption bars stay in
    // the image area along its bottom, those of its bottom row in their places there where they fit.
    bool BarsFollowTheArea(std::string& failure);
    bool OpenAndDismissEditor();
    // The editor the window's field list has open, waited for; empty when none opens.
    std::string OpenedEditor(const std::string& window, std::chrono::milliseconds wait);
    bool TypeIntoAField();
    // mayClose false: always left open.
    bool OpenDialogAndCancel(int command, bool mayClose);
    // A spell of the server: its commands now, and those that end it after a drawn number of
    // steps; none begins while another lasts or the server is down.
    bool BeginSpell(uint32_t draw, const std::vector<std::string>& begin, std::vector<std::string> end,
                    std::string& failure);
    bool EndSpell(std::string& failure);
    bool StartServerAgain(std::string& failure);

    // The keyboard in dialogs (RandomWalkKeys.cpp). A dialog of the table opened as the user opens
    // it and ended with Enter or Escape; the checks fail the step only where the dialog was the
    // one taking the keys, so that a box of the session coming over it is not a fault.
    bool DialogKey(std::string& failure);
    // A dialog of fields opened: Tab goes round its fields in the order of its layout's rows.
    bool DialogTab(std::string& failure);
    // A click or key on a live screen behind a modal dialog changes nothing there and sends nothing.
    bool InputBehindADialog(std::string& failure);
    // Opens the table's dialog; its window, empty when it did not open (not a fault).
    std::string OpenKeyedDialog(const KeyedDialog& dialog);
    // The same for the table's dialog of that name, and a key pressed on it.
    std::string OpenNamedDialog(const std::string& name);
    bool PressOnNamedDialog(const std::string& name, const std::string& window, int key, std::string& failure);
    // Presses the key on the dialog; a box the key opens is answered with the same key and must
    // end by it. False with the reason when the dialog did not end as it should. Escape takes away
    // a keyboard mark the user moved (markedByUser) before it cancels.
    bool PressOnDialog(const KeyedDialog& dialog, const std::string& window, int key, std::string& failure,
                       bool markedByUser = false);
    // Ensures two workspaces saved under names of the walk's own, so that Load Workspace asks
    // which one to load (with one it loads it without asking).
    void SaveTwoWorkspaces();

    // The windows the walk reaches only by the way a user does (RandomWalkReach.cpp). A print into
    // a PDF file: the status window it shows while it prints, as it was when the print ended.
    bool PrintStatus(std::string& failure);
    // The buttons screen's caption button opens the image status window, which shows the status
    // the server sent and sends a description the user changed.
    bool ImageStatus(std::string& failure);
    // A field's context menu and its array commands' Copy/Paste Settings dialog.
    bool CopyPaste(std::string& failure);
    // The Print dialog's Image Select: the choice shows in the Print dialog.
    bool ItemSelect(std::string& failure);
    // A quote screen in edit mode: Move Selection moves a clicked field one place in the list, and
    // Default Values shows the X gap the user confirmed last; edit mode is left without saving.
    bool Designer(std::string& failure);
    // The live views of the screen; where there is none, one is opened as at start-up and waited for.
    std::vector<ShownView> LiveViewsOf(int screen);
    // The live quote screens for a step, after what an earlier step left open is ended; none when a
    // dialog or box stays, or no quote screen could be opened.
    std::vector<ShownView> QuoteScreensToWorkOn();
    // The main window alone takes input: no dialog or box open.
    bool MainFrameAlone();
    // The workspace tab in front shows a screen, which Print and Send act on.
    bool ScreenInFront();
    // As a user about to do something else: an editor, dialog or box an earlier step left open is
    // ended by Escape (the logon dialog is left to be answered).
    void TidyUp();
    // Answers each box that came meanwhile with its key, for a while; false when one stays.
    bool AnswerBoxes(const std::vector<ShownWindow>& before, int key, std::string& failure, const std::string& what,
                     int* answered = nullptr);
    // What the server made of the manual updates it received after the first `before`, waited for:
    // none came, it read the values of none (it refused or holds them), those it read hold the
    // value ("<id>=<text>") or lack it. The last one received goes into `last`.
    enum class Sent { Nothing, Unread, Holds, Lacks };
    Sent ManualUpdatesSince(size_t before, const std::string& value, std::string& last);
    // An array command of a field's context menu, as the walk gave it.
    struct ArrayCommand;
    // After its Copy/Paste Settings: a copy put the texts of as many fields as the cells asked on
    // the clipboard, from the field clicked on, fewer only where it said it ran out; a paste of a
    // number onto a price sent it to the server.
    bool DidAsAsked(const ArrayCommand& array, std::string& failure);
    bool PastedAsAsked(const ArrayCommand& array, std::string& failure);
    // A paste onto a price that showed the value pasted already.
    bool PastedItsOwnValue(const ArrayCommand& array, const std::string& shown, std::string& failure);

    // The window is shown and takes input: no other modal window over it.
    bool IsShownEnabled(const std::string& window);
    // The options hub, back once the dialog its button opened has ended, is ended by Escape.
    bool EscapeTheHubBack(const KeyedDialog& dialog, std::string& failure);
    bool IsShown(const std::string& window);
    void Checked(const std::string& what) { ++checks_[what]; }
    // Transcript lines that hold the text.
    size_t CountTranscript(const std::string& text) const;
    // Workspaces the server was asked for, the list of them left out.
    size_t CountWorkspaceLoads() const;

    // The screen's latest version at the server.
    int Version(int screen) const;
    std::string RandomView(bool frame);
    // A shown window, the main frame included.
    std::string RandomWindow();
    uint32_t Draw() { return static_cast<uint32_t>(random_()); }

    WorkstationRun& run_;
    const uint64_t seed_;
    const Reach reach_;
    std::mt19937_64 random_;
    // TOVRIK_WALK_TRACE set: each step and its time on standard error.
    const bool trace_;
    int steps_ = 0;
    int commandsSent_ = 0;
    std::string mainFrame_;
    std::map<std::string, int> counts_;
    std::map<std::string, int> checks_;
    // The screens the server defined anew, by their latest version.
    std::map<int, int> versions_;
    // Steps left of the spell under way, and what ends it; an outage ends by starting the server.
    int spellSteps_ = 0;
    std::vector<std::string> spellEnd_;
    bool serverDown_ = false;
    // Steps a logon dialog is left unanswered.
    int unansweredSteps_ = 0;
    // Logons answered: every other one takes the dialog's Connect by Enter instead of a click.
    int logons_ = 0;
    // Quits confirmed: each chooses Quit again while it waits, the ways taken in turn (not drawn,
    // so that the walk's later draws stay as they were).
    int quits_ = 0;
    // The workspaces the walk saved at the server that runs now.
    std::set<std::string> savedWorkspaces_;
    // The cells of the array copies and pastes the user last confirmed: the program's, for as long
    // as it runs.
    int copyPasteCells_ = 0;
    int prints_ = 0;
    // The designer's X gap the user confirmed last, kept in the profile; -1 until seen.
    int xGap_ = -1;
    // Descriptions the walk typed into the image status window.
    int descriptions_ = 0;
    // The running images were last given to another user, not taken back.
    bool rivalOwns_ = false;
};

// The windows shown now that were not before, enabled, that the test accepts; empty when none.
std::string NewWindow(WorkstationRun& run, const std::vector<ShownWindow>& before,
                      const std::function<bool(const ShownWindow&)>& accept);
// Whether the fields hold every id.
bool HasIds(const std::vector<ShownField>& fields, const std::vector<int>& ids);
bool IsHwndIn(const std::vector<ShownWindow>& windows, const std::string& hwnd);

// The seeds of a run: TOVRIK_WALK_SEED names one to replay, else the fixed set.
std::vector<uint64_t> WalkSeeds(const std::vector<uint64_t>& fixed);
// TOVRIK_WALK_STEPS, else the default.
int WalkSteps(int fallback);
// Everything; around the old faults with TOVRIK_WALK_SAFE=1.
RandomWalk::Reach WalkReach();

} // namespace TheTovrik::e2e

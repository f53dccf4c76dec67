#include "e2e/E2eSteps.h"
#include "e2e/WorkstationRun.h"

#include "dialogs/MessageBoxLayout.h"
#include "dialogs/OpenImageLayouts.h"
#include "common/BuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

constexpr int kQuoteScreenId = 42;
constexpr int kFileOpenCommand = 57600;
constexpr const char* kAllRestored = "All images were restored";
constexpr int kLastPrice = 12;
constexpr int kVolume = 13;
constexpr int kBidPrice = 10;
constexpr int kRestoreEnterKey = 0x0D;
constexpr const char* kNotSent = "The screen is not open at the server: the change was not sent";

// The server runs the commands a test appends to a file, and moves the quotes only when told to.
class ServerWithCommands {
public:
    explicit ServerWithCommands(WorkstationRun& run) : run_(run) {}

    bool Start() {
        return run_.StartServer({"--updates", std::string(TOVRIK_FIXTURES_DIR) + "/screens/quotes.updates",
                                 "--tick-ms", "3600000", "--commands", run_.Folder() + "/commands"});
    }
    // Runs the command and gives its answer; empty when none came.
    std::string Run(const std::string& command) {
        {
            std::ofstream file(run_.Folder() + "/commands", std::ios::app);
            file << command << "\n";
        }
        ++sent_;
        std::vector<std::string> answers;
        WorkstationRun::WaitUntil([&] {
            answers = Lines(ReadWholeFile(run_.Folder() + "/commands.done"));
            return answers.size() >= sent_;
        });
        return answers.size() >= sent_ ? answers[sent_ - 1] : std::string();
    }

private:
    WorkstationRun& run_;
    size_t sent_ = 0;
};

std::vector<ShownView> LiveViews(WorkstationRun& run) {
    std::vector<ShownView> live;
    for (const ShownView& view : run.Views())
        if (view.screenId == kQuoteScreenId && view.updates > 0)
            live.push_back(view);
    return live;
}

// The server started with its command file and the program showing a live quote screen.
void StartQuoteWithCommands(WorkstationRun& run, ServerWithCommands& server, ShownView& view) {
    ASSERT_TRUE(server.Start()) << run.ServerOutput();
    ASSERT_TRUE(run.StartProgram({"-openScreen", "42:1"})) << run.ProgramOutput();
    LogOn(run);
    std::vector<ShownView> views;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return (views = LiveViews(run)).size() == 1; }))
        << ::testing::PrintToString(run.Ask("views"));
    view = views[0];
}

// The server restarted with the restore's request left unanswered, so that the restore after the
// reconnection lasts until the test releases it.
void HoldTheRestore(WorkstationRun& run, ServerWithCommands& server) {
    const size_t opensBefore = CountLines(run.Transcript(), "Open Image");
    ASSERT_EQ(server.Run("hold"), "ok");
    ASSERT_EQ(server.Run("restart keep"), "ok");
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
        return run.IsConnected() && CountLines(run.Transcript(), "Open Image") > opensBefore;
    })) << "the restore's open request after the reconnection: " << ::testing::PrintToString(run.Transcript());
}

// The open-image dialog shown by File > Open.
std::string ShowOpenDialog(WorkstationRun& run) {
    return DialogOfCommand(run, kFileOpenCommand, {OpenDialogLayout::kCreateNew, OpenDialogLayout::kFirstScreen},
                           "the open-image dialog");
}

// Picks the quote screen in the open-image dialog and creates a new image of it.
void CreateQuoteScreenIn(WorkstationRun& run, const std::string& dialog) {
    int quote = 0;
    for (const ShownField& field : run.Fields(dialog))
        if (field.id >= OpenDialogLayout::kFirstScreen &&
            field.id < OpenDialogLayout::kFirstScreen + OpenDialogLayout::kScreenButtons &&
            field.text.find("Quotes") != std::string::npos && field.text.find("Wide") == std::string::npos)
            quote = field.id;
    ASSERT_NE(quote, 0) << "the quote screen's button";
    ASSERT_TRUE(run.ClickField(dialog, quote));
    ASSERT_TRUE(run.ClickField(dialog, OpenDialogLayout::kCreateNew));
}

// The open-image dialog stays up while the restore after a reconnection ends and takes its view
// manager with it; creating a screen in the dialog then opens it.
TEST(RestoreAndUpdatesE2eTest, CreateNewScreenInAnOpenDialogOpenedDuringARestoreOpensTheScreen) {
    WorkstationRun run;
    ServerWithCommands server(run);
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartQuoteWithCommands(run, server, view));
    ASSERT_NO_FATAL_FAILURE(HoldTheRestore(run, server));

    const std::string dialog = ShowOpenDialog(run);
    ASSERT_FALSE(dialog.empty());
    EXPECT_FALSE(Contains(run.Status(), kAllRestored)) << "the restore ended before the dialog opened";

    ASSERT_NE(server.Run("release"), "0");
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Status(), kAllRestored); }))
        << "the restore's end: " << ::testing::PrintToString(run.Status());

    ASSERT_NO_FATAL_FAILURE(CreateQuoteScreenIn(run, dialog));
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return LiveViews(run).size() == 2; }))
        << "a second live quote view: " << ::testing::PrintToString(run.Ask("views")) << "\n"
        << run.ProgramOutput();
    ASSERT_TRUE(run.IsProgramRunning()) << run.ProgramOutput();
    Quit(run);
}

// A price typed while the restore after a reconnection reopens the screen cannot reach the
// server: the program says so, and the screen shows the server's price once it is open again,
// instead of the edit vanishing without a word.
TEST(RestoreAndUpdatesE2eTest, APriceTypedWhileTheRestoreReopensTheScreenIsSaidNotToBeSent) {
    WorkstationRun run;
    ServerWithCommands server(run);
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartQuoteWithCommands(run, server, view));
    const std::string serverPrice = run.Field(view.hwnd, kBidPrice).value_or(ShownField{}).text;
    ASSERT_NO_FATAL_FAILURE(HoldTheRestore(run, server));
    const size_t sentBefore = CountLines(run.Transcript(), "Manual Update");
    ASSERT_TRUE(run.TypeIntoField(view.hwnd, kBidPrice, "7.5"));
    std::string box;
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        box = WindowWithFields(run, {MessageBoxLayout::kText});
        return !box.empty();
    })) << "a box saying the price was not sent: "
        << ::testing::PrintToString(run.Ask("windows"));
    if (!box.empty()) {
        EXPECT_EQ(run.Field(box, MessageBoxLayout::kText).value_or(ShownField{}).text, kNotSent);
        run.PressKey(box, kRestoreEnterKey);
    }

    ASSERT_NE(server.Run("release"), "0");
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return Contains(run.Status(), kAllRestored); }))
        << "the restore's end: " << ::testing::PrintToString(run.Status());
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] {
        return run.Field(view.hwnd, kBidPrice).value_or(ShownField{}).text == serverPrice;
    })) << "the server's price back: "
        << run.Field(view.hwnd, kBidPrice).value_or(ShownField{}).text;
    EXPECT_EQ(CountLines(run.Transcript(), "Manual Update"), sentBefore);
    Quit(run);
}

// Two quote screens, each on an image of its own, and the server restarted without them: on the
// logon again the restore asks for each image back, and the server leaves the first request
// unanswered. That request lapses and the box names its screen, which has gone by the time the
// box is up, rather than left open and dead; the other screen goes on.
TEST(RestoreAndUpdatesE2eTest, AScreenWhoseRestoreLapsedHasGoneWhenTheBoxNamesItAndTheOtherGoesOn) {
    constexpr const char* kLapsed = "Request Timed Out";
    WorkstationRun run;
    ServerWithCommands server(run);
    ShownView first;
    ASSERT_NO_FATAL_FAILURE(StartQuoteWithCommands(run, server, first));
    const std::string dialog = ShowOpenDialog(run);
    ASSERT_FALSE(dialog.empty());
    ASSERT_NO_FATAL_FAILURE(CreateQuoteScreenIn(run, dialog));
    std::vector<ShownView> views;
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return (views = LiveViews(run)).size() == 2; }))
        << "a second live quote screen: " << ::testing::PrintToString(run.Ask("views"));
    ASSERT_NE(views[0].title, views[1].title);
    // Long enough for the answered request's answer on a busy machine, short enough for a test.
    ASSERT_EQ(run.Ask("restoretimeout 10"), std::vector<std::string>{"OK"});

    ASSERT_EQ(server.Run("unanswered image 106"), "ok");
    ASSERT_EQ(server.Run("restart forget"), "ok");
    std::string box;
    ASSERT_TRUE(WorkstationRun::WaitUntil(
        [&] {
            for (const std::string& shown : run.Ask("boxes"))
                if (shown.find(kLapsed) != std::string::npos)
                    box = shown;
            return !box.empty();
        },
        std::chrono::seconds(60)))
        << "the restore's box of the lapsed screen: " << ::testing::PrintToString(run.Ask("boxes"))
        << ::testing::PrintToString(run.Transcript());
    // The restore closed the screen before it showed the box.
    const std::vector<ShownView> shown = run.Views();
    EXPECT_EQ(CountLines(run.Transcript(), "Restore Image"), 2u)
        << ::testing::PrintToString(run.Transcript());
    EXPECT_TRUE(Contains(Lines(ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log")),
                         std::string(kLapsed) + ": "));
    // The box names the lapsed screen by its title, followed by what failed.
    const auto named = [&](const ShownView& view) {
        return box.find(view.title + kLapsed) != std::string::npos;
    };
    ASSERT_EQ(std::count_if(views.begin(), views.end(), named), 1) << box;
    const ShownView other = named(views[0]) ? views[1] : views[0];
    ASSERT_EQ(shown.size(), 1u) << "the lapsed screen still open under the box " << box << ": "
                                << ::testing::PrintToString(run.Ask("views"));
    EXPECT_EQ(shown[0].frame, other.frame);
    ASSERT_EQ(run.Ask("boxbutton OK"), std::vector<std::string>{"OK"});

    const auto updatesOfOther = [&] {
        for (const ShownView& view : run.Views())
            if (view.frame == other.frame)
                return view.updates;
        return -1;
    };
    ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return updatesOfOther() > 0; }))
        << "the other screen live again: " << ::testing::PrintToString(run.Ask("views"));
    const int before = updatesOfOther();
    run.StepServerUpdates();
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return updatesOfOther() > before; }))
        << "the other screen's next update: " << ::testing::PrintToString(run.Ask("views"));
    EXPECT_EQ(run.Views().size(), 1u) << ::testing::PrintToString(run.Ask("views"));
    EXPECT_TRUE(run.Ask("boxes").empty()) << ::testing::PrintToString(run.Ask("boxes"));
    Quit(run);
}

// A server whose definition of the volume differs from the screen's sends it as a double in every
// full update: the screen shows itself stale, the prices of that update and every later update
// apply, and the full update is asked for again at a growing interval, not once per update,
// until one applies whole.
TEST(RestoreAndUpdatesE2eTest, AFullUpdateWithAMistypedFieldMarksTheScreenStaleAndTheRestStaysLive) {
    WorkstationRun run;
    ServerWithCommands server(run);
    ShownView view;
    ASSERT_NO_FATAL_FAILURE(StartQuoteWithCommands(run, server, view));
    ASSERT_EQ(run.Ask("stale " + view.frame), std::vector<std::string>{"0"});
    const auto requests = [&] { return CountLines(run.Transcript(), "Request Full Update"); };
    const auto last = [&] { return run.Field(view.hwnd, kLastPrice).value_or(ShownField{}).text; };

    ASSERT_EQ(server.Run("mistype " + std::to_string(kVolume)), "1");
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("stale " + view.frame) == std::vector<std::string>{"1"}; }))
        << "the stale mark after the refused full update";

    // Ten updates in sequence apply while the full update waits for its retry.
    const size_t asked = requests();
    for (int step = 0; step < 10; ++step) {
        const std::string before = last();
        run.StepServerUpdates();
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return last() != before; })) << "update " << step;
    }
    EXPECT_LE(requests(), asked + 2) << ::testing::PrintToString(run.Transcript());

    // Asked again, each time after a longer wait.
    std::vector<std::chrono::steady_clock::time_point> at;
    for (size_t next = requests() + 1; at.size() < 3; ++next) {
        ASSERT_TRUE(WorkstationRun::WaitUntil([&] { return requests() >= next; })) << "retry " << next;
        at.push_back(std::chrono::steady_clock::now());
    }
    EXPECT_GT(at[2] - at[1], at[1] - at[0]);
    EXPECT_EQ(run.Ask("stale " + view.frame), std::vector<std::string>{"1"});

    // A server that sends the field as its type again: the next retry applies whole.
    ASSERT_EQ(server.Run("mistype 0"), "0");
    EXPECT_TRUE(WorkstationRun::WaitUntil([&] { return run.Ask("stale " + view.frame) == std::vector<std::string>{"0"}; },
                                          std::chrono::seconds(60)))
        << "the stale mark gone after a whole full update";
    EXPECT_NE(ReadWholeFile(run.Folder() + "/state/TheTOVRIK/TovrikWorkstation.log")
                  .find("a malformed full update of image"),
              std::string::npos);
    Quit(run);
}

} // namespace
} // namespace TheTovrik::e2e

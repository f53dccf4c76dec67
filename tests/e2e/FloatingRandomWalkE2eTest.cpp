#include "e2e/E2eSteps.h"
#include "e2e/FloatingSteps.h"
#include "e2e/RandomWalk.h"
#include "e2e/WorkstationRun.h"

#include "support/FixtureScreens.h"
#include "support/InputScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// Its own namespace: the e2e sources compile as one unit.
namespace TheTovrik::e2e::floating_walk {
namespace {

namespace Screens = testing::FixtureScreens;
using namespace floating;

// The walks CI takes; a seed that once found a fault stays here, walked past the step that found it.
struct KeptWalk {
    uint64_t seed;
    int steps;
};
const KeptWalk kKeptWalks[] = {{1, 60},  {2, 60},  {10, 60},  {19, 60},  {22, 60},  {57, 60},  {62, 120},
                               {65, 120}, {69, 60}, {86, 120}, {88, 90}, {99, 100}, {130, 60}};
constexpr int kStepsPerSeed = 60;

// TOVRIK_WALK_SEED walks that seed alone, TOVRIK_WALK_STEPS sets the length of every walk.
std::vector<KeptWalk> Walks() {
    std::vector<KeptWalk> walks;
    const std::vector<uint64_t> replayed = WalkSeeds({});
    if (!replayed.empty()) {
        const auto kept = std::find_if(std::begin(kKeptWalks), std::end(kKeptWalks),
                                       [&](const KeptWalk& walk) { return walk.seed == replayed.front(); });
        walks.push_back({replayed.front(), WalkSteps(kept != std::end(kKeptWalks) ? kept->steps : kStepsPerSeed)});
        return walks;
    }
    for (const KeptWalk& walk : kKeptWalks)
        walks.push_back({walk.seed, WalkSteps(walk.steps)});
    return walks;
}

void PrintTo(const KeptWalk& walk, std::ostream* out) {
    *out << "seed " << walk.seed << ", " << walk.steps << " steps";
}
constexpr int kScreenKinds[] = {Screens::kSpinScreen, Screens::kQuoteScreen, Screens::kChartScreen,
                                Screens::kBlotterScreen, Screens::kGridScreen};
// The walk keeps to the first tabs, so that they hold several screens each.
constexpr int kTabs = 3;
// Steps the window manager is held for at most: it acts on what it kept before the walk goes on.
constexpr int kHeldStepsAtMost = 3;

// A seeded walk through floating mode under the window manager: each step one of the program's,
// the user's or the window manager's, drawn from what can be done to the screens as they are. After
// each step every screen agrees with its X window, and what the walk knows for certain holds: a
// screen minimised stays so until something brings it back (tab round trips, Last and a load of
// the workspace included), a tab switch or a restart leaves each screen's normal place as it was,
// and a normal screen moved is where it was moved.
// Now and then the window manager is held, as on a busy machine, for a few of the program's and
// the user's steps: the X windows are judged once it has run again and done what it kept, and a
// screen moved meanwhile is where it was last moved.
class FloatingWalk {
public:
    FloatingWalk(Path& path, uint64_t seed)
        : path_(path), random_(seed), trace_(std::getenv("TOVRIK_WALK_TRACE") != nullptr) {}

    void Walk(int steps) {
        const auto began = std::chrono::steady_clock::now();
        for (int i = 1; i <= steps; ++i) {
            const Step step = Draw();
            const std::string what = "step " + std::to_string(i) + " (" + Described(step) + ")";
            if (trace_)
                std::fprintf(stderr, "floating walk %s at %lld ms\n", what.c_str(),
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        std::chrono::steady_clock::now() - began)
                                                        .count()));
            SCOPED_TRACE(what);
            ++counts_[NameOf(step.what)];
            taken_ = i;
            TakeAndJudge(step, what);
            if (::testing::Test::HasFatalFailure())
                return;
            if (trace_)
                std::fprintf(stderr, "floating walk screens:%s\n", ScreensNow().c_str());
        }
        // The program's quit is not the window manager's to hold up.
        if (path_.windowManagerHeld_)
            TakeAndJudge({Do::WmLetGo}, "the walk's end (" + Described(Step{Do::WmLetGo}) + ")");
    }

    // "N steps; kind count, ...".
    std::string Figures() const {
        std::string text = std::to_string(taken_) + " steps; ";
        for (const auto& [kind, count] : counts_)
            text += (text.ends_with("; ") ? "" : ", ") + kind + " " + std::to_string(count);
        return text;
    }

private:
    struct Seen {
        int screen;
        bool inFront;
        Held held;
    };

    std::vector<Seen> Look() {
        std::vector<Seen> seen;
        for (const ShownView& view : path_.run_.Views()) {
            if (const std::optional<Held> held = HeldOf(path_.run_, view.frame))
                seen.push_back({view.screenId, view.tab == kTabNames[path_.front_], *held});
        }
        return seen;
    }

    uint32_t Next(uint32_t below) { return static_cast<uint32_t>(random_() % below); }

    void TakeAndJudge(const Step& step, const std::string& what) {
        TakeAndExpect(step);
        // A window manager held does nothing the program asks: the two agree once it runs again.
        if (!::testing::Test::HasFatalFailure() && !path_.windowManagerHeld_)
            path_.AllAgree(what);
        if (!::testing::Test::HasFatalFailure())
            Expectations(step);
        if (::testing::Test::HasFatalFailure()) {
            FAIL() << "after " << what << ", tab " << kTabNames[path_.front_] << " in front"
                   << (path_.windowManagerHeld_ ? ", the window manager held" : "") << ":" << ScreensNow();
        }
    }

    // A step that can be taken now; the kinds by weight, one that cannot be taken drawn again.
    Step Draw() {
        const std::vector<Seen> seen = Look();
        const auto pick = [&](const std::function<bool(const Seen&)>& fits) -> std::optional<int> {
            std::vector<int> screens;
            for (const Seen& s : seen)
                if (s.inFront && fits(s))
                    screens.push_back(s.screen);
            if (screens.empty())
                return std::nullopt;
            return screens[Next(static_cast<uint32_t>(screens.size()))];
        };
        const auto any = [](const Seen&) { return true; };
        const auto down = [](const Seen& s) { return s.held.minimised; };
        const auto up = [](const Seen& s) { return !s.held.minimised; };
        static constexpr Do kKinds[] = {Do::Open,    Do::Open,       Do::Open,     Do::Move,          Do::Move,
                                        Do::MinimiseByBox, Do::MinimiseByBox, Do::Maximise, Do::Restore,
                                        Do::Restore, Do::WmMove,     Do::WmMove,   Do::WmSize,        Do::WmIconify,
                                        Do::WmIconify, Do::WmActivate, Do::WmActivate, Do::Tab,       Do::Tab,
                                        Do::Tab,     Do::Save,       Do::Load,     Do::Restart,       Do::WmHold};
        // What needs no window manager: its own actions wait for it, and the dialogs of a save,
        // a load and a logon for it to give them the keyboard.
        static constexpr Do kKindsWhileHeld[] = {Do::Open, Do::Open,          Do::Move,    Do::Move,
                                                 Do::MinimiseByBox, Do::Restore, Do::Tab, Do::WmLetGo};
        if (path_.windowManagerHeld_ && heldSteps_ >= kHeldStepsAtMost)
            return {Do::WmLetGo};
        for (;;) {
            const Do kind = path_.windowManagerHeld_ ? kKindsWhileHeld[Next(std::size(kKindsWhileHeld))]
                                                     : kKinds[Next(std::size(kKinds))];
            const int x = 20 + 20 * static_cast<int>(Next(34));
            // Below the toolbar window along the top of the screen: a screen taken up over it
            // comes back from Last, and from a load, just below it.
            const int y = 100 + 20 * static_cast<int>(Next(20));
            std::optional<int> screen;
            switch (kind) {
            case Do::Open: {
                std::vector<int> closed;
                for (int kindOfScreen : kScreenKinds)
                    if (std::none_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.screen == kindOfScreen; }))
                        closed.push_back(kindOfScreen);
                if (closed.empty())
                    continue;
                const int chosen = closed[Next(static_cast<uint32_t>(closed.size()))];
                // One in three is moved by the program as soon as its frame is there.
                return Next(3) == 0 ? Step{Do::OpenAndMove, chosen, x, y} : Step{Do::Open, chosen};
            }
            case Do::Move:
                // A maximised screen is neither dragged nor sized; a load moves it to its record's
                // normal place, and the walk's move would give it the screen's size.
                screen = pick([](const Seen& s) { return !s.held.maximised; });
                break;
            case Do::MinimiseByBox:
            case Do::WmIconify:
            case Do::WmMove:
                screen = pick(up);
                break;
            case Do::WmSize:
                if ((screen = pick(up)))
                    return {kind, *screen, 200 + 20 * static_cast<int>(Next(21)), 150 + 20 * static_cast<int>(Next(16))};
                continue;
            case Do::Maximise:
            case Do::WmActivate:
                screen = pick(any);
                break;
            case Do::Restore:
                screen = pick(down);
                break;
            case Do::Tab:
                return {kind, 0, static_cast<int>((path_.front_ + 1 + Next(kTabs - 1)) % kTabs)};
            case Do::Load:
                if (!saved_)
                    continue;
                return {kind};
            case Do::Restart:
            case Do::Save:
                // The start loads "Last" after the logon, closing what it does not hold: with no
                // screen there is nothing to wait for that tells the load is over. With none there
                // is no workspace to save.
                if (seen.empty())
                    continue;
                return {kind};
            default:
                return {kind};
            }
            if (screen)
                return {kind, *screen, x, y};
        }
    }

    // Each screen as the program holds it and as the X server shows it.
    std::string ScreensNow() {
        std::string text;
        for (const ShownView& view : path_.run_.Views()) {
            const std::optional<Held> held = HeldOf(path_.run_, view.frame);
            text += "\n  " + Described(view, held, held ? path_.x_.State(held->xid) : XState{});
        }
        return text;
    }

    std::optional<Held> HeldOfScreen(int screen) {
        return HeldOf(path_.run_, path_.ViewOf(screen).frame);
    }

    void NoteEveryScreen() {
        path_.noted_.clear();
        for (const Seen& s : Look())
            path_.noted_[s.screen] = s.held.normal;
    }

    void TakeAndExpect(const Step& step) {
        WorkstationRun& run = path_.run_;
        movedTo_.reset();
        if (step.what == Do::Move || step.what == Do::WmMove) {
            const std::optional<Held> before = HeldOfScreen(step.screen);
            ASSERT_TRUE(before.has_value());
            if (!before->minimised && !before->maximised)
                movedTo_ = step;
        }
        if (step.what == Do::OpenAndMove)
            movedTo_ = step;
        if (path_.windowManagerHeld_ && step.what != Do::WmLetGo) {
            ++heldSteps_;
            if (movedTo_)
                movedWhileHeld_[step.screen] = *movedTo_;
            else if (step.what == Do::Move)
                movedWhileHeld_.erase(step.screen);
        }
        if (step.what == Do::Restart || step.what == Do::Tab)
            NoteEveryScreen();
        if (step.what == Do::Maximise) {
            // Toggle Zoom acts on the screen in use: the window manager brings the drawn one up first.
            ASSERT_NO_FATAL_FAILURE(floating::Take(path_, {Do::WmActivate, step.screen}));
            const std::string frame = path_.ViewOf(step.screen).frame;
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                const std::vector<std::string> answer = run.Ask("activeframe");
                std::string active;
                std::string target;
                if (answer.size() == 1)
                    std::istringstream(answer[0]) >> active >> target;
                return target == frame;
            })) << "screen " << step.screen << " in use once the window manager brought it up: "
                << ::testing::PrintToString(run.Ask("activeframe")) << ", its frame " << frame;
        }
        ASSERT_NO_FATAL_FAILURE(floating::Take(path_, step));
        switch (step.what) {
        case Do::MinimiseByBox:
        case Do::WmIconify:
            minimised_.insert(step.screen);
            break;
        case Do::Restore:
        case Do::Maximise:
            minimised_.erase(step.screen);
            break;
        case Do::WmActivate:
            minimised_.erase(step.screen);
            ASSERT_NO_FATAL_FAILURE(
                path_.WaitHeld(step.screen, [](const Held& h) { return !h.minimised; }, "brought up"));
            break;
        case Do::WmHold:
            heldSteps_ = 0;
            break;
        case Do::Save:
            Saved(false);
            break;
        case Do::Restart:
            // The quit saved "Last" as it was.
            Saved(true);
            break;
        case Do::Load: {
            ASSERT_TRUE(WorkstationRun::WaitUntil([&] {
                std::set<std::pair<int, std::string>> shown;
                for (const ShownView& view : run.Views()) {
                    if (view.updates == 0)
                        return false;
                    shown.insert({view.screenId, view.tab});
                }
                return shown == savedScreens_;
            })) << "the screens of the workspace saved: " << ::testing::PrintToString(run.Ask("views"));
            minimised_ = savedMinimised_;
            path_.noted_ = savedNoted_;
            break;
        }
        default:
            break;
        }
    }

    // restarted: the quit saved the places noted before it.
    void Saved(bool restarted) {
        saved_ = true;
        savedScreens_.clear();
        for (const ShownView& view : path_.run_.Views())
            savedScreens_.insert({view.screenId, view.tab});
        savedMinimised_ = minimised_;
        if (!restarted)
            NoteEveryScreen();
        savedNoted_ = path_.noted_;
    }

    void Expectations(const Step& step) {
        for (int screen : minimised_) {
            ASSERT_NO_FATAL_FAILURE(floating::Take(path_, {Do::ExpectMinimised, screen}));
        }
        if (movedTo_) {
            ASSERT_NO_FATAL_FAILURE(floating::Take(path_, {Do::ExpectAt, movedTo_->screen, movedTo_->x, movedTo_->y}));
        }
        // Where the window manager, let go, put the screens the program moved while it was held.
        if (step.what == Do::WmLetGo) {
            for (const auto& [screen, moved] : movedWhileHeld_) {
                ASSERT_NO_FATAL_FAILURE(floating::Take(path_, {Do::ExpectAt, screen, moved.x, moved.y}));
            }
            movedWhileHeld_.clear();
        }
        if (step.what == Do::Restart || step.what == Do::Tab || step.what == Do::Load) {
            for (const auto& [screen, place] : path_.noted_) {
                ASSERT_NO_FATAL_FAILURE(floating::Take(path_, {Do::ExpectNoted, screen}));
            }
        }
    }

    Path& path_;
    std::mt19937_64 random_;
    // TOVRIK_WALK_TRACE set: each step, its time and the screens after it on standard error.
    const bool trace_;
    std::map<std::string, int> counts_;
    int taken_ = 0;
    // The screens the walk or the window manager minimised and nothing brought back since.
    std::set<int> minimised_;
    // The normal screen moved by the step, and where to.
    std::optional<Step> movedTo_;
    // Steps taken since the window manager was held, and the normal screens moved meanwhile.
    int heldSteps_ = 0;
    std::map<int, Step> movedWhileHeld_;
    // "Last" as saved: its screens by their tabs, and those certain to be minimised in it.
    bool saved_ = false;
    std::set<std::pair<int, std::string>> savedScreens_;
    std::set<int> savedMinimised_;
    // Each screen's normal place as saved: a load brings it back there.
    std::map<int, XRect> savedNoted_;
};

// Walks a seed through floating mode on a fresh program, server and X server with its window
// manager; TOVRIK_WALK_SEED replays one, TOVRIK_WALK_STEPS sets the length, TOVRIK_WALK_TRACE=1
// prints each step as it is taken and the screens after it.
class FloatingRandomWalkE2eTest : public ::testing::TestWithParam<KeptWalk> {};

TEST_P(FloatingRandomWalkE2eTest, EveryScreenIsWhereItsWindowIs) {
    const uint64_t seed = GetParam().seed;
    const int steps = GetParam().steps;
    SCOPED_TRACE("replay with TOVRIK_WALK_SEED=" + std::to_string(seed) + " TOVRIK_WALK_STEPS=" + std::to_string(steps));
    WorkstationRun run;
    const OwnXServer x(run.Folder(), true);
    ASSERT_NO_FATAL_FAILURE(StartUnderTheWindowManager(run, x, true));
    Path path(run, x);
    ASSERT_TRUE(path.x_.IsConnected()) << "no connection to the X server " << x.Display();
    FloatingWalk walk(path, seed);
    walk.Walk(steps);
    std::printf("FLOATING WALK seed %llu: %s%s\n", static_cast<unsigned long long>(seed), walk.Figures().c_str(),
                HasFatalFailure() ? " FAILED" : "");
    std::fflush(stdout);
    if (!HasFatalFailure())
        Quit(run);
}

INSTANTIATE_TEST_SUITE_P(Seed, FloatingRandomWalkE2eTest, ::testing::ValuesIn(Walks()),
                         [](const ::testing::TestParamInfo<KeptWalk>& info) { return std::to_string(info.param.seed); });

} // namespace
} // namespace TheTovrik::e2e::floating_walk

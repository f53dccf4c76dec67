#include "e2e/RandomWalk.h"
#include "e2e/WorkstationRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace TheTovrik::e2e {
namespace {

// The seeds CI walks, each for a short walk; a seed that once found a fault stays here.
const std::vector<uint64_t> kFixedSeeds = {1, 2, 3, 4, 5};
constexpr int kStepsPerSeed = 60;

// Walks a seed over a fresh program and server; the seed of a failed walk is printed so that
// TOVRIK_WALK_SEED replays it (TOVRIK_WALK_STEPS sets the length). Every walk takes every kind of
// step; TOVRIK_WALK_SAFE=1 walks around the steps that found the old faults, TOVRIK_WALK_ONLY=kind,kind
// takes only those kinds. Each seed is a test of its own, so that CI runs the walks side by side.
class RandomWalkE2eTest : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomWalkE2eTest, TheProgramSurvivesTheSeededWalk) {
    const uint64_t seed = GetParam();
    const int steps = WalkSteps(kStepsPerSeed);
    const RandomWalk::Reach reach = WalkReach();
    SCOPED_TRACE("replay with TOVRIK_WALK_SEED=" + std::to_string(seed) + " TOVRIK_WALK_STEPS=" +
                 std::to_string(steps) + (reach == RandomWalk::Reach::Everything ? "" : " TOVRIK_WALK_SAFE=1"));
    WorkstationRun run;
    RandomWalk walk(run, seed, reach);
    std::string failure;
    ASSERT_TRUE(walk.Start(failure)) << failure;
    const bool walked = walk.Walk(steps, failure);
    // The figures of each walk, for the soak to add up.
    std::printf("WALK %s%s\n", walk.Figures().c_str(), walked ? "" : " FAILED");
    for (const auto& [what, count] : walk.GetChecks())
        std::printf("CHECKED %d %s\n", count, what.c_str());
    std::fflush(stdout);
    ASSERT_TRUE(walked) << "seed " << seed << ", " << failure;
}

INSTANTIATE_TEST_SUITE_P(Seed, RandomWalkE2eTest, ::testing::ValuesIn(WalkSeeds(kFixedSeeds)),
                         [](const ::testing::TestParamInfo<uint64_t>& info) { return std::to_string(info.param); });

// Walks that found faults, each as far as the step it failed at.
struct KeptWalk {
    uint64_t seed;
    int steps;
};
const KeptWalk kKeptWalks[] = {
    // Quitting while the box of a failed edit was up ended the view under the box.
    {16775842796917459762u, 16},
    // The quit box's Yes ended its window while the field list still held a painter of it.
    {12730164218580921093u, 24},
    // Quitting while the box of the restore's failures was up ended the restore under the box.
    {15914885043770160023u, 83},
    // Quitting under the connection settings ended the session the dialog's Apply & Reconnect used.
    {14231291904572155609u, 80},
    // The load the logon posted opened its dialog over the quit question, whose Yes then could
    // not end the program. Under load, the restore after an outage began once the load had opened
    // its screens, and took them off the session: a price pasted into one never went out.
    {2965795521067797627u, 104},
    // The walk's own fault: Print asked for on a tab that shows no screen does nothing, and the walk
    // took the logon dialog that came meanwhile, with fields of the same ids, for Print's.
    {16321213442423414353u, 86},
};

void PrintTo(const KeptWalk& kept, std::ostream* out) {
    *out << "seed " << kept.seed << ", " << kept.steps << " steps";
}

class KeptWalkE2eTest : public ::testing::TestWithParam<KeptWalk> {};

TEST_P(KeptWalkE2eTest, TheWalkThatFoundAFaultPassesAgain) {
    if (const char* seed = std::getenv("TOVRIK_WALK_SEED"); seed && *seed)
        GTEST_SKIP() << "a named seed walks alone";
    const KeptWalk& kept = GetParam();
    SCOPED_TRACE("replay with TOVRIK_WALK_SEED=" + std::to_string(kept.seed) +
                 " TOVRIK_WALK_STEPS=" + std::to_string(kept.steps));
    WorkstationRun run;
    RandomWalk walk(run, kept.seed, WalkReach());
    std::string failure;
    ASSERT_TRUE(walk.Start(failure)) << failure;
    ASSERT_TRUE(walk.Walk(kept.steps, failure)) << "seed " << kept.seed << ", " << failure;
}

INSTANTIATE_TEST_SUITE_P(Seed, KeptWalkE2eTest, ::testing::ValuesIn(kKeptWalks),
                         [](const ::testing::TestParamInfo<KeptWalk>& info) { return std::to_string(info.param.seed); });

} // namespace
} // namespace TheTovrik::e2e

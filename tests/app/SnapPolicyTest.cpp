#include "app/SnapPolicy.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::RECT;

class SnapPolicyTest : public ::testing::Test {
protected:
    SnapPolicyTest() {
        policy.SetSnapDistance(20);
        policy.SetBounds({0, 0, 1000, 800});
    }
    SnapPolicy policy;
};

struct SnapPolicyCase {
    const char* what;
    RECT src;
    RECT expected;
};

TEST_F(SnapPolicyTest, BordersPullWithinTheSnapDistanceOnly) {
    const SnapPolicyCase cases[] = {
        {"far from everything", {300, 300, 400, 400}, {300, 300, 400, 400}},
        {"exactly the distance from the left border", {20, 300, 120, 400}, {0, 300, 100, 400}},
        {"one pixel more", {21, 300, 121, 400}, {21, 300, 121, 400}},
        {"near the right border", {885, 300, 985, 400}, {900, 300, 1000, 400}},
        {"near the top and left at once", {-10, 15, 90, 115}, {0, 0, 100, 100}},
        {"near the bottom", {300, 690, 400, 790}, {300, 700, 400, 800}},
    };
    for (const SnapPolicyCase& c : cases)
        EXPECT_EQ(policy.Snap(c.src, true), c.expected) << c.what;
    EXPECT_EQ(policy.Snap({20, 300, 120, 400}, false), (RECT{20, 300, 120, 400})) << "borders not asked for";
}

TEST_F(SnapPolicyTest, AWindowBesideAnotherLinesUpSideToSide) {
    policy.AddObstacle({400, 300, 600, 500});
    // Its left side 10 px right of the obstacle's right side, overlapping vertically.
    EXPECT_EQ(policy.Snap({610, 350, 710, 450}, true), (RECT{600, 350, 700, 450}));
    // Below it, 15 px apart, overlapping horizontally.
    EXPECT_EQ(policy.Snap({450, 515, 550, 615}, true), (RECT{450, 500, 550, 600}));
}

TEST_F(SnapPolicyTest, DeepInsideAnotherWindowSnapsToTheBordersOnly) {
    policy.AddObstacle({0, 300, 600, 500});
    // Overlaps the obstacle shrunk by 10: the obstacle's edges are ignored, the left border is not.
    EXPECT_EQ(policy.Snap({15, 320, 115, 420}, true), (RECT{0, 320, 100, 420}));
    // Just outside the shrunk area, the obstacle's top edge wins on the vertical axis.
    EXPECT_EQ(policy.Snap({200, 210, 300, 310}, true), (RECT{200, 200, 300, 300}));
}

TEST_F(SnapPolicyTest, AMoveWhollyOutsideTheBoundsIsCancelled) {
    SnapPolicy outside;
    outside.SetSnapDistance(20);
    outside.SetBounds({0, 0, 1000, 800});
    outside.AddObstacle({1010, 100, 1200, 300});
    // Snapping onto the obstacle's right side would still leave it wholly right of the bounds.
    EXPECT_EQ(outside.Snap({1215, 120, 1315, 220}, false), (RECT{1215, 120, 1315, 220}));
    // The same snap inside the bounds is made.
    outside.Reset();
    outside.SetBounds({0, 0, 2000, 800});
    outside.AddObstacle({1010, 100, 1200, 300});
    EXPECT_EQ(outside.Snap({1215, 120, 1315, 220}, false), (RECT{1200, 120, 1300, 220}));
}

TEST_F(SnapPolicyTest, TiesGoToTheFirstObstacle) {
    policy.Reset();
    policy.SetBounds({0, 0, 1000, 800});
    policy.AddObstacle({100, 100, 200, 200});
    policy.AddObstacle({320, 100, 420, 200});
    // 10 px from the first's right side and 10 px from the second's left side.
    EXPECT_EQ(policy.Snap({210, 120, 310, 180}, true), (RECT{200, 120, 300, 180}));
}

} // namespace
} // namespace TheTovrik

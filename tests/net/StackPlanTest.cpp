#include "net/StackPlan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Make = StackPlan::Make;

// The plan as text, top-down: "D" default builder, "R" raw builder, "M<i>" a known module,
// "U<i>" an unknown one, "P<i>" the protocol; "!" at the end when the order broke.
std::string Describe(const std::vector<std::string>& modules) {
    const StackPlan plan = PlanStack(modules);
    std::string text;
    for (const StackPlan::Step& step : plan.steps) {
        if (!text.empty())
            text += ' ';
        switch (step.make) {
        case Make::DefaultBuilder:
            text += "D";
            break;
        case Make::RawBuilder:
            text += "R" + std::to_string(step.module);
            break;
        case Make::Module:
            text += "M" + std::to_string(step.module);
            break;
        case Make::Unknown:
            text += "U" + std::to_string(step.module);
            break;
        case Make::Protocol:
            text += "P" + std::to_string(step.module);
            break;
        }
    }
    if (plan.violated)
        text += text.empty() ? "!" : " !";
    return text;
}

TEST(StackPlanTest, ModuleKinds) {
    EXPECT_EQ(StackModuleKind("S_COMPRESS"), 'S');
    EXPECT_EQ(StackModuleKind("M_X"), 'M');
    EXPECT_EQ(StackModuleKind("B_OTHER"), 'B');
    EXPECT_EQ(StackModuleKind("RAW"), 'B');
    EXPECT_EQ(StackModuleKind("raw"), 'B');
    EXPECT_EQ(StackModuleKind("TCP"), 'P');
    EXPECT_EQ(StackModuleKind("S_"), 'P');
    EXPECT_EQ(StackModuleKind("X_Y"), 'X');
}

struct Case {
    std::vector<std::string> modules;
    std::string plan;
};

TEST(StackPlanTest, OrderRules) {
    const std::vector<Case> cases = {
        {{"TCP"}, "D P0"},
        {{"TCP", "S_SECURE_C"}, "D M1 P0"},
        {{"TCP", "s_secure_c"}, "D M1 P0"},
        {{"TCP", "S_SECURE_C", "S_COMPRESS"}, "D M2 M1 P0"},
        // Compression below encryption could never read a frame: refused.
        {{"TCP", "S_COMPRESS", "S_SECURE_C"}, "D M2 !"},
        {{"TCP", "RAW"}, "R1 P0"},
        {{"TCP", "S_COMPRESS", "RAW"}, "R2 M1 P0"},
        // A filter of an unknown name is skipped, the rest is built.
        {{"TCP", "S_OTHER"}, "D U1 P0"},
        {{"TCP", "B_OTHER"}, "U1 D P0"},
        {{"TCP", "M_X"}, "U1 D P0"},
        // The protocol must come first in the URL.
        {{"S_SECURE_C", "TCP"}, "D P1 !"},
        // All filters and no protocol.
        {{"S_SECURE_C", "S_COMPRESS"}, "D M1 M0 !"},
        // RAW before a stream filter: the filter inserted the default builder already.
        {{"TCP", "RAW", "S_COMPRESS"}, "D M2 !"},
        {{"TCP", "RAW", "RAW"}, "R2 !"},
        {{"TCP", "M_X", "RAW"}, "R2 !"},
        {{"TCP", "Q_X"}, "!"},
        {{}, "!"},
    };
    for (const Case& c : cases) {
        std::string url;
        for (const std::string& m : c.modules)
            url += (url.empty() ? "" : "|") + m;
        EXPECT_EQ(Describe(c.modules), c.plan) << url;
    }
}

TEST(StackPlanTest, OnlyCompressionBelowEncryptionIsRefusedWhateverThePeer) {
    EXPECT_EQ(PlanStack({"TCP", "s_compress", "S_SECURE_C"}).refusal, kCompressionBelowEncryption);
    EXPECT_EQ(PlanStack({"TCP", "S_COMPRESS", "S_OTHER", "S_SECURE_C"}).refusal, kCompressionBelowEncryption);
    for (const std::vector<std::string>& modules :
         std::vector<std::vector<std::string>>{{"TCP", "S_SECURE_C", "S_COMPRESS"}, {"S_SECURE_C", "TCP"}, {}})
        EXPECT_EQ(PlanStack(modules).refusal, "");
}

} // namespace
} // namespace TheTovrik

#pragma once

#include "util/ErrorNotifier.h"
#include "util/Singleton.h"

#include <gtest/gtest.h>

// Included by one source of each test program whose tests report through the process logger.
namespace TheTovrik::testing {
namespace {

// Errors reported through ErrorStatus reach the process logger. The one the program would make
// takes over standard error and the log facade; the tests' logger does neither, so that the
// sanitizers' reports stay visible and recording sinks keep the KQ_LOG records.
class QuietProcessLogger final : public ::testing::Environment {
public:
    void SetUp() override {
        SingletonRegistry& registry = SingletonRegistry::Process();
        std::lock_guard creation(registry.CreationLock(typeid(Singleton<ErrorNotifier>)));
        SingletonEntry& entry = registry.Entry(typeid(ErrorNotifier));
        if (entry.count == 0) {
            entry.instance = new ErrorNotifier(ErrorNotifier::Options{false, false});
            entry.count = 1;
        }
    }
};

[[maybe_unused]] ::testing::Environment* const quietProcessLoggerEnvironment =
    ::testing::AddGlobalTestEnvironment(new QuietProcessLogger());

} // namespace
} // namespace TheTovrik::testing

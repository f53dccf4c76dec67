#pragma once

#include "session/AsyncCommand.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// Runs its steps one after another as one request: each step starts when the one before it has
// succeeded, the first failure ends the chain, and the outcome is reported like that of a single
// command. Owns its steps. An owning image is told the step that failed and the chain's result.
class AsyncCommandChain : public AsyncCommand, public AsyncCommand::Chain {
public:
    AsyncCommandChain(ImageUI* owner, const ServerKey& key);
    // Deletes every step before the command part goes.
    ~AsyncCommandChain() override;

    // False when the chain has already started.
    bool Execute() override;
    void OnResponse(MessageObject* reply) override;
    // Flags of the image chains; a plain chain keeps neither.
    virtual void SetQuietOnConnectionLoss(bool quiet);
    virtual void SetCallerFlag(bool flag);
    bool NextStep() override;
    bool Evaluate() override;
    AsyncCommand& GetCommand() override { return *this; }

    // Takes the step and returns its index, inserting it before `before` when that is one of the
    // steps, else appending it. -1 once the chain has started: the step stays with the caller.
    template <class Command>
    int32_t AddCommand(std::unique_ptr<Command>&& step, const AsyncCommand* before = nullptr) {
        const int32_t index = Adopt(step.get(), before);
        if (index >= 0) {
            step.release();
        }
        return index;
    }

    int32_t GetStepCount() const { return static_cast<int32_t>(steps_.size()); }
    AsyncCommand* GetStep(int32_t index) const { return steps_[static_cast<size_t>(index)].get(); }
    // The step running or just finished; -1 before the chain starts.
    int32_t GetCurrentStep() const { return currentStep_; }

private:
    // Owns the step from here on when the index returned is not -1.
    int32_t Adopt(AsyncCommand* step, const AsyncCommand* before);

    std::vector<std::unique_ptr<AsyncCommand>> steps_;
    int32_t currentStep_ = -1;
};

} // namespace TheTovrik

/*
 * Runs the steps of a chain in order and sums them up as one command. Execute starts the first
 * step; each step that succeeds calls NextStep from its own completion, and one that fails calls
 * Evaluate. Evaluate also runs after the last step, reports to the owning image and completes the
 * chain, which may delete it or move an outer chain on.
 */
#include "session/AsyncCommandChain.h"

#include "views/ImageUI.h"

#include <algorithm>

namespace TheTovrik {

AsyncCommandChain::AsyncCommandChain(ImageUI* owner, const ServerKey& key) : AsyncCommand(owner) {
    SetServerKey(key);
}

AsyncCommandChain::~AsyncCommandChain() {
    steps_.clear();
}

bool AsyncCommandChain::Execute() {
    if (currentStep_ != -1) {
        return false;
    }
    SetState(AsyncCommandState::InProgress);
    return NextStep();
}

void AsyncCommandChain::OnResponse(MessageObject*) {}

void AsyncCommandChain::SetQuietOnConnectionLoss(bool) {}

void AsyncCommandChain::SetCallerFlag(bool) {}

bool AsyncCommandChain::NextStep() {
    // The count starts at -1, so two steps run as 0 and 1, and 2 leads to Evaluate. An empty chain
    // goes there at once and succeeds.
    ++currentStep_;
    if (currentStep_ == GetStepCount()) {
        return Evaluate();
    }
    return GetStep(currentStep_)->Execute();
}

bool AsyncCommandChain::Evaluate() {
    ImageUI* owner = GetOwner();
    if (owner && currentStep_ >= 0 && currentStep_ < GetStepCount()) {
        const AsyncCommand* step = GetStep(currentStep_);
        owner->SetRequestStatus(currentStep_, static_cast<int>(step->GetState()),
                                step->GetErrorText().c_str());
    }
    // Steps that have not started are Pending and match too, but the failed one comes first:
    // Succeeded, Failed, Pending gives index 1.
    const auto failed = std::find_if(steps_.begin(), steps_.end(), [](const auto& step) {
        return step->GetState() != AsyncCommandState::Succeeded;
    });
    if (failed != steps_.end()) {
        SetErrorCode((*failed)->GetErrorCode());
        SetErrorText((*failed)->GetErrorText());
        SetState(AsyncCommandState::Failed);
        if (owner) {
            owner->EndRequestStatus(static_cast<int>(AsyncCommandState::Failed), GetErrorText().c_str());
        }
        // May delete the chain: nothing touches it afterwards.
        OnFailed(nullptr);
        return false;
    }
    SetState(AsyncCommandState::Succeeded);
    if (owner) {
        owner->EndRequestStatus(static_cast<int>(AsyncCommandState::Succeeded), GetErrorText().c_str());
    }
    OnSucceeded(nullptr);
    return true;
}

int32_t AsyncCommandChain::Adopt(AsyncCommand* step, const AsyncCommand* before) {
    if (currentStep_ != -1 || !step) {
        return -1;
    }
    step->SetChain(this);
    const auto at = std::find_if(steps_.begin(), steps_.end(), [before](const auto& existing) {
        return before && existing.get() == before;
    });
    // Taken before the insertion, which invalidates the iterator. Inserting before B in A, B
    // returns 1 and moves B to 2, so an index handed out earlier for B no longer fits.
    const auto index = static_cast<int32_t>(at - steps_.begin());
    steps_.emplace(at, step);
    return index;
}

} // namespace TheTovrik

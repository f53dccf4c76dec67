/*
 * Puts a QSpinBox behind the control and asks the owner before a step is taken. User steps and
 * StepBy both go through the box's stepBy override, which works out the new number and offers it
 * to OnDeltaPos. SetRange and SetPos go straight to the box with its signals blocked.
 * CreateSpinBox has to succeed before any of these are called.
 */
#include "platform/gui/SpinBoxControl.h"

#include <QLineEdit>

#include <algorithm>
#include <QSignalBlocker>
#include <QSpinBox>

namespace TheTovrik::platform {

// Asks its owner before each step of the user's.
class NotifyingSpinBox final : public QSpinBox {
public:
    explicit NotifyingSpinBox(SpinBoxControl* owner) : owner_(owner) {
        // The number is stepped, never typed.
        lineEdit()->setReadOnly(true);
        setAccelerated(true);
    }
    void Detach() { owner_ = nullptr; }

    void stepBy(int steps) override {
        // The owner is offered the number after clamping: at 95 in a range up to 100, ten steps of
        // 1 offer 100, not 105.
        const int next = std::clamp(value() + steps * singleStep(), minimum(), maximum());
        // At a limit nothing would change, so the owner is not asked.
        if (next == value() || (owner_ && !owner_->OnDeltaPos(next)))
            return;
        QSpinBox::stepBy(steps);
    }

private:
    SpinBoxControl* owner_;
};

namespace {

NotifyingSpinBox* SpinBoxOf(QWidget* control) {
    return static_cast<NotifyingSpinBox*>(control);
}

} // namespace

SpinBoxControl::~SpinBoxControl() {
    // Detached first, so that a step during teardown cannot call an owner that is already being
    // destroyed.
    if (auto* box = SpinBoxOf(GetControl()))
        box->Detach();
    DestroyWindow();
}

bool SpinBoxControl::CreateSpinBox(Window* parent, const RECT& rect, int controlId) {
    return CreateControl(parent, rect, controlId, new NotifyingSpinBox(this));
}

void SpinBoxControl::SetRange(int lower, int upper) {
    const QSignalBlocker block(GetControl());
    SpinBoxOf(GetControl())->setRange(lower, upper);
}

void SpinBoxControl::SetPos(int position) {
    const QSignalBlocker block(GetControl());
    SpinBoxOf(GetControl())->setValue(position);
}

int SpinBoxControl::GetPos() const {
    return SpinBoxOf(GetControl())->value();
}

void SpinBoxControl::StepBy(int steps) {
    SpinBoxOf(GetControl())->stepBy(steps);
}

} // namespace TheTovrik::platform

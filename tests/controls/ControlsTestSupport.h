#pragma once

#include "fields/FieldList.h"
#include "interface/FieldListBuilder.h"
#include "platform/gui/GuiTypes.h"

#include <string>
#include <vector>

namespace TheTovrik::testing {

// Advances the manual clock of the test program and runs the timers that became due.
void AdvanceClock(int64_t ms);
// The keys the program reads as held.
void HoldKey(platform::UINT key, bool held);
// Delivers everything posted so far.
void PumpMessages();

struct ShownMessageBox {
    std::string text;
    std::string caption;
    platform::UINT style;
};
// Every message box shown since the last call, answered with IDOK.
std::vector<ShownMessageBox> TakeMessageBoxes();

// Builds a list whose root has the interface's number as its list id, the given extent and title.
class FakeListBuilder : public FieldListBuilder {
public:
    OwnedFieldList BuildImage(KQInterface& iface) override;

    int width = 200;
    int height = 100;
    std::string title = "Layout";
    int builds = 0;
};

} // namespace TheTovrik::testing

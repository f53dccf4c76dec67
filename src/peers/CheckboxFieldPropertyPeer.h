#pragma once

#include "peers/BaseFieldPropertyPeer.h"
#include "peers/ChoiceValuePropertyPeer.h"

namespace TheTovrik {

// A check box or radio button field: the common properties without alignment, title colours,
// blink interval and tool tip, and the check state chosen as "On" or "Off".
class CheckStateFieldPropertyPeer : public ChoiceValuePropertyPeer<BaseFieldPropertyPeer> {
public:
    static constexpr int kToggleButtonValuesList = 19;

protected:
    explicit CheckStateFieldPropertyPeer(BaseField* field);
};

class CheckboxFieldPropertyPeer : public CheckStateFieldPropertyPeer {
public:
    explicit CheckboxFieldPropertyPeer(BaseField* field) : CheckStateFieldPropertyPeer(field) {}
};

class RadioButtonFieldPropertyPeer : public CheckStateFieldPropertyPeer {
public:
    explicit RadioButtonFieldPropertyPeer(BaseField* field) : CheckStateFieldPropertyPeer(field) {}
};

} // namespace TheTovrik

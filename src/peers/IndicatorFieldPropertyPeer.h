#pragma once

#include "peers/ChoiceValuePropertyPeer.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// The arrow and signal fields: the value field's properties with the value chosen by name from
// the class's choice list, or typed as a number.
class IndicatorFieldPropertyPeer : public ChoiceValuePropertyPeer<ValueFieldPropertyPeer> {
public:
    static constexpr int kSignalValuesList = 16;
    static constexpr int kArrowValuesList = 17;

protected:
    IndicatorFieldPropertyPeer(BaseField* field, int valueList)
        : ChoiceValuePropertyPeer(field, "Value", FieldFlags::F_VALUE, valueList, true) {}
};

class ArrowFieldPropertyPeer : public IndicatorFieldPropertyPeer {
public:
    explicit ArrowFieldPropertyPeer(BaseField* field) : IndicatorFieldPropertyPeer(field, kArrowValuesList) {}
};

class SignalFieldPropertyPeer : public IndicatorFieldPropertyPeer {
public:
    explicit SignalFieldPropertyPeer(BaseField* field)
        : IndicatorFieldPropertyPeer(field, kSignalValuesList) {}
};

} // namespace TheTovrik

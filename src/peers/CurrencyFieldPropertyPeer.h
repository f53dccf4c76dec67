#pragma once

#include "peers/ListFieldPropertyPeer.h"

namespace TheTovrik {

// A list field whose items the program supplies: the list field's properties without "List Data".
// The currency field's Format is its market filter, typed as a number.
class ProgramListPropertyPeer : public ListFieldPropertyPeer {
public:
    explicit ProgramListPropertyPeer(BaseField* field);
    ~ProgramListPropertyPeer() override;
};

using CurrencyFieldPropertyPeer = ProgramListPropertyPeer;
using CurveFieldPropertyPeer = ProgramListPropertyPeer;

} // namespace TheTovrik

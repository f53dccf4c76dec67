#pragma once

#include "fields/FieldFlags.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A basis field: the value field's properties with the packed basis edited as the unit and count
// of its term and its day count.
class BasisFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    static constexpr int kTermUnitsList = 14;
    static constexpr int kDayCountsList = 15;
    static constexpr int F_TERMUNIT = FieldFlags::F_CUSTOM1;
    static constexpr int F_TERMCOUNT = FieldFlags::F_CUSTOM2;
    static constexpr int F_DAYCOUNT = FieldFlags::F_CUSTOM3;

    explicit BasisFieldPropertyPeer(BaseField* field);
    ~BasisFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

#pragma once

#include "fields/FieldFlags.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// A term field: the value field's properties with the packed term edited as its unit and count,
// and the term's format chosen by name.
class TermFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    static constexpr int kTermUnitsList = 14;
    static constexpr int kTermFormatsList = 20;
    static constexpr int F_TERMUNIT = FieldFlags::F_CUSTOM1;
    static constexpr int F_TERMCOUNT = FieldFlags::F_CUSTOM2;

    explicit TermFieldPropertyPeer(BaseField* field);
    ~TermFieldPropertyPeer() override;

    void GetPropertyText(int index, std::string& text) override;
    // The count takes the text's leading decimal integer, 0 when it has none, and always answers
    // true.
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

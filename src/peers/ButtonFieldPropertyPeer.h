#pragma once

#include "peers/ListFieldPropertyPeer.h"

namespace TheTovrik {

// A button by kind: no state, manual or reset entries; toggles chosen "On" or "Off" with their
// selected colours, cycle buttons without title or format, select buttons with their row as
// format and their selected colours, push buttons edited through their title; every kind places
// its bitmap with the title justification.
class ButtonFieldPropertyPeer : public ListFieldPropertyPeer {
public:
    static constexpr int kToggleButtonValuesList = 19;

    explicit ButtonFieldPropertyPeer(BaseField* field);
    ~ButtonFieldPropertyPeer() override;

    const StringMapping* GetChoiceList(int index) const override;
    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;

private:
    bool IsToggleValue(int index) const;
};

} // namespace TheTovrik

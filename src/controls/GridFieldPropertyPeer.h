#pragma once

#include "peers/BaseFieldPropertyPeer.h"

namespace TheTovrik {

// The properties bar of a grid field: the common properties a grid has use for, and its row and
// column counts. Everything else of the table is set through the grid's own operations.
class GridFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit GridFieldPropertyPeer(BaseField* field);

    void GetPropertyText(int index, std::string& text) override;
    // A count text that does not start with an integer changes nothing and fails.
    bool SetPropertyText(int index, const char* text) override;
};

} // namespace TheTovrik

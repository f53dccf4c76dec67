#pragma once

#include "peers/ListFieldPropertyPeer.h"

namespace TheTovrik {

// A URL button: its look, its title (which edits the items) and its address as the Tool Tip.
class URLButtonFieldPropertyPeer : public ListFieldPropertyPeer {
public:
    explicit URLButtonFieldPropertyPeer(BaseField* field);
    ~URLButtonFieldPropertyPeer() override;
};

} // namespace TheTovrik

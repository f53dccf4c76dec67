#pragma once

#include "views/ViewActionList.h"

#include <memory>

namespace TheTovrik {

class FieldViewActionPeerList;

// Lets a view run the view action peers of its field list; owns them.
class ViewActionPeerAdapter : public ViewActionList {
public:
    explicit ViewActionPeerAdapter(std::unique_ptr<FieldViewActionPeerList> actions);
    ~ViewActionPeerAdapter() override;

    // Non-zero flags leave the chains of server-owned roots to the server.
    bool FireActions(int32_t sourceFieldId, int flags) override;
    // Whether the last run showed or hid fields, so that the frame fits them again.
    bool IsChanged() const override;

    FieldViewActionPeerList* GetPeerList() const { return actions_.get(); }

private:
    std::unique_ptr<FieldViewActionPeerList> actions_;
};

} // namespace TheTovrik

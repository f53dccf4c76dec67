#pragma once

#include <memory>

namespace TheTovrik {

class FieldList;
class FieldViewActionPeerList;
class KQInterface;

// Makes the view actions of an image when its view builds its fields.
class ViewActionPeerCreator {
public:
    virtual ~ViewActionPeerCreator() = default;

    // The actions of the interface over the field list; the caller owns them and drops them
    // with the field list.
    std::unique_ptr<FieldViewActionPeerList> CreatePeerList(const KQInterface* iface, FieldList* list) const;
};

} // namespace TheTovrik

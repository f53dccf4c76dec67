#pragma once

#include <memory>

namespace TheTovrik {

// The field model's field list, defined in a layer above this one: here it is only held and handed
// out, and destroyed through the deleter its builder supplies.
class FieldList;
class KQInterface;

struct FieldListDeleter {
    void (*destroy)(FieldList*) = nullptr;
    void operator()(FieldList* list) const {
        if (list && destroy)
            destroy(list);
    }
};

using OwnedFieldList = std::unique_ptr<FieldList, FieldListDeleter>;

// What the interface cache asks of the field peers: the field list of a screen interface. The field
// peers register their builder with the cache at start-up.
class FieldListBuilder {
public:
    virtual ~FieldListBuilder() = default;
    // A new field list built from an interface of the screen kinds (2 and 4); null for any other.
    virtual OwnedFieldList BuildImage(KQInterface& iface) = 0;
};

} // namespace TheTovrik

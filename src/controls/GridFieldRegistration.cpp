#include "controls/GridFieldRegistration.h"

#include "controls/GridField.h"
#include "controls/GridFieldNetworkIOPeer.h"
#include "fields/FieldClassRegistry.h"
#include "fields/FieldType.h"
#include "peers/NetworkIOPeerCreator.h"

namespace TheTovrik {

void RegisterGridField() {
    RegisterFieldClass(FT_GRIDCONTROL, [](int32_t type, int32_t id, FieldList* list) -> BaseField* {
        return new GridField(id, list, type);
    });
    NetworkIOPeerCreator::RegisterClassPeer(FT_GRIDCONTROL, [](BaseField* field) -> std::unique_ptr<FieldIOPeer> {
        return std::make_unique<GridFieldNetworkIOPeer>(field);
    });
}

} // namespace TheTovrik

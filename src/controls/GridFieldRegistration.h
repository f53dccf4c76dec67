#pragma once

namespace TheTovrik {

// Lets BaseField::Create make grid fields and the network peer creator give them their peer.
// Called once at start-up on the GUI thread, beside the field peers' registration.
void RegisterGridField();

} // namespace TheTovrik

#pragma once

namespace TheTovrik {

// Lets BaseField::Create make grid fields and the peer creators give them their network and
// property peers. Called at start-up on the GUI thread, after the field peers' registration.
void RegisterGridField();

} // namespace TheTovrik

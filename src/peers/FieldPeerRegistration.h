#pragma once

namespace TheTovrik {

class KQInterfaceList;

// Hands the lower layers what they wait for from the field peers. Called once at start-up, on the
// GUI thread, before the first field asks for its property peer or the first screen is cached.
class FieldPeerRegistration {
public:
    // The program's global lists resource and everything below, with the process's interface cache.
    static void RegisterAll();
    // The choice lists resource and the fields' property peer creator.
    static void RegisterPropertyPeers();
    static void RegisterFieldListBuilder(KQInterfaceList& cache);
};

} // namespace TheTovrik

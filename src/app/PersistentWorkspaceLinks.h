#pragma once

#include <memory>

namespace TheTovrik {

class GuidString;
class NetworkStream;
class clsWorkspaceConfiguration;

// What a workspace load or save hands on to the rest of the shell: the save command chain, the
// workspace manager that lays a loaded workspace onto its tabs, and the default server's view
// manager.
class PersistentWorkspaceLinks {
public:
    virtual ~PersistentWorkspaceLinks() = default;

    // Creates the save chain for the workspace stored under id and executes it; whether it started.
    virtual bool ExecuteSaveChain(clsWorkspaceConfiguration& configuration, const GuidString& id,
                                  std::unique_ptr<NetworkStream> data) = 0;
    // The workspace manager's result of applying a loaded configuration.
    virtual bool ApplyConfiguration(clsWorkspaceConfiguration& configuration) = 0;
    // An image was restored from a shared-image entry of older workspace data.
    virtual void MarkSharedImageUsed() = 0;
};

} // namespace TheTovrik

#pragma once

#include "net/ProtocolServer.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

class ModuleToken;

// A listener on a named pipe: "NPIPE:name". This system has no named pipes, and no stack could
// carry messages over one, so the listener takes the name and then refuses: it never runs, and
// its error status holds EOPNOTSUPP.
class PipeServer final : public ProtocolServer {
public:
    static constexpr size_t kNameSize = 128;

    PipeServer(const ModuleToken& token, Owner& owner, int32_t maxConnections);
    ~PipeServer() override;

    intptr_t AcceptIt() override;
    void CloseConnection(intptr_t handle) override;

    const std::string& GetPipeName() const { return pipeName_; }

private:
    std::string pipeName_;
};

} // namespace TheTovrik

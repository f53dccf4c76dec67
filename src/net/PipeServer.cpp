/*
 * A pipe listener that never listens: construction ends with an error recorded whether or not the
 * name is valid, and AcceptIt reports no connection.
 */
#include "net/PipeServer.h"

#include "net/ModuleToken.h"
#include "platform/Sockets.h"

#include <cerrno>

namespace TheTovrik {

PipeServer::PipeServer(const ModuleToken& token, Owner& owner, int32_t maxConnections)
    : ProtocolServer(owner, maxConnections) {
    SetRunning(false);
    // The count is tested first because GetArgument(0) throws when there is no argument. EINVAL
    // marks a bad name, EOPNOTSUPP a usable one.
    if (token.GetArgumentCount() < 1 || token.GetArgument(0).empty() ||
        token.GetArgument(0).size() >= kNameSize) {
        SetLastErrorCode(EINVAL);
        ReportError(__FILE_NAME__, __LINE__, "NET:## Invalid pipe name in " + token.GetText());
        return;
    }
    pipeName_ = token.GetArgument(0);
    SetLastErrorCode(EOPNOTSUPP);
    ReportError(__FILE_NAME__, __LINE__,
                "NET:## Named pipes are not available, not listening on " + pipeName_);
}

PipeServer::~PipeServer() {
    SetRunning(false);
    StopThreads();
}

intptr_t PipeServer::AcceptIt() {
    // Never running: a stopped listener answers 0 with no error.
    SetLastErrorCode(0);
    errno = 0;
    return 0;
}

void PipeServer::CloseConnection(intptr_t handle) {
    // 0 is AcceptIt's answer for no connection, so it must not be closed as descriptor 0.
    if (handle > 0)
        platform::CloseSocket(static_cast<int>(handle));
}

} // namespace TheTovrik

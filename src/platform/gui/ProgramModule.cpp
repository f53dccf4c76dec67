/*
 * Loads shared modules from the program's own folder and looks up their entry points;
 * NetworkModule::Get does so once and keeps the result, even a null one.
 */
#include "platform/gui/ProgramModule.h"

#include "platform/ProcessIdentity.h"
#include "platform/gui/network/NetworkModule.h"

#include <cstdio>
#include <dlfcn.h>
#include <string>

namespace TheTovrik::platform {

void* LoadProgramModule(const char* file, const char* entry, const char* what) {
    const std::string& program = ExecutablePath();
    // "/opt/app/prog" gives "/opt/app/"; the slash is kept so the file name can be appended
    // directly.
    const std::string folder = program.substr(0, program.rfind('/') + 1);
    // RTLD_NOW resolves the module's undefined functions at once, so a missing one fails here
    // rather than at a later call.
    void* handle = dlopen((folder + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        std::fprintf(stderr, "%s is not available: %s\n", what, dlerror());
        return nullptr;
    }
    return dlsym(handle, entry);
}

const NetworkModule* NetworkModule::Get() {
    static const NetworkModule* module = []() -> const NetworkModule* {
        auto entry = reinterpret_cast<const NetworkModule* (*)()>(
            LoadProgramModule(kNetworkModuleFile, kNetworkModuleEntry, "The network module"));
        return entry ? entry() : nullptr;
    }();
    return module;
}

} // namespace TheTovrik::platform

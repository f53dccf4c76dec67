/*
 * Supplies the readable type names and the exception that KQRef_Ptr uses when a null pointer is
 * dereferenced.
 */
#include "util/RefCounted.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace TheTovrik {

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter; on failure
    // the raw name is returned.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

void ThrowNullDereference(const std::type_info& pointerType) {
    throw std::runtime_error("Dereferencing a NULL pointer. " + DemangledTypeName(pointerType) + ".");
}

} // namespace TheTovrik

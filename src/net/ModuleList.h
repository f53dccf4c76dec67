#pragma once

#include "net/ModuleToken.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace TheTovrik {

// The modules of one connection URL, in the order written (bottom of the stack first).
class ModuleList {
public:
    // The tokenizer buffer of one module: at most 200 characters.
    static constexpr size_t kModuleBufferSize = 201;

    // Throws Token::InvalidToken for a module without a name (also an empty module: a leading
    // "|" or two in a row) and for a module or a part of one that is too long.
    explicit ModuleList(const char* url);
    // The same without an exception: null when the URL is invalid.
    static std::unique_ptr<ModuleList> Parse(const char* url);

    const std::vector<std::unique_ptr<ModuleToken>>& GetModules() const { return modules_; }
    size_t size() const { return modules_.size(); }
    const ModuleToken& operator[](size_t index) const { return *modules_.at(index); }

private:
    std::vector<std::unique_ptr<ModuleToken>> modules_;
};

} // namespace TheTovrik

#pragma once

#include "net/Token.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace TheTovrik {

// One module of a connection URL: a name and its arguments, each introduced by ":". The text of
// the StringToken part is the whole module.
class ModuleToken : public StringToken {
public:
    // The tokenizer buffer of a name or an argument.
    static constexpr size_t kPartBufferSize = 256;

    // Throws Token::InvalidToken when the module has no name or a part is over 255 characters.
    explicit ModuleToken(const char* text);

    const std::string& GetModuleName() const { return name_; }
    // Module names do not depend on case: the session writes its secure module in lower case.
    bool IsNamed(std::string_view name) const;
    size_t GetArgumentCount() const { return GetChildren().size(); }
    // The argument at index, which must be below GetArgumentCount().
    const std::string& GetArgument(size_t index) const;

private:
    std::string name_;
};

// A port argument: a decimal 0 to 65535, the whole text; false, leaving port as it was, for any
// other text.
bool ParsePortArgument(std::string_view text, uint16_t& port);

} // namespace TheTovrik

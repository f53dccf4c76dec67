/*
 * Splits one module at ":" into a name and argument children, and reads port numbers strictly. For
 * "a:b::c" the name is a and the arguments are b, an empty string and c.
 */
#include "net/ModuleToken.h"
#include "util/TextCase.h"

#include "net/Tokenizer.h"

#include <charconv>
#include <limits>
#include <strings.h>

namespace TheTovrik {

ModuleToken::ModuleToken(const char* text) : StringToken(text) {
    Tokenizer tokenizer(GetText().c_str(), ":", false);
    char buffer[kPartBufferSize];
    size_t length = 0;
    if (!tokenizer.NextToken(buffer, sizeof buffer, length) || length == 0)
        throw Token::kNoName;
    name_ = buffer;
    while (tokenizer.NextToken(buffer, sizeof buffer, length))
        AddChild(std::make_unique<StringToken>(length == 0 ? "" : buffer));
    if (tokenizer.TokenTooLong())
        throw Token::kNoName;
}

bool ModuleToken::IsNamed(std::string_view name) const {
    return EqualsIgnoringCase(name, name_);
}

// The constructor files only StringToken children, which is what makes the downcast valid; at()
// throws std::out_of_range for a bad index.
const std::string& ModuleToken::GetArgument(size_t index) const {
    return static_cast<const StringToken&>(*GetChildren().at(index)).GetText();
}

bool ParsePortArgument(std::string_view text, uint16_t& port) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Empty text or "-1" gives an error, "80x" stops before the end, and 65536 fails the range
    // test.
    if (error != std::errc() || stop != end || value > std::numeric_limits<uint16_t>::max())
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

} // namespace TheTovrik

/*
 * Cuts a connection URL at each "|" and files the pieces, left to right, as ModuleToken objects;
 * one bad piece throws and discards the whole list.
 */
#include "net/ModuleList.h"

#include "net/Tokenizer.h"

namespace TheTovrik {

ModuleList::ModuleList(const char* url) {
    Tokenizer tokenizer(url, "|", false);
    char buffer[kModuleBufferSize];
    size_t length = 0;
    while (tokenizer.NextToken(buffer, sizeof buffer, length))
        modules_.push_back(std::make_unique<ModuleToken>(length == 0 ? "" : buffer));
    // The loop alone cannot tell a token that overran the buffer from the end of the text.
    if (tokenizer.TokenTooLong())
        throw Token::kNoName;
}

std::unique_ptr<ModuleList> ModuleList::Parse(const char* url) {
    try {
        return std::make_unique<ModuleList>(url);
    } catch (Token::InvalidToken) {
        return nullptr;
    }
}

} // namespace TheTovrik

/*
 * Walks a text once from front to back, cutting it at the characters flagged in a 256-entry table
 * indexed by unsigned byte. The text is kept by pointer, not copied, so it must outlive the
 * tokenizer or be replaced through SetInput. Changing the text or the delimiters starts again at
 * the front.
 */
#include "net/Tokenizer.h"

#include <cstring>

namespace TheTovrik {

Tokenizer::Tokenizer(const char* text, const char* delimiters, bool skipEmptyTokens)
    : skipEmptyTokens_(skipEmptyTokens ? 1 : 0) {
    SetInput(text);
    SetDelimiters(delimiters);
}

void Tokenizer::SetInput(const char* text) {
    text_ = text ? text : "";
    length_ = std::strlen(text_);
    Reset();
}

void Tokenizer::SetDelimiters(const char* delimiters) {
    delimiters_.fill(0);
    for (const char* c = delimiters; c && *c; ++c)
        delimiters_[static_cast<unsigned char>(*c)] = 1;
    Reset();
}

void Tokenizer::Reset() {
    position_ = 0;
    tooLong_ = false;
}

bool Tokenizer::CopyToken(size_t start, size_t count, char* buffer, size_t size, size_t& length) {
    if (count + 1 > size) {
        tooLong_ = true;
        length = 0;
        return false;
    }
    std::memcpy(buffer, text_ + start, count);
    buffer[count] = '\0';
    length = count + 1;
    return true;
}

// With empty tokens kept, "a,,b" cut at commas gives "a" (length 2), "" (length 0) and "b" (length
// 2), then false. A delimiter at the very end adds no empty token: "a," gives just "a".
bool Tokenizer::NextToken(char* buffer, size_t size, size_t& length) {
    tooLong_ = false;
    size_t start = position_;
    while (position_ < length_) {
        if (!IsDelimiter(text_[position_])) {
            ++position_;
            continue;
        }
        size_t count = position_ - start;
        ++position_;
        if (count > 0)
            return CopyToken(start, count, buffer, size, length);
        if (!skipEmptyTokens_) {
            if (size > 0)
                buffer[0] = '\0';
            length = 0;
            return true;
        }
        start = position_;
    }
    size_t count = position_ - start;
    if (count == 0) {
        length = 0;
        return false;
    }
    return CopyToken(start, count, buffer, size, length);
}

} // namespace TheTovrik

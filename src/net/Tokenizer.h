#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace TheTovrik {

// Splits a text at delimiter characters into tokens copied into a caller's buffer.
class Tokenizer {
public:
    Tokenizer(const char* text, const char* delimiters, bool skipEmptyTokens);
    virtual ~Tokenizer() = default;

    // A null text is an empty one.
    void SetInput(const char* text);
    void SetDelimiters(const char* delimiters);
    void Reset();

    // Copies the next token and its terminator into buffer; length counts the terminator (0 for
    // an empty token). False at the end of the input, and when the token does not fit in size
    // bytes: then TokenTooLong() tells the two apart and the position stands behind the token.
    bool NextToken(char* buffer, size_t size, size_t& length);
    bool TokenTooLong() const { return tooLong_; }

private:
    bool IsDelimiter(char c) const { return delimiters_[static_cast<unsigned char>(c)] != 0; }
    bool CopyToken(size_t start, size_t count, char* buffer, size_t size, size_t& length);

    uint8_t skipEmptyTokens_;
    const char* text_ = "";
    size_t length_ = 0;
    std::array<uint8_t, 256> delimiters_{};
    size_t position_ = 0;
    bool tooLong_ = false;
};

} // namespace TheTovrik

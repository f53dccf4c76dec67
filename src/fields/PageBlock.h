#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace TheTovrik {

// One line of a page block: the text from column 0 and one cell attribute per character (the
// server's 16 bits, widened with their sign).
struct PageLine {
    int32_t row = 0;
    std::string text;
    std::vector<uint32_t> attributes;
};

// The page's lines as they travel: an optional update mode, line records, the end mark -1. Every
// integer is 4 bytes little-endian, each attribute 2.
struct PageBlock {
    static constexpr int32_t kEndMark = -1;

    int32_t updateMode = 0;
    std::vector<PageLine> lines;

    // Nothing when the bytes are not a whole block: a length below 0 or beyond the bytes left,
    // fewer attributes than characters, or no end mark.
    static std::optional<PageBlock> Read(std::span<const uint8_t> bytes, bool withMode);
    // One line record as it is written.
    static void AppendLine(std::vector<uint8_t>& out, int32_t row, const std::string& text,
                           const std::vector<uint32_t>& cells);
    static void AppendInt(std::vector<uint8_t>& out, int32_t value);
};

} // namespace TheTovrik

/*
 * Reads and writes blocks of page lines, each made of a row number, a counted text and a counted
 * run of 16-bit attributes, with the low byte first. Read gives back a whole block or nothing, and
 * every length is checked against the bytes left before it is used. The append functions write the
 * same line layout, but no end mark.
 */
#include "fields/PageBlock.h"

namespace TheTovrik {

namespace {

// Walks the bytes and refuses every read past their end.
class BlockReader {
public:
    explicit BlockReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Left() const { return bytes_.size() - at_; }

    bool Int(int32_t& value) {
        if (Left() < 4)
            return false;
        uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits |= static_cast<uint32_t>(bytes_[at_ + static_cast<size_t>(i)]) << (8 * i);
        at_ += 4;
        value = static_cast<int32_t>(bits);
        return true;
    }

    bool Text(int32_t length, std::string& text) {
        if (length < 0 || static_cast<size_t>(length) > Left())
            return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<size_t>(length));
        at_ += static_cast<size_t>(length);
        return true;
    }

    bool Attributes(int32_t count, std::vector<uint32_t>& attributes) {
        // Comparing with half the bytes left avoids doubling the count, which could overflow, and
        // bounds the resize below by the input's size.
        if (count < 0 || static_cast<size_t>(count) > Left() / 2)
            return false;
        attributes.resize(static_cast<size_t>(count));
        for (uint32_t& attribute : attributes) {
            const auto low = static_cast<uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
            // The sign is extended, so 0x8001 becomes 0xFFFF8001.
            attribute = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(low)));
            at_ += 2;
        }
        return true;
    }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

} // namespace

std::optional<PageBlock> PageBlock::Read(std::span<const uint8_t> bytes, bool withMode) {
    BlockReader reader(bytes);
    PageBlock block;
    if (withMode && !reader.Int(block.updateMode))
        return std::nullopt;
    // Only the end mark finishes a block: running out of bytes before it fails, and bytes after it
    // are ignored.
    while (true) {
        PageLine line;
        if (!reader.Int(line.row))
            return std::nullopt;
        if (line.row == kEndMark)
            return block;
        int32_t length = 0;
        int32_t count = 0;
        // There must be an attribute for each byte of text; more are allowed.
        if (!reader.Int(length) || !reader.Text(length, line.text) || !reader.Int(count) || count < length ||
            !reader.Attributes(count, line.attributes))
            return std::nullopt;
        block.lines.push_back(std::move(line));
    }
}

void PageBlock::AppendInt(std::vector<uint8_t>& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

// The cells must be at least as many as the text's bytes, or Read will refuse the line. Only the
// low 16 bits of a cell are kept.
void PageBlock::AppendLine(std::vector<uint8_t>& out, int32_t row, const std::string& text,
                           const std::vector<uint32_t>& cells) {
    AppendInt(out, row);
    AppendInt(out, static_cast<int32_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    AppendInt(out, static_cast<int32_t>(cells.size()));
    for (const uint32_t cell : cells) {
        out.push_back(static_cast<uint8_t>(cell));
        out.push_back(static_cast<uint8_t>(cell >> 8));
    }
}

} // namespace TheTovrik

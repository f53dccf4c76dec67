/*
 * Writes a settings tree as registry export text and reads such text back. Writing goes through
 * the tree depth first, the values of a key before its sub keys, and picks for each value a
 * quoted, dword or hex form that keeps its type and bytes. Reading goes line by line: a key line
 * moves the current key, and a value line stores into it. The strict pass stops at the first bad
 * line; after a failure a second parser goes over the text again, skips what it cannot read and
 * counts the values it keeps.
 */
#include "platform/SettingsText.h"

#include "platform/HexDigit.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <vector>

namespace TheTovrik::platform {

namespace {

constexpr std::string_view kHeader = "REGEDIT4";
constexpr std::string_view kHeaderVersion5 = "Windows Registry Editor Version 5.00";

bool IsPlainTextByte(unsigned char c) {
    return c >= 0x20 && c != 0x7F;
}

void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
}

// A text that reads back the same when written between quotes.
bool IsQuotableText(const SettingsValue& value) {
    // The final NUL is left out between the quotes and put back by ParseData, so it has to be
    // there. Empty data is refused because "" reads back as one NUL byte, not as nothing. An inner
    // NUL or line break is not plain text and sends the value to the hex form.
    if (value.type != RegType::Sz || value.data.empty() || value.data.back() != '\0')
        return false;
    for (size_t i = 0; i + 1 < value.data.size(); ++i) {
        if (!IsPlainTextByte(static_cast<unsigned char>(value.data[i])))
            return false;
    }
    return true;
}

void AppendHexBytes(std::string& out, std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            out += ',';
        auto b = static_cast<unsigned char>(bytes[i]);
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
}

void AppendValue(std::string& out, const std::string& name, const SettingsValue& value) {
    if (name.empty())
        out += '@';
    else
        AppendQuoted(out, name);
    out += '=';
    if (IsQuotableText(value)) {
        AppendQuoted(out, std::string_view(value.data).substr(0, value.data.size() - 1));
    } else if (value.type == RegType::Dword && value.data.size() == 4) {
        // The bytes are stored lowest first, so they are gathered from the last down: 01 02 00 00
        // becomes 0x201 and is written dword:00000201.
        uint32_t number = 0;
        for (int i = 3; i >= 0; --i)
            number = (number << 8) | static_cast<unsigned char>(value.data[static_cast<size_t>(i)]);
        char text[20];
        std::snprintf(text, sizeof text, "dword:%08x", number);
        out += text;
    } else {
        // Texts without a closing NUL and dwords that are not 4 bytes long end up here too; the
        // number in hex(N) keeps their type.
        if (value.type == RegType::Binary) {
            out += "hex:";
        } else {
            char text[24];
            std::snprintf(text, sizeof text, "hex(%x):", value.type);
            out += text;
        }
        AppendHexBytes(out, value.data);
    }
    out += '\n';
}

void AppendValues(std::string& out, const SettingsKey& key) {
    for (size_t i = 0; i < key.ValueCount(); ++i)
        AppendValue(out, key.Value(i).first, key.Value(i).second);
}

// Each key gets its own section, even without values, so empty keys survive being written and
// read. path is the full path of key and is empty for the root, whose name is not written.
void AppendKeys(std::string& out, const SettingsKey& key, const std::string& path) {
    for (size_t i = 0; i < key.ChildCount(); ++i) {
        const SettingsKey& child = key.Child(i);
        std::string childPath = path.empty() ? child.Name() : path + "\\" + child.Name();
        out += "\n[";
        out += childPath;
        out += "]\n";
        AppendValues(out, child);
        AppendKeys(out, child, childPath);
    }
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// Reads a quoted text from the front of s (which starts at the opening quote); advances s.
std::optional<std::string> TakeQuoted(std::string_view& s) {
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    // s moves past the closing quote on success and stays as it was on failure. A backslash may
    // stand before a backslash or a quote and nothing else, the two that AppendQuoted escapes:
    // "a\"b" gives a"b.
    std::string text;
    size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"')
            break;
        if (c == '\\') {
            if (i + 1 >= s.size() || (s[i + 1] != '\\' && s[i + 1] != '"'))
                return std::nullopt;
            c = s[++i];
        }
        text += c;
    }
    if (i >= s.size())
        return std::nullopt;
    s.remove_prefix(i + 1);
    return text;
}

// An empty list is valid and gives no bytes, which is how AppendHexBytes writes empty data. Blanks
// around the pairs are allowed. A pair has to follow a comma, so 0a,ff gives two bytes and a list
// ending in a comma fails.
std::optional<std::string> ParseHexBytes(std::string_view list) {
    std::string bytes;
    list = TrimRight(TrimLeft(list));
    if (list.empty())
        return bytes;
    for (;;) {
        list = TrimLeft(list);
        if (list.size() < 2)
            return std::nullopt;
        int high = HexDigitValue(list[0]), low = HexDigitValue(list[1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>((high << 4) | low);
        list = TrimLeft(list.substr(2));
        if (list.empty())
            return bytes;
        if (list.front() != ',')
            return std::nullopt;
        list.remove_prefix(1);
    }
}

// The data after "=": a quoted text, dword:XXXXXXXX, hex:... or hex(N):...
std::optional<SettingsValue> ParseData(std::string_view data, std::string& error) {
    if (!data.empty() && data.front() == '"') {
        std::optional<std::string> text = TakeQuoted(data);
        if (!text || !TrimRight(data).empty()) {
            error = "malformed text value";
            return std::nullopt;
        }
        return SettingsValue{RegType::Sz, *text + '\0'};
    }
    if (data.starts_with("dword:")) {
        std::string_view digits = TrimRight(data.substr(6));
        uint32_t number = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
        // from_chars would also take fewer digits or stop at a bad one, so the length and the end
        // position are checked too.
        if (digits.size() != 8 || ec != std::errc() || end != digits.data() + digits.size()) {
            error = "a dword needs exactly eight hex digits";
            return std::nullopt;
        }
        std::string bytes(4, '\0');
        // Lowest byte first, whatever the machine's own order: 0x201 gives 01 02 00 00, the
        // reverse of AppendValue.
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
        return SettingsValue{RegType::Dword, bytes};
    }
    uint32_t type = RegType::Binary;
    if (data.starts_with("hex:")) {
        data.remove_prefix(4);
    } else if (data.starts_with("hex(")) {
        size_t close = data.find("):");
        // Without "):" the digits are empty, and the test below returns before close + 2 is
        // reckoned from npos. In hex(2):41,00 close is 5, the type is 2, and 41,00 remains.
        std::string_view digits = data.substr(4, close == std::string_view::npos ? 0 : close - 4);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), type, 16);
        if (digits.empty() || digits.size() > 8 || ec != std::errc() ||
            end != digits.data() + digits.size()) {
            error = "malformed value type";
            return std::nullopt;
        }
        data.remove_prefix(close + 2);
    } else {
        error = "unknown value form";
        return std::nullopt;
    }
    std::optional<std::string> bytes = ParseHexBytes(data);
    if (!bytes) {
        error = "malformed hex bytes";
        return std::nullopt;
    }
    return SettingsValue{type, std::move(*bytes)};
}

std::optional<std::vector<std::string>> ParseKeyPath(std::string_view path) {
    std::vector<std::string> names;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('\\', start);
        std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
        if (name.empty())
            return std::nullopt;
        names.emplace_back(name);
        if (end == std::string_view::npos)
            return names;
        start = end + 1;
    }
}

class Parser {
public:
    // The error of the strict pass stays in the result beside the salvaged tree, so a caller
    // learns the first bad line as well as what could be kept.
    SettingsText::ParseResult Run(std::string_view text) {
        SettingsText::ParseResult result = Read(text);
        if (result.root)
            return result;
        // Damaged: a second pass keeps whatever reads.
        Parser lenient;
        lenient.salvaging_ = true;
        // The header is not demanded, so a text with a spoiled first line can still give its
        // values; an intact header line is skipped as one that does not read.
        lenient.sawHeader_ = true;
        std::string whole(text);
        // Read refuses a text with an unfinished last line; with the newline added, that line is
        // judged like the others.
        if (!whole.empty() && whole.back() != '\n')
            whole += '\n';
        SettingsText::ParseResult salvage = lenient.Read(whole);
        result.salvaged = std::move(salvage.root);
        result.salvagedValues = lenient.values_;
        return result;
    }

private:
    SettingsText::ParseResult Read(std::string_view text) {
        SettingsText::ParseResult result;
        // A text cut off midway is refused even when its last line would read. The check also lets
        // the loop rely on find reaching a newline. An empty text passes and gives an empty tree.
        if (!text.empty() && text.back() != '\n')
            return Fail(CountLines(text), "the text ends in the middle of a line");
        auto root = std::make_unique<SettingsKey>();
        current_ = root.get();
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            std::string_view line = Line(text, start, end);
            start = end + 1;
            ++lineNumber_;
            // Hex lists may continue on the next lines after a trailing backslash.
            std::string joined;
            if (IsContinued(line)) {
                std::string_view piece = line;
                while (TrimRight(piece).ends_with('\\') && start < text.size()) {
                    std::string_view kept = TrimRight(piece);
                    joined += kept.substr(0, kept.size() - 1);
                    end = text.find('\n', start);
                    piece = TrimLeft(Line(text, start, end));
                    start = end + 1;
                    ++lineNumber_;
                }
                joined += piece;
                // line now views joined, which lives until the end of this round of the loop.
                line = joined;
            }
            if (!Take(line, *root) && !salvaging_)
                return Fail(lineNumber_, error_);
        }
        result.root = std::move(root);
        return result;
    }

    static std::string_view Line(std::string_view text, size_t start, size_t end) {
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        return line;
    }

    static bool IsContinued(std::string_view line) {
        // The test for =hex keeps other lines that end in a backslash from swallowing the next
        // line.
        return TrimRight(line).ends_with('\\') && line.find("=hex") != std::string_view::npos;
    }

    static size_t CountLines(std::string_view text) {
        // The unfinished last line has no newline of its own and is counted by starting at 1.
        size_t lines = 1;
        for (char c : text)
            lines += c == '\n';
        return lines;
    }

    static SettingsText::ParseResult Fail(size_t line, const std::string& what) {
        SettingsText::ParseResult result;
        result.error = "line " + std::to_string(line) + ": " + what;
        return result;
    }

    bool Take(std::string_view line, SettingsKey& root) {
        std::string_view trimmed = TrimRight(TrimLeft(line));
        if (trimmed.empty() || trimmed.front() == ';')
            return true;
        if (!sawHeader_) {
            sawHeader_ = trimmed == kHeader || trimmed == kHeaderVersion5;
            if (!sawHeader_)
                error_ = "the text does not start with a registry header";
            return sawHeader_;
        }
        if (trimmed.front() == '[') {
            // After a bad key line current_ still points at the key before it. lostKey_ makes the
            // values up to the next good key line fail, so that they do not land in that wrong
            // key.
            lostKey_ = !TakeSection(trimmed, root);
            return !lostKey_;
        }
        if (lostKey_)
            return false;
        if (trimmed.front() == '"' || trimmed.front() == '@')
            return TakeValue(trimmed);
        error_ = "neither a key nor a value";
        return false;
    }

    bool TakeSection(std::string_view line, SettingsKey& root) {
        std::optional<std::vector<std::string>> path;
        if (line.size() > 2 && line.back() == ']')
            path = ParseKeyPath(line.substr(1, line.size() - 2));
        if (!path) {
            error_ = "malformed key line";
            return false;
        }
        current_ = &root;
        // Missing keys are made on the way from the root, so a sub key may come without a line for
        // its parent, and a key named twice goes on where it was.
        for (const std::string& name : *path)
            current_ = &current_->EnsureChild(name);
        return true;
    }

    bool TakeValue(std::string_view line) {
        std::string name;
        // @ is the value with the empty name, so name stays empty.
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else {
            std::optional<std::string> quoted = TakeQuoted(line);
            if (!quoted) {
                error_ = "malformed value name";
                return false;
            }
            name = std::move(*quoted);
        }
        line = TrimLeft(line);
        if (line.empty() || line.front() != '=') {
            error_ = "value without '='";
            return false;
        }
        std::optional<SettingsValue> value = ParseData(TrimLeft(line.substr(1)), error_);
        if (!value)
            return false;
        // A name that comes again in the same key replaces the earlier value, yet values_ counts
        // it again.
        current_->SetValue(name, std::move(*value));
        ++values_;
        return true;
    }

    SettingsKey* current_ = nullptr;
    bool salvaging_ = false;
    // The last key line did not read: its values have nowhere to go.
    bool lostKey_ = false;
    size_t values_ = 0;
    size_t lineNumber_ = 0;
    bool sawHeader_ = false;
    std::string error_;
};

} // namespace

std::string SettingsText::Format(const SettingsKey& root) {
    std::string out(kHeader);
    out += '\n';
    // Root values must come before the first section: the parser starts at the root, and after a
    // key line it would store them in that key.
    if (root.ValueCount()) {
        out += '\n';
        AppendValues(out, root);
    }
    AppendKeys(out, root, "");
    return out;
}

SettingsText::ParseResult SettingsText::Parse(std::string_view text) {
    return Parser().Run(text);
}

} // namespace TheTovrik::platform

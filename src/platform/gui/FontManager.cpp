/*
 * Keeps a table of use-counted fonts whose first DefaultFontCount entries are the default slots,
 * filled from the profile store or from built-in values. AcquireFont finds or adds an entry and
 * counts the caller in; ReleaseFont counts it out and, at zero, restarts the timer; OnTimer then
 * erases unused entries behind the defaults. The fonts are held by unique_ptr, so pointers handed
 * out stay valid when the table grows or shifts.
 */
#include "platform/gui/FontManager.h"
#include "platform/gui/FontStyle.h"
#include "platform/gui/SettingsProfileStore.h"

#include <algorithm>
#include <cstdlib>

namespace TheTovrik {

namespace {

struct DefaultFont {
    const char* face;
    const char* size;
    const char* style;
};

// Only the low four style bits reach the font: 56 & 0xF is 8, bold; 32 & 0xF is 0, plain.
constexpr DefaultFont builtInDefaults[FontManager::DefaultFontCount] = {
    {"Arial", "15", "56"},
    {"Lucida Console", "16", "32"},
};

// Without an application profile the built-in value is used directly.
std::string ProfileValue(platform::ProfileStore& store, const char* name, int slot, const char* builtIn) {
    // Entry names count from 1: slot 0 reads Name1, Size1 and Style1.
    const std::string entry = name + std::to_string(slot + 1);
    return store.GetProfileString(FontManager::ProfileSection, entry, builtIn).value_or(builtIn);
}

} // namespace

FontManager& FontManager::Instance() {
    static FontManager manager;
    return manager;
}

FontManager::FontManager() : KQTimer(CleanupTicks, false) {
    LoadDefaults();
}

FontManager::~FontManager() {
    for (int slot = DefaultFontCount - 1; slot >= 0; --slot)
        --table_[static_cast<size_t>(slot)].useCount;
    OnTimer();
    table_.clear();
}

// Compares only the font flags of the style, so 56 and 8 share one entry, which keeps the style
// word it was made with.
bool FontManager::SameRequest(const FontTableEntry& entry, std::string_view face, int size, int style) {
    return entry.face == face && entry.size == size &&
           (static_cast<uint32_t>(entry.style) & FontStyle::FontFlags) ==
               (static_cast<uint32_t>(style) & FontStyle::FontFlags);
}

bool FontManager::CreateFontFor(FontTableEntry& entry) {
    const FontStyle style{static_cast<uint32_t>(entry.style)};
    platform::LOGFONT logFont;
    // Font::Create takes a positive height as a cell height and a negative one as an em size.
    logFont.lfHeight = entry.size;
    logFont.lfWeight = style.IsBold() ? platform::FW_BOLD : platform::FW_NORMAL;
    logFont.lfItalic = style.IsItalic();
    logFont.lfUnderline = style.IsUnderline();
    logFont.lfStrikeOut = style.IsStrikeOut();
    logFont.lfFaceName = entry.face;
    platform::Font font = platform::Font::Create(logFont);
    if (font.IsNull()) {
        entry.font.reset();
        return false;
    }
    entry.font = std::make_unique<platform::Font>(std::move(font));
    return true;
}

void FontManager::LoadDefaults() {
    if (table_.size() < DefaultFontCount)
        table_.resize(DefaultFontCount);
    platform::ProfileStore& store = *platform::GetProfileStore();
    for (int slot = 0; slot < DefaultFontCount; ++slot) {
        const DefaultFont& builtIn = builtInDefaults[slot];
        const std::string face = ProfileValue(store, "Name", slot, builtIn.face);
        const int size = std::atoi(ProfileValue(store, "Size", slot, builtIn.size).c_str());
        const int style = std::atoi(ProfileValue(store, "Style", slot, builtIn.style).c_str());
        FontTableEntry& current = table_[static_cast<size_t>(slot)];
        if (SameRequest(current, face, size, style))
            continue;
        // One use is the manager's own, so below 2 nobody else holds the font and it can go at
        // once.
        if (current.useCount < 2) {
            current.font.reset();
        } else {
            // Its users keep the old font: it moves to an entry of its own, which the manager's
            // own reference (staying with the slot) no longer counts in.
            FontTableEntry old{current.face, current.size, current.style, current.useCount - 1,
                               std::move(current.font)};
            // With a count of 3, the old entry leaves with 2 and the slot starts again at 1.
            current.useCount = 1;
            table_.push_back(std::move(old));
        }
        // Looked up again, because push_back may have moved the table and left current dangling.
        FontTableEntry& entry = table_[static_cast<size_t>(slot)];
        entry.face = face;
        entry.size = size;
        entry.style = style;
        CreateFontFor(entry);
    }
}

// Each call needs one matching ReleaseFont, also when it ends with the default slot's font. A slot
// out of range is clamped.
platform::Font* FontManager::AcquireFont(std::string_view face, int size, int style, int defaultSlot) {
    const size_t slot = static_cast<size_t>(std::clamp(defaultSlot, 0, DefaultFontCount - 1));
    if (face.empty() && size == 0 && style == -1) {
        ++table_[slot].useCount;
        return table_[slot].font.get();
    }
    const FontTableEntry& fallback = table_[slot];
    const std::string wantedFace = face.empty() ? fallback.face : std::string(face);
    const int wantedSize = size == 0 ? fallback.size : size;
    const int wantedStyle = style == -1 ? fallback.style : style;
    for (FontTableEntry& entry : table_) {
        // An entry whose count fell to zero is still found here until the next clean-up, and is
        // then used again.
        if (SameRequest(entry, wantedFace, wantedSize, wantedStyle)) {
            ++entry.useCount;
            return entry.font.get();
        }
    }
    FontTableEntry entry{wantedFace, wantedSize, wantedStyle, 1, nullptr};
    if (!CreateFontFor(entry)) {
        ++table_[slot].useCount;
        return table_[slot].font.get();
    }
    table_.push_back(std::move(entry));
    return table_.back().font.get();
}

bool FontManager::ReleaseFont(const platform::Font* font) {
    if (!font)
        return false;
    for (FontTableEntry& entry : table_) {
        if (entry.font.get() == font) {
            if (--entry.useCount == 0)
                Restart();
            return true;
        }
    }
    return false;
}

void FontManager::OnTimer() {
    // The default slots stay in place even if over-released: their positions are their meaning.
    for (size_t i = table_.size(); i-- > DefaultFontCount;) {
        // Walking from the back, an erase shifts only entries already checked.
        if (table_[i].useCount <= 0)
            table_.erase(table_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace TheTovrik

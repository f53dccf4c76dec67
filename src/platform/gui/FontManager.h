#pragma once

#include "platform/gui/Font.h"
#include "platform/gui/KQTimer.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace TheTovrik {

// Shares use-counted fonts by face, size and style among the windows of the process. Fonts no
// longer used are deleted at the next clean-up tick (every 5 seconds once one was released).
// Two default fonts come from the profile section "Default Fonts". GUI thread only.
class FontManager : public KQTimer {
public:
    static constexpr int DefaultFontCount = 2;
    static constexpr int CleanupTicks = 50;
    static constexpr const char* ProfileSection = "Default Fonts";

    struct FontTableEntry {
        std::string face;
        int size = 16;
        int style = 0;
        int useCount = 1;
        std::unique_ptr<platform::Font> font;
    };

    // The one manager, made on first use and destroyed at exit.
    static FontManager& Instance();

    FontManager();
    ~FontManager() override;

    // A shared font; with no face, size 0 and style -1 the default slot's font. A missing face,
    // a size of 0 or a style of -1 is taken from the default slot. The font stays valid until it
    // is released.
    platform::Font* AcquireFont(std::string_view face, int size, int style, int defaultSlot);
    // False when no entry holds the font.
    bool ReleaseFont(const platform::Font* font);
    // Reads the default fonts again; users of a changed default keep their font.
    void LoadDefaults();

    // The clean-up: deletes the fonts nobody uses.
    void OnTimer() override;

    const std::vector<FontTableEntry>& GetTable() const { return table_; }

private:
    static bool SameRequest(const FontTableEntry& entry, std::string_view face, int size, int style);
    static bool CreateFontFor(FontTableEntry& entry);

    std::vector<FontTableEntry> table_;
};

} // namespace TheTovrik

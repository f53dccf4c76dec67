#pragma once

#include "platform/gui/LogFont.h"

#include <memory>
#include <string>
#include <string_view>

namespace TheTovrik::platform {

struct FontData;

struct TEXTMETRIC {
    int tmHeight = 0;
    int tmAscent = 0;
    int tmDescent = 0;
    int tmInternalLeading = 0;
    int tmExternalLeading = 0;
    int tmAveCharWidth = 0;
    int tmMaxCharWidth = 0;
    int tmWeight = 0;
};

// The installed face that stands in for a face of the original platform. Every face maps to
// one of the metric-compatible Liberation faces, so text widths are the same on every machine.
std::string MapFaceName(std::string_view face);

// A shared, immutable font; copies refer to the same font. A default-constructed Font is null.
class Font {
public:
    Font() = default;
    static Font Create(const LOGFONT& logFont);
    // What a device context uses before a font is selected: a bold sans-serif 16 pixels high.
    static Font Default();

    bool IsNull() const { return !data_; }
    const LOGFONT& GetLogFont() const;
    std::string GetMappedFace() const;
    TEXTMETRIC GetTextMetrics() const;
    bool operator==(const Font& other) const { return data_ == other.data_; }

    using Data = FontData;
    const Data* GetData() const { return data_.get(); }

private:
    std::shared_ptr<const Data> data_;
};

} // namespace TheTovrik::platform

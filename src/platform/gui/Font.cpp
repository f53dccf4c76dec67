#include "platform/gui/Font.h"
#include "platform/gui/FontData.h"
#include "platform/gui/QtBridge.h"

#include <QFontMetrics>

#include <algorithm>
#include <array>
#include <cmath>
#include <strings.h>

namespace TheTovrik::platform {

namespace {

constexpr const char* sans = "Liberation Sans";
constexpr const char* serif = "Liberation Serif";
constexpr const char* mono = "Liberation Mono";
constexpr int defaultHeight = 16;
// Below this em size the faces' monochrome glyphs fill their whole advance, so that digits run
// together ("4800000" reads as one blot); a pixel of letter spacing keeps them apart.
constexpr int tightGlyphsBelow = 14;

struct FaceMapping {
    const char* face;
    const char* installed;
};

constexpr std::array<FaceMapping, 14> faceMappings = {{
    {"Arial", sans},
    {"Helvetica", sans},
    {"MS Sans Serif", sans},
    {"Microsoft Sans Serif", sans},
    {"Tahoma", sans},
    {"Verdana", sans},
    {"System", sans},
    {"Times New Roman", serif},
    {"Times", serif},
    {"MS Serif", serif},
    {"Courier New", mono},
    {"Courier", mono},
    {"Lucida Console", mono},
    {"Fixedsys", mono},
}};

QFont BaseFont(const LOGFONT& logFont) {
    QFont font(QString::fromLatin1(MapFaceName(logFont.lfFaceName)));
    // Only the mapped face, no substitutes from other families, and plain pixels: text renders
    // the same on every machine set up alike.
    font.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::NoFontMerging));
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setWeight(logFont.lfWeight >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(logFont.lfItalic);
    font.setUnderline(logFont.lfUnderline);
    font.setStrikeOut(logFont.lfStrikeOut);
    return font;
}

// The largest pixel size (em) whose cell height (ascent + descent) is at most the given height;
// rounded metrics make some cell heights unreachable.
int PixelSizeForCell(QFont font, int cellHeight) {
    font.setPixelSize(1000);
    const double ratio = QFontMetricsF(font).height() / 1000.0;
    const int estimate = static_cast<int>(std::lround(cellHeight / ratio));
    int best = 1;
    for (int size = std::max(1, estimate - 2); size <= estimate + 2; ++size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).height() <= cellHeight)
            best = size;
    }
    return best;
}

// Sets the em size and the spacing that goes with it; measuring and drawing both take their font
// from here, so text extents include the spacing.
void SetPixelSize(QFont& font, int size) {
    font.setPixelSize(size);
    font.setLetterSpacing(QFont::AbsoluteSpacing, size < tightGlyphsBelow ? 1 : 0);
}

} // namespace

std::string MapFaceName(std::string_view face) {
    for (const FaceMapping& mapping : faceMappings) {
        if (face.size() == std::char_traits<char>::length(mapping.face) &&
            strncasecmp(face.data(), mapping.face, face.size()) == 0)
            return mapping.installed;
    }
    for (const char* installed : {sans, serif, mono}) {
        if (face.size() == std::char_traits<char>::length(installed) &&
            strncasecmp(face.data(), installed, face.size()) == 0)
            return installed;
    }
    return sans;
}

Font Font::Create(const LOGFONT& logFont) {
    auto data = std::make_shared<Data>();
    data->logFont = logFont;
    data->font = BaseFont(logFont);
    SetPixelSize(data->font, logFont.lfHeight < 0
                                 ? -logFont.lfHeight
                                 : PixelSizeForCell(data->font, logFont.lfHeight == 0 ? defaultHeight
                                                                                      : logFont.lfHeight));
    Font font;
    font.data_ = std::move(data);
    return font;
}

Font Font::Default() {
    static const Font system = Create(LOGFONT{defaultHeight, FW_BOLD, false, false, false, "System"});
    return system;
}

const LOGFONT& Font::GetLogFont() const {
    static const LOGFONT none;
    return data_ ? data_->logFont : none;
}

std::string Font::GetMappedFace() const {
    return data_ ? data_->font.family().toStdString() : std::string();
}

TEXTMETRIC Font::GetTextMetrics() const {
    if (!data_)
        return Default().GetTextMetrics();
    const QFontMetrics metrics(data_->font);
    TEXTMETRIC tm;
    tm.tmAscent = metrics.ascent();
    tm.tmDescent = metrics.descent();
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - data_->font.pixelSize());
    tm.tmExternalLeading = std::max(0, metrics.leading());
    tm.tmAveCharWidth = metrics.averageCharWidth();
    tm.tmMaxCharWidth = metrics.maxWidth();
    tm.tmWeight = data_->logFont.lfWeight;
    return tm;
}

QFont ScaledQFont(const Font& font, double yScale) {
    const Font& use = font.IsNull() ? Font::Default() : font;
    QFont qfont = use.GetData()->font;
    if (yScale != 1.0)
        SetPixelSize(qfont, std::max(1, static_cast<int>(std::lround(qfont.pixelSize() * yScale))));
    return qfont;
}

} // namespace TheTovrik::platform

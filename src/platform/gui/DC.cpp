#include "platform/gui/DC.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/BitmapData.h"
#include "platform/gui/FontData.h"
#include "platform/gui/QtBridge.h"
#include "platform/gui/TextLayout.h"
#include "platform/gui/TextShaping.h"

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QTextLayout>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>
#include <utility>

namespace TheTovrik::platform {

// A text laid out in one font.
struct ShapedText {
    int advance = 0;
    // Glyphs placed from the line's top; empty where the text is drawn through the painter.
    QList<QGlyphRun> glyphs;
    qreal ascent = 0;
    bool laidOut = false;
};

namespace {

QColor Color(COLORREF c) {
    return ToQColor(c & 0x00FFFFFF);
}

RECT Normalised(RECT r) {
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

QRegion ToQRegion(const Region& region) {
    QRegion out;
    for (const RECT& r : region.GetRects())
        out += ToQRect(r);
    return out;
}

Region Intersect(const Region& a, const Region& b) {
    Region out;
    out.CombineRgn(a, b, RGN_AND);
    return out;
}

// Without DT_NOPREFIX an ampersand marks the next character as the mnemonic and "&&" is one "&".
std::string StripPrefix(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        else if (text[i] == '&')
            continue;
        out += text[i];
    }
    return out;
}

std::atomic<int64_t> shapedCharacters{0};

// Underlines, struck-out faces, soft hyphens and control characters come out differently from
// a layout than from the painter's own text drawing; those texts go through the painter.
bool LaysOutAsDrawn(const QString& text, const QFont& font) {
    if (font.underline() || font.strikeOut())
        return false;
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0xAD)
            return false;
    return true;
}

ShapedText Shape(const QString& text, const QFont& font) {
    shapedCharacters.fetch_add(text.size(), std::memory_order_relaxed);
    ShapedText entry;
    if (!LaysOutAsDrawn(text, font)) {
        entry.advance = QFontMetrics(font).horizontalAdvance(text);
        return entry;
    }
    QTextLayout layout(text, font);
    // Without the cache the layout drops its glyphs at endLayout and shapes the text again for
    // glyphRuns.
    layout.setCacheEnabled(true);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    entry.advance = qRound(line.horizontalAdvance());
    // The line's own runs: the layout's would merge the runs of all its lines through a hash.
    entry.glyphs = line.glyphRuns();
    entry.ascent = line.ascent();
    entry.laidOut = true;
    return entry;
}

// Shaping a text is most of what drawing it costs, so each text is shaped once per font and kept:
// measuring and drawing share one layout. A live screen draws the same titles on every paint and
// a new value now and then, so the entries used lately are kept (two generations per font: an
// entry used in the older one moves to the newer) and the rest go once the newer one is full.
// Texts are kept by font first: a screen uses a few fonts, and comparing a font the caller shares
// costs less than hashing it.
class ShapedTexts {
public:
    using Entry = ShapedText;

    static ShapedTexts& Current() {
        thread_local ShapedTexts texts;
        return texts;
    }

    // The returned entry stays valid until the next call.
    const Entry& Find(const QString& text, const QFont& font) {
        Texts& texts = TextsOf(font);
        // A text is measured, then drawn: the entry found last is asked for again at once.
        if (last_ && lastEntryTexts_ == &texts && last_->first == text)
            return last_->second;
        if (auto it = texts.current.find(text); it != texts.current.end()) {
            Remember(texts, &*it);
            return it->second;
        }
        if (auto it = texts.previous.find(text); it != texts.previous.end()) {
            Entry entry = std::move(it->second);
            texts.previous.erase(it);
            return Keep(texts, text, std::move(entry));
        }
        return Keep(texts, text, Shape(text, font));
    }

private:
    static constexpr size_t kEntries = 4096;
    static constexpr qsizetype kCharacters = 1 << 20;
    static constexpr size_t kFonts = 32;

    struct TextHash {
        size_t operator()(const QString& text) const { return qHash(text); }
    };
    using Map = std::unordered_map<QString, Entry, TextHash>;
    struct Texts {
        QFont font;
        Map current;
        Map previous;
        qsizetype characters = 0;
    };

    Texts& TextsOf(const QFont& font) {
        if (lastTexts_ && lastTexts_->font == font)
            return *lastTexts_;
        for (const std::unique_ptr<Texts>& texts : fonts_)
            if (texts->font == font)
                return *(lastTexts_ = texts.get());
        if (fonts_.size() >= kFonts) {
            // Fonts of a screen closed long ago: the oldest goes.
            last_ = nullptr;
            lastEntryTexts_ = nullptr;
            fonts_.erase(fonts_.begin());
        }
        fonts_.push_back(std::make_unique<Texts>());
        fonts_.back()->font = font;
        return *(lastTexts_ = fonts_.back().get());
    }

    void Remember(Texts& texts, std::pair<const QString, Entry>* entry) {
        lastEntryTexts_ = &texts;
        last_ = entry;
    }

    const Entry& Keep(Texts& texts, const QString& text, Entry entry) {
        if (texts.current.size() >= kEntries || texts.characters + text.size() > kCharacters) {
            texts.previous = std::move(texts.current);
            texts.current.clear();
            texts.characters = 0;
        }
        texts.characters += text.size();
        Remember(texts, &*texts.current.emplace(text, std::move(entry)).first);
        return last_->second;
    }

    std::vector<std::unique_ptr<Texts>> fonts_;
    // The fonts asked for last, and the entry found last: an entry of lastEntryTexts_->current.
    Texts* lastTexts_ = nullptr;
    Texts* lastEntryTexts_ = nullptr;
    std::pair<const QString, Entry>* last_ = nullptr;
};

int Advance(const QString& text, const QFont& font) {
    return text.isEmpty() ? 0 : ShapedTexts::Current().Find(text, font).advance;
}

// Text longer than this is never shaped whole: no field shows that much, and a text of megabytes
// would hold the screen for seconds on every paint.
constexpr qsizetype kLongText = 4096;

// A long text's advance, taken from its first part.
int LongAdvance(const QString& text, const QFont& font) {
    if (text.size() <= kLongText)
        return Advance(text, font);
    const int part = Advance(text.left(kLongText), font);
    return static_cast<int>(std::min<int64_t>(INT32_MAX / 2, static_cast<int64_t>(part) * text.size() / kLongText));
}

} // namespace

int64_t ShapedCharacterCount() {
    return shapedCharacters.load(std::memory_order_relaxed);
}

// A field is measured in the font as it is and drawn in the font the zoom scales, so a layout
// keeps the text in two sizes.
struct TextLayout::Data {
    struct Sized {
        double scale = -1;
        QFont font;
        QString text;
        int ascent = 0;
        int descent = 0;
        int advance = 0;
        // Absent for a text too long to be shaped whole.
        std::optional<ShapedText> shaped;
        // The text and its advance are those of the layout's text.
        bool laid = false;
    };

    std::string text;
    // Held, so that a font made later at the same address is not taken for this one.
    Font font;
    std::array<Sized, 2> sizes;
    size_t next = 0;
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(const TextLayout&) {}

TextLayout& TextLayout::operator=(const TextLayout& other) {
    if (this != &other)
        data_.reset();
    return *this;
}

namespace {

// The text laid out in the font at the scale, made when the layout holds another text, font or
// scale.
const TextLayout::Data::Sized& LaidOut(std::unique_ptr<TextLayout::Data>& data, const Font& selected,
                                       std::string_view text, double scale) {
    const Font fallback = selected.IsNull() ? Font::Default() : Font();
    const Font& font = selected.IsNull() ? fallback : selected;
    if (!data)
        data = std::make_unique<TextLayout::Data>();
    if (data->font.GetData() != font.GetData()) {
        data->text.assign(text);
        data->font = font;
        for (TextLayout::Data::Sized& sized : data->sizes)
            sized = {};
    } else if (data->text != text) {
        // A new value in the same font: the sizes stay, the text is laid out again.
        data->text.assign(text);
        for (TextLayout::Data::Sized& sized : data->sizes)
            sized.laid = false;
    }
    TextLayout::Data::Sized* found = nullptr;
    for (TextLayout::Data::Sized& sized : data->sizes) {
        if (sized.scale == scale) {
            if (sized.laid)
                return sized;
            found = &sized;
        }
    }
    if (!found) {
        found = &data->sizes[data->next];
        data->next = (data->next + 1) % data->sizes.size();
        found->scale = scale;
        found->font = ScaledQFont(font, scale);
        const QFontMetrics metrics(found->font);
        found->ascent = metrics.ascent();
        found->descent = metrics.descent();
    }
    TextLayout::Data::Sized& sized = *found;
    sized.laid = true;
    sized.text = ToQString(text);
    sized.shaped.reset();
    if (sized.text.isEmpty()) {
        sized.advance = 0;
    } else if (sized.text.size() > kLongText) {
        sized.advance = LongAdvance(sized.text, sized.font);
    } else {
        sized.shaped = Shape(sized.text, sized.font);
        sized.advance = sized.shaped->advance;
    }
    return sized;
}

} // namespace

DC::DC() : painter_(nullptr), printing_(false) {}

DC::DC(QPainter& painter, bool printing) : painter_(&painter), printing_(printing) {
    if (painter.hasClipping()) {
        hasBaseClip_ = true;
        for (const QRect& r : painter.clipRegion())
            baseClip_.CombineRgn(baseClip_, Region(FromQRect(r)), RGN_OR);
    }
}

DC::DC(QPainter& painter, const QRegion& paintRegion) : DC(painter) {
    hasPaintRegion_ = true;
    for (const QRect& r : paintRegion)
        paintRegion_.CombineRgn(paintRegion_, Region(FromQRect(r)), RGN_OR);
}

std::unique_ptr<DC> DC::CreateCompatibleDC() {
    return std::unique_ptr<DC>(new DC());
}

DC::~DC() = default;

Bitmap* DC::SelectBitmap(Bitmap* bitmap) {
    if (painter_ && !ownPainter_ && !bitmap_)
        return nullptr;
    Bitmap* previous = bitmap_;
    ownPainter_.reset();
    painter_ = nullptr;
    bitmap_ = bitmap;
    if (bitmap_ && !bitmap_->IsDibSection()) {
        ownPainter_ = std::make_unique<QPainter>(&bitmap_->GetData().image);
        painter_ = ownPainter_.get();
    }
    return previous;
}

Font DC::SelectFont(const Font& font) {
    return std::exchange(state_.font, font);
}

Pen DC::SelectPen(const Pen& pen) {
    return std::exchange(state_.pen, pen);
}

Brush DC::SelectBrush(const Brush& brush) {
    return std::exchange(state_.brush, brush);
}

COLORREF DC::SetTextColor(COLORREF color) {
    return std::exchange(state_.textColor, color);
}

COLORREF DC::SetBkColor(COLORREF color) {
    return std::exchange(state_.bkColor, color);
}

int DC::SetBkMode(int mode) {
    return std::exchange(state_.bkMode, mode);
}

UINT DC::SetTextAlign(UINT align) {
    return std::exchange(state_.textAlign, align);
}

int DC::SaveDC() {
    saved_.push_back(state_);
    return static_cast<int>(saved_.size());
}

bool DC::RestoreDC(int savedDC) {
    const int level = savedDC > 0 ? savedDC : static_cast<int>(saved_.size()) + savedDC + 1;
    if (level < 1 || level > static_cast<int>(saved_.size()))
        return false;
    state_ = saved_[static_cast<size_t>(level - 1)];
    saved_.resize(static_cast<size_t>(level - 1));
    return true;
}

int DC::SetMapMode(int mode) {
    const int previous = std::exchange(state_.mapMode, mode);
    if (mode == MM_TEXT) {
        state_.windowExt = {1, 1};
        state_.viewportExt = {1, 1};
    }
    return previous;
}

POINT DC::SetWindowOrg(int x, int y) {
    return std::exchange(state_.windowOrg, POINT{x, y});
}

POINT DC::SetViewportOrg(int x, int y) {
    return std::exchange(state_.viewportOrg, POINT{x, y});
}

SIZE DC::SetWindowExt(int cx, int cy) {
    if (state_.mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return state_.windowExt;
    return std::exchange(state_.windowExt, SIZE{cx, cy});
}

SIZE DC::SetViewportExt(int cx, int cy) {
    if (state_.mapMode != MM_ANISOTROPIC || cx == 0 || cy == 0)
        return state_.viewportExt;
    return std::exchange(state_.viewportExt, SIZE{cx, cy});
}

double DC::XScale() const {
    return static_cast<double>(state_.viewportExt.cx) / state_.windowExt.cx;
}

double DC::YScale() const {
    return static_cast<double>(state_.viewportExt.cy) / state_.windowExt.cy;
}

POINT DC::LPtoDP(POINT p) const {
    return POINT{static_cast<int>(std::lround((p.x - state_.windowOrg.x) * XScale())) + state_.viewportOrg.x,
                 static_cast<int>(std::lround((p.y - state_.windowOrg.y) * YScale())) + state_.viewportOrg.y};
}

POINT DC::DPtoLP(POINT p) const {
    return POINT{static_cast<int>(std::lround((p.x - state_.viewportOrg.x) / XScale())) + state_.windowOrg.x,
                 static_cast<int>(std::lround((p.y - state_.viewportOrg.y) / YScale())) + state_.windowOrg.y};
}

RECT DC::LPtoDP(const RECT& r) const {
    const POINT a = LPtoDP(POINT{r.left, r.top});
    const POINT b = LPtoDP(POINT{r.right, r.bottom});
    return Normalised(RECT{a.x, a.y, b.x, b.y});
}

RECT DC::DPtoLP(const RECT& r) const {
    const POINT a = DPtoLP(POINT{r.left, r.top});
    const POINT b = DPtoLP(POINT{r.right, r.bottom});
    return Normalised(RECT{a.x, a.y, b.x, b.y});
}

RECT DC::SurfaceRect() const {
    if (bitmap_)
        return RECT{0, 0, bitmap_->GetWidth(), bitmap_->GetHeight()};
    if (painter_ && painter_->device())
        return RECT{0, 0, painter_->device()->width(), painter_->device()->height()};
    return {};
}

Region DC::CurrentClip() const {
    Region clip = state_.clipped ? state_.clip : Region(SurfaceRect());
    if (hasBaseClip_)
        clip = Intersect(clip, baseClip_);
    return hasPaintRegion_ ? Intersect(clip, paintRegion_) : clip;
}

int DC::SelectClipRgn(const Region* region) {
    if (!region) {
        state_.clipped = false;
        state_.clip = Region();
        return SIMPLEREGION;
    }
    Region device;
    for (const RECT& r : region->GetRects())
        device.CombineRgn(device, Region(LPtoDP(r)), RGN_OR);
    state_.clipped = true;
    state_.clip = device;
    return device.IsEmpty() ? NULLREGION : (device.GetRects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

int DC::IntersectClipRect(const RECT& rect) {
    const Region current = state_.clipped ? state_.clip : Region(SurfaceRect());
    state_.clip = Intersect(current, Region(LPtoDP(rect)));
    state_.clipped = true;
    return state_.clip.IsEmpty() ? NULLREGION
                                 : (state_.clip.GetRects().size() == 1 ? SIMPLEREGION : COMPLEXREGION);
}

int DC::ExcludeClipRect(const RECT& rect) {
    const Region current = state_.clipped ? state_.clip : Region(SurfaceRect());
    Region out;
    const int kind = out.CombineRgn(current, Region(LPtoDP(rect)), RGN_DIFF);
    state_.clip = out;
    state_.clipped = true;
    return kind;
}

RECT DC::GetClipBox() const {
    return DPtoLP(CurrentClip().GetRgnBox());
}

std::vector<RECT> DC::GetClipRects() const {
    const Region clip = CurrentClip();
    std::vector<RECT> rects;
    rects.reserve(clip.GetRects().size());
    for (const RECT& r : clip.GetRects())
        rects.push_back(DPtoLP(r));
    return rects;
}

bool DC::RectVisible(const RECT& rect) const {
    return RectMeetsClip(rect, true);
}

bool DC::RectPixelsVisible(const RECT& rect) const {
    return RectMeetsClip(rect, false);
}

bool DC::RectMeetsClip(const RECT& rect, bool edgesCount) const {
    const RECT device = LPtoDP(rect);
    const auto meets = [&](const RECT& r) {
        if (!edgesCount)
            return device.left < r.right && device.right > r.left && device.top < r.bottom &&
                   device.bottom > r.top;
        return device.left <= r.right && device.right >= r.left && device.top <= r.bottom && device.bottom >= r.top;
    };
    const auto within = [&](const Region& region) {
        for (const RECT& r : region.GetRects())
            if (meets(r))
                return true;
        return false;
    };
    if ((hasBaseClip_ && !within(baseClip_)) || (hasPaintRegion_ && !within(paintRegion_)))
        return false;
    return state_.clipped ? within(state_.clip) : meets(SurfaceRect());
}

bool DC::Prepare() {
    if (!painter_)
        return false;
    if (firstDrawing_)
        std::exchange(firstDrawing_, nullptr)();
    // Setting any of these marks the painter's pen and brush to be made again, even when it
    // changes nothing: a paint prepares a thousand times.
    if (!painter_->combinedTransform().isIdentity())
        painter_->resetTransform();
    if (painter_->testRenderHint(QPainter::Antialiasing))
        painter_->setRenderHint(QPainter::Antialiasing, false);
    if (painter_->compositionMode() != QPainter::CompositionMode_SourceOver)
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    ResetClip();
    return true;
}

void DC::ResetClip() {
    if (state_.clipped || hasBaseClip_)
        painter_->setClipRegion(ToQRegion(CurrentClip()));
    else
        painter_->setClipping(false);
}

void DC::FillDeviceRect(const RECT& device, COLORREF color) {
    if (!device.IsEmpty())
        painter_->fillRect(ToQRect(device), Color(color));
}

// Bresenham from one device point to another, leaving out the end point.
void DC::PlotLine(POINT from, POINT to) {
    if (state_.pen.IsNull())
        return;
    if (state_.pen.GetWidth() > 1) {
        const int width =
            std::max(1, static_cast<int>(std::lround(state_.pen.GetWidth() * std::abs(XScale()))));
        painter_->setPen(
            QPen(Color(state_.pen.GetColor()), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter_->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
        return;
    }
    QPolygon points;
    const int dx = std::abs(to.x - from.x);
    const int dy = -std::abs(to.y - from.y);
    const int sx = from.x < to.x ? 1 : -1;
    const int sy = from.y < to.y ? 1 : -1;
    int error = dx + dy;
    int x = from.x;
    int y = from.y;
    while (x != to.x || y != to.y) {
        points << QPoint(x, y);
        const int twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
    painter_->setPen(QPen(Color(state_.pen.GetColor()), 1));
    painter_->drawPoints(points);
}

POINT DC::MoveTo(int x, int y) {
    return std::exchange(state_.current, POINT{x, y});
}

bool DC::LineTo(int x, int y) {
    const POINT from = std::exchange(state_.current, POINT{x, y});
    if (!Prepare())
        return false;
    PlotLine(LPtoDP(from), LPtoDP(POINT{x, y}));
    return true;
}

bool DC::Polyline(std::span<const POINT> points) {
    if (points.size() < 2 || !Prepare())
        return false;
    for (size_t i = 1; i < points.size(); ++i)
        PlotLine(LPtoDP(points[i - 1]), LPtoDP(points[i]));
    return true;
}

bool DC::Polygon(std::span<const POINT> points) {
    if (points.size() < 2 || !Prepare())
        return false;
    QPolygon polygon;
    for (const POINT& p : points) {
        const POINT d = LPtoDP(p);
        polygon << QPoint(d.x, d.y);
    }
    painter_->setPen(state_.pen.IsNull() ? QPen(Qt::NoPen) : QPen(Color(state_.pen.GetColor()), 1));
    painter_->setBrush(state_.brush.IsNull() ? QBrush(Qt::NoBrush) : QBrush(Color(state_.brush.GetColor())));
    painter_->drawPolygon(polygon, Qt::OddEvenFill);
    return true;
}

bool DC::Rectangle(const RECT& rect) {
    if (!Prepare())
        return false;
    const RECT d = LPtoDP(rect);
    if (state_.pen.IsNull()) {
        // Without a pen the fill stops one pixel short on the right and at the bottom.
        if (!state_.brush.IsNull())
            FillDeviceRect(RECT{d.left, d.top, d.right - 1, d.bottom - 1}, state_.brush.GetColor());
        return true;
    }
    const int w = std::min(state_.pen.GetWidth(), std::min(d.Width(), d.Height()) / 2 + 1);
    if (!state_.brush.IsNull())
        FillDeviceRect(RECT{d.left + w, d.top + w, d.right - w, d.bottom - w}, state_.brush.GetColor());
    const COLORREF pen = state_.pen.GetColor();
    FillDeviceRect(RECT{d.left, d.top, d.right, d.top + w}, pen);
    FillDeviceRect(RECT{d.left, d.bottom - w, d.right, d.bottom}, pen);
    FillDeviceRect(RECT{d.left, d.top + w, d.left + w, d.bottom - w}, pen);
    FillDeviceRect(RECT{d.right - w, d.top + w, d.right, d.bottom - w}, pen);
    return true;
}

bool DC::Ellipse(const RECT& rect) {
    if (!Prepare())
        return false;
    const RECT d = LPtoDP(rect);
    if (d.Width() < 2 || d.Height() < 2)
        return true;
    painter_->setPen(state_.pen.IsNull() ? QPen(Qt::NoPen) : QPen(Color(state_.pen.GetColor()), 1));
    painter_->setBrush(state_.brush.IsNull() ? QBrush(Qt::NoBrush) : QBrush(Color(state_.brush.GetColor())));
    // An aliased Qt outline covers width + 1 pixels: one less keeps it inside the rectangle.
    painter_->drawEllipse(QRect(d.left, d.top, d.Width() - 1, d.Height() - 1));
    return true;
}

void DC::FillRect(const RECT& rect, const Brush& brush) {
    if (brush.IsNull() || !Prepare())
        return;
    FillDeviceRect(LPtoDP(rect), brush.GetColor());
}

void DC::FrameRect(const RECT& rect, const Brush& brush) {
    if (brush.IsNull() || !Prepare())
        return;
    const RECT d = LPtoDP(rect);
    if (d.IsEmpty())
        return;
    const COLORREF c = brush.GetColor();
    FillDeviceRect(RECT{d.left, d.top, d.right, d.top + 1}, c);
    FillDeviceRect(RECT{d.left, d.bottom - 1, d.right, d.bottom}, c);
    FillDeviceRect(RECT{d.left, d.top + 1, d.left + 1, d.bottom - 1}, c);
    FillDeviceRect(RECT{d.right - 1, d.top + 1, d.right, d.bottom - 1}, c);
}

void DC::DrawFocusRect(const RECT& rect) {
    if (!Prepare())
        return;
    const RECT d = LPtoDP(rect);
    if (d.IsEmpty())
        return;
    // Every other pixel of the frame, inverted: drawing it twice removes it.
    QPolygon dots;
    auto dot = [&](int x, int y) {
        if (((x - d.left) + (y - d.top)) % 2 == 0)
            dots << QPoint(x, y);
    };
    for (int x = d.left; x < d.right; ++x) {
        dot(x, d.top);
        if (d.bottom - 1 != d.top)
            dot(x, d.bottom - 1);
    }
    for (int y = d.top + 1; y < d.bottom - 1; ++y) {
        dot(d.left, y);
        if (d.right - 1 != d.left)
            dot(d.right - 1, y);
    }
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter_->setPen(QPen(Qt::white, 1));
    painter_->drawPoints(dots);
}

void DC::InvertRect(const RECT& rect) {
    if (!Prepare())
        return;
    painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    FillDeviceRect(LPtoDP(rect), 0xFFFFFF);
}

bool DC::FillRgn(const Region& region, const Brush& brush) {
    if (!Prepare())
        return false;
    if (!brush.IsNull()) {
        for (const RECT& r : region.GetRects())
            FillDeviceRect(LPtoDP(r), brush.GetColor());
    }
    return true;
}

COLORREF DC::SetPixel(int x, int y, COLORREF color) {
    if (!Prepare())
        return CLR_INVALID;
    const POINT d = LPtoDP(POINT{x, y});
    FillDeviceRect(RECT{d.x, d.y, d.x + 1, d.y + 1}, color);
    return color & 0x00FFFFFF;
}

COLORREF DC::GetPixel(int x, int y) const {
    if (!bitmap_)
        return CLR_INVALID;
    const POINT d = LPtoDP(POINT{x, y});
    if (d.x < 0 || d.y < 0 || d.x >= bitmap_->GetWidth() || d.y >= bitmap_->GetHeight())
        return CLR_INVALID;
    return bitmap_->GetPixel(d.x, d.y);
}

bool DC::BitBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY) {
    if (!source.bitmap_ || !Prepare())
        return false;
    const RECT dest = LPtoDP(RECT{x, y, x + width, y + height});
    const POINT from = source.LPtoDP(POINT{sourceX, sourceY});
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->drawImage(ToQRect(dest), source.bitmap_->GetData().image,
                        QRect(from.x, from.y, dest.Width(), dest.Height()));
    return true;
}

SIZE DC::GetTextExtent(std::string_view text) const {
    const QFont font = ScaledQFont(state_.font, 1.0);
    const QFontMetrics metrics(font);
    return SIZE{LongAdvance(ToQString(text), font), metrics.ascent() + metrics.descent()};
}

SIZE DC::GetTextExtent(std::string_view text, TextLayout& layout) const {
    const TextLayout::Data::Sized& sized = LaidOut(layout.data_, state_.font, text, 1.0);
    return SIZE{sized.advance, sized.ascent + sized.descent};
}

TEXTMETRIC DC::GetTextMetrics() const {
    return state_.font.IsNull() ? Font::Default().GetTextMetrics() : state_.font.GetTextMetrics();
}

namespace {

// Small faces are drawn with a pixel of letter spacing so that digits do not run together. The
// layouts were made for narrower faces than ours: text that would lose letters to its rectangle
// is drawn without that spacing and, if need be, a little narrower, keeping the side (or centre)
// it was aligned to. Text too long for that is clipped as it was. Measuring is not affected, so
// the layouts stay as they are.
constexpr int kNarrowestStretch = 85;

// width: the text's advance, made the fitted one when the font changes; fitted: whether it did.
QFont FitFont(const QFont& font, const QString& text, int& width, int& left, const RECT& box, bool& fitted) {
    const int wide = width;
    if (font.letterSpacing() <= 0 || text.isEmpty() || text.size() > kLongText)
        return font;
    const int overLeft = std::max(0, box.left - left);
    const int overRight = std::max(0, left + wide - box.right);
    if (overLeft + overRight == 0)
        return font;
    QFont narrowed = font;
    narrowed.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    int narrow = Advance(text, narrowed);
    if (narrow <= 0)
        return font;
    for (int stretch = std::min(99, 100 * box.Width() / narrow);
         narrow > box.Width() && stretch >= kNarrowestStretch; --stretch) {
        narrowed.setStretch(stretch);
        narrow = Advance(text, narrowed);
    }
    if (narrow > box.Width())
        return font;
    left += (wide - narrow) * overLeft / (overLeft + overRight);
    width = narrow;
    fitted = true;
    return narrowed;
}

} // namespace

void DC::DrawTextLine(QFont font, int left, int baseline, const QString& qtext, int width,
                      const RECT* clipDevice, const ShapedText* shaped, bool backgroundFilled) {
    bool fitted = false;
    if (clipDevice)
        font = FitFont(font, qtext, width, left, *clipDevice, fitted);
    const bool longText = qtext.size() > kLongText;
    if (fitted || longText)
        shaped = nullptr;
    // The painter's clip is the DC's (Prepare): the rectangle narrows it.
    if (clipDevice)
        painter_->setClipRect(ToQRect(*clipDevice), painter_->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    // Where the rectangle was filled already, the text's own background would paint the same
    // pixels again (the text is clipped to the rectangle).
    if (state_.bkMode == OPAQUE && !qtext.isEmpty() && !(backgroundFilled && clipDevice)) {
        const QFontMetrics metrics(font);
        FillDeviceRect(RECT{left, baseline - metrics.ascent(), left + width, baseline + metrics.descent()},
                       state_.bkColor);
    }
    // Of a long text only the part around what can be seen is shaped, placed as the whole text's
    // advance was reckoned (evenly from its first part).
    QString shown = qtext;
    if (longText && width > 0) {
        Region clip = CurrentClip();
        if (clipDevice)
            clip = Intersect(clip, Region(*clipDevice));
        const RECT seen = clip.GetRgnBox();
        const int64_t count = qtext.size();
        const int64_t first = std::clamp<int64_t>(static_cast<int64_t>(seen.left - left) * count / width - kLongText / 8,
                                                  0, count - kLongText);
        shown = qtext.mid(static_cast<qsizetype>(first), kLongText);
        left += static_cast<int>(first * width / count);
    }
    painter_->setPen(QPen(Color(state_.textColor), 1));
    if (!shaped)
        shaped = &ShapedTexts::Current().Find(shown, font);
    if (shaped->laidOut && !printing_ && painter_->paintEngine() &&
        painter_->paintEngine()->type() == QPaintEngine::Raster) {
        const QPointF top(left, baseline - shaped->ascent);
        for (const QGlyphRun& run : shaped->glyphs)
            painter_->drawGlyphRun(top, run);
    } else {
        painter_->setFont(font);
        painter_->drawText(QPoint(left, baseline), shown);
    }
    if (clipDevice)
        ResetClip();
}

void DC::PlaceText(int x, int y, UINT options, const RECT* rect, const RECT& device, const QFont& font,
                   const QString& qtext, int width, int ascent, int descent, const ShapedText* shaped) {
    const POINT origin = LPtoDP(POINT{x, y});
    int left = origin.x;
    if ((state_.textAlign & TA_CENTER) == TA_CENTER)
        left -= width / 2;
    else if (state_.textAlign & TA_RIGHT)
        left -= width;
    int baseline = origin.y + ascent;
    if ((state_.textAlign & TA_BASELINE) == TA_BASELINE)
        baseline = origin.y;
    else if (state_.textAlign & TA_BOTTOM)
        baseline = origin.y - descent;
    const bool clipped = (options & ETO_CLIPPED) && rect;
    DrawTextLine(font, left, baseline, qtext, width, clipped ? &device : nullptr, shaped,
                 (options & ETO_OPAQUE) && rect);
}

template <typename Measure>
bool DC::OpaqueThenText(UINT options, const RECT* rect, std::string_view text, const Measure& measure) {
    if (!Prepare())
        return false;
    const RECT device = rect ? LPtoDP(*rect) : RECT{};
    if ((options & ETO_OPAQUE) && rect)
        FillDeviceRect(device, state_.bkColor);
    if (!text.empty())
        measure(device);
    return true;
}

bool DC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text) {
    return OpaqueThenText(options, rect, text, [&](const RECT& device) {
        const QFont font = ScaledQFont(state_.font, std::abs(YScale()));
        const QFontMetrics metrics(font);
        const QString qtext = ToQString(text);
        PlaceText(x, y, options, rect, device, font, qtext, LongAdvance(qtext, font), metrics.ascent(),
                  metrics.descent(), nullptr);
    });
}

bool DC::ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text, TextLayout& layout) {
    return OpaqueThenText(options, rect, text, [&](const RECT& device) {
        const TextLayout::Data::Sized& sized = LaidOut(layout.data_, state_.font, text, std::abs(YScale()));
        PlaceText(x, y, options, rect, device, sized.font, sized.text, sized.advance, sized.ascent, sized.descent,
                  sized.shaped ? &*sized.shaped : nullptr);
    });
}

int DC::DrawText(std::string_view text, RECT& rect, UINT format) {
    const std::string shown = (format & DT_NOPREFIX) ? std::string(text) : StripPrefix(text);
    const QFont font = ScaledQFont(state_.font, std::abs(YScale()));
    const QFontMetrics metrics(font);
    const RECT device = LPtoDP(rect);
    QString qtext = ToQString(shown);
    if ((format & DT_END_ELLIPSIS) && LongAdvance(qtext, font) > device.Width())
        qtext = metrics.elidedText(qtext.left(kLongText), Qt::ElideRight, device.Width());
    const int width = LongAdvance(qtext, font);
    const int height = metrics.ascent() + metrics.descent();
    const int logicalHeight = static_cast<int>(std::lround(height / std::abs(YScale())));
    if (format & DT_CALCRECT) {
        rect.right = rect.left + static_cast<int>(std::lround(width / std::abs(XScale())));
        rect.bottom = rect.top + logicalHeight;
        return logicalHeight;
    }
    if (!Prepare())
        return 0;
    int left = device.left;
    if (format & DT_CENTER)
        left = device.left + (device.Width() - width) / 2;
    else if (format & DT_RIGHT)
        left = device.right - width;
    int top = device.top;
    if (format & DT_VCENTER)
        top = device.top + (device.Height() - height) / 2;
    else if (format & DT_BOTTOM)
        top = device.bottom - height;
    DrawTextLine(font, left, top + metrics.ascent(), qtext, width, (format & DT_NOCLIP) ? nullptr : &device);
    return logicalHeight;
}

} // namespace TheTovrik::platform

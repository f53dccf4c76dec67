#pragma once

#include "platform/gui/Brush.h"
#include "platform/gui/Font.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/Pen.h"
#include "platform/gui/Region.h"

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

class QFont;
class QPainter;
class QRegion;
class QString;

namespace TheTovrik::platform {

class Bitmap;
class TextLayout;
struct ShapedText;

// Background modes.
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// Text alignment of ExtTextOut.
inline constexpr UINT TA_LEFT = 0;
inline constexpr UINT TA_RIGHT = 2;
inline constexpr UINT TA_CENTER = 6;
inline constexpr UINT TA_TOP = 0;
inline constexpr UINT TA_BOTTOM = 8;
inline constexpr UINT TA_BASELINE = 24;

// ExtTextOut options.
inline constexpr UINT ETO_OPAQUE = 0x0002;
inline constexpr UINT ETO_CLIPPED = 0x0004;

// DrawText formats. Text is always laid out on one line.
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_ANISOTROPIC = 8;

inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

// A device context: GDI-style drawing state and operations over a Qt painter. It paints into a
// window (during its paint), a bitmap selected into a memory DC, or a printer page.
// Pixel rules are the original platform's where they differ from Qt's: a line leaves out its end
// point and a filled rectangle leaves out its right and bottom edges.
class DC {
public:
    // Paints through a painter that is already active on its device.
    explicit DC(QPainter& painter, bool printing = false);
    // Paints a window's update region (device pixels) through the painter of its paint event,
    // which already keeps the drawing inside it.
    DC(QPainter& painter, const QRegion& paintRegion);
    // A memory DC: draws once a bitmap is selected into it.
    static std::unique_ptr<DC> CreateCompatibleDC();
    ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    bool IsPrinting() const { return printing_; }
    // A device of fewer than three colours: a monochrome printer.
    bool IsMonochrome() const { return monochrome_; }
    void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }

    // Memory DCs only; returns the bitmap selected before. A 32-bit bitmap can be painted on; an
    // indexed one only serves as the source of BitBlt.
    Bitmap* SelectBitmap(Bitmap* bitmap);
    Bitmap* GetSelectedBitmap() const { return bitmap_; }
    // Each returns the object selected before.
    Font SelectFont(const Font& font);
    Pen SelectPen(const Pen& pen);
    Brush SelectBrush(const Brush& brush);
    const Font& GetCurrentFont() const { return state_.font; }

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return state_.textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return state_.bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return state_.bkMode; }
    UINT SetTextAlign(UINT align);
    UINT GetTextAlign() const { return state_.textAlign; }

    // Returns the level to give RestoreDC; RestoreDC(-1) restores the last saved state.
    int SaveDC();
    bool RestoreDC(int savedDC);

    int SetMapMode(int mode);
    int GetMapMode() const { return state_.mapMode; }
    POINT SetWindowOrg(int x, int y);
    POINT SetViewportOrg(int x, int y);
    // Extents count only in MM_ANISOTROPIC.
    SIZE SetWindowExt(int cx, int cy);
    SIZE SetViewportExt(int cx, int cy);
    POINT LPtoDP(POINT point) const;
    POINT DPtoLP(POINT point) const;
    RECT LPtoDP(const RECT& rect) const;
    RECT DPtoLP(const RECT& rect) const;

    // Null removes the clip region. Returns the kind of the new clip region.
    int SelectClipRgn(const Region* region);
    int IntersectClipRect(const RECT& rect);
    int ExcludeClipRect(const RECT& rect);
    // The smallest rectangle around what can be drawn on now, in logical units.
    RECT GetClipBox() const;
    // The rectangles of what can be drawn on now, in logical units: each within a unit or so of
    // what rounding makes of it.
    std::vector<RECT> GetClipRects() const;
    // Whether any of the logical rectangle (its edges included) can be drawn on now.
    bool RectVisible(const RECT& rect) const;
    // Whether any pixel of the logical rectangle can be drawn on now: what is drawn clipped to
    // the rectangle shows only then.
    bool RectPixelsVisible(const RECT& rect) const;

    // Draws text at (x, y) placed by the text alignment. ETO_OPAQUE fills rect with the
    // background colour first (with an empty text, a fill and nothing else); ETO_CLIPPED keeps
    // the text inside rect.
    bool ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text);
    // Returns the text's height; DT_CALCRECT only sets the rectangle's right and bottom.
    int DrawText(std::string_view text, RECT& rect, UINT format);
    SIZE GetTextExtent(std::string_view text) const;
    // The same, for a text drawn on every paint: the caller keeps its layout between paints.
    bool ExtTextOut(int x, int y, UINT options, const RECT* rect, std::string_view text, TextLayout& layout);
    SIZE GetTextExtent(std::string_view text, TextLayout& layout) const;
    TEXTMETRIC GetTextMetrics() const;

    POINT MoveTo(int x, int y);
    bool LineTo(int x, int y);
    bool Polyline(std::span<const POINT> points);
    bool Polygon(std::span<const POINT> points);
    bool Rectangle(const RECT& rect);
    bool Ellipse(const RECT& rect);
    void FillRect(const RECT& rect, const Brush& brush);
    void FrameRect(const RECT& rect, const Brush& brush);
    void DrawFocusRect(const RECT& rect);
    void InvertRect(const RECT& rect);
    bool FillRgn(const Region& region, const Brush& brush);
    COLORREF SetPixel(int x, int y, COLORREF color);
    // Memory DCs only; CLR_INVALID elsewhere or outside the bitmap.
    COLORREF GetPixel(int x, int y) const;
    // Copies a block from a memory DC's bitmap.
    bool BitBlt(int x, int y, int width, int height, const DC& source, int sourceX, int sourceY);

    // Calls call once, just before the first drawing operation.
    void CallAtFirstDrawing(std::function<void()> call) { firstDrawing_ = std::move(call); }

private:
    struct State {
        Font font;
        Pen pen;
        Brush brush;
        COLORREF textColor = 0x000000;
        COLORREF bkColor = 0xFFFFFF;
        int bkMode = OPAQUE;
        UINT textAlign = TA_LEFT | TA_TOP;
        int mapMode = MM_TEXT;
        POINT windowOrg;
        POINT viewportOrg;
        SIZE windowExt{1, 1};
        SIZE viewportExt{1, 1};
        bool clipped = false;
        Region clip;
        POINT current;
    };

    DC();
    bool Prepare();
    void ResetClip();
    RECT SurfaceRect() const;
    bool RectMeetsClip(const RECT& rect, bool edgesCount) const;
    Region CurrentClip() const;
    double XScale() const;
    double YScale() const;
    void FillDeviceRect(const RECT& device, COLORREF color);
    void PlotLine(POINT from, POINT to);
    // font: the DC's font scaled to the device, in which the caller measured the text's advance
    // (width); shaped: the text laid out in that font, or null to look it up. backgroundFilled:
    // the clip rectangle was filled with the background colour already.
    void DrawTextLine(QFont font, int left, int baseline, const QString& text, int width, const RECT* clipDevice,
                      const ShapedText* shaped = nullptr, bool backgroundFilled = false);
    // What both ExtTextOut do around the text: the opaque fill, then measure(device) for text that
    // is not empty, which measures it and places it.
    template <typename Measure>
    bool OpaqueThenText(UINT options, const RECT* rect, std::string_view text, const Measure& measure);
    // What ExtTextOut draws once the text is measured in the device's font.
    void PlaceText(int x, int y, UINT options, const RECT* rect, const RECT& device, const QFont& font,
                   const QString& text, int width, int ascent, int descent, const ShapedText* shaped);

    QPainter* painter_;
    std::unique_ptr<QPainter> ownPainter_;
    Bitmap* bitmap_ = nullptr;
    bool printing_;
    bool monochrome_ = false;
    bool hasBaseClip_ = false;
    Region baseClip_;
    bool hasPaintRegion_ = false;
    Region paintRegion_;
    State state_;
    std::vector<State> saved_;
    std::function<void()> firstDrawing_;
};

} // namespace TheTovrik::platform

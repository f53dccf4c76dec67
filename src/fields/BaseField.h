#pragma once

#include "fields/FieldAttributes.h"
#include "fields/FieldFlags.h"
#include "fields/FieldOwner.h"
#include "fields/FontSelection.h"
#include "fields/WidgetHost.h"
#include "platform/gui/GuiTypes.h"
#include "platform/gui/KQTimer.h"
#include "platform/gui/TextLayout.h"
#include "util/KQDate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace TheTovrik {

namespace platform {
class DC;
class Window;
} // namespace platform

class FieldList;

// One element of a screen or dialog, and by itself the caption field and the root field of a
// list. Its timer, counted in ticks of the Reset Time, runs the change flash and blinking.
// Every setter stores only a different value, repaints when the property shows and marks the
// property's group in the change mask when the value changed or the field tracks all changes.
// GUI thread only.
class BaseField : public KQTimer, public WidgetHost {
public:
    // Value state codes.
    static constexpr int32_t kStateNormal = 0;
    static constexpr int32_t kStateBlank = 1;
    static constexpr int32_t kStateNotAvailable = 2;
    static constexpr int32_t kStateError = 3;
    // Manual-entry codes.
    static constexpr int32_t kManualNone = 0;
    static constexpr int32_t kManualLocal = 1;
    static constexpr int32_t kManualTemporaryGlobal = 2;
    static constexpr int32_t kManualPermanentGlobal = 3;
    // Value type codes of GetValueType.
    static constexpr int32_t kValueInteger = 0;
    static constexpr int32_t kValueDouble = 1;
    static constexpr int32_t kValueDate = 2;
    static constexpr int32_t kValueString = 4;
    static constexpr int32_t kValueBinary = 5;
    static constexpr int32_t kValueNone = 8;

    static constexpr int kDefaultWidth = 131;
    static constexpr int kDefaultHeight = 14;
    // The setters hold each coordinate, extent and title width within +-kGeometryLimit (the
    // largest a window may be), whatever a definition or an update says: an edge plus an extent,
    // and every rectangle painted, zoomed or scrolled from them, then stays far inside an int.
    static constexpr int kGeometryLimit = (1 << 24) - 1;
    static int ClampGeometry(int64_t value);
    static constexpr int32_t kDefaultColor = -1;

    // Colour-table entries the base class paints with.
    static constexpr int kColorMonochromePrintBlack = 21;
    static constexpr int kColorMonochromePrintWhite = 22;
    static constexpr int kColorButtonFrame = 18;
    static constexpr int kColorFrameDark = 19;
    static constexpr int kColorFrameLight = 20;
    static constexpr int kColorEnable = 40;
    static constexpr int kColorDataBackground = 43;
    static constexpr int kColorFocus = 41;
    static constexpr int kColorPending = 44;
    static constexpr int kColorError = 45;
    static constexpr int kColorNotAvailable = 46;
    static constexpr int kColorBlank = 47;
    static constexpr int kColorLocalManual = 48;
    static constexpr int kColorTemporaryGlobalManual = 49;
    static constexpr int kColorPermanentGlobalManual = 50;
    static constexpr int kColorStatus6 = 93;
    static constexpr int kColorFrame = 172;
    static constexpr int kColorFrameRed = 183;
    static constexpr int kColorFrameGreen = 184;
    static constexpr int kColorFrameWhite = 186;
    static constexpr int kColor3DDarkShadow = 187;
    static constexpr int kColor3DHilight = 188;
    static constexpr int kColor3DLight = 189;
    static constexpr int kColor3DShadow = 190;

    // A new field of the class of the type code, or null for a code that makes none. With a
    // list the field is registered in it and the list owns it; otherwise the caller does.
    static BaseField* Create(int32_t type, int32_t id, FieldList* list);

    // Registers the field at the end of the list when one is given.
    BaseField(int32_t id, FieldOwner* list, int32_t type);
    ~BaseField() override;
    BaseField& operator=(const BaseField&) = delete;

    void OnTimer() override;
    // A copy that belongs to no list, neither highlighted nor focus-marked.
    virtual std::unique_ptr<BaseField> Clone() const;
    // False when the list already has a field with the new id (this one included).
    virtual bool SetId(int32_t id);
    // Moves the field into another list (the target then owns it), or to another position of
    // its own list; index -1 or out of range appends. False when the target has the id already.
    virtual bool SetFieldList(FieldOwner* list, int index);
    virtual std::string GetText() const { return text_; }
    // What a value shows: "Error", "N/A" or nothing for those states, else the text.
    std::string TextOrStateText() const;
    // The value's text colour: the colour of its state or manual code, else the field's own.
    int32_t ValueForeColor() const;
    virtual bool SetVisible(bool visible);
    virtual bool SetEnabled(bool enabled);
    virtual bool SetPaintFrame(int32_t code);
    // Always true; restarts or stops the blinking.
    virtual bool SetBlinkInterval(int32_t count);
    virtual bool SetBlankable(bool blankable);
    virtual bool SetRoundToFormat(bool round);
    virtual bool SetFormat(int32_t format);
    virtual bool SetRect(int left, int top, int width, int height);
    virtual bool SetLeft(int left);
    virtual bool SetTop(int top);
    virtual bool SetWidth(int width);
    virtual bool SetHeight(int height);
    virtual bool SetState(int32_t state);
    virtual bool SetManual(int32_t manual);
    virtual const std::string& GetTitle() const { return Attributes().title; }
    // Null counts as the empty text.
    virtual bool SetTitle(const char* title);
    virtual bool SetTitleWidth(int32_t width);
    virtual bool SetTitleJustify(int code);
    virtual bool SetJustify(int code);
    virtual bool SetAlign(int code);
    virtual bool SetResetTime(int ticks);
    virtual bool SetManualSupportMask(int mask);
    virtual bool SetForeColor(int32_t index);
    virtual bool SetBackColor(int32_t index);
    virtual bool SetTitleForeColor(int32_t index);
    virtual bool SetTitleBackColor(int32_t index);
    virtual bool SetImageType(int32_t code);
    virtual bool SetFontType(int type);
    virtual bool SetFontName(const char* name);
    virtual bool SetFontSize(int size);
    // -1 when none; while the colour style is not 0 a missing style reads as 0.
    virtual int32_t GetFontStyle() const;
    virtual bool SetFontStyle(int32_t style);
    virtual int32_t GetControlStyle() const { return 0; }
    virtual bool SetControlStyle(int32_t) { return false; }
    virtual void SetAttachedObject(uint32_t object) { attachedObject_ = object; }
    virtual int32_t GetValueType() const { return kValueNone; }
    virtual bool SetDataType(int32_t) { return false; }
    virtual int32_t GetIntValue() const { return 0; }
    virtual bool SetIntValue(int32_t) { return false; }
    virtual double GetDoubleValue() const { return 0.0; }
    virtual bool SetDoubleValue(double) { return false; }
    virtual KQDate GetDateValue() const { return KQDate(); }
    virtual bool SetDateValue(const KQDate&) { return false; }
    // Null when the field has no text value.
    virtual const char* GetStringValue() const { return nullptr; }
    virtual bool SetStringValue(const char*) { return false; }
    virtual const uint8_t* GetBinaryValue(int& length) const;
    virtual bool SetBinaryValue(const uint8_t*, int) { return false; }
    // Rebuilds the display text from the value and the format.
    virtual void FormatText();
    virtual void Invalidate();
    // Repaints what a new value or the change flash alters: the whole field, unless its kind shows
    // both within the area of the value alone.
    virtual void InvalidateValue() { Invalidate(); }
    virtual bool GetClickCapture() const { return false; }
    virtual void SetClickCapture(bool) {}
    virtual bool HasControl() const { return false; }
    virtual bool CreateControl(bool) { return false; }
    // The background colour of the field's list changed.
    virtual void OnListBackgroundChanged() {}
    // Device units.
    virtual void MoveControl(int, int, int, int) {}
    virtual bool IsHighlighted() const { return highlighted_; }
    // With a device context the change is painted at once, else the field is invalidated.
    virtual void SetHighlighted(bool highlighted, platform::DC* dc);
    // Called while the field stays pressed under a moving mouse.
    virtual void OnMouseMove(platform::DC&, platform::POINT) {}
    virtual void SetFocusMark(bool mark, platform::DC* dc);
    virtual void Click() {}
    // The default tells the list's container that the pressed field acted.
    virtual void AcceptWidgetValue(platform::Window* widget);
    virtual bool OnRelease() { return true; }
    // Paints the title as a caption.
    virtual void Paint(platform::DC& dc);
    virtual void PaintTitle(platform::DC&) {}
    virtual void PaintValue(platform::DC&) {}
    virtual void PaintHighlight(platform::DC& dc);
    virtual void PaintFocusMark(platform::DC&) { Invalidate(); }
    virtual bool GetOpaqueRect(platform::DC&, platform::RECT&) { return false; }
    virtual platform::Window* GetControlWindow() const { return nullptr; }
    // Copies the control window's picture onto a printer page at the field's place.
    virtual void PrintControl(platform::DC& dc);

    // WidgetHost, forwarded to the owning list.
    platform::Window* GetParentWindow() override;
    platform::RECT GetScreenRect() override;
    void SetActiveWidget(platform::Window* widget) override;
    platform::Window* ReleaseWidget(bool takeValue) override;
    void RestoreFocus(platform::Window* window) override;
    InterfaceLoader* GetInterfaceLoader() override;

    int32_t GetId() const { return id_; }
    int32_t GetType() const { return type_; }
    FieldList* GetFieldList() const { return list_ ? list_->AsFieldList() : nullptr; }
    bool IsVisible() const { return visible_; }
    bool IsEnabled() const { return enabled_; }
    int32_t GetPaintFrame() const { return paintFrame_; }
    bool IsBlankable() const { return blankable_; }
    bool IsRoundToFormat() const { return roundToFormat_; }
    int32_t GetFormat() const { return format_; }
    int32_t GetImageType() const { return imageType_; }
    int32_t GetBlinkInterval() const { return blinkInterval_; }
    int32_t GetBlinkCount() const { return blinkCount_; }
    int GetLeft() const { return rect_.left; }
    int GetTop() const { return rect_.top; }
    int GetWidth() const { return rect_.Width(); }
    int GetHeight() const { return rect_.Height(); }
    const platform::RECT& GetRect() const { return rect_; }
    int32_t GetState() const { return state_; }
    int32_t GetManual() const { return manual_; }
    int32_t GetTitleWidth() const { return Attributes().titleWidth; }
    int GetTitleJustify() const { return Attributes().titleJustify; }
    int GetJustify() const { return Attributes().justify; }
    int GetAlign() const { return Attributes().align; }
    int GetResetTime() const { return Attributes().resetTime; }
    int GetManualSupportMask() const { return Attributes().manualSupportMask; }
    int32_t GetForeColor() const { return Attributes().foreColor; }
    int32_t GetBackColor() const { return Attributes().backColor; }
    int32_t GetTitleForeColor() const { return Attributes().titleForeColor; }
    int32_t GetTitleBackColor() const { return Attributes().titleBackColor; }
    int GetFontType() const { return Attributes().fontType; }
    int GetFontSize() const { return Attributes().fontSize; }
    const std::string& GetFontName() const { return Attributes().fontName; }
    const std::string& GetToolTip() const { return Attributes().toolTip; }
    uint32_t GetAttachedObject() const { return attachedObject_; }
    bool HasAttributes() const { return attributes_ != nullptr; }
    bool IsMarked() const { return marked_; }
    bool IsBlinkOn() const { return blinkOn_; }
    bool HasFocusMark() const { return focusMark_; }
    bool IsTrackingAllChanges() const { return trackAllChanges_; }
    ChangeFlags& GetChangeFlags() { return changeFlags_; }
    const ChangeFlags& GetChangeFlags() const { return changeFlags_; }
    // The groups that setting the field from its definition again must set: those that moved
    // since it was last settled, with the state that a value's setter also sets and a blink that
    // setting restarts; every group for a kind of field with more to it than its groups.
    FieldFlags GetUnsettledGroups() const;
    // The groups hold what the definition gives them again.
    void Settle(const FieldFlags& groups) { changeFlags_.Settle(groups); }

    static bool IsDefaultColor(int32_t index) { return index == kDefaultColor; }
    static int32_t GetDefaultColorValue() { return kDefaultColor; }

    bool SetToolTip(const char* text);
    void SetTrackAllChanges(bool on) { trackAllChanges_ = on; }
    bool SetMarked(bool marked);
    bool SetBlinkOn(bool on);
    void MarkState() { SetState(kStateBlank); }
    void ClearState() { SetState(kStateNormal); }
    bool IsLocalManual() const { return manual_ == kManualLocal; }
    bool IsTemporaryGlobalManual() const { return manual_ == kManualTemporaryGlobal; }
    bool IsPermanentGlobalManual() const { return manual_ == kManualPermanentGlobal; }
    // Made by the registered creator on the first request; null without one.
    BaseFieldPropertyPeer* GetPropertyPeer();
    // The change flash of a live value: only while the list applies a server update.
    void StartBlinking();
    // The back colour for painting the value.
    int32_t GetStateColor() const;

    // The field's font, its missing parts taken from the list when it has the list's font type.
    // Empty when the list font serves unchanged.
    FontSelection SelectFont(platform::DC& dc) const;
    static void RestoreFont(platform::DC& dc, const FontSelection& selection);

    void PaintFrame(platform::DC& dc);
    // Draws the border and bevel; rect shrinks to the face.
    static void Paint3DButton(platform::DC& dc, platform::RECT& rect, int faceColor, bool sunken);
    static void PaintTopLeft(platform::DC& dc, const platform::RECT& rect, int thickness);
    static void PaintBottomRight(platform::DC& dc, const platform::RECT& rect, int thickness);
    static void FillUpperHalf(platform::DC& dc, const platform::RECT& rect);

protected:
    // Belongs to no list; used by Clone.
    BaseField(const BaseField& other);

    // Classes serving one code take it after the constructor of the class they extend.
    void SetType(int32_t type) { type_ = type; }
    // The press flag alone, for classes that paint no highlight and repaint only what the press
    // changed.
    void SetHighlightFlag(bool highlighted) { highlighted_ = highlighted; }
    const std::string& DisplayText() const { return text_; }
    void SetDisplayText(std::string text) { text_ = std::move(text); }
    // After printing: the control window goes back to the field's rectangle times the list's zoom.
    void MoveControlToZoomedRect();
    // Colours of -1 fall back to the list's defaults, or to the built-in ones outside a list.
    int32_t TitleForeColorOrDefault() const;
    int32_t TitleBackColorOrDefault() const;
    int32_t ForeColorOrDefault() const;
    int32_t BackColorOrDefault() const;
    // With the field font selected: the title, the value and the press highlight.
    void PaintTitleAndValue(platform::DC& dc);
    // Where the mouse is, in the list's logical units.
    platform::POINT CursorLogicalPoint() const;
    // Fills with the current background colour, as an opaque text output of nothing.
    static void FillWithBackground(platform::DC& dc, const platform::RECT& rect);
    // The title and the value as last laid out, kept from paint to paint.
    platform::TextLayout& TitleLayout() const { return titleLayout_; }
    platform::TextLayout& ValueLayout() const { return valueLayout_; }

    const FieldAttributes& Attributes() const;
    FieldAttributes& MutableAttributes();
    // Marks the bit when the value changed or every change is tracked; returns changed.
    bool MarkChange(int bit, bool changed);
    // The colour style: the active table of the colour manager.
    static int ColorStyle();
    // A printer without colours, for which a dark colour style prints black on white.
    static bool IsMonochromePrint(const platform::DC& dc);

private:
    template <class T> bool SetMember(T& member, T value, int bit, bool repaint);
    template <class T> bool SetAttribute(T FieldAttributes::*member, T value, int bit, bool repaint);
    bool SetText(std::string FieldAttributes::*member, const char* text, int bit, bool repaint);
    // Repaints the old and the new place; false when the rectangle stays.
    bool MoveRect(const platform::RECT& rect);

    int32_t id_;
    FieldOwner* list_;
    int32_t type_;
    std::string text_;
    bool visible_ = true;
    bool enabled_ = false;
    int32_t paintFrame_ = 0;
    bool blankable_ = true;
    bool roundToFormat_ = false;
    int32_t format_ = 0;
    int32_t imageType_ = -1;
    int32_t blinkInterval_ = 0;
    int32_t blinkCount_ = 0;
    platform::RECT rect_;
    int32_t manual_ = kManualNone;
    int32_t state_ = kStateNormal;
    bool trackAllChanges_ = false;
    ChangeFlags changeFlags_;
    uint32_t attachedObject_ = 0;
    bool marked_ = false;
    bool blinkOn_ = false;
    bool highlighted_ = false;
    bool focusMark_ = false;
    std::unique_ptr<FieldAttributes> attributes_;
    mutable platform::TextLayout titleLayout_;
    mutable platform::TextLayout valueLayout_;
};

// Where text starts inside a rectangle: horizontal and vertical codes -1 start, 0 centre,
// other end, 2 units in from the edges.
platform::POINT TextOrigin(platform::DC& dc, const platform::RECT& rect, std::string_view text,
                           int horizontal, int vertical);
// The same, measuring with a layout kept for the text.
platform::POINT TextOrigin(platform::DC& dc, const platform::RECT& rect, std::string_view text,
                           int horizontal, int vertical, platform::TextLayout& layout);

} // namespace TheTovrik

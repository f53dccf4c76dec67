#pragma once

#include "fields/BaseField.h"
#include "util/KQMarket.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class ValueWidget;

// A field that shows and edits one typed value: the integer (10), double (11), date (12) and
// string (13) fields, and the base of most value-carrying classes. Every value is kept as a
// double: an integer as a whole number, a date as its day serial and, for a string field, its
// maximum length; a string field's text is its display text. A click opens the popup editor
// that suits the value type and format; the value of an editor closed with OK is range-checked
// and applied. GUI thread only.
class ValueField : public BaseField {
public:
    // Groups of the class.
    static constexpr int F_STRINGLENGTH = FieldFlags::F_CUSTOM1;
    static constexpr int F_CLICKCAPTURE = FieldFlags::F_CUSTOM2;
    static constexpr int F_FILTERSTRING = FieldFlags::F_CUSTOM3;
    static constexpr int F_MINVALUE = 34;
    static constexpr int F_MAXVALUE = 35;
    static constexpr int F_VALIDITYCHECK = 37;

    static constexpr int32_t kDefaultDoubleFormat = 1042;
    static constexpr int32_t kPasswordFormat = 5000;
    static constexpr int kValueFieldHeight = 16;
    // How much a blinking value's background darkens in the Windows colour scheme.
    static constexpr int kBlinkDarkening = -32;
    // The height of the enable line under an arrow's or a signal's value.
    static constexpr int kEnableBand = 2;

    // Colour-table entries of value painting.
    static constexpr int kColorButtonFore = 14;
    static constexpr int kColorSignalPositiveDark = 58;
    static constexpr int kColorSignalNeutralDark = 59;
    static constexpr int kColorSignalNegativeDark = 60;
    static constexpr int kColorSignalPositiveLight = 61;
    static constexpr int kColorSignalNeutralLight = 62;
    static constexpr int kColorSignalNegativeLight = 63;

    static constexpr const char* kRangeMessage =
        "Input amount must be greater or equal to %d\n OR less or equal to %d!";
    static constexpr const char* kRangeCaption = "ERROR IN INPUT";
    // The profile section that chooses compact editors, by editor family.
    static constexpr const char* kSmallWidgetsSection = "UseSmallWidgets";

    // A type code outside 10 to 13 makes a double field; subclasses set their own code after.
    ValueField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override;
    int32_t GetIntValue() const override;
    bool SetIntValue(int32_t value) override;
    double GetDoubleValue() const override;
    bool SetDoubleValue(double value) override;
    KQDate GetDateValue() const override;
    bool SetDateValue(const KQDate& date) override;
    const char* GetStringValue() const override;
    bool SetStringValue(const char* text) override;
    void FormatText() override;
    bool GetClickCapture() const override { return clickCapture_; }
    void SetClickCapture(bool capture) override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC& dc) override;
    void PaintValue(platform::DC& dc) override;

    virtual int32_t GetMinInt() const;
    virtual int32_t GetMaxInt() const;
    virtual bool SetMinInt(int32_t value);
    virtual bool SetMaxInt(int32_t value);
    virtual double GetMinValue() const;
    virtual double GetMaxValue() const;
    virtual bool SetMinValue(double value);
    virtual bool SetMaxValue(double value);
    virtual KQDate GetMinDate() const;
    virtual KQDate GetMaxDate() const;
    virtual bool SetMinDate(const KQDate& date);
    virtual bool SetMaxDate(const KQDate& date);
    // Null for value types other than string.
    virtual const char* GetFilterString() const;
    virtual bool SetFilterString(const char* filter);
    virtual bool SetValidityCheck(bool check);
    virtual bool GetValidityCheck() const { return validityCheck_; }
    virtual bool IsCaretShown() const { return caretShown_; }
    // No change mark and no repaint.
    virtual void ShowCaret(bool show) { caretShown_ = show; }
    virtual int GetCaretPos() const { return caret_; }

    // Accepted within 0 to the text length; no repaint.
    void SetCaretPos(int index);
    // String fields: the caret goes under a point in list coordinates.
    void SetCaretFromPoint(platform::POINT point);
    // True when an editor's value lies outside the bounds; tells the container why.
    bool CheckRange(double value);
    const KQMarket& GetMarket() const { return market_; }

    // Drawing helpers of the arrow and signal classes; a skip other than 0 draws no symbol.
    void PaintArrow(platform::DC& dc, const platform::RECT& rect, int value, int skip);
    void PaintSignal(platform::DC& dc, const platform::RECT& rect, int value, int skip);

    void OpenPriceEditor();
    void OpenKeypadEditor();
    void OpenDateEditor();
    void OpenTextEditor();

    // Only the value's area, right of the title: a live screen's update then draws no title again.
    void InvalidateValue() override;

protected:
    ValueField(const ValueField& other);
    // Whether a new value and the change flash show within the value's area alone; false for a
    // kind that draws them across the whole field.
    virtual bool ShowsChangesInValueArea() const { return true; }
    // Stores the value alone: no text, repaint, change mark or State.
    void StoreValueOnly(double value) { value_ = value; }
    // The default string of the list-like classes: the text shown for a value no item has.
    bool StoreDefaultString(std::string& member, const char* text, int bit);

    // The String Length of a string field.
    int StringLength() const;
    // Fills the editor's common parameters, in the order the editors expect them.
    void GiveCommonParameters(ValueWidget& editor);

private:
    bool SetBound(double value, double& bound, int group, bool (ValueField::*setInt)(int32_t),
                  bool (ValueField::*setDate)(const KQDate&));
    void OnValueChanged();
    void OpenNumberEditor(bool price);
    void FindMarket();
    // The value area and the text painted into it, as PaintValue places them.
    platform::POINT ValueTextOrigin(platform::DC& dc, const platform::RECT& area,
                                    const std::string& text) const;
    std::string ShownText() const;

    double value_ = 0.0;
    double min_ = 0.0;
    double max_ = 0.0;
    KQMarket market_;
    int caret_ = 0;
    bool caretShown_ = false;
    bool validityCheck_ = false;
    std::string filter_;
    bool clickCapture_ = false;
};

// Whether a format code shows prices (fractions and bond prices included).
bool IsPriceFormat(int32_t code);
bool IsDateFormat(int32_t code);
// True while Ctrl is held, else when the profile entry of the editor family starts with "Y".
bool UseSmallEditor(const char* key);
// The outline of an arrow inside rect, which shrinks by 1 on every side; 0 points when the rest is
// too small, else 7.
int ArrowPolygon(std::array<platform::POINT, 7>& points, platform::RECT& rect, bool down);
// Truncates toward zero, saturating at the limits of a 32-bit integer; NaN gives 0.
int32_t TruncateToInt(double value);

// Takes an editor's integer value, State and Manual code into the field and tells the list's
// container: the editors of packed and chosen values close this way.
void AcceptIntegerEditorValue(ValueField& field, platform::Window* widget);

} // namespace TheTovrik

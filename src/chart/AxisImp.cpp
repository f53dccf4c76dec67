/*
 * Turns a data range into a drawn axis: it picks a step, aligns the range to whole steps, maps
 * values to pixels and draws line, ticks and labels. ComputeRange finds the limits and hands them
 * to ComputeStep, which chooses a numeric, calendar or stored step; Draw then sets the mapping and
 * walks the labels, and automatic layout measures labels through the same calculation. The step
 * depends on how many labels fit, so rect and textStyle must be set first. formatCode is shared
 * state: automatic steps overwrite it, the next measurement reads it, and Save writes it out.
 */
#include "chart/AxisImp.h"

#include "chart/ChartColorTable.h"
#include "chart/ChartElementStore.h"
#include "chart/ChartGdi.h"
#include "platform/gui/DC.h"
#include "util/DoublesNearlyEqual.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/KQTime.h"
#include "util/ValueFormat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace TheTovrik {
namespace {
// Property ids of a stored axis element. Load and Save share them, so changing a number makes
// elements already stored lose that setting.
constexpr int32_t kFormatCode = 4;
constexpr int32_t kLowInset = 19;
constexpr int32_t kHighInset = 20;
constexpr int32_t kShowName = 29;
constexpr int32_t kSeries = 30;
constexpr int32_t kLabelAlignment = 31;
constexpr int32_t kFixedMinimum = 2000;
constexpr int32_t kFixedMaximum = 2001;
constexpr int32_t kStepSetting = 2002;
constexpr int32_t kStepOrigin = 2003;

// Format codes the axis chooses for itself.
constexpr int32_t kFormatWholeNumber = 1000;
constexpr int32_t kFormatNumber3 = 1003;
constexpr int32_t kFormatDate = 2000;
constexpr int32_t kFormatDayMonthYear = 2002;
constexpr int32_t kFormatMonthYear = 2202;
constexpr int32_t kFormatYear = 2271;
constexpr int32_t kFormatWeek = 2292;
constexpr int32_t kFormatClock = 3010;
constexpr int32_t kFormatClockMilliseconds = 3053;
// FormatLabel splits on these: codes below 2000 go to FormatDateTime, 2000 to 2999 to FormatDate
// and the rest to FormatTime. IsDateValue counts 2000 to 3999 as dates.
constexpr int32_t kFirstDateCode = 2000;
constexpr int32_t kFirstTimeCode = 3000;
constexpr int32_t kLastDateTimeCode = 3999;

// Calendar and clock steps in days, as the step tables hold them.
constexpr double kHalfMillisecond = 5.787037037037037e-09;
constexpr double kOneHour = 1.0 / 24.0;
constexpr double kTwelveHours = 0.5;
// Rounded to ten decimals: times 1440 it gives 0.99999994, just short of one minute. RoundedUnits
// and the half millisecond in AddStep make up for such shortfalls.
constexpr double kOneMinute = 0.0006944444;
constexpr double kThirtyMinutes = 0.0208333333;
constexpr double kOneSecond = 1.0 / 86400.0;
constexpr double kThirtySeconds = 0.0003472222;
constexpr double kMillisecondUnit = 1.5625e-07;
constexpr double kLargestMillisecondStep = 7.8125e-05;

// Each step table must rise, because ChooseFromTable takes the first entry that is large enough
// and treats the last as the largest.
constexpr std::array<double, 4> kMonthSteps{1, 2, 3, 6};
constexpr std::array<double, 2> kWeekSteps{1, 2};
constexpr std::array<double, 3> kDaySteps{1, 2, 4};
constexpr std::array<double, 4> kHourSteps{kOneHour, 0.125, 0.25, 0.5};
constexpr std::array<double, 6> kMinuteSteps{kOneMinute,   0.0013888889, 0.0034722222,
                                             0.0069444444, 0.0104166667, kThirtyMinutes};
constexpr std::array<double, 6> kSecondSteps{kOneSecond,   2.31481e-05,  5.78704e-05,
                                             0.0001157407, 0.0001736111, kThirtySeconds};
constexpr std::array<double, 9> kMillisecondSteps{
    kMillisecondUnit,       kMillisecondUnit * 2,   kMillisecondUnit * 5,
    kMillisecondUnit * 10,  kMillisecondUnit * 20,  kMillisecondUnit * 50,
    kMillisecondUnit * 100, kMillisecondUnit * 200, kMillisecondUnit * 500};

constexpr int32_t kTickLengthHorizontal = 4;
constexpr int32_t kTickLengthVertical = 6;
constexpr int32_t kRightLabelOffset = 12;
// A step far too fine for its range would otherwise label forever.
constexpr int32_t kMaxLabels = 4096;
// Calendar steps and counts beyond this leave the years a date can hold anyway.
constexpr double kMaxCalendarUnits = 1e7;

constexpr uint32_t kHorizontalNameFlags =
    platform::DT_NOPREFIX | platform::DT_SINGLELINE | platform::DT_BOTTOM | platform::DT_CENTER;

ChartPen DefaultAxisPen() {
    ChartPen pen;
    pen.created = true;
    pen.color = ChartColorTable::Current().GetColor(ChartColorIndex::GraphWhite);
    pen.style = PenStyleSolid;
    pen.width = 1;
    return pen;
}

// Units whose length in days varies: a month has 28 to 31 days, and the last week of a year is
// stretched to the year's end by AddStep.
bool IsCalendarUnit(int32_t unit) {
    return unit == AxisStepUnit::Years || unit == AxisStepUnit::Months || unit == AxisStepUnit::Weeks;
}

// A count of whole calendar units; one the calendar cannot hold is the date type's range error.
int32_t WholeUnits(double count) {
    // Written as a negated <= so that NaN is refused as well; casting it or a huge count to
    // int32_t would be undefined.
    if (!(std::fabs(count) <= kMaxCalendarUnits))
        KQ_THROW_VALUE(1);
    return static_cast<int32_t>(count);
}

// A calendar step of at least one unit, for the remainders of the alignment.
int64_t StepUnits(double step) {
    // The clamp comes before the cast because casting an out-of-range double is undefined. The
    // result is used as the divisor of %, so it must not be 0.
    const int64_t units = static_cast<int64_t>(std::clamp(step, 1.0, kMaxCalendarUnits));
    return units > 0 ? units : 1;
}

// round(x) as the alignment takes it: x + 0.5 truncated, at least 1.
int64_t RoundedUnits(double x) {
    // A step of 0.0034722222 days is 4.99999997 minutes: plain truncation would give 4, with the
    // half added it gives 5.
    return StepUnits(x + 0.5);
}

// A maximum still at -RangeBound means the scan found nothing above it, and one at RangeBound was
// cut off there. Neither range gets labels.
bool IsNoData(double maximum) {
    return DoublesNearlyEqual(maximum, AxisImp::RangeBound) ||
           DoublesNearlyEqual(maximum, -AxisImp::RangeBound);
}

// Steps are compared with the table values they came from: equal is not above.
bool IsAbove(double step, double limit) {
    return step > limit && !DoublesNearlyEqual(step, limit);
}

// Returns the smallest suitable multiple of a table entry that is not below x. For months, x = 5
// gives 6; x = 7 fails for m = 1, and with m = 2 the products 2, 4 and 6 are too small, so it
// gives 12. Zero, negative and NaN input gives the first entry.
double ChooseFromTable(std::span<const double> table, double x) {
    if (!(x > 0.0))
        return table.front();
    if (!std::isfinite(x))
        return x;
    const double largest = table.back();
    // Multiples below floor(x / largest) cannot reach x even with the largest entry, so the search
    // starts there instead of at 1.
    for (double m = std::max(1.0, std::floor(x / largest));; m += 1.0) {
        for (double entry : table) {
            if (m * entry >= x)
                return m * entry;
        }
    }
}

int32_t SerialOf(double value) {
    return KQDate(value).AsSerial();
}

} // namespace

AxisImp::AxisImp() : pen(DefaultAxisPen()) {
    textStyle.SetFont(14, 400, false, false, "Arial");
}

// Starts again from the default pen, so a style or width loaded earlier is dropped along with the
// old colour.
void AxisImp::SetColorIndex(int32_t index) {
    colorIndex = index;
    pen = DefaultAxisPen();
    pen.color = ChartColorTable::Current().GetColor(index);
}

// With 1 the labels of a left axis are right-aligned against its ticks, with -1 those of a right
// axis are left-aligned against theirs; 0 centres them.
int32_t AxisImp::DefaultLabelAlignment(int32_t position) {
    if (position == PositionLeft)
        return 1;
    return position == PositionRight ? -1 : 0;
}

// Gives up the references to other objects and the tick lists; the settings, the pen and the
// rectangle stay as they are.
void AxisImp::ReleaseChildren() {
    series.Reset();
    textStyle.Reset();
    chart.Clear();
    horizontalTicks.Reset();
    verticalTicks.Reset();
}

// Reads the element into this body. Insets, format, step, position, alignment, visibility and pen
// are set to a default just before they are read, so a missing property resets them; name, series,
// text style and the placement switch keep their present value when missing. The result is true
// whatever was found.
bool AxisImp::Load(ChartElementStore& editor, int32_t id) {
    std::string text;
    if (editor.GetString(id, ChartProperty::Name, &text))
        SetName(text);
    int32_t value;
    if (editor.GetInt(id, kShowName, &value))
        showName = value != 0;
    if (editor.GetInt(id, kSeries, &value))
        series = editor.LoadChartData(value);
    if (editor.GetInt(id, ChartProperty::AutoLayout, &value))
        autoPlacement = value != 0;
    editor.GetRect(id, &rect);
    editor.GetPoint(id, &margins);
    highInset = 0;
    editor.GetInt(id, kHighInset, &highInset);
    lowInset = 0;
    editor.GetInt(id, kLowInset, &lowInset);
    formatCode = 0;
    editor.GetInt(id, kFormatCode, &formatCode);
    stepSetting = 0.0;
    editor.GetDouble(id, kStepSetting, &stepSetting);
    stepOrigin = 0.0;
    editor.GetDouble(id, kStepOrigin, &stepOrigin);
    // A limit counts as fixed simply because the property exists, which is why Save has to remove
    // it when the limit is automatic.
    fixedMaximumSet = editor.GetDouble(id, kFixedMaximum, &fixedMaximum) ? 1 : 0;
    fixedMinimumSet = editor.GetDouble(id, kFixedMinimum, &fixedMinimum) ? 1 : 0;
    if (editor.GetInt(id, ChartProperty::TextStyle, &value))
        textStyle = editor.LoadTextStyle(value);
    position = PositionBottom;
    editor.GetInt(id, ChartProperty::Position, &position);
    // The default alignment follows from the position, so the position must be read first; a
    // stored alignment then replaces it.
    labelAlignment = DefaultLabelAlignment(position);
    editor.GetInt(id, kLabelAlignment, &labelAlignment);
    visible = 1;
    editor.GetInt(id, ChartProperty::Visible, &visible);
    pen = DefaultAxisPen();
    editor.CreatePen(id, pen);
    editor.GetColorIndex(id, ChartProperty::PenColor, &colorIndex);
    return true;
}

void AxisImp::Save(ChartElementStore& editor, int32_t id) const {
    editor.AddElement(id);
    // LoadFrom chooses the class of the new body by this type.
    editor.SetInt(id, ChartProperty::Type, ChartElementType::Axis);
    editor.SetText(id, ChartProperty::Name, GetName());
    editor.SetSeriesReference(id, kSeries, series);
    editor.SetInt(id, ChartProperty::AutoLayout, autoPlacement);
    editor.SetRect(id, rect);
    editor.SetPoint(id, margins);
    editor.SetInt(id, kShowName, showName);
    editor.SetInt(id, kHighInset, highInset);
    editor.SetInt(id, kLowInset, lowInset);
    editor.SetInt(id, kFormatCode, formatCode);
    editor.SetDouble(id, kStepSetting, stepSetting);
    editor.SetDouble(id, kStepOrigin, stepOrigin);
    // Only writing the fixed limits would not be enough: a value left in the store from an earlier
    // save would be loaded as a fixed limit again.
    if (fixedMaximumSet)
        editor.SetDouble(id, kFixedMaximum, fixedMaximum);
    else
        editor.RemoveProperty(id, kFixedMaximum);
    if (fixedMinimumSet)
        editor.SetDouble(id, kFixedMinimum, fixedMinimum);
    else
        editor.RemoveProperty(id, kFixedMinimum);
    if (textStyle.IsDefined())
        editor.SetReference(id, ChartProperty::TextStyle, editor.SaveTextStyle(textStyle));
    editor.SetInt(id, ChartProperty::Position, position);
    editor.SetInt(id, kLabelAlignment, labelAlignment);
    editor.SetInt(id, ChartProperty::Visible, visible);
    editor.StorePen(id, pen);
}

} // namespace TheTovrik

namespace TheTovrik {

// The insets shorten the pixel span at both ends. A length of 200 from pixel 50 with a low inset
// of 10 and a high inset of 20 maps the range onto 170 pixels from 60.
void AxisImp::SetMapping(AxisMapping& mapping, double minimum, double range, double pixelStart,
                         double pixelLength) const {
    mapping = AxisMapping{minimum, range, pixelStart + lowInset, pixelLength - lowInset - highInset};
}

// Takes the limits from the series unless both are fixed, lets a fixed limit replace its scanned
// one, and has ComputeStep align the result. Without data an automatic limit is 0, so an axis with
// neither data nor fixed limits ends as 0 to 0. Callers must test minimum < maximum before using
// the step.
double AxisImp::ComputeRange(double& minimum, double& maximum, int32_t& unit, bool horizontal) {
    minimum = 0.0;
    maximum = 0.0;
    unit = AxisStepUnit::Numeric;
    if (!(fixedMinimumSet && fixedMaximumSet) && !series.IsEmpty() && series.GetSize() > 0) {
        minimum = RangeBound;
        maximum = -RangeBound;
        // The running value is the first argument, so std::min and std::max keep it when an
        // element is NaN. If all elements are NaN, minimum stays above maximum and nothing is
        // labelled.
        for (const ChartDataElement& element : series.Elements()) {
            minimum = std::min(minimum, element.value);
            maximum = std::max(maximum, element.value);
        }
    }
    minimum = std::max(minimum, -RangeBound);
    maximum = std::min(maximum, RangeBound);
    // Applied after the clamp, so a fixed limit is not held within RangeBound. It is no exact end
    // either, as ComputeStep may still move it to a whole step.
    if (fixedMinimumSet)
        minimum = fixedMinimum;
    if (fixedMaximumSet)
        maximum = fixedMaximum;
    // A negative setting asks for calendar steps, so both limits are raised to the earliest date
    // before a KQDate is built from them.
    if (stepSetting < 0.0) {
        minimum = std::max(minimum, KQDate::MinValue());
        maximum = std::max(maximum, KQDate::MinValue());
    }
    return ComputeStep(minimum, maximum, unit, horizontal);
}

// How many label intervals fit between the insets, measured on the label of the maximum. A width
// of 400 with a label of 50 and insets of 10 leaves 330, which gives 6. Without a measurable label
// it is 0, and it turns negative when label and insets together exceed the length by a label or
// more.
int32_t AxisImp::InsetCount(double maximum, bool horizontal) const {
    const platform::SIZE label = GetLabelExtent(maximum);
    const int32_t size = horizontal ? label.cx : label.cy;
    const int32_t length = horizontal ? rect.Width() : rect.Height();
    if (size == 0)
        return 0;
    // An inset below 0 leaves no room beyond the axis: counted, a stored one near the least
    // integer made billions of label intervals for the range to be stepped through.
    const int64_t room = int64_t{length} - size - std::max(lowInset, 0) - std::max(highInset, 0);
    return static_cast<int32_t>(room / size);
}

// How many date labels fit, by a sample date in the current formatCode, so the caller must set
// that code first. Unlike InsetCount it ignores the insets. The 2 added to the width is a gap and
// also keeps the divisor above 0 when there is no text style.
int32_t AxisImp::CalendarCount(bool horizontal) const {
    const platform::SIZE label = GetLabelExtent(WidthSampleDate);
    if (horizontal)
        return rect.Width() / (label.cx + 2);
    return label.cy != 0 ? rect.Height() / label.cy : 0;
}

// Chooses the step, aligns both limits to it and reports the unit AddStep must use with it. A unit
// code in stepSetting fixes only the unit and the step grows until the labels fit; a positive
// number is a step in axis units. On the early returns the limits stay unaligned and the raw
// setting comes back, so the step may be 0 or negative.
double AxisImp::ComputeStep(double& minimum, double& maximum, int32_t& unit, bool horizontal) {
    if (!(minimum < maximum) || !std::isfinite(minimum) || !std::isfinite(maximum) || IsNoData(maximum))
        return stepSetting;
    if ((horizontal ? rect.Width() : rect.Height()) == 0)
        return stepSetting;
    int32_t n = InsetCount(maximum, horizontal);
    if (n == 0)
        n = 1;

    // The step setting as a unit code: a fraction (or a step too large for a code) is a fixed step.
    double whole = 0.0;
    // 1 is a placeholder that leads to the default branch, where stepSetting itself is examined.
    int32_t code = 1;
    if (std::modf(stepSetting, &whole) == 0.0 && std::fabs(whole) <= kMaxCalendarUnits)
        code = static_cast<int32_t>(whole);
    else if (whole < -kMaxCalendarUnits)
        code = std::numeric_limits<int32_t>::min();

    try {
        switch (code) {
        case AxisStepUnit::Numeric:
            unit = AxisStepUnit::Numeric;
            return AutoNumericStep(minimum, maximum, horizontal);
        case AxisStepUnit::AutoDate:
            return AutoDateStep(minimum, maximum, unit, horizontal);
        case AxisStepUnit::Hours:
        case AxisStepUnit::Minutes:
        case AxisStepUnit::Seconds:
        case AxisStepUnit::Milliseconds:
        case AxisStepUnit::Days:
        case AxisStepUnit::Weeks:
        case AxisStepUnit::Months:
        case AxisStepUnit::Years: {
            unit = code;
            // The span is split into days, hours, minutes and so on, and put together again in the
            // chosen unit: 1.5 days are 1 day and 12 hours, hence 36 hours.
            const KQTime span(maximum - minimum);
            const double days = span.GetDays();
            double count = 0.0;
            switch (code) {
            case AxisStepUnit::Hours:
                count = days * 24 + span.GetHours();
                break;
            case AxisStepUnit::Minutes:
                count = days * 1440 + span.GetHours() * 60.0 + span.GetMinutes();
                break;
            case AxisStepUnit::Seconds:
                count =
                    days * 86400 + span.GetHours() * 3600.0 + span.GetMinutes() * 60.0 + span.GetSeconds();
                break;
            case AxisStepUnit::Milliseconds:
                count = days * 86400000.0 + span.GetHours() * 3600000.0 + span.GetMinutes() * 60000.0 +
                        span.GetSeconds() * 1000.0 + span.GetMillisecond();
                break;
            case AxisStepUnit::Days:
                // Calendar units are counted with both ends included, so two times on the same day
                // make 1 day and not 0.
                count = SerialOf(maximum) - SerialOf(minimum) + 1;
                break;
            case AxisStepUnit::Weeks:
                count = (SerialOf(maximum) - SerialOf(minimum)) / 7 + 1;
                break;
            case AxisStepUnit::Months: {
                const KQDate low(minimum);
                const KQDate high(maximum);
                count = (high.GetYear() * 12 + high.GetMonth()) - (low.GetYear() * 12 + low.GetMonth()) + 1;
                break;
            }
            default:
                count = KQDate(maximum).GetYear() - KQDate(minimum).GetYear() + 1;
                break;
            }
            // Units per label, rounded up past the quotient. For 30 days and n = 7 it is
            // trunc(4.28) + 1 = 5, which the day table raises to 8 (twice 4).
            const double perLabel = std::trunc(count / n) + 1;
            const double step =
                code == AxisStepUnit::Years ? NiceNumber(perLabel) : NiceDateStep(code, perLabel);
            AlignDateRange(minimum, maximum, unit, step, n);
            return step;
        }
        default:
            break;
        }
        if (stepSetting > 0.0 && std::isfinite(stepSetting)) {
            unit = AxisStepUnit::Numeric;
            const double raw = (maximum - minimum) / n;
            double step = stepSetting;
            // The factors accumulate, so the step stays a multiple of the setting but grows fast:
            // a setting of 4 with raw = 30 becomes 8, 24 and then 96.
            for (double factor = 2.0; step < raw; factor += 1.0)
                step *= factor;
            AlignNumericRange(minimum, maximum, step, n);
            return step;
        }
        // Settings that are neither a unit code nor a positive finite step, such as -0.5 or
        // infinity, end here as automatic numeric steps.
        unit = AxisStepUnit::Numeric;
        return AutoNumericStep(minimum, maximum, horizontal);
    } catch (const KQException&) {
        // The calendar left the years a date can hold: nothing is labelled.
        maximum = minimum;
        return stepSetting;
    }
}

// Works in two passes because step and label width depend on each other through formatCode, which
// NumericStepFor sets. For a range of 1 and n = 20 the first pass takes 0.0625 with code 1004. If
// only 8 labels of that format fit, the second pass takes 0.125 with code 1003.
double AxisImp::AutoNumericStep(double& minimum, double& maximum, bool horizontal) {
    const int32_t measuredWith = formatCode;
    int32_t n = InsetCount(maximum, horizontal);
    double step = NumericStepFor(n, minimum, maximum);
    // The labels were measured in the previous choice's format. Where the step's own format
    // makes them too wide to fit it, the coarser step that fits is taken; without this, a step
    // whose decimals differ from the previous one's flips on every drawing.
    if (formatCode != measuredWith) {
        // The second call to NumericStepFor overwrites formatCode even if its step is then
        // rejected, so the code belonging to the first step is kept for restoring.
        const int32_t chosenFormat = formatCode;
        const int32_t fitting = InsetCount(maximum, horizontal);
        const double coarser = NumericStepFor(fitting, minimum, maximum);
        if (coarser > step) {
            step = coarser;
            n = fitting;
        } else {
            formatCode = chosenFormat;
        }
    }
    AlignNumericRange(minimum, maximum, step, n);
    return step;
}

// Returns the step for n labels and sets formatCode to match it. Above 1 the step is a whole 1, 2
// or 5 times a power of ten. An n of 0 or less counts as raw = 0 and gives the finest step, 0.1 to
// the power 16.
double AxisImp::NumericStepFor(int32_t n, double minimum, double maximum) {
    const double raw = n > 0 ? (maximum - minimum) / n : 0.0;
    double step = 0.0;
    if (raw > 1.0) {
        step = NiceNumber(raw);
        formatCode = kFormatWholeNumber;
    } else {
        // 0.1, 0.2 and 0.5 to the power k, k from 16 down: the first not below raw.
        bool found = false;
        // A base to the power k has k decimals, the same k that is added to the format code. For
        // raw = 0.03, k = 6 reaches only 0.015625; at k = 5 the value 0.5^5 = 0.03125 is large
        // enough, so the code is 1005. At k = 0 the step is 1, which ends the search for any raw
        // up to 1.
        for (int32_t k = 16; k >= 0 && !found; --k) {
            for (double base : {0.1, 0.2, 0.5}) {
                step = std::pow(base, k);
                if (!(step < raw)) {
                    formatCode = kFormatWholeNumber + k;
                    found = true;
                    break;
                }
            }
        }
    }
    return step > 0.0 ? step : 1.0;
}

// The smallest of 1, 2, 5, 10, 20, 50 and so on that is not below x: 7 gives 10 and 30 gives 50.
// Positive input below 1 gives 1, and zero, negative or NaN input gives 0.
double AxisImp::NiceNumber(double x) {
    if (!(x > 0.0))
        return 0.0;
    if (!std::isfinite(x))
        return x;
    for (double power = 1.0;; power *= 10.0) {
        for (double m : {1.0, 2.0, 5.0}) {
            if (m * power >= x)
                return m * power;
        }
    }
}

// Takes x as a count of the unit. The tables from hours down hold fractions of a day, so x is
// converted first and the result is in days: 5 hours are 0.2083, which gives 0.25. For days, weeks
// and months the result stays a count of units.
double AxisImp::NiceDateStep(int32_t unit, double x) {
    switch (unit) {
    case AxisStepUnit::Months:
        return ChooseFromTable(kMonthSteps, x);
    case AxisStepUnit::Weeks:
        return ChooseFromTable(kWeekSteps, x);
    case AxisStepUnit::Days:
        return ChooseFromTable(kDaySteps, x);
    case AxisStepUnit::Hours:
        return ChooseFromTable(kHourSteps, x / 24.0);
    case AxisStepUnit::Minutes:
        return ChooseFromTable(kMinuteSteps, x / 1440.0);
    case AxisStepUnit::Seconds:
        return ChooseFromTable(kSecondSteps, x / 86400.0);
    case AxisStepUnit::Milliseconds:
        return ChooseFromTable(kMillisecondSteps, x / 86400000.0);
    default:
        return x;
    }
}

// Tries the units from years down to milliseconds and takes the first of which the range holds at
// least n, so that one unit per label is about the finest spacing. The step, unit and formatCode
// are set together and must agree, since AddStep reads the step by the unit.
double AxisImp::AutoDateStep(double& minimum, double& maximum, int32_t& unit, bool horizontal) {
    const KQDate low(minimum);
    const KQDate high(maximum);
    const int64_t years = high.GetYear() - low.GetYear() + 1;
    const int64_t months =
        (high.GetYear() * 12 + high.GetMonth()) - (low.GetYear() * 12 + low.GetMonth()) + 1;
    const int64_t weeks = (high.AsSerial() - low.AsSerial()) / 7 + 1;
    const int64_t days = high.AsSerial() - low.AsSerial() + 1;

    // Set before CalendarCount, which measures its sample date in this format.
    formatCode = kFormatDayMonthYear;
    int32_t n = CalendarCount(horizontal);
    if (n == 0)
        n = 1;
    // Captures n by reference, because the millisecond branch measures again and the division must
    // use the new count.
    auto perLabel = [&n](int64_t count) { return static_cast<double>(count / n + 1); };

    double step = 1.0;
    if (years >= n) {
        unit = AxisStepUnit::Years;
        // With exactly n years one label per year fits, while perLabel would give n / n + 1 = 2.
        // For 30 years and n = 8 it gives 4, and NiceNumber makes that 5.
        step = years == n ? 1.0 : NiceNumber(perLabel(years));
        formatCode = kFormatYear;
    } else if (months >= n) {
        unit = AxisStepUnit::Months;
        step = NiceDateStep(unit, perLabel(months));
        formatCode = kFormatMonthYear;
        // A step beyond the largest table entry moves on to one of the next coarser unit. For 80
        // months and n = 10, perLabel is 9 and the table gives 12, so the axis is labelled yearly.
        // The finer units below follow the same pattern.
        if (IsAbove(step, 6.0)) {
            step = 1.0;
            unit = AxisStepUnit::Years;
            formatCode = kFormatYear;
        }
    } else if (weeks >= n) {
        unit = AxisStepUnit::Weeks;
        step = NiceDateStep(unit, perLabel(weeks));
        formatCode = kFormatWeek;
        if (IsAbove(step, 2.0)) {
            step = 1.0;
            unit = AxisStepUnit::Months;
            formatCode = kFormatMonthYear;
        }
    } else if (days >= n) {
        unit = AxisStepUnit::Days;
        step = NiceDateStep(unit, perLabel(days));
        formatCode = kFormatDayMonthYear;
        if (IsAbove(step, 4.0)) {
            step = 1.0;
            unit = AxisStepUnit::Weeks;
            formatCode = kFormatWeek;
        }
    } else {
        const KQTime from(minimum);
        const KQTime to(maximum);
        // Each count builds on the coarser one and includes both ends. From 23:50 to 00:10 on the
        // next day there are 2 days, 24 + 0 - 23 + 1 = 2 hours and 60 + 10 - 50 + 1 = 21 minutes.
        const int64_t hours = (days - 1) * 24 + to.GetHours() - from.GetHours() + 1;
        const int64_t minutes = (hours - 1) * 60 + to.GetMinutes() - from.GetMinutes() + 1;
        const int64_t seconds = (minutes - 1) * 60 + to.GetSeconds() - from.GetSeconds() + 1;
        const int64_t milliseconds = (seconds - 1) * 1000 + to.GetMillisecond() - from.GetMillisecond() + 1;
        formatCode = kFormatClock;
        if (hours >= n) {
            unit = AxisStepUnit::Hours;
            step = NiceDateStep(unit, perLabel(hours));
            if (IsAbove(step, kTwelveHours)) {
                step = 1.0;
                unit = AxisStepUnit::Days;
                formatCode = kFormatDayMonthYear;
            }
        } else if (minutes >= n) {
            unit = AxisStepUnit::Minutes;
            step = NiceDateStep(unit, perLabel(minutes));
            if (IsAbove(step, kThirtyMinutes)) {
                step = kOneHour;
                unit = AxisStepUnit::Hours;
            }
        } else if (seconds >= n) {
            unit = AxisStepUnit::Seconds;
            step = NiceDateStep(unit, perLabel(seconds));
            if (IsAbove(step, kThirtySeconds)) {
                step = kOneMinute;
                unit = AxisStepUnit::Minutes;
            }
        } else {
            formatCode = kFormatClockMilliseconds;
            // The format has just changed to one with milliseconds, so the number of labels that
            // fit is measured anew.
            n = CalendarCount(horizontal);
            if (n == 0)
                n = 1;
            unit = AxisStepUnit::Milliseconds;
            step = NiceDateStep(unit, perLabel(milliseconds));
            if (IsAbove(step, kLargestMillisecondStep)) {
                step = kOneSecond;
                unit = AxisStepUnit::Seconds;
                formatCode = kFormatClock;
            }
        }
    }
    AlignDateRange(minimum, maximum, unit, step, n);
    return step;
}

// Moves a value on by one step. For years, months and weeks the step is a count, cut to a whole
// number; for the other units it is added as it is, in days for dates. Leaving the range of dates
// throws KQException.
double AxisImp::AddStep(double value, int32_t unit, double step) {
    switch (unit) {
    case AxisStepUnit::Years: {
        KQDate date(value);
        date.AddYears(WholeUnits(step));
        return date.AsDouble();
    }
    case AxisStepUnit::Months: {
        KQDate date(value);
        date.AddMonths(WholeUnits(step));
        return date.AsDouble();
    }
    case AxisStepUnit::Weeks: {
        KQDate date(value);
        for (int32_t i = WholeUnits(step); i > 0; --i) {
            date.AddDays(7);
            // Keeps the weeks of a year at days 1, 8, 15 up to 358. From day 358 the next step
            // would be day 365, which becomes the first day of the next year, so the last week
            // takes in the one or two days left over.
            if (date.DayOfYear() > 364)
                date.Set(date.GetYear() + 1, 0, 1);
        }
        return date.AsDouble();
    }
    case AxisStepUnit::Hours:
    case AxisStepUnit::Minutes:
    case AxisStepUnit::Seconds:
    case AxisStepUnit::Milliseconds:
        // The table steps are slightly short: 0.0006944444 days are 59.999996 seconds. The extra
        // half millisecond puts the sum just past the full minute, so it does not read as the
        // minute before.
        return value + step + kHalfMillisecond;
    default:
        return value + step;
    }
}

// Moves a value to a step counted from stepOrigin, downwards unless roundUp is set. With origin 0
// and a numeric step of 2, the value 7.3 is 3.65 steps away, which floors to 3 and gives 6.
double AxisImp::AlignToStep(double value, int32_t unit, double step, bool roundUp) const {
    if (DoublesNearlyEqual(value, stepOrigin))
        return value;
    // The length is measured by really taking a step, as a month or year has no fixed one. It is 0
    // when the step is too small to change the value, such as 100 + 1e-16, and dividing by it must
    // be avoided.
    const double length = AddStep(value, unit, step) - value;
    if (!(length > 0.0))
        return value;
    const double steps = (value - stepOrigin) / length;
    const double c = roundUp ? std::ceil(steps) : std::floor(steps);
    return AddStep(stepOrigin, unit, IsCalendarUnit(unit) ? c : c * step);
}

// Moves a date back to the start of its step, so that labels fall on round dates whatever the
// first data value is. A stepOrigin other than 0 replaces these calendar starts and counts from
// that origin instead.
double AxisImp::AlignDate(double value, double step, int32_t unit) const {
    if (stepOrigin != 0.0)
        return AlignToStep(value, unit, step, false);
    switch (unit) {
    case AxisStepUnit::Years: {
        KQDate date(value);
        // The remainder puts the labels on multiples of the step: with a step of 5, 2023 has
        // remainder 3 and becomes 2020. The date is then set to the first day of that year.
        date.AddYears(-static_cast<int32_t>(date.GetYear() % StepUnits(step)));
        date.Set(date.GetYear(), 0, 1);
        return date.AsDouble();
    }
    case AxisStepUnit::Months: {
        KQDate date(value);
        // Months are counted through the years, so a step of 3 falls on the same months each year.
        date.AddMonths(-static_cast<int32_t>((date.GetYear() * 12 + date.GetMonth()) % StepUnits(step)));
        date.SetFirstOfMonth();
        return date.AsDouble();
    }
    case AxisStepUnit::Weeks: {
        KQDate date(value);
        // The division gives 53 from day 364 on; the limit keeps the number within the 52 weeks
        // that the remainder below counts per year.
        const int32_t week = std::min(date.DayOfYear() / 7 + 1, 52);
        date.AddDays(-7 * static_cast<int32_t>((date.GetYear() * 52 + week) % StepUnits(step)));
        const int32_t day = date.DayOfYear();
        if (day >= 8) {
            // Goes back to a day of the form 7k + 1, the grid AddStep keeps: day 10 has rest 3 and
            // goes back 2 days to 8, and day 14 has rest 0 and goes back 6 days to 8.
            const int32_t rest = day % 7;
            date.AddDays(-(rest == 0 ? 6 : rest - 1));
        } else {
            date.Set(date.GetYear(), 0, 1);
        }
        return date.AsDouble();
    }
    case AxisStepUnit::Days: {
        KQDate date(value);
        // Counts from the serial number, not from the start of the month: with a step of 4, serial
        // 45003 has remainder 3 and becomes 45000.
        date.AddDays(-static_cast<int32_t>(date.AsSerial() % StepUnits(step)));
        return date.AsDouble();
    }
    case AxisStepUnit::Hours:
    case AxisStepUnit::Minutes:
    case AxisStepUnit::Seconds:
    case AxisStepUnit::Milliseconds: {
        const KQTime time(value);
        const int64_t hour = time.GetHours();
        const int64_t minute = hour * 60 + time.GetMinutes();
        const int64_t second = minute * 60 + time.GetSeconds();
        const int64_t millisecond = second * 1000 + time.GetMillisecond();
        // The time of day, in whole milliseconds since midnight, cut to a multiple of the step.
        // For 14:30 and a step of 0.25 days, 14 - 14 % 6 leaves 12 hours, which are added to the
        // day as 0.5.
        int64_t kept = 0;
        if (unit == AxisStepUnit::Hours)
            kept = (hour - hour % RoundedUnits(step * 24)) * 3600000;
        else if (unit == AxisStepUnit::Minutes)
            kept = (minute - minute % RoundedUnits(step * 1440)) * 60000;
        else if (unit == AxisStepUnit::Seconds)
            kept = (second - second % RoundedUnits(step * 86400)) * 1000;
        else
            kept = millisecond - millisecond % RoundedUnits(step * 86400000);
        return time.GetDays() + static_cast<double>(kept) / 86400000.0;
    }
    default:
        return AlignToStep(value, unit, step, false);
    }
}

void AxisImp::AlignNumericRange(double& minimum, double& maximum, double step, int32_t n) const {
    AlignDateRange(minimum, maximum, AxisStepUnit::Numeric, step, n);
}

// Aligns the minimum downwards, then steps from it to find the maximum. For 3 to 17 with step 5
// and n = 4 the minimum becomes 0 and the maximum 20, the first step above 17. A maximum already
// on a step also moves one further if n allows it.
void AxisImp::AlignDateRange(double& minimum, double& maximum, int32_t unit, double step, int32_t n) const {
    minimum = unit == AxisStepUnit::Numeric ? AlignToStep(minimum, unit, step, false)
                                            : AlignDate(minimum, step, unit);
    double v = minimum;
    for (int32_t i = 0; i < n; ++i) {
        v = AddStep(v, unit, step);
        if (v > maximum) {
            maximum = v;
            break;
        }
    }
    // The range never spans more than n steps: with n = 3 in the example above the maximum is cut
    // to 15. With n at 0 or below the loop does not run, the maximum falls to the minimum, and the
    // axis gets no labels.
    if (maximum > v)
        maximum = v;
}

// A date or time format decides by itself. Otherwise only a horizontal axis takes large values for
// dates, so large values on a vertical axis stay numbers.
bool AxisImp::IsDateValue(double value) const {
    if (formatCode >= kFirstDateCode && formatCode <= kLastDateTimeCode)
        return true;
    return IsHorizontal() && value >= DateThreshold;
}

// Without a format code the value decides between the default date and number formats. The result
// can be empty, which callers draw as a tick without text.
std::string AxisImp::FormatLabel(double value) const {
    const int32_t code = formatCode != 0 ? formatCode : (IsDateValue(value) ? kFormatDate : kFormatNumber3);
    std::string text;
    try {
        const ValueFormat format;
        if (code < kFirstDateCode)
            text = format.FormatDateTime(value, code);
        else if (code < kFirstTimeCode)
            text = format.FormatDate(KQDate(value), code);
        else
            text = format.FormatTime(KQTime(value), code);
    } catch (const KQException&) {
        // A stored code the formatter does not know, or a value no date can hold: no label.
        text.clear();
    }
    // The limit counts bytes of the string.
    if (text.size() > static_cast<size_t>(LabelTextLimit))
        text.resize(LabelTextLimit);
    return text;
}

// Dates are measured by one sample date, so the number of labels that fit does not change with the
// dates shown. Without a text style the size is 0 by 0.
platform::SIZE AxisImp::GetLabelExtent(double value) const {
    if (textStyle.IsEmpty())
        return {};
    return textStyle.GetTextExtent(FormatLabel(IsDateValue(value) ? WidthSampleDate : value));
}

// The size of the label at the aligned maximum. It runs the whole step calculation, so it uses the
// present rectangle and can change formatCode.
platform::SIZE AxisImp::GetLabelSize(bool horizontal) {
    double minimum = 0.0;
    double maximum = 0.0;
    int32_t unit = 0;
    ComputeRange(minimum, maximum, unit, horizontal);
    if (!(minimum < maximum) || IsNoData(maximum))
        return {};
    return GetLabelExtent(maximum);
}

platform::SIZE AxisImp::GetFirstLabelSize(bool horizontal) {
    double minimum = 0.0;
    double maximum = 0.0;
    int32_t unit = 0;
    ComputeRange(minimum, maximum, unit, horizontal);
    if (!(minimum < maximum) || IsNoData(maximum))
        return {};
    return GetLabelExtent(minimum);
}

// The box a horizontal label is drawn in reaches one label width to each side of the tick. Left
// alignment therefore ends the text at the tick, and right alignment starts it there.
uint32_t AxisImp::HorizontalLabelFlags() const {
    uint32_t flags = platform::DT_NOPREFIX | platform::DT_SINGLELINE;
    if (labelAlignment == -1)
        return flags | platform::DT_LEFT;
    return flags | (labelAlignment == 1 ? platform::DT_RIGHT : platform::DT_CENTER);
}

uint32_t AxisImp::VerticalLabelFlags() const {
    return HorizontalLabelFlags() | platform::DT_VCENTER;
}

// The line lies on the edge facing the plot area, so a top axis has it at its bottom.
int32_t AxisImp::AxisLineY() const {
    return position == PositionTop ? rect.bottom : rect.top;
}

// Near the last date a step can throw. Here that becomes false, with next left as it was, so a
// walk can end without losing the labels already drawn.
bool AxisImp::TryAddStep(double value, int32_t unit, double step, double& next) {
    try {
        next = AddStep(value, unit, step);
        return true;
    } catch (const KQException&) {
        return false;
    }
}

// Calls draw for the minimum, for each step after it and at last for the maximum. It ends early
// when a step fails or does not move forward, as with the 0 or negative step ComputeStep returns
// for a rectangle without extent; the first label is still drawn then.
template <class DrawLabel>
void AxisImp::WalkLabels(double minimum, double maximum, int32_t unit, double step, DrawLabel&& draw) {
    // Repeated adding leaves rounding errors, so a label that passes the maximum by less than a
    // ten-thousandth of a step still counts.
    const double eps = step / 10000;
    double v = minimum;
    double next = 0.0;
    for (int32_t label = 0; label < kMaxLabels && !(v - eps > maximum); ++label) {
        // If the next step would pass the maximum, this label moves onto it. From 0 to 10 with
        // step 4 the labels are 0, 4 and 10, not 8. The same move mends a last value that rounding
        // left just below the maximum.
        if (v < maximum && (!TryAddStep(v, unit, step, next) || next > maximum))
            v = maximum;
        draw(v);
        if (!TryAddStep(v, unit, step, next) || !(next > v))
            break;
        v = next;
    }
}

// Draws the axis and gives the device context its old state back. While printing, the pen, font,
// colour and text alignment of the context are left as the caller set them.
void AxisImp::Draw(platform::DC& dc) {
    if (!visible)
        return;
    const bool printing = dc.IsPrinting();
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    platform::Pen oldPen;
    platform::Font oldFont;
    COLORREF oldColor = 0;
    uint32_t oldAlign = 0;
    if (!printing) {
        oldPen = dc.SelectPen(ChartGdi::MakePen(pen));
        oldFont = dc.SelectFont(textStyle.GetDrawingFont());
        oldColor = dc.SetTextColor(textStyle.GetColor());
        // DrawText places text correctly only with left and top alignment set in the context.
        oldAlign = dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
    }
    if (position == PositionLeft || position == PositionRight)
        DrawVertical(dc);
    else
        DrawHorizontal(dc);
    dc.SetBkMode(oldMode);
    if (!printing) {
        dc.SetTextAlign(oldAlign);
        dc.SetTextColor(oldColor);
        dc.SelectFont(oldFont);
        dc.SelectPen(oldPen);
    }
}

// The box is two label widths wide and centred on the tick, so centred text sits right on x.
void AxisImp::DrawHorizontalTick(platform::DC& dc, int x, const platform::SIZE& label,
                                 const std::string& text, uint32_t flags) {
    // The conditional makes a temporary pen, whose life the reference extends to the end of the
    // function. A default ChartPen stands for printing.
    const ChartPen& linePen = dc.IsPrinting() ? ChartPen{} : pen;
    platform::RECT box;
    if (position == PositionTop) {
        ChartGdi::Line(dc, linePen, {x, rect.bottom}, {x, rect.bottom - kTickLengthHorizontal});
        box = {x - label.cx, rect.top, x + label.cx, rect.bottom - kTickLengthHorizontal};
    } else {
        ChartGdi::Line(dc, linePen, {x, rect.top}, {x, rect.top + kTickLengthHorizontal});
        box = {x - label.cx, rect.top + kTickLengthHorizontal, x + label.cx, rect.bottom};
    }
    dc.DrawText(text, box, flags);
}

void AxisImp::DrawHorizontal(platform::DC& dc) {
    const ChartPen& linePen = dc.IsPrinting() ? ChartPen{} : pen;
    const int32_t y = AxisLineY();
    // Drawn before the range is known, so an axis without data still shows its line.
    ChartGdi::Line(dc, linePen, {rect.left, y}, {rect.right, y});

    double minimum = 0.0;
    double maximum = 0.0;
    int32_t unit = 0;
    const double step = ComputeRange(minimum, maximum, unit, true);
    if (!(minimum < maximum) || IsNoData(maximum))
        return;
    // MapX and UnmapX use this mapping until the next drawing. An axis that found no range has
    // returned above and keeps its earlier mapping and ticks.
    SetMapping(horizontalMapping, minimum, maximum - minimum, rect.left, rect.Width());
    std::vector<double>& ticks = horizontalTicks.Items();
    ticks.clear();
    WalkLabels(minimum, maximum, unit, step, [&](double v) {
        const std::string text = FormatLabel(v);
        const int x = ChartGdi::Trunc(horizontalMapping.Map(v));
        DrawHorizontalTick(dc, x, textStyle.GetTextExtent(text), text, HorizontalLabelFlags());
        // WalkLabels lets a label lie slightly past the maximum. Such a label is drawn but not
        // listed, so the listed ticks stay inside the range.
        if (minimum <= v && v <= maximum)
            ticks.push_back(x);
    });
    if (showName) {
        platform::RECT box = ChartGdi::ToRECT(rect);
        dc.DrawText(GetName(), box, kHorizontalNameFlags);
    }
}

void AxisImp::DrawVertical(platform::DC& dc) {
    const ChartPen& linePen = dc.IsPrinting() ? ChartPen{} : pen;
    const int32_t x = position == PositionRight ? rect.left : rect.right;
    ChartGdi::Line(dc, linePen, {x, rect.top}, {x, rect.bottom});

    double minimum = 0.0;
    double maximum = 0.0;
    int32_t unit = 0;
    const double step = ComputeRange(minimum, maximum, unit, false);
    if (!(minimum < maximum) || IsNoData(maximum))
        return;
    SetMapping(verticalMapping, minimum, maximum - minimum, rect.top, rect.Height());
    std::vector<double>& ticks = verticalTicks.Items();
    ticks.clear();
    WalkLabels(minimum, maximum, unit, step, [&](double v) {
        const std::string text = FormatLabel(v);
        const platform::SIZE label = textStyle.GetTextExtent(text);
        // Pixels grow downwards but values must grow upwards, so the mapped pixel is mirrored.
        // With top 10 and bottom 110 a mapped 10 becomes 110. The low inset thus lies at the
        // bottom.
        const int y = rect.top + rect.bottom - ChartGdi::Trunc(verticalMapping.Map(v));
        platform::RECT box;
        // The labels of a right axis start 12 pixels from the line, clear of the 6 pixel ticks;
        // those of a left axis end where the ticks begin. The box reaches a label height above and
        // below y, which centres the text on the tick.
        if (position == PositionRight) {
            ChartGdi::Line(dc, linePen, {rect.left, y}, {rect.left + kTickLengthVertical, y});
            box = {rect.left + kRightLabelOffset, y - label.cy, rect.right, y + label.cy};
        } else {
            ChartGdi::Line(dc, linePen, {rect.right, y}, {rect.right - kTickLengthVertical, y});
            box = {rect.left, y - label.cy, rect.right - kTickLengthVertical, y + label.cy};
        }
        dc.DrawText(text, box, VerticalLabelFlags());
        if (minimum <= v && v <= maximum)
            ticks.push_back(y);
    });
    if (showName)
        ChartGdi::DrawTextTurned(dc, GetName(), textStyle.GetDrawingFont(), dc.GetTextColor(),
                                 ChartGdi::ToRECT(rect));
}

// The height needed for one line of labels, a quarter line of space and 4 pixels for the ticks. A
// line height of 16 gives 24, and 44 with the name.
int32_t AxisImp::GetHeight() const {
    if (!IsHorizontal())
        return 0;
    const int32_t h = textStyle.GetLineHeight();
    int32_t height = h + h / 4 + 4;
    if (showName)
        height += h / 4 + h;
    return height;
}

// The width follows from the label of the maximum: 40 pixels give 40 + 10 + 6 = 56. A turned name
// adds its line height and a quarter, which is 20 more for a line height of 16.
int32_t AxisImp::GetWidth() {
    if (position != PositionLeft && position != PositionRight)
        return 0;
    const int32_t w = GetLabelSize(false).cx;
    int32_t width = w + w / 4 + 6;
    if (showName) {
        const int32_t h = textStyle.GetLineHeight();
        width += h / 4 + h;
    }
    return width;
}

namespace {

// A neighbour counts only if its position fits the side it was passed for; a missing or
// differently placed axis takes no room.
int32_t NeighbourWidth(AxisImp* axis, int32_t role) {
    return axis && axis->position == role ? axis->GetWidth() : 0;
}

int32_t NeighbourHeight(const AxisImp* axis, int32_t role) {
    return axis && axis->position == role ? axis->GetHeight() : 0;
}

} // namespace

// Sets the axis rectangle when placement is automatic and trims the one edge of remaining that the
// axis occupies. An axis with another position leaves the whole area.
void AxisImp::Layout(const ChartRect& area, ChartRect& remaining, AxisImp* bottom, AxisImp* left,
                     AxisImp* top, AxisImp* right) {
    if (IsHorizontal())
        LayoutHorizontal(area, remaining, left, right);
    else if (position == PositionLeft || position == PositionRight)
        LayoutVertical(area, remaining, bottom, top);
    else
        remaining = area;
}

void AxisImp::LayoutHorizontal(const ChartRect& area, ChartRect& remaining, AxisImp* left, AxisImp* right) {
    remaining = area;
    if (autoPlacement) {
        // The first label is centred on the left end: half of it must fit inside the chart,
        // which a left axis usually leaves room for.
        const int32_t halfFirstLabel = GetFirstLabelSize(true).cx / 2;
        // The larger of the two is enough, not their sum, because the first label may reach into
        // the space below or above the left axis.
        const int32_t l = area.left + std::max(NeighbourWidth(left, PositionLeft), halfFirstLabel);
        const int32_t r = area.right - NeighbourWidth(right, PositionRight);
        int32_t t = 0;
        int32_t b = 0;
        if (position == PositionTop) {
            t = area.top + margins.y;
            b = t + GetHeight();
            remaining.top = b;
        } else {
            b = area.bottom - margins.y;
            t = b - GetHeight();
            remaining.bottom = t;
        }
        // Measured with the rectangle of the previous placement, as the label size always is.
        const int32_t halfLabel = GetLabelSize(true).cx / 2;
        // The last label is centred on the right end, so the axis ends half a label early to keep
        // it inside. The insets come off later, in SetMapping.
        rect = ChartRect{l, t, r - halfLabel, b};
    } else if (position == PositionTop) {
        remaining.top = rect.bottom;
    } else {
        remaining.bottom = rect.top;
    }
    // A hidden axis has its rectangle placed all the same, but gives the plots back the room it
    // took.
    if (!visible)
        remaining = area;
}

void AxisImp::LayoutVertical(const ChartRect& area, ChartRect& remaining, AxisImp* bottom, AxisImp* top) {
    remaining = area;
    if (autoPlacement) {
        // The vertical axis runs between its horizontal neighbours, so their heights come off
        // first and the corners stay free.
        const int32_t t = area.top + NeighbourHeight(top, PositionTop);
        const int32_t b = area.bottom - NeighbourHeight(bottom, PositionBottom);
        int32_t l = 0;
        int32_t r = 0;
        if (position == PositionRight) {
            r = area.right - margins.x;
            // A chart's right axis leaves room for half of its bottom axis' label.
            int32_t halfBottomLabel = 0;
            if (chart.Get() && bottom)
                halfBottomLabel = bottom->GetLabelSize(true).cx / 2;
            // With a right edge of 595, a width of 56 and half a label of 20, the axis starts at
            // 519. The extra 20 pixels lie inside its own rectangle.
            l = r - GetWidth() - halfBottomLabel;
            remaining.right = l;
        } else {
            l = area.left + margins.x;
            r = l + GetWidth();
            remaining.left = r;
        }
        rect = ChartRect{l, t, r, b};
    } else if (position == PositionRight) {
        // Without automatic placement the stored rectangle stays as it is and the plots simply end
        // at its inner edge.
        remaining.right = rect.left;
    } else {
        remaining.left = rect.right;
    }
    if (!visible)
        remaining = area;
}

} // namespace TheTovrik

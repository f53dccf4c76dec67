/*
 * Shows the time since a stored stamp, together with a message and a signal lamp, each switched by
 * a display flag. FormatText takes the server-adjusted clock, stores the difference in elapsed_
 * and builds the text; the lamp code is worked out from that stored difference, so it is as old as
 * the last formatting. A ticker formats again at a fixed interval and asks for a repaint when the
 * field is highlighted or its text has changed. The display mask and both thresholds share the
 * single number settings_.
 */
#include "fields/ElapsedTimeField.h"
#include "fields/DisplayColors.h"
#include "fields/FieldList.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DC.h"
#include "util/KQException.h"
#include "util/KQTime.h"
#include "util/SystemClock.h"
#include "util/ValueFormat.h"

#include <limits>
#include <string>
#include <utility>

namespace TheTovrik {

namespace {

constexpr int kLampNone = 0;
constexpr int kLampGreen = 1;
constexpr int kLampYellow = 2;
constexpr int kLampRed = 3;

} // namespace

ElapsedTimeField::ElapsedTimeField(int32_t id, FieldList* list)
    : ValueField(id, list, FT_DOUBLE), ticker_(*this, &ElapsedTimeField::OnTick) {
    SetEnabled(false);
    SetType(FT_ELAPSEDTIME);
    ticker_.Start(kTickInterval, false);
    SetFormat(kDefaultFormat);
    GetChangeFlags().Clear();
}

// The copy takes the message as well, so that a copied field stores and shows what the source does.
ElapsedTimeField::ElapsedTimeField(const ElapsedTimeField& other)
    : ValueField(other), settings_(other.settings_), elapsed_(other.elapsed_), message_(other.message_),
      ticker_(*this, &ElapsedTimeField::OnTick) {
    // A ticker calls the object it was built for, so the copy has one of its own, which has to be
    // started here.
    ticker_.Start(kTickInterval, false);
}

ElapsedTimeField::~ElapsedTimeField() {
    // Stopped while the members still exist, so that no tick formats a field that is being
    // destroyed.
    ticker_.Stop();
}

std::unique_ptr<BaseField> ElapsedTimeField::Clone() const {
    return std::unique_ptr<BaseField>(new ElapsedTimeField(*this));
}

// The text becomes the message; the time stamp is the double value and is not touched. Only a
// message that differs starts the blinking.
bool ElapsedTimeField::SetStringValue(const char* text) {
    const std::string value(text ? text : "");
    const bool changed = value != message_;
    if (changed) {
        message_ = value;
        StartBlinking();
        FormatText();
        Invalidate();
    }
    MarkChange(F_MESSAGE, changed);
    ClearState();
    return changed;
}

// Rewrites the whole packed number, so the caller passes the two parts it does not change as they
// are now. The sum is built in 64 bits, which lets a result too large for settings_ be noticed
// instead of wrapping; it is then refused before anything is stored, formatted or marked.
bool ElapsedTimeField::SetSettings(int64_t mask, int64_t red, int64_t yellow, int bit, bool changed) {
    if (changed) {
        const int64_t packed = mask * kMaskFactor + red * kRedFactor + yellow;
        if (packed < std::numeric_limits<int32_t>::min() || packed > std::numeric_limits<int32_t>::max())
            return false;
        settings_ = static_cast<int32_t>(packed);
        FormatText();
        Invalidate();
    }
    return MarkChange(bit, changed);
}

bool ElapsedTimeField::SetDisplayMask(int mask) {
    return SetSettings(mask, GetRedThreshold(), GetYellowThreshold(), F_DISPLAYMASK,
                       mask != GetDisplayMask());
}

bool ElapsedTimeField::SetRedThreshold(int threshold) {
    // Only the low 16 bits are kept, read as a signed number: 65546 becomes 10 and 40000 becomes
    // -25536. The comparison uses the reduced number, so 65546 is no change for a field that holds
    // 10.
    const int16_t seconds = static_cast<int16_t>(threshold & 0xFFFF);
    return SetSettings(GetDisplayMask(), seconds, GetYellowThreshold(), F_REDTHRESHOLD,
                       seconds != GetRedThreshold());
}

bool ElapsedTimeField::SetYellowThreshold(int threshold) {
    const int16_t seconds = static_cast<int16_t>(threshold & 0xFFFF);
    return SetSettings(GetDisplayMask(), GetRedThreshold(), seconds, F_YELLOWTHRESHOLD,
                       seconds != GetYellowThreshold());
}

void ElapsedTimeField::FormatText() {
    std::string text;
    const double value = GetDoubleValue();
    // Calculated before any flag is looked at, because the lamp needs it even when the elapsed
    // time is not shown.
    elapsed_ = SystemClock::NowServerAdjusted(true) - value;
    // A stamp of 0 or less counts as not set. Without this check its difference would be the whole
    // clock reading, shown as an enormous elapsed time.
    if (HasDisplayFlag(kShowElapsedTime) && value > 0 && elapsed_ != 0) {
        try {
            text = ValueFormat::Instance().FormatDateTime(elapsed_,
                                                          GetFormat() != 0 ? GetFormat() : kFallbackFormat);
        } catch (const ValueException&) {
            text.clear();
        }
    }
    if (HasDisplayFlag(kShowMessage))
        text += " " + message_;
    SetDisplayText(std::move(text));
}

int ElapsedTimeField::GetLampCode() const {
    if (GetDoubleValue() <= 0)
        return kLampNone;
    int64_t seconds;
    try {
        // The parts are those of the magnitude: a stamp in the future counts as far as one in the past.
        const KQTime time(elapsed_);
        // One day, 2 hours, 3 minutes and 4 seconds give 86400 + 7200 + 180 + 4 = 93784 seconds.
        seconds = int64_t{time.GetDays()} * 86400 + time.GetHours() * 3600 + time.GetMinutes() * 60 +
                  time.GetSeconds();
    } catch (const ValueException&) {
        // Beyond what a time span holds: past any threshold.
        return kLampRed;
    }
    // A threshold belongs to the higher level: with yellow at 60 and red at 300, 59 is green, 60
    // to 299 are yellow and 300 is red. If yellow is not below red there is no yellow range, and
    // the lamp goes from green straight to red.
    if (seconds < GetYellowThreshold())
        return kLampGreen;
    if (seconds < GetRedThreshold())
        return kLampYellow;
    return kLampRed;
}

void ElapsedTimeField::PaintValue(platform::DC& dc) {
    const platform::RECT& field = GetRect();
    platform::RECT text{field.left + GetTitleWidth(), field.top, field.right, field.bottom};
    platform::RECT lamp = text;
    if (HasDisplayFlag(kShowSignal)) {
        // The lamp takes the side away from the text: right of left-justified or centred text,
        // left of right-justified text. With a text area from 20 to 100 and a lamp 10 wide, code 0
        // gives the lamp 90 to 100 and leaves the text 20 to 90.
        switch (GetJustify()) {
        case -1:
        case 0:
            lamp.left = text.right - kLampWidth;
            text.right -= kLampWidth;
            break;
        case 1:
            lamp.right = text.left + kLampWidth;
            text.left += kLampWidth;
            break;
        default:
            break;
        }
    }
    if ((text.Width() < 1 && lamp.Width() < 1) || text.Height() < 1)
        return;

    std::string shown = TextOrStateText();
    // With both text flags off even a state text is dropped. The drawing call below still runs
    // with the empty string, as it also fills the background.
    if (!HasDisplayFlag(kShowElapsedTime) && !HasDisplayFlag(kShowMessage))
        shown.clear();
    const platform::POINT origin = shown.empty() ? platform::POINT{text.left, text.top}
                                                 : TextOrigin(dc, text, shown, GetJustify(), GetAlign());
    // Selected before the text is drawn, because the opaque fill uses the background colour set on
    // the context.
    SelectDisplayColors(dc, ChooseDisplayColors(*this, dc));
    dc.ExtTextOut(origin.x, origin.y, platform::ETO_OPAQUE | platform::ETO_CLIPPED, &text, shown);
    if (HasDisplayFlag(kShowSignal))
        PaintSignal(dc, lamp, GetLampCode(), GetState());
    PaintFrame(dc);
}

void ElapsedTimeField::OnTick() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    // Kept as a copy, since FormatText replaces the display text it is compared with further down.
    const std::string before = DisplayText();
    FormatText();
    // A hidden field is still formatted, so its text and elapsed_ are current when it is shown
    // again; only the repaint is left out.
    if (!IsVisible())
        return;
    // A highlighted field is repainted as a whole on each tick, even if its text stayed the same.
    if (IsHighlighted()) {
        Invalidate();
        return;
    }
    if (DisplayText() != before) {
        // Only the value area is painted again, in the window's next paint, which never
        // flickers; a direct draw would first paint the whole window into a copy of it.
        platform::RECT value = GetRect();
        value.left += GetTitleWidth();
        list->InvalidateRect(&value);
    }
}

} // namespace TheTovrik

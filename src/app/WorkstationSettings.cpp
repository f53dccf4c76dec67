/*
 * Moves a settings record between memory and the profile. Load puts defaults into the members,
 * then lets kFields overwrite each listed one with its stored value; Save walks the same table the
 * other way, so both sides agree on key and conversion. The two status-bar converters exchange
 * fields with the bar's own structure, and Load uses one of them to seed its defaults. Load also
 * sets the colour manager, which Save and CopyFrom leave alone.
 */
#include "app/WorkstationSettings.h"

#include "app/AppStrings.h"
#include "app/BaseStatusBar.h"
#include "platform/gui/ColorManager.h"
#include "util/Profile.h"

#include <charconv>
#include <cmath>
#include <string>
#include <variant>

namespace TheTovrik {

namespace {

using DoubleField = double WorkstationSettings::*;
using IntField = int32_t WorkstationSettings::*;
using BoolField = bool WorkstationSettings::*;

// Ties a profile key to a member; the pointer type held in the variant picks the conversion:
// doubles as text, integers as they are, flags as 0 or 1. A new stored setting needs a row in the
// table as well as its member.
struct Field {
    uint16_t keyId;
    std::variant<DoubleField, IntField, BoolField> member;
};

// In stored order; the keys are the texts of these string ids.
const Field kFields[] = {
    {196, &WorkstationSettings::ZoomDefault},
    {199, &WorkstationSettings::ZoomMax},
    {200, &WorkstationSettings::ZoomMin},
    {197, &WorkstationSettings::ZoomFactor1},
    {198, &WorkstationSettings::ZoomFactor2},
    {201, &WorkstationSettings::MailPoleDelay},
    {216, &WorkstationSettings::MaxOnViews},
    {214, &WorkstationSettings::EnableMail},
    {179, &WorkstationSettings::TrackMail},
    {229, &WorkstationSettings::StatusBarBackColor},
    {230, &WorkstationSettings::StatusBarForeColor},
    {231, &WorkstationSettings::StatusBarScrollDelay},
    {232, &WorkstationSettings::StatusBarShowDateTime},
    {233, &WorkstationSettings::StatusBarShowCurrRate},
    {235, &WorkstationSettings::StatusBarShowMaxRate},
    {234, &WorkstationSettings::StatusBarShowAvgRate},
    {236, &WorkstationSettings::StatusBarShowAvgRespTime},
    {243, &WorkstationSettings::StatusBarShowCurRespTime},
    {241, &WorkstationSettings::StatusBarShowMaxRespTime},
    {240, &WorkstationSettings::StatusBarShowMinRespTime},
    {237, &WorkstationSettings::StatusBarShowLostConn},
    {238, &WorkstationSettings::StatusBarShowNumWindows},
    {239, &WorkstationSettings::StatusBarScroll},
    {242, &WorkstationSettings::StatusBarUseDefaultFont},
};

// "%.2f" whatever the process's locale.
std::string TwoDecimals(double value) {
    // to_chars writes no terminating null, so the string is built from the range it returns; 1.5
    // becomes "1.50".
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

// The leading number of a text, as the C library reads it; 0.0 for anything else.
double TextToDouble(const std::string& text) {
    // from_chars skips no white space and rejects a leading plus sign, so both are stepped over
    // here; " +1.5x" gives 1.5.
    size_t start = text.find_first_not_of(" \t\n\r\f\v");
    if (start == std::string::npos)
        return 0.0;
    if (text[start] == '+')
        ++start;
    double value = 0.0;
    const auto result = std::from_chars(text.data() + start, text.data() + text.size(), value);
    // from_chars also parses "inf" and "nan", which the finite test turns into 0.0.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

} // namespace

// Making a record this way reads the profile and sets the colour manager; copying one does
// neither.
WorkstationSettings::WorkstationSettings() {
    Load();
}

void WorkstationSettings::Load() {
    // Set before the loop because each read below passes the member's present value as its
    // default. A repeated Load therefore starts from these values and not from what the record
    // held.
    ZoomMax = 2.0;
    ZoomMin = 0.5;
    ZoomFactor1 = 1.5;
    ZoomFactor2 = 0.5;
    ZoomDefault = 1.0;
    MailPoleDelay = 300;
    MaxOnViews = false;
    EnableMail = true;
    TrackMail = true;
    SetStatusBarSettings(BaseStatusBar::GetInstance().GetDisplaySettings());

    // With no stored ZoomMin, 0.5 goes in as the default "0.50" and is parsed back to 0.5.
    for (const Field& field : kFields) {
        const std::string key = AppStrings::Load(field.keyId);
        if (const auto* member = std::get_if<DoubleField>(&field.member))
            this->*(*member) = TextToDouble(GetProfileString(kSection, key, TwoDecimals(this->*(*member))));
        else if (const auto* member = std::get_if<IntField>(&field.member))
            this->*(*member) = GetProfileInt(kSection, key, this->*(*member));
        else if (const auto* member = std::get_if<BoolField>(&field.member))
            this->*(*member) = GetProfileInt(kSection, key, this->*(*member) ? 1 : 0) != 0;
    }

    ColorManager& colors = ColorManager::Instance();
    colors.SetActiveTable(GetProfileInt("", kColorStyleValue, 0));
    colors.SetPrintMode(GetProfileInt("", kImageTypeColorsValue, 1) != 0 ? 1 : 0);
}

void WorkstationSettings::CopyFrom(const WorkstationSettings& other) {
    *this = other;
}

void WorkstationSettings::Save(const WorkstationSettings& other) {
    // Copied first, as the loop writes from this record. Memory keeps full precision while the
    // profile gets two decimals: 1.256 stays here but is stored as "1.26", which the next Load
    // returns.
    CopyFrom(other);
    for (const Field& field : kFields) {
        const std::string key = AppStrings::Load(field.keyId);
        if (const auto* member = std::get_if<DoubleField>(&field.member))
            WriteProfileString(kSection, key.c_str(), TwoDecimals(this->*(*member)).c_str());
        else if (const auto* member = std::get_if<IntField>(&field.member))
            WriteProfileInt(kSection, key, this->*(*member));
        else if (const auto* member = std::get_if<BoolField>(&field.member))
            WriteProfileInt(kSection, key, this->*(*member) ? 1 : 0);
    }
}

// Copies field by field; a new status-bar field needs a line here, one in SetStatusBarSettings and
// a row in kFields to be both passed on and stored.
StatusBarDisplaySettings WorkstationSettings::GetStatusBarSettings() const {
    StatusBarDisplaySettings bar;
    bar.BackColor = StatusBarBackColor;
    bar.ForeColor = StatusBarForeColor;
    bar.ScrollDelay = StatusBarScrollDelay;
    bar.ShowDateTime = StatusBarShowDateTime;
    bar.ShowCurrRate = StatusBarShowCurrRate;
    bar.ShowMaxRate = StatusBarShowMaxRate;
    bar.ShowAvgRate = StatusBarShowAvgRate;
    bar.ShowAvgRespTime = StatusBarShowAvgRespTime;
    bar.ShowCurRespTime = StatusBarShowCurRespTime;
    bar.ShowMaxRespTime = StatusBarShowMaxRespTime;
    bar.ShowMinRespTime = StatusBarShowMinRespTime;
    bar.ShowLostConn = StatusBarShowLostConn;
    bar.ShowNumWindows = StatusBarShowNumWindows;
    bar.Scroll = StatusBarScroll;
    bar.UseDefaultFont = StatusBarUseDefaultFont;
    return bar;
}

// Changes this record only; nothing reaches the profile until Save.
void WorkstationSettings::SetStatusBarSettings(const StatusBarDisplaySettings& bar) {
    StatusBarBackColor = bar.BackColor;
    StatusBarForeColor = bar.ForeColor;
    StatusBarScrollDelay = bar.ScrollDelay;
    StatusBarShowDateTime = bar.ShowDateTime;
    StatusBarShowCurrRate = bar.ShowCurrRate;
    StatusBarShowMaxRate = bar.ShowMaxRate;
    StatusBarShowAvgRate = bar.ShowAvgRate;
    StatusBarShowAvgRespTime = bar.ShowAvgRespTime;
    StatusBarShowCurRespTime = bar.ShowCurRespTime;
    StatusBarShowMaxRespTime = bar.ShowMaxRespTime;
    StatusBarShowMinRespTime = bar.ShowMinRespTime;
    StatusBarShowLostConn = bar.ShowLostConn;
    StatusBarShowNumWindows = bar.ShowNumWindows;
    StatusBarScroll = bar.Scroll;
    StatusBarUseDefaultFont = bar.UseDefaultFont;
}

} // namespace TheTovrik

/*
 * Keeps the texts, icons and traffic figures of a status bar and draws them in a small child
 * window. The window's timer steps the activity icon and then refreshes the text; once a measuring
 * period has passed, the refresh also reads the link's counters, updates the running averages and
 * resets the counters. Display settings choose which of the prepared texts are joined into the
 * text pane. The figures live in the bar and not in its window, so they can be updated before the
 * window exists and are kept when it is destroyed.
 */
#include "app/BaseStatusBar.h"

#include "app/StatusBarLink.h"
#include "platform/Clock.h"
#include "platform/WallClock.h"
#include "platform/gui/Brush.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/Font.h"
#include "util/SystemClock.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <memory>

namespace TheTovrik {

using platform::RECT;

namespace {

constexpr int kHeight = 20;
constexpr int kGap = 2;
constexpr int kIconSize = 16;
// Clock ticks between two steps of the activity icon.
constexpr int64_t kActivityStepTicks = 100;
// A running sum is restarted before it would pass this.
constexpr double kSumLimit = 2147483647.0;
constexpr const char* kItemGap = "     ";

// Not owned, and kept outside the bar object, so rebuilding the bar for a test leaves it set.
BaseStatusBar::LinkSource* linkSource = nullptr;

// "%.1f" whatever the user's locale.
std::string OneDecimal(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    return std::string(buffer, result.ptr);
}

std::string TwoDigits(int value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

// "%m/%d/%y    %I:%M:%S %p" of the local time, with the C locale's AM and PM.
std::string ClockText(int64_t seconds) {
    platform::CivilTime t;
    if (!platform::MachineLocalTime(seconds, t))
        return {};
    // Hours 0 and 12 both show as 12, and 13 shows as 01.
    const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
    return TwoDigits(t.month) + "/" + TwoDigits(t.day) + "/" + TwoDigits(t.year % 100) + "    " +
           TwoDigits(hour12) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) +
           (t.hour < 12 ? " AM" : " PM");
}

// A span as "%H:%M:%S": the hours part of the span, so a day or more starts again at 00.
std::string SpanText(int64_t seconds) {
    // A start later than now, as after the clock was set back, shows as 00:00:00. For a long span,
    // 90061 seconds is 25:01:01 and shows as 01:01:01.
    seconds = std::max<int64_t>(seconds, 0);
    return TwoDigits(static_cast<int>(seconds / 3600 % 24)) + ":" +
           TwoDigits(static_cast<int>(seconds / 60 % 60)) + ":" + TwoDigits(static_cast<int>(seconds % 60));
}

platform::COLORREF IconColor(int icon) {
    switch (icon) {
    case BaseStatusBar::kIconConnected:
        return platform::RGB(0, 160, 0);
    case BaseStatusBar::kIconNegotiating:
        return platform::RGB(230, 170, 0);
    case BaseStatusBar::kIconNotConnected:
        return platform::RGB(200, 0, 0);
    case BaseStatusBar::kIconActivity1:
        return platform::RGB(0, 90, 200);
    case BaseStatusBar::kIconActivity2:
        return platform::RGB(120, 170, 240);
    default:
        return platform::RGB(128, 128, 128);
    }
}

// The colour choices 1 to 6 are the "Tovrik Status" entries of the colour table.
constexpr int kStatusColorFirst = 88;
constexpr int kStatusColorDefault = 87;

// Choices 1 to 6 map to colour table entries 88 to 93; others take the system's button face
// colour.
platform::COLORREF BackColorOf(int32_t choice) {
    if (choice >= 1 && choice <= 6)
        return ColorManager::Instance().GetColorOrDefault(kStatusColorFirst + choice - 1);
    return platform::GetSysColor(platform::COLOR_BTNFACE);
}

platform::COLORREF ForeColorOf(int32_t choice) {
    if (choice == 0)
        return ColorManager::Instance().GetColorOrDefault(kStatusColorDefault);
    if (choice >= 1 && choice <= 6)
        return ColorManager::Instance().GetColorOrDefault(kStatusColorFirst + choice - 1);
    // A choice out of range gets entry 90, the same as choice 3.
    return ColorManager::Instance().GetColorOrDefault(kStatusColorFirst + 2);
}

} // namespace

// The bar's window: five panes drawn side by side, the first taking what the others leave.
class BaseStatusBar::BarWindow final : public platform::Window {
public:
    explicit BarWindow(BaseStatusBar& bar) : bar_(bar) {
        platform::LOGFONT logFont;
        logFont.lfHeight = -11;
        logFont.lfFaceName = "Arial";
        font_ = platform::Font::Create(logFont);
        SetBackgroundColor(platform::GetSysColor(platform::COLOR_BTNFACE));
    }
    // Destroys the window while this class is still whole, before its members and the base go.
    ~BarWindow() override { DestroyWindow(); }

protected:
    void OnPaint(platform::DC& dc) override {
        const RECT client = GetClientRect();
        const StatusBarDisplaySettings& settings = bar_.GetDisplaySettings();
        dc.FillRect(client, platform::Brush(BackColorOf(settings.BackColor)));
        platform::Brush shadow(platform::RGB(160, 160, 160));
        dc.FillRect(RECT{client.left, client.top, client.right, client.top + 1}, shadow);
        const platform::Font oldFont = dc.SelectFont(font_);
        dc.SetBkMode(platform::TRANSPARENT);
        // When both choices are 0 the text is plain black on the button face, and the colour table
        // is not asked.
        dc.SetTextColor(settings.ForeColor == 0 && settings.BackColor == 0 ? platform::RGB(0, 0, 0)
                                                                          : ForeColorOf(settings.ForeColor));
        // Must follow SelectFont, since the extent is measured in the selected font. Of the 8
        // extra pixels, 4 cover the margins DrawPane leaves at the sides.
        const int textWidth = dc.GetTextExtent(bar_.GetPaneText(kTextPane)).cx + 8;
        const std::array<int, kPaneCount> widths = PaneWidths(client.Width(), textWidth);
        int x = kGap;
        for (int i = 0; i < kPaneCount; ++i) {
            const Pane& pane = Panes()[static_cast<size_t>(i)];
            const int width = widths[static_cast<size_t>(i)];
            RECT rect{x, client.top + 3, x + width, client.bottom - 2};
            if (pane.border)
                dc.FrameRect(rect, shadow);
            DrawPane(dc, i, rect);
            x += width + kGap;
        }
        dc.SelectFont(oldFont);
    }

    void OnTimer(platform::UINT id) override {
        if (id == kRefreshTimer) {
            // The icon steps first because setting it does not repaint; the refresh that follows
            // draws both.
            bar_.StepActivityIcon();
            bar_.RefreshText();
        }
    }

private:
    // The text pane grows with the items chosen, so that none is cut, and the stretching first pane
    // gives way to it. On a bar still narrower than the panes ask for, the text panes give up width
    // in proportion, so that the icons stay whole and inside the bar.
    static std::array<int, kPaneCount> PaneWidths(int barWidth, int textWidth) {
        std::array<int, kPaneCount> widths{};
        int wanted = 0;
        int icons = 0;
        for (size_t i = 0; i < widths.size(); ++i) {
            const Pane& pane = Panes()[i];
            widths[i] = i == kTextPane ? std::max(pane.width, textWidth) : pane.width;
            (pane.width == kIconSize ? icons : wanted) += widths[i];
        }
        // The space for text panes, after six gaps and two icons: a bar of 1200 pixels leaves 1200
        // - 12 - 32 = 1156. With no long text the panes want 950, so the stretching pane grows by
        // 206, from 150 to 356.
        const int room = std::max(0, barWidth - (kPaneCount + 1) * kGap - icons);
        if (room >= wanted) {
            for (size_t i = 0; i < widths.size(); ++i)
                if (Panes()[i].stretch)
                    widths[i] += room - wanted;
            return widths;
        }
        // Only a text pane grown past its own width takes space from the stretching pane first. If
        // the text wants 100 pixels more on a bar of 994, room is 950 against 1050 wanted, and the
        // first pane shrinks from 150 to 50.
        if (widths[kTextPane] > Panes()[kTextPane].width) {
            for (size_t i = 0; i < widths.size() && room < wanted; ++i) {
                if (!Panes()[i].stretch)
                    continue;
                const int given = std::min(widths[i], wanted - room);
                widths[i] -= given;
                wanted -= given;
            }
            if (room >= wanted)
                return widths;
        }
        for (size_t i = 0; i < widths.size(); ++i)
            if (Panes()[i].width != kIconSize)
                widths[i] = widths[i] * room / wanted;
        return widths;
    }

    void DrawPane(platform::DC& dc, int index, const RECT& rect) {
        // An icon number other than 0 makes this an icon pane; its text is then not drawn.
        if (const int icon = bar_.GetPaneIcon(index)) {
            // In a 20-pixel bar the pane runs from 3 to 18, and (15 - 16) / 2 gives 0, so the
            // circle spans 5 to 17, 12 pixels across.
            const int top = rect.top + (rect.Height() - kIconSize) / 2;
            dc.SelectBrush(platform::Brush(IconColor(icon)));
            dc.SelectPen(platform::Pen(platform::PS_SOLID, 1, platform::RGB(64, 64, 64)));
            dc.Ellipse(RECT{rect.left + 2, top + 2, rect.left + kIconSize - 2, top + kIconSize - 2});
            return;
        }
        RECT text{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
        dc.DrawText(bar_.GetPaneText(index), text,
                    platform::DT_LEFT | platform::DT_VCENTER | platform::DT_SINGLELINE);
    }

    BaseStatusBar& bar_;
    platform::Font font_;
};

// The width at which each pane has its listed size: 12 for the gaps plus 150 + 500 + 16 + 300 +
// 16, which is 994.
int BaseStatusBar::GetFixedWidth() {
    int width = (kPaneCount + 1) * kGap;
    for (const Pane& pane : Panes())
        width += pane.width;
    return width;
}

const std::array<BaseStatusBar::Pane, BaseStatusBar::kPaneCount>& BaseStatusBar::Panes() {
    static const std::array<Pane, kPaneCount> panes{{
        {0, true, false, 150},
        {59159, false, true, 500},
        {59152, false, false, kIconSize},
        {59151, false, true, 300},
        {59158, false, false, kIconSize},
    }};
    return panes;
}

void BaseStatusBar::SetLinkSource(LinkSource* source) {
    linkSource = source;
}

BaseStatusBar& BaseStatusBar::GetInstance() {
    static BaseStatusBar bar;
    return bar;
}

void BaseStatusBar::ResetInstanceForTesting() {
    BaseStatusBar& bar = GetInstance();
    // The object is rebuilt at the same address, so references from GetInstance stay usable. A
    // window still open is destroyed along with it.
    std::destroy_at(&bar);
    std::construct_at(&bar);
}

BaseStatusBar::BaseStatusBar() = default;

BaseStatusBar::~BaseStatusBar() = default;

void BaseStatusBar::SetDisplaySettings(int32_t backColor, int32_t foreColor, int32_t scrollDelay,
                                       uint32_t word1, uint32_t word2, uint32_t word3) {
    settings_ = StatusBarDisplaySettings::FromWords(backColor, foreColor, scrollDelay, word1, word2, word3);
    // The items chosen show at once, not at the next tick (before the first tick there is nothing
    // to show yet).
    if (!paneTexts_[kTextPane].empty())
        paneTexts_[kTextPane] = ComposeText();
    Repaint();
}

// Packs the settings into words and goes through SetDisplaySettings, so both ways in unpack,
// recompose and repaint alike.
void BaseStatusBar::ApplySettings(const StatusBarDisplaySettings& settings) {
    uint32_t word1 = 0;
    uint32_t word2 = 0;
    uint32_t word3 = 0;
    settings.ToWords(word1, word2, word3);
    SetDisplaySettings(settings.BackColor, settings.ForeColor, settings.ScrollDelay, word1, word2, word3);
}

bool BaseStatusBar::Create(platform::Window& parent) {
    auto window = std::make_unique<BarWindow>(*this);
    const RECT client = parent.GetClientRect();
    // On failure nothing has been changed yet: a former window and its texts stay.
    if (!window->Create(&parent, RECT{0, client.bottom - kHeight, client.right, client.bottom}, "StatusBar"))
        return false;
    window_ = std::move(window);
    // Empty texts mark the time before the first tick, which SetDisplaySettings relies on. The
    // traffic totals are not reset here.
    paneTexts_ = {};
    paneTips_ = {};
    lastMeasurement_ = Now();
    paneIcons_[kConnectionPane] = kIconNotConnected;
    paneIcons_[kActivityPane] = kIconActivityIdle;
    window_->SetTimer(kRefreshTimer, kRefreshMs);
    return true;
}

void BaseStatusBar::DestroyWindow() {
    window_.reset();
}

platform::Window* BaseStatusBar::GetWindow() const {
    return window_.get();
}

int BaseStatusBar::GetHeight() const {
    return kHeight;
}

void BaseStatusBar::SetPaneTextAndTip(int index, const std::string& text) {
    // An index out of range is ignored. Text set on the text pane lasts only until the next
    // refresh composes it anew, while its tip stays.
    if (index < 0 || index >= kPaneCount)
        return;
    paneTips_[static_cast<size_t>(index)] = text;
    paneTexts_[static_cast<size_t>(index)] = text;
    Repaint();
}

// Without a link source no state is taken in at all. A lost connection counts as lost until
// Connected arrives; Negotiating and NotConnected change only the icon.
void BaseStatusBar::SetConnectionState(int state) {
    if (!linkSource)
        return;
    switch (state) {
    case Connected:
        SetPaneIcon(kConnectionPane, kIconConnected);
        connectionLost_ = false;
        // The measuring period and the byte count start again together, so the next rate covers
        // only time and bytes since the connection came up.
        lastMeasurement_ = Now();
        if (StatusBarLink* link = linkSource->GetStatusBarLink())
            link->ResetReceivedBytes();
        break;
    case Negotiating:
        SetPaneIcon(kConnectionPane, kIconNegotiating);
        break;
    case NotConnected:
        SetPaneIcon(kConnectionPane, kIconNotConnected);
        break;
    case Lost:
        connectionLost_ = true;
        // Each report of Lost restarts the span shown.
        lostSince_ = Now();
        break;
    default:
        break;
    }
    Repaint();
}

void BaseStatusBar::OnServerTime() {
    serverOffset_ = SystemClock::ServerOffsetSeconds();
    // Lets the activity icon run through one more cycle; a cycle still under way simply carries
    // on.
    activityDone_ = false;
}

void BaseStatusBar::SetWindowCount(int count) {
    // Only the text is prepared; it appears when the pane is next composed.
    windowsText_ = "Windows: " + std::to_string(count);
}

int64_t BaseStatusBar::Now() const {
    const int64_t ms = platform::GetWallClock().NowUtcMs();
    // Rounds down for times before 1970 too: -1 ms gives second -1, where plain division would
    // give 0. The offset then moves the result to the server's time.
    return (ms >= 0 ? ms / 1000 : (ms - 999) / 1000) + serverOffset_;
}

void BaseStatusBar::RefreshText() {
    const int64_t now = Now();
    clockText_ = ClockText(now);
    lostText_ = connectionLost_ ? "Lost Connection for " + SpanText(now - lostSince_) : std::string();
    if (now < lastMeasurement_)
        lastMeasurement_ += serverOffset_;
    const auto elapsed = static_cast<int32_t>(now - lastMeasurement_);
    if (elapsed >= kMeasurePeriod) {
        // Measure uses linkSource without a check, so this test has to come first.
        if (!linkSource)
            return;
        Measure(now, elapsed);
    }
    // Comes after Measure so that new figures show in the same refresh.
    paneTexts_[kTextPane] = ComposeText();
    Repaint();
}

// Takes one period's counters into the totals and prepares the texts. It needs elapsed above zero,
// as it divides by it. A missing link counts as no bytes, so idle time still lowers the average
// rate.
void BaseStatusBar::Measure(int64_t now, int64_t elapsed) {
    StatusBarLink* link = linkSource->GetStatusBarLink();
    const double bytes = link ? link->GetReceivedBytes() : 0;
    // Bytes per second times 8 over 1000 gives kilobits: 10000 bytes in 5 seconds are 16.0 K bps.
    const double currentRate = bytes / static_cast<double>(elapsed) * 8 / 1000;
    if (totalBytes_ + bytes >= kSumLimit) {
        // The old average is carried over as one second's worth of bytes, hence the extra second
        // below: an average of 16 K bps becomes 2000 bytes. The past then weighs little against
        // the new period.
        totalBytes_ = avgRate_ * 1000 * 0.125 + bytes;
        totalSeconds_ = static_cast<double>(elapsed) + 1;
    } else {
        totalBytes_ += bytes;
        totalSeconds_ += static_cast<double>(elapsed);
    }
    avgRate_ = totalBytes_ / totalSeconds_ * 8 / 1000;
    maxRate_ = std::max(currentRate, maxRate_);
    currRateText_ = "Bandwidth: " + OneDecimal(currentRate) + " K bps ";
    avgRateText_ = "Avg Bandwidth: " + OneDecimal(avgRate_) + " K bps ";
    maxRateText_ = "Max Bandwidth: " + OneDecimal(maxRate_) + " K bps";
    if (link)
        link->ResetReceivedBytes();
    lastMeasurement_ = now;

    const LinkTimes stats = link ? link->GetLinkStatistics() : LinkTimes{};
    if (totalResponseTime_ + static_cast<double>(stats.sum) >= kSumLimit) {
        // As with the bytes, the past shrinks to one response of average length, and the count
        // gets one more for it.
        totalResponseTime_ = avgResponse_ + static_cast<double>(stats.sum);
        totalResponses_ = stats.count + 1;
    } else {
        totalResponseTime_ += static_cast<double>(stats.sum);
        totalResponses_ += stats.count;
    }
    // These three are the link's latest figures as they stand, whereas maxRate_ keeps the highest
    // of the measurements so far.
    minResponse_ = stats.minimum;
    maxResponse_ = stats.maximum;
    lastResponse_ = stats.last;
    // A zero total gives 0 and so avoids dividing zero by zero before the first response.
    avgResponse_ = totalResponseTime_ == 0 ? 0 : totalResponseTime_ / totalResponses_;
    avgResponseText_ = "Avg Speed : " + OneDecimal(avgResponse_) + " ms";
    maxResponseText_ = "Max Speed : " + std::to_string(maxResponse_) + " ms";
    minResponseText_ = "Min Speed : " + std::to_string(minResponse_) + " ms";
    curResponseText_ = "Speed : " + std::to_string(lastResponse_) + " ms";
    if (link)
        link->ResetLinkStatistics();
}

std::string BaseStatusBar::ComposeText() const {
    const StatusBarDisplaySettings& s = settings_;
    std::string text;
    if (s.ShowDateTime)
        text += clockText_;
    // The order here is the order on the bar. Pointers avoid copying texts that are not shown, and
    // the lost text needs both its setting and a lost connection.
    const std::pair<bool, const std::string*> items[] = {
        {s.ShowCurrRate, &currRateText_},       {s.ShowMaxRate, &maxRateText_},
        {s.ShowAvgRate, &avgRateText_},         {s.ShowCurRespTime, &curResponseText_},
        {s.ShowAvgRespTime, &avgResponseText_}, {s.ShowMaxRespTime, &maxResponseText_},
        {s.ShowMinRespTime, &minResponseText_}, {s.ShowLostConn && connectionLost_, &lostText_},
        {s.ShowNumWindows, &windowsText_},
    };
    for (const auto& [shown, item] : items) {
        if (shown)
            text += kItemGap + *item;
    }
    return text;
}

void BaseStatusBar::StepActivityIcon() {
    if (activityDone_)
        return;
    const int64_t tick = platform::GetClock().NowMs();
    // The first step of a cycle is taken at once; later ones wait until 100 ticks have passed
    // since the step before.
    if (activityStep_ != 0 && tick - activityTick_ < kActivityStepTicks)
        return;
    static constexpr int kCycle[] = {kIconActivityIdle, kIconActivity1, kIconActivity2, kIconActivity1,
                                     kIconActivityIdle};
    SetPaneIcon(kActivityPane, kCycle[activityStep_]);
    activityTick_ = tick;
    // After the fifth step the icon is idle again and stays so until OnServerTime clears the flag.
    if (++activityStep_ == static_cast<int>(std::size(kCycle))) {
        activityStep_ = 0;
        activityDone_ = true;
    }
}

const std::string& BaseStatusBar::GetPaneText(int index) const {
    // A static string, because the reference returned must outlive the call.
    static const std::string none;
    return index >= 0 && index < kPaneCount ? paneTexts_[static_cast<size_t>(index)] : none;
}

const std::string& BaseStatusBar::GetPaneTip(int index) const {
    static const std::string none;
    return index >= 0 && index < kPaneCount ? paneTips_[static_cast<size_t>(index)] : none;
}

int BaseStatusBar::GetPaneIcon(int index) const {
    return index >= 0 && index < kPaneCount ? paneIcons_[static_cast<size_t>(index)] : 0;
}

// Neither checks the index nor repaints: callers pass a valid pane and see to the repaint.
void BaseStatusBar::SetPaneIcon(int index, int icon) {
    paneIcons_[static_cast<size_t>(index)] = icon;
}

void BaseStatusBar::Repaint() {
    // Without a window there is nothing to draw, so the setters may be called before Create.
    // UpdateWindow paints at once and does not wait for the message queue.
    if (window_) {
        window_->Invalidate();
        window_->UpdateWindow();
    }
}

} // namespace TheTovrik

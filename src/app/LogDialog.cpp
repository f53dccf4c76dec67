/*
 * Shows the client log in a window and lets the user change its limits. ShowLog makes the single
 * instance, and OnCreate builds the controls, registers the window as a view and fills the list
 * from the file. Later changes arrive through the LogView calls on the logging thread, which only
 * post; WindowProc then updates the rows on the window's own thread. Rows are found by record
 * number, kept as item data. Registration must end before the object goes, so the destructor
 * destroys the window and OnDestroy unregisters the view.
 */
#include "app/LogDialog.h"
#include "app/Log.h"
#include "app/LogEntry.h"
#include "app/LogFilter.h"
#include "app/LogManager.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/WindowStacking.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace TheTovrik {

using platform::RECT;
using platform::UINT;

namespace {

// The changes the log reports, posted to the window: a LogEntry* the handler deletes, and a
// record number.
constexpr UINT kEntryAdded = platform::WM_USER + 0x180;
constexpr UINT kEntryRemoved = platform::WM_USER + 0x181;

// The window's one instance; kept after its window is gone until the next one replaces it. Not
// owned by a smart pointer: the log deletes the views still registered when it ends.
LogDialog* instance = nullptr;

// Dialog units of the template in pixels.
RECT Dlu(int left, int top, int width, int height) {
    // Both conversions multiply before dividing, and the far edges are converted from the summed
    // units, so rounding does not add up: Dlu(48, 359, 52, 12) runs from 72 to 150 across and from
    // 583 to 602 down.
    auto x = [](int units) { return units * 6 / 4; };
    auto y = [](int units) { return units * 13 / 8; };
    return RECT{x(left), y(top), x(left + width), y(top + height)};
}

constexpr int kDialogWidth = 428;
constexpr int kLabelGap = 6;
constexpr int kDialogHeight = 385;

struct Column {
    const char* heading;
    int width;
};
constexpr const char* kWidestTimestamp = "12/28/2026 10:58:58 PM";
constexpr int kCellMargin = 16;
constexpr Column kColumns[] = {{"User", 65},  {"Server", 80}, {"Timestamp", 120},
                               {"Type", 68}, {"Level", 40},  {"Text", 200}};

} // namespace

LogDialog::LogDialog() = default;

LogDialog::~LogDialog() {
    // Destroyed here, while the LogDialog part still exists: a call made from a base class
    // destructor would not reach this class's OnDestroy, and the view would stay registered.
    DestroyWindow();
    // Cleared here, not in CloseLog, because the log may delete a registered view itself; a
    // pointer left behind would be deleted again by the next CloseLog.
    if (instance == this)
        instance = nullptr;
}

LogDialog* LogDialog::ShowLog(platform::Window* parent) {
    if (LogDialog* shown = GetInstance()) {
        platform::BringWindowToTop(*shown);
        return shown;
    }
    // GetInstance also gives null for an object whose window is gone; that object is deleted here
    // before instance is overwritten. Deleting null does nothing.
    CloseLog();
    instance = new LogDialog();
    if (parent)
        instance->SetOwner(parent);
    const RECT size = Dlu(0, 0, kDialogWidth, kDialogHeight);
    if (!instance->Create(nullptr, RECT{100, 100, 100 + size.right, 100 + size.bottom}, kCaption, true)) {
        CloseLog();
        return nullptr;
    }
    return instance;
}

LogDialog* LogDialog::GetInstance() {
    return instance && instance->GetSafeHwnd() != 0 ? instance : nullptr;
}

void LogDialog::CloseLog() {
    delete instance;
}

int LogDialog::OnCreate() {
    if (!list_.CreateList(this, Dlu(7, 7, 414, 336), kListId, false) ||
        !group_.CreateStatic(this, Dlu(7, 349, 414, 28), 0, platform::StaticControl::Kind::GroupBox, "Log Limits") ||
        !sizeLabel_.CreateStatic(this, Dlu(14, 361, 34, 10), 0, platform::StaticControl::Kind::Label, "Size (k):") ||
        !size_.CreateSpinBox(this, Dlu(48, 359, 52, 12), kSizeSpinId) ||
        !countLabel_.CreateStatic(this, Dlu(108, 361, 42, 10), 0, platform::StaticControl::Kind::Label,
                                  "Count (x100):") ||
        !count_.CreateSpinBox(this, Dlu(160, 359, 52, 12), kCountSpinId) ||
        !apply_.CreateButton(this, Dlu(220, 359, 42, 12), kApplyId, platform::ButtonControl::Kind::PushButton, "Apply"))
        return -1;
    // Each label ends where its number begins, however wide the font makes it.
    for (auto [label, spin] : {std::pair{&sizeLabel_, &size_}, std::pair{&countLabel_, &count_}}) {
        // With the number box starting at 72 and a text 50 wide, the label runs from 16 to 69:
        // wide enough for the text, with 3 pixels left before the box.
        const RECT box = spin->GetWindowRect();
        const RECT place = label->GetWindowRect();
        const int width = label->GetTextExtent(label->GetText()) + kLabelGap;
        label->MoveWindow(RECT{box.left - width, place.top, box.left - kLabelGap / 2, place.bottom});
    }
    for (const Column& column : kColumns) {
        int width = column.width;
        // The list's font may be wider than the one the widths were chosen for: the time must show whole.
        if (std::string_view(column.heading) == "Timestamp")
            width = std::max(width, list_.GetTextExtent(kWidestTimestamp) + kCellMargin);
        list_.InsertColumn(list_.GetColumnCount(), column.heading, width);
    }
    for (platform::SpinBoxControl* limit : {&size_, &count_}) {
        limit->SetRange(kLowestLimit, kHighestLimit);
        limit->SetPos(kLowestLimit);
    }
    apply_.EnableWindow(false);

    LogManager& manager = LogManager::GetInstance();
    // Registering comes before reading: a record added in between is posted as well as read, and
    // AddRow drops the second copy. In the reverse order such a record would be missed.
    if (Log* log = manager.RegisterView(this)) {
        std::vector<LogEntry> entries;
        log->ReadEntries(entries, LogFilter());
        for (const LogEntry& entry : entries)
            AddRow(entry);
        LogSettings settings;
        if (manager.GetSettings(settings)) {
            size_.SetPos(settings.MaxSize / kSizeUnit);
            count_.SetPos(settings.MaxCount / kCountUnit);
        }
    }
    return 0;
}

void LogDialog::OnDestroy() {
    LogManager::GetInstance().UnregisterView(this);
}

void LogDialog::OnEntryAdded(const LogEntry& entry) {
    // Runs with the log's lock held, perhaps on another thread, so the list is not touched: a copy
    // is queued, and the posted message tells WindowProc to take it.
    LogEntry copy(entry);
    addedEntries_.Post(copy, [this] { return PostMessage(kEntryAdded); });
}

void LogDialog::OnEntryRemoved(int number) {
    PostMessage(kEntryRemoved, static_cast<platform::WPARAM>(number), 0);
}

platform::LRESULT LogDialog::WindowProc(UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
    switch (message) {
    case kEntryAdded:
        if (std::optional<LogEntry> entry = addedEntries_.Take())
            AddRow(*entry);
        return 0;
    case kEntryRemoved:
        RemoveRow(static_cast<int>(wParam));
        return 0;
    case platform::WM_KEYDOWN:
        // Escape closes the log window as its close box does.
        if (wParam == platform::VK_ESCAPE) {
            SendMessage(platform::WM_CLOSE);
            return 0;
        }
        return Window::WindowProc(message, wParam, lParam);
    default:
        return Window::WindowProc(message, wParam, lParam);
    }
}

void LogDialog::AddRow(const LogEntry& entry) {
    // A record the log added while the window was reading it back is already shown.
    for (int item = list_.GetItemCount() - 1; item >= 0; --item) {
        if (list_.GetItemData(item) == entry.Number)
            return;
    }
    const int item = list_.InsertItem(list_.GetItemCount(), entry.User, entry.Number);
    list_.SetItemText(item, 1, entry.Server);
    list_.SetItemText(item, 2, entry.GetTimestampText());
    list_.SetItemText(item, 3, LogEntry::GetTypeName(entry.Type));
    list_.SetItemText(item, 4, std::to_string(entry.Level));
    list_.SetItemText(item, 5, entry.Text);
}

void LogDialog::RemoveRow(int number) {
    for (int item = 0; item < list_.GetItemCount(); ++item) {
        if (list_.GetItemData(item) == number) {
            list_.DeleteItem(item);
            return;
        }
    }
}

void LogDialog::Apply() {
    LogManager& manager = LogManager::GetInstance();
    LogSettings settings;
    // The current settings are read first so that OldestDate, which has no control here, is handed
    // back as it was.
    manager.GetSettings(settings);
    settings.MaxSize = size_.GetPos() * kSizeUnit;
    settings.MaxCount = count_.GetPos() * kCountUnit;
    // With 25 in the count box, MaxCount becomes 2500 and ReductionCount 250; the lowest position,
    // 1, gives 100 and 10, so the division does not come down to 0.
    settings.ReductionCount = settings.MaxCount / kReductionDivisor;
    manager.SetSettings(settings);
    apply_.EnableWindow(false);
}

} // namespace TheTovrik

#pragma once

#include "app/LogEntry.h"
#include "app/LogView.h"
#include "platform/gui/ButtonControl.h"
#include "platform/gui/ListControl.h"
#include "platform/gui/PostedQueue.h"
#include "platform/gui/SpinBoxControl.h"
#include "platform/gui/StaticControl.h"
#include "platform/gui/Window.h"

#include <memory>

namespace TheTovrik {

// The modeless window over the client log: one row per record, following the records the log
// adds and drops, and the log's two limits with "Apply". At most one exists. GUI thread only,
// except the LogView calls, which post the change to the window.
class LogDialog : public platform::Window, public LogView {
public:
    static constexpr int kTemplate = 201;
    static constexpr const char* kCaption = "Log Dialog";
    static constexpr int kListId = 1006;
    static constexpr int kSizeEditId = 1007;
    static constexpr int kSizeSpinId = 1008;
    static constexpr int kCountEditId = 1009;
    static constexpr int kCountSpinId = 1010;
    static constexpr int kApplyId = 1011;
    static constexpr int kLowestLimit = 1;
    static constexpr int kHighestLimit = 10000;
    static constexpr int kSizeUnit = 1000;
    static constexpr int kCountUnit = 100;
    // The records dropped at once are this part of the count limit.
    static constexpr int kReductionDivisor = 10;

    ~LogDialog() override;

    // Brings the window to the top, or makes it (owned by parent when given).
    static LogDialog* ShowLog(platform::Window* parent);
    // Null while no log window exists.
    static LogDialog* GetInstance();
    // Ends the window with the program.
    static void CloseLog();

    // LogView.
    void OnEntryAdded(const LogEntry& entry) override;
    void OnEntryRemoved(int number) override;

    platform::ListControl& GetList() { return list_; }
    platform::SpinBoxControl& GetSizeControl() { return size_; }
    platform::SpinBoxControl& GetCountControl() { return count_; }
    platform::ButtonControl& GetApplyButton() { return apply_; }
    // As the "Apply" button.
    void Apply();

    platform::LRESULT WindowProc(platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam) override;
    bool IsDialogWindow() const override { return true; }

protected:
    int OnCreate() override;
    void OnDestroy() override;

private:
    // A change of either limit enables "Apply".
    class LimitSpin final : public platform::SpinBoxControl {
    public:
        explicit LimitSpin(LogDialog& dialog) : dialog_(dialog) {}
        ~LimitSpin() override { DestroyWindow(); }

    protected:
        bool OnDeltaPos(int) override {
            dialog_.apply_.EnableWindow(true);
            return true;
        }

    private:
        LogDialog& dialog_;
    };
    class ApplyButton final : public platform::ButtonControl {
    public:
        explicit ApplyButton(LogDialog& dialog) : dialog_(dialog) {}
        ~ApplyButton() override { DestroyWindow(); }

    protected:
        void OnClicked() override { dialog_.Apply(); }

    private:
        LogDialog& dialog_;
    };

    LogDialog();
    void AddRow(const LogEntry& entry);
    void RemoveRow(int number);

    platform::ListControl list_;
    platform::StaticControl group_;
    LimitSpin size_{*this};
    LimitSpin count_{*this};
    ApplyButton apply_{*this};
    platform::StaticControl sizeLabel_;
    platform::StaticControl countLabel_;
    // Copies of the records added, taken in the order their messages arrive.
    platform::PostedQueue<LogEntry> addedEntries_;
};

} // namespace TheTovrik

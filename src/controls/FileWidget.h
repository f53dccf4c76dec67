#pragma once

#include "controls/BaseWidget.h"

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace TheTovrik {

class FileField;

// The editor of a file field: opens the field's file with the desktop's handler, attaches a
// file to the field, or hands the file to the mail worker with the field's mail choices. Its
// effects reach the field directly; only an attach ends with OK, so that the field tells its
// container. GUI thread, besides the mail worker,
// which only waits for a hand-off.
class FileWidget : public BaseWidget {
public:
    static constexpr int kOpen = 2;
    static constexpr int kAttach = 3;
    static constexpr int kPath = 4;
    static constexpr int kOk = 5;
    static constexpr int kCancel = 6;
    static constexpr int kEmail = 7;

    FileWidget(WidgetHost* host, int mode);
    ~FileWidget() override;

    void SetBinaryValue(const uint8_t* bytes, int length) override;
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    bool HandleField(int id);

    const std::string& GetPathText() const { return pathText_; }
    int GetMode() const { return mode_; }
    // Waits until the mail worker has taken the last file handed to it; its path.
    std::string WaitForMailHandOff();
    // What the worker took with the last file.
    std::array<std::string, 5> GetTakenChoices();

private:
    FileField* HostField() const;
    std::string PathFieldText() const;
    void Open();
    void Attach();
    void Email();
    void MailWorker();

    int mode_;
    std::string pathText_;
    std::mutex mailLock_;
    std::condition_variable mailReady_;
    std::string mailPath_;
    std::array<std::string, 5> mailChoices_;
    std::string takenPath_;
    std::array<std::string, 5> takenChoices_;
    bool mailPending_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

} // namespace TheTovrik

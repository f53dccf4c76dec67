#pragma once

#include "net/GuidString.h"
#include "net/ImageUpdateMessage.h"
#include "session/AsyncCommand.h"
#include "views/ImageUI.h"

#include <algorithm>
#include <string>
#include <vector>

namespace TheTovrik::testing {

inline GuidString GuidOf(const char* text) {
    GuidString guid;
    guid.SetFromString(text);
    return guid;
}

// Everything the owning image and the notifications are told, in order.
struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    bool HasLineStarting(const std::string& start) const {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; });
    }
};

// An image window as the server side sees it: keeps what it is given and writes every call that
// changes or reports something into the journal.
class RecordingImageUI : public ImageUI {
public:
    explicit RecordingImageUI(Journal& journal, std::string name = {})
        : journal_(journal), name_(std::move(name)) {}

    void SetScreenDefinition(const KQInterface* definition, const FieldList* fields) override {
        Add(std::string("definition ") + (definition ? "set" : "none") + (fields ? " fields" : ""));
        definition_ = definition;
    }
    void SetImage(int screenId, const platform::GUID* imageGuid) override {
        screenId_ = screenId;
        guid_.SetGuid(*imageGuid);
        Add("image " + std::to_string(screenId) + " " + guid_.GetText());
    }
    void SetText(const char* text) override { text_ = text; }
    void RefreshCaption() override { Add("caption"); }
    void SetImageGuid(const platform::GUID* imageGuid) override { guid_.SetGuid(*imageGuid); }
    void SetFailureText(std::string text) override {
        Add("failure " + text);
        failure_ = std::move(text);
    }
    int GetScreenId() override { return screenId_; }
    std::string GetImageName() override { return guid_.GetText(); }
    const char* GetText() override { return text_.c_str(); }
    const GuidString& GetImageGuid() override { return guid_; }
    std::string GetTitle() override { return title_; }
    std::string GetFailureText() override { return failure_; }
    void OnOwnerChanged(const GuidString& image) override { Add("owner " + image.GetText()); }
    bool WriteChangedFields(NetworkStream& values) override {
        values.Write(changedFields_.data(), static_cast<int32_t>(changedFields_.size()));
        return true;
    }
    void OnIncrementalUpdate(ImageUpdateMessage* update) override { Add("incremental " + ReadBody(*update)); }
    void OnFullUpdate(ImageUpdateMessage* update) override { Add("full " + ReadBody(*update)); }
    void SetStale(bool stale) override {
        stale_ = stale;
        Add(stale ? "stale" : "revived");
    }
    bool IsStale() override { return stale_; }
    void OnUpdateRequestDone(AsyncCommand* command) override { Add(Done("update done", command)); }
    void CloseView() override { Add("close"); }
    void SetLocked(bool locked) override { locked_ = locked; }
    void SetOwned(bool owned) override { owned_ = owned; }
    bool IsLocked() override { return locked_; }
    bool IsOwned() override { return owned_; }
    void CountOwnershipRequest(bool up) override { takes_ += up ? 1 : -1; }
    int GetOwnershipRequestCount() override { return takes_; }
    void CountReleaseRequest(bool up) override { releases_ += up ? 1 : -1; }
    int GetReleaseRequestCount() override { return releases_; }
    void ShowRequestStatus(int count) override { Add("show status " + std::to_string(count)); }
    void SetRequestName(int row, const char* name) override {
        Add("name " + std::to_string(row) + " " + name);
    }
    void SetRequestStatus(int row, int status, const char* message) override {
        Add("row " + std::to_string(row) + " " + std::to_string(status) + " " + (message ? message : ""));
    }
    void EndRequestStatus(int result, const char* message) override {
        Add("end " + std::to_string(result) + " " + (message ? message : ""));
    }
    void OnReleaseOwnershipDone(AsyncCommand* command) override {
        CountReleaseRequest(false);
        Add(Done("release done", command));
    }
    void OnTakeOwnershipDone(AsyncCommand* command) override {
        CountOwnershipRequest(false);
        Add(Done("take done", command));
    }
    bool IsUpToDate() override { return false; }
    void SetRequestFlags(int flags) override {
        Add("flags " + std::to_string(flags));
        flags_ = flags;
    }
    int GetRequestFlags() override { return flags_; }
    void OnInterfaceFileRequestDone(AsyncCommand* command) override { Add(Done("interface done", command)); }
    void ShowInterfaceLoadStatus() override { Add("show load"); }
    void EndInterfaceLoadStatus(bool succeeded) override {
        Add(succeeded ? "load succeeded" : "load failed");
    }
    void ShowPendingTitle(int instance, std::string hostName) override {
        Add("pending " + std::to_string(instance) + " " + hostName);
    }
    bool IsStatusShown() override { return statusShown_; }
    void SetStatusShown(bool shown) override { statusShown_ = shown; }
    void SetVersion(int version) override { version_ = version; }
    int GetVersion() override { return version_; }
    void MarkStaleAndResetSequence() override { Add("mark stale"); }
    void ClearStaleMark() override { Add("clear stale"); }
    void SetHideOnClose(bool hide) override { hideOnClose_ = hide; }

    void SetTitle(std::string title) { title_ = std::move(title); }
    void SetChangedFields(std::string bytes) { changedFields_ = std::move(bytes); }

private:
    void Add(const std::string& line) { journal_.Add(name_.empty() ? line : name_ + ": " + line); }
    static std::string Done(const char* what, AsyncCommand* command) {
        return std::string(what) + " " + std::to_string(static_cast<int>(command->GetState())) + " " +
               command->GetErrorText();
    }
    // The rest of the body as text: what a view reads of it.
    static std::string ReadBody(ImageUpdateMessage& update) {
        std::string body;
        while (!update.AtEnd())
            body += static_cast<char>(update.ReadU8());
        return body;
    }

    Journal& journal_;
    std::string name_;
    GuidString guid_{0};
    int screenId_ = 0;
    int version_ = 0;
    int flags_ = 0;
    int takes_ = 0;
    int releases_ = 0;
    bool stale_ = false;
    bool locked_ = false;
    bool owned_ = false;
    bool statusShown_ = false;
    bool hideOnClose_ = false;
    std::string text_;
    std::string title_;
    std::string failure_;
    std::string changedFields_;
    const KQInterface* definition_ = nullptr;
};

} // namespace TheTovrik::testing

/*
 * Substitutes for an image window and for the object that opens images, so that workspace code can
 * run in tests without real image views. FakeWorkspaceWindow answers two interfaces over one plain
 * frame window and turns calls into counters, flags and pointers that a test sets or reads.
 * RecordingOpener copies the details of what it is asked to open into vectors and reports success,
 * so a test checks a load afterwards from what was requested and in which order.
 */
#pragma once

#include "app/ChildFrame.h"
#include "app/WorkspaceImageOpener.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceWindow.h"
#include "app/clsWorkspaceImageConfiguration.h"
#include "net/GuidString.h"
#include "platform/gui/Window.h"
#include "util/KQStream.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {

// An image window as the workspace sees it, in a plain frame window, until the image view exists.
class FakeWorkspaceWindow final : public WorkspaceWindow, public ChildFrame {
public:
    // The frame is created here and destroyed in the destructor, so the pointer from
    // GetFrameWindow must not outlive this object.
    FakeWorkspaceWindow(platform::Window* parent, const platform::RECT& rect, int screenId, const GuidString& guid)
        : screenId_(screenId), guid_(guid) {
        frame_.Create(parent, rect, "image frame");
    }
    ~FakeWorkspaceWindow() override { frame_.DestroyWindow(); }

    // WorkspaceWindow
    int GetScreenId() override { return screenId_; }
    const GuidString& GetImageGuid() override { return guid_; }
    platform::Window* GetFrameWindow() override { return &frame_; }
    ChildFrame* GetChildFrame() override { return this; }
    // Counts the request and leaves the object and its frame alive; whoever created the window
    // still has to destroy it.
    void CloseImageWindow() override { ++closeRequests; }
    bool IsKept() const override { return kept_; }
    void SetKept(bool kept) override { kept_ = kept; }
    // Keeps the caller's address, not a copy, so applied may be read only while that image exists.
    // It also marks the window as kept, without a SetKept call.
    void ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) override {
        applied = &image;
        kept_ = true;
    }
    void SetImageConfiguration(clsWorkspaceImageConfiguration* image) override { configuration = image; }
    // The four colours differ from one another, so a test can tell which getter a saved value came
    // from.
    int GetDataNormalColor() override { return 9; }
    int GetDataBackgroundColor() override { return 10; }
    int GetScreenForegroundColor() override { return 80; }
    int GetScreenBackgroundColor() override { return 72; }
    double GetZoom() override { return 1.25; }
    bool WriteInterface(KQStream& stream) override {
        const char state[] = "view";
        // Four bytes leave out the terminating zero of the five-byte array.
        stream.Write(state, 4);
        return true;
    }
    bool MatchesFieldValues(const StringMapping&) override { return matches; }
    // One field drives both answers: setting document to a path makes the window a local document.
    bool IsLocalDocument() override { return !document.empty(); }
    std::string GetDocumentPathName() override { return document; }

    // ChildFrame
    void OnCaptionClickDone(CMotionSensor*) override {}
    void CreateCaptionManager(uintptr_t) override {}
    void SetCaptionButtonValue(uintptr_t, int) override {}
    void ShowImageStatusAt(const clsCaptionButton&) override {}
    bool IsScaleMode() const override { return scale; }
    double GetNormalZoom() const override { return 1.25; }
    void SetScaleMode(bool value) override { scale = value; }
    bool IsCustomCaption() const override { return false; }
    void SetCustomCaption(bool) override {}
    void PaintCaption() override {}
    void SetLockOptions(bool, bool) override {}
    void ForwardPaletteChanged(platform::HWND) override {}
    int ForwardQueryNewPalette() override { return 0; }

    platform::Window& Frame() { return frame_; }

    int closeRequests = 0;
    bool scale = false;
    bool matches = false;
    std::string document;
    clsWorkspaceImageConfiguration* applied = nullptr;
    clsWorkspaceImageConfiguration* configuration = nullptr;

private:
    platform::Window frame_;
    int screenId_;
    GuidString guid_;
    bool kept_ = false;
};

// Records what a workspace load asks of the view manager.
class RecordingOpener final : public WorkspaceImageOpener {
public:
    // Holds copied values, so a record stays readable after the image configuration it came from
    // is gone.
    struct Opened {
        int screenId;
        std::string guid;
        int tab;
        int left, top, width, height;
        bool minimized;
        bool shared;
    };

    bool OpenConfiguredImage(clsWorkspaceImageConfiguration& image, int tabIndex, bool shared) override {
        // The values are matched to the fields of Opened by position, so the two orders must
        // change together.
        opened.push_back({image.ScreenId, image.ImageId.GetText(), tabIndex, image.Left, image.Top, image.Width,
                          image.Height, image.Minimized, shared});
        // Runs after the record is added, so the callback already finds the current request in
        // opened. The test guards against calling an empty std::function, which throws.
        if (onOpen)
            onOpen();
        return true;
    }
    bool PlaceActiveImage(const std::string& document, platform::POINT, platform::SIZE) override {
        documents.push_back(document);
        return true;
    }
    void ReportRestoreFailures() override { ++reports; }
    void MarkSharedImageUsed() override {}

    std::vector<Opened> opened;
    std::vector<std::string> documents;
    int reports = 0;
    std::function<void()> onOpen;
};

} // namespace TheTovrik::testing

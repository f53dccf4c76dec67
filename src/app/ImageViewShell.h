#pragma once

#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

class GuidString;
class ImageUI;
class StringMapping;
class clsWorkspaceImageConfiguration;
namespace platform {
class Window;
}

// What the view manager asks of the shell around its views: the application's document
// templates, each bound to a screen (0 when free), which make a document, its image view and its
// frame; the frames of those views; and the workspace that shows them in its tabs.
class ImageViewShell {
public:
    virtual ~ImageViewShell() = default;

    virtual int GetTemplateCount() = 0;
    virtual int GetBoundScreenId(int templateIndex) = 0;
    virtual void SetBoundScreenId(int templateIndex, int screenId) = 0;
    // A new untitled document of the template, titled, in a frame shown or hidden; its first view.
    // Null, with nothing left behind, when the template makes no image view.
    virtual ImageUI* OpenDocument(int templateIndex, const std::string& title, bool show) = 0;
    // Opens a document file through the application; the frame it made, null when none.
    virtual platform::Window* OpenDocumentFile(const std::string& path) = 0;
    virtual void SetLockOptions(ImageUI* view, bool lockable, bool forceLock) = 0;
    virtual void HideFrame(ImageUI* view) = 0;

    // Workspace: the view joins a tab (-1: the current one) and shows when that tab is current.
    virtual bool AddImageWindow(ImageUI* view, int tab, clsWorkspaceImageConfiguration* configuration) = 0;
    // Views of the current tab; null when none.
    virtual ImageUI* FindWindowByImageGuid(const GuidString& image) = 0;
    virtual ImageUI* FindWindowByFieldValues(int screenId, const StringMapping& values) = 0;
    // Restores and activates the view's frame.
    virtual void RestoreImageWindow(ImageUI* view) = 0;
};

} // namespace TheTovrik

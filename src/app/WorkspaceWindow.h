#pragma once

#include "platform/Guarded.h"
#include "platform/gui/GuiTypes.h"

#include <string>

namespace TheTovrik {

class ChildFrame;
class GuidString;
class KQStream;
class StringMapping;
class clsWorkspaceImageConfiguration;
namespace platform {
class Window;
}

// What the workspace reaches of an image window: the image view registered on a workspace tab.
// The image view implements it; the names match those it has as an ImageUI. A tab holds it
// through a guarded handle (a virtual base: the view is guarded as an ImageUI too).
class WorkspaceWindow : public virtual platform::GuardedTarget {
public:
    virtual ~WorkspaceWindow() = default;

    virtual int GetScreenId() = 0;
    // All zero for a window without a server image.
    virtual const GuidString& GetImageGuid() = 0;
    // The frame around the view; null before it has one.
    virtual platform::Window* GetFrameWindow() = 0;
    virtual ChildFrame* GetChildFrame() = 0;
    // Closes the window, after its popup editor; a view still opening its image closes later.
    virtual void CloseImageWindow() = 0;

    // The mark a workspace load sets on the windows it keeps.
    virtual bool IsKept() const = 0;
    virtual void SetKept(bool kept) = 0;
    // Takes colours, zoom, position and size of the record, brings the window to the front of
    // its tab and sets the kept mark.
    virtual void ApplyImageConfiguration(clsWorkspaceImageConfiguration& image) = 0;
    // The record the window was opened from; the view keeps a reference.
    virtual void SetImageConfiguration(clsWorkspaceImageConfiguration* image) = 0;

    // Colour-table indexes of the view; 0 without a field list.
    virtual int GetDataNormalColor() = 0;
    virtual int GetDataBackgroundColor() = 0;
    virtual int GetScreenForegroundColor() = 0;
    virtual int GetScreenBackgroundColor() = 0;
    virtual double GetZoom() = 0;
    // The view's fields as an interface in stream form; false when they cannot be written.
    virtual bool WriteInterface(KQStream& stream) = 0;
    // Every row's field (its short name is the field id) has the row's value.
    virtual bool MatchesFieldValues(const StringMapping& values) = 0;
    // A screen opened from a local document, without a server image, and that document's path.
    virtual bool IsLocalDocument() = 0;
    virtual std::string GetDocumentPathName() = 0;
};

// The frame of a workspace window that lives in an area of its own (an image frame), as the
// workspace and that area activate it and snap it within the area.
class WorkspaceFrame {
public:
    virtual ~WorkspaceFrame() = default;
    // Makes the frame the one the user works in.
    virtual void Activate() = 0;
    // No screen is in use any more, this one included: the main frame's commands reach none.
    virtual void Deactivate() = 0;
    // The area the frame lives in, in placement coordinates.
    virtual platform::RECT GetArea() const = 0;
};

} // namespace TheTovrik

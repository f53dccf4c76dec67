#pragma once

#include <functional>
#include <string>

namespace TheTovrik {

class ImageUI;
class StringMapping;

// What an image view asks of the view manager of the application's server: open another screen,
// and say that it goes away or could not be opened. The session's view managers implement it; the
// application tells the views where to find the current one.
class ViewManagerLink {
public:
    virtual ~ViewManagerLink() = default;

    // A new image of a stock screen (version -1: its latest); false when nothing was made.
    virtual bool OpenStockImage(int screenId, int version, int firstParameter, int requestFlags, bool show,
                                const char* name, const std::string& values) = 0;
    // Activates a view of the screen showing these values, or opens one.
    virtual bool OpenImageWithValues(int screenId, int version, const StringMapping& values, bool show) = 0;
    // The view is being destroyed.
    virtual void ReleaseImage(ImageUI* view) = 0;
    // The view is destroyed before its image opened.
    virtual void AddFailedImage(ImageUI* view) = 0;

    // The view manager of the application's server; null when there is none.
    static ViewManagerLink* OfApplicationServer();
    // The application's lookup; an empty one answers null.
    static void SetFinder(std::function<ViewManagerLink*()> finder);
};

} // namespace TheTovrik

/*
 * Keeps one process-wide lookup in a function-local static, built on first use, so SetFinder works
 * even during static initialisation.
 */
#include "views/ViewManagerLink.h"

namespace TheTovrik {

namespace {
std::function<ViewManagerLink*()>& Finder() {
    static std::function<ViewManagerLink*()> finder;
    return finder;
}
} // namespace

ViewManagerLink* ViewManagerLink::OfApplicationServer() {
    return Finder() ? Finder()() : nullptr;
}

void ViewManagerLink::SetFinder(std::function<ViewManagerLink*()> finder) {
    Finder() = std::move(finder);
}

} // namespace TheTovrik

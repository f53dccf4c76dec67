/*
 * Finds fixed texts by numeric id in a constant table. Load searches it by bisection, so the
 * entries must stay in ascending id order, named constants included: kMailSupportDisabled has to
 * lie between 214 and 216. An entry out of place could make lookups miss ids that are present.
 */
#include "app/AppStrings.h"

#include <algorithm>
#include <iterator>

namespace TheTovrik::AppStrings {

namespace {

struct Entry {
    uint16_t id;
    const char* text;
};

// Ordered by id.
constexpr Entry kTable[] = {
    {kUserUnknown, "user unknown"},
    {kServerUnknown, "server unknown"},
    {kDisconnectedReconnecting, "Disconnected from server.  Reconnecting"},
    {179, "TrackMail"},
    {196, "ZoomDefault"},
    {197, "ZoomFactor1"},
    {198, "ZoomFactor2"},
    {199, "ZoomMax"},
    {200, "ZoomMin"},
    {201, "MailPoleDelay"},
    {214, "EnableMail"},
    {kMailSupportDisabled, "Mail support is disabled."},
    {216, "MaxOnViews"},
    {229, "StatusBarBackColor"},
    {230, "StatusBarForeColor"},
    {231, "StatusBarScrollDelay"},
    {232, "StatusBarShowDateTime"},
    {233, "StatusBarShowCurrRate"},
    {234, "StatusBarShowAvgRate"},
    {235, "StatusBarShowMaxRate"},
    {236, "StatusBarShowAvgRespTime"},
    {237, "StatusBarShowLostConn"},
    {238, "StatusBarShowNumWindows"},
    {239, "StatusBarScroll"},
    {240, "StatusBarShowMinRespTime"},
    {241, "StatusBarShowMaxRespTime"},
    {242, "StatusBarUseDefaultFont"},
    {243, "StatusBarShowCurRespTime"},
};

} // namespace

// Returns a new string, empty when the id has no entry.
std::string Load(uint16_t id) {
    const auto found = std::lower_bound(std::begin(kTable), std::end(kTable), id,
                                        [](const Entry& entry, uint16_t key) { return entry.id < key; });
    // The search yields the first id not below the key: 202 lands on 214, hence the equality
    // check, and 244 lands on the end, which must be ruled out before it is read.
    return found != std::end(kTable) && found->id == id ? found->text : "";
}

} // namespace TheTovrik::AppStrings

#pragma once

#include "controls/BaseDialog.h"
#include "platform/Guarded.h"

#include <cstdint>
#include <functional>

namespace TheTovrik {

class ServerConnection;

// The one door to the configuration dialogs: a button either runs one of them over the hidden
// hub, or ends the hub with a code the main frame acts on. Made for one modal run. GUI thread
// only.
class OptionsDialog : public BaseDialog {
public:
    static constexpr const char* kLayoutName = "OPTIONSDIALOG";
    static constexpr const char* kCaption = "Options Dialog";

    // The buttons by field id.
    enum Button : int32_t {
        kZoomConfiguration = 1,
        kLogViewer = 2,
        kCurrencyConfiguration = 3,
        kConnectionConfiguration = 4,
        kMailConfiguration = 5,
        kVersion = 7,
        kMonitorConfiguration = 8,
        kColorManager = 9,
        kStatusBarConfiguration = 10,
        kApplicationDefaults = 11,
        kWorkspaceConfiguration = 12,
        kWidgetConfiguration = 13,
        kKeyboard = 14,
        kOk = 20,
        kWorkstationSettings = 107,
    };
    // What ends the hub, besides the cancel code of its close box.
    static constexpr int kResultDone = 1;
    static constexpr int kResultVersion = 10;
    static constexpr int kResultWorkspaceConfiguration = 20;

    // Runs a configuration dialog modally for the hub (hidden meanwhile, except for the currency
    // dialog) and gives its result.
    using SubDialog = std::function<int(OptionsDialog& hub)>;

    // The connection settings need the session of the main frame; null without one.
    OptionsDialog(platform::Window* parent, ServerConnection* session);
    ~OptionsDialog() override;

    // The dialog a button runs; a button without one does nothing. The hub's own dialogs are
    // there from the start; the others join as they are built.
    static void SetSubDialog(int32_t button, SubDialog run);
    static bool HasSubDialog(int32_t button);
    // Empty when the button has none.
    static SubDialog GetSubDialog(int32_t button);

    void OnFieldEvent(BaseField* field) override;
    ServerConnection* GetSession() const { return session_.Get(); }

private:
    void RunSubDialog(int32_t button, bool hide);

    // Quitting under the hub ends the session; the dialogs opened from it then go without one.
    platform::Guarded<ServerConnection> session_;
};

} // namespace TheTovrik

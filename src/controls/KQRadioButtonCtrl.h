#pragma once

#include "controls/KQCheckBoxCtrl.h"

namespace TheTovrik {

// The radio button of a radio button field: it does not check itself; a click gives the field
// the opposite of its state, and the field checks it.
class KQRadioButtonCtrl : public KQCheckBoxCtrl {
public:
    static constexpr int kControlId = 15;
    static constexpr platform::DWORD kStyle = 0x50010004;

    ~KQRadioButtonCtrl() override;

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle, int checked,
                const std::string& label);
    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnClicked() override;
};

} // namespace TheTovrik

#pragma once

#include "views/ModalDialog.h"

namespace TheTovrik {

// The about box: a classic template of an icon, the version line, the notice line and OK, with no
// behaviour of its own.
class AboutDialog : public ModalDialog {
public:
    static constexpr int IDD = 100;
    static constexpr int kIconResource = 128;

    using Control = platform::DialogControl;
    using DialogTemplate = platform::DialogTemplate;

    static const DialogTemplate& Template();

    int GetTemplateId() const override { return IDD; }
    std::string_view GetCaption() const override;
    const platform::DialogTemplate& GetTemplate() const override { return Template(); }
};

} // namespace TheTovrik

#include "dialogs/AboutDialog.h"

namespace TheTovrik {

namespace {

constexpr int kStaticId = -1;

constexpr AboutDialog::Control kControls[] = {
    {kStaticId, "static", "128", 11, 17, 20, 20, AboutDialog::SS_ICON},
    {kStaticId, "static", "Tovrik Workstation Version 1.0", 40, 10, 119, 8,
     AboutDialog::SS_NOPREFIX | AboutDialog::WS_GROUP},
    {kStaticId, "static", "Copyright (C) The TOVRIK", 40, 25, 119, 8, AboutDialog::WS_GROUP},
    {ModalDialog::IDOK, "button", "OK", 178, 7, 32, 14,
     AboutDialog::BS_DEFPUSHBUTTON | AboutDialog::WS_TABSTOP | AboutDialog::WS_GROUP},
};

constexpr AboutDialog::DialogTemplate kTemplate = {
    "About tovrik",
    "MS Sans Serif",
    8,
    217,
    55,
    AboutDialog::WS_POPUP | AboutDialog::WS_CAPTION | AboutDialog::WS_SYSMENU | AboutDialog::DS_MODALFRAME,
    kControls,
};

} // namespace

const AboutDialog::DialogTemplate& AboutDialog::Template() {
    return kTemplate;
}

std::string_view AboutDialog::GetCaption() const {
    return kTemplate.caption;
}

} // namespace TheTovrik

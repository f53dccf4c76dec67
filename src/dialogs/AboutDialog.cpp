/*
 * Supplies a small modal box as constant template data; the caption is read from that same
 * template, so the title is kept in one place.
 */
#include "dialogs/AboutDialog.h"

namespace TheTovrik {

namespace {

using namespace platform::DialogStyle;

constexpr int kStaticId = -1;

// The icon's text holds the same number as kIconResource, so the two must change together.
constexpr AboutDialog::Control kControls[] = {
    {kStaticId, "static", "128", 11, 17, 20, 20, SS_ICON},
    {kStaticId, "static", "Tovrik Workstation Version 1.0", 40, 10, 119, 8, SS_NOPREFIX | WS_GROUP},
    {kStaticId, "static", "Copyright (C) The TOVRIK", 40, 25, 119, 8, WS_GROUP},
    {ModalDialog::IDOK, "button", "OK", 178, 7, 32, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP},
};

constexpr AboutDialog::DialogTemplate kTemplate = {
    "About tovrik", "MS Sans Serif", 8, 217, 55, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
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

/*
 * Gives a button the look of a link in its constructor and, on a click, hands its Tool Tip to the
 * browser opener; click and release both mark the value group and then tell the field list.
 */
#include "fields/URLButtonField.h"

#include "fields/FieldList.h"
#include "fields/FieldPictures.h"
#include "fields/FieldTypeCodes.h"
#include "platform/gui/DesktopOpener.h"
#include "util/Logger.h"

namespace TheTovrik {

URLButtonField::URLButtonField(int32_t id, FieldList* list) : ButtonField(id, list, FT_CYCLEBUTTON) {
    FieldPictures::Register();
    SetType(FT_URLBUTTON);
    SetJustify(0);
    SetTitle(kDefaultTitle);
    SetTitleJustify(-1);
    SetTitleForeColor(kColorSelectionPen);
    SetFontStyle(kUnderlineStyle);
    // Cleared last, so the setters above leave no group marked on a new field.
    GetChangeFlags().Clear();
}

std::unique_ptr<BaseField> URLButtonField::Clone() const {
    return std::unique_ptr<BaseField>(new URLButtonField(*this));
}

void URLButtonField::Click() {
    const std::string& address = GetToolTip();
    // The address comes from the screen or the server: nothing but a web page is opened.
    if (!platform::OpenWebAddress(address))
        KQ_LOG(LogId::Error, "URL button " + std::to_string(GetId()) + ": not opened: \"" + address + "\"");
    // Marked whether or not the address was opened, so a refused address is still reported as a
    // click.
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    if (FieldList* list = GetFieldList())
        list->NotifyContainer();
}

bool URLButtonField::OnRelease() {
    GetChangeFlags().Set(FieldFlags::F_VALUE);
    FieldList* list = GetFieldList();
    return list ? list->NotifyButtonAction() : true;
}

} // namespace TheTovrik

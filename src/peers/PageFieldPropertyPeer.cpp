/*
 * Shows and edits a page's options as numbers in its property entries. An index is turned into a
 * group bit and the bit into an option, whose accessors read or set the page; an entry without an
 * option goes to the base class.
 */
#include "peers/PageFieldPropertyPeer.h"

#include "fields/FieldFlags.h"
#include "fields/PageField.h"
#include "peers/PageFieldOptions.h"

namespace TheTovrik {

PageFieldPropertyPeer::PageFieldPropertyPeer(BaseField* field) : BaseFieldPropertyPeer(field) {
    // Removal must come before the options are added: F_JUSTIFY, F_FONTTYPE, F_FORECOLOR and
    // F_BACKCOLOR are used again by options, which a later removal by bit would hit.
    for (const int bit : {FieldFlags::F_ALIGN, FieldFlags::F_JUSTIFY, FieldFlags::F_FONTTYPE, FieldFlags::F_FORECOLOR,
                          FieldFlags::F_BACKCOLOR, FieldFlags::F_HEIGHT, FieldFlags::F_WIDTH})
        RemovePropertyById(bit);
    for (const PageFieldOption& option : PageFieldOptions())
        AddProperty(option.name, option.bit, PK_TEXT, 0);
}

PageFieldPropertyPeer::~PageFieldPropertyPeer() = default;

void PageFieldPropertyPeer::GetPropertyText(int index, std::string& text) {
    const auto* page = dynamic_cast<const PageField*>(GetField());
    if (const PageFieldOption* option = FindPageFieldOption(GetPropertyBit(index)); page && option) {
        FormatInt(text, option->get(*page));
        return;
    }
    BaseFieldPropertyPeer::GetPropertyText(index, text);
}

bool PageFieldPropertyPeer::SetPropertyText(int index, const char* text) {
    auto* page = dynamic_cast<PageField*>(GetField());
    if (const PageFieldOption* option = FindPageFieldOption(GetPropertyBit(index)); page && option) {
        int value = 0;
        // Text that is not a number is refused and the page stays as it was.
        if (!ParseInt(value, text))
            return false;
        option->set(*page, value);
        return true;
    }
    return BaseFieldPropertyPeer::SetPropertyText(index, text);
}

} // namespace TheTovrik

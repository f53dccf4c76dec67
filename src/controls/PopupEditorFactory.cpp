/*
 * Builds the popup editors that fields open and finds the outermost field list behind a nested
 * one. The creation methods pass the address of the caller's host to a new editor and return it as
 * a ValueWidget pointer; the factory keeps no record of it. Install puts one shared factory object
 * in place through SetWidgetFactory.
 */
#include "controls/PopupEditorFactory.h"

#include "controls/BasisWidget.h"
#include "controls/BinaryEditorWidget.h"
#include "controls/ComboWidget.h"
#include "controls/FileWidget.h"
#include "controls/DateWidget.h"
#include "controls/KeyBoardWidget.h"
#include "controls/KeyPadWidget.h"
#include "controls/ListWidget.h"
#include "controls/MultiSelectListWidget.h"
#include "controls/PopupWidget.h"
#include "controls/PriceWidget.h"
#include "controls/TermWidget.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"

namespace TheTovrik {

ValueWidget* PopupEditorFactory::CreateSimpleKeyPadWidget(WidgetHost& host) {
    return new SimpleKeyPadWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateKeyPadWidget(WidgetHost& host) {
    return new KeyPadWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateSimpleKeyBoardWidget(WidgetHost& host, const char* name) {
    return new SimpleKeyBoardWidget(&host, name);
}

ValueWidget* PopupEditorFactory::CreateKeyBoardWidget(WidgetHost& host, const char* name) {
    return new KeyBoardWidget(&host, name);
}

ValueWidget* PopupEditorFactory::CreatePriceWidget(WidgetHost& host) {
    return new PriceWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateBasisWidget(WidgetHost& host) {
    return new BasisWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateTermWidget(WidgetHost& host) {
    return new TermWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateBinaryEditorWidget(WidgetHost& host) {
    return new BinaryEditorWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateDateWidget(WidgetHost& host, const KQMarket& market) {
    return new DateWidget(&host, market);
}

// With multiSelect the editor toggles the bits of a mask item by item; otherwise it is the plain
// list.
ValueWidget* PopupEditorFactory::CreateListWidget(WidgetHost& host, bool multiSelect) {
    if (multiSelect)
        return new MultiSelectListWidget(&host);
    return new ListWidget(&host, true);
}

ValueWidget* PopupEditorFactory::CreateComboWidget(WidgetHost& host) {
    return new ComboWidget(&host);
}

ValueWidget* PopupEditorFactory::CreateFileWidget(WidgetHost& host, int actionType) {
    return new FileWidget(&host, actionType);
}

ValueWidget* PopupEditorFactory::CreatePopupWidget(WidgetHost& host) {
    return new PopupWidget(&host);
}

// Climbs from list to list until no further opener is found. For a field in a keypad opened from a
// price editor on a screen, it passes the keypad's and the price editor's lists and returns the
// screen's. Null comes back only when the field itself has no list.
FieldList* PopupEditorFactory::GetTopLevelFieldList(BaseField& field) {
    FieldList* list = field.GetFieldList();
    // An editor's list leads through the editor's host to the list of the field that opened it.
    while (list) {
        auto* editor = dynamic_cast<BaseWidget*>(list->GetContainer());
        auto* host = editor ? dynamic_cast<BaseField*>(editor->GetHost()) : nullptr;
        // An opener without a list ends the climb too, so the last list found is returned rather
        // than null.
        if (!host || !host->GetFieldList())
            return list;
        list = host->GetFieldList();
    }
    return nullptr;
}

void PopupEditorFactory::Install() {
    // Built on the first call and kept until the program ends, so the registered pointer stays
    // valid; later calls register the same address.
    static PopupEditorFactory factory;
    SetWidgetFactory(&factory);
}

} // namespace TheTovrik

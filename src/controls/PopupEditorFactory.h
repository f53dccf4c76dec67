/*
 * Implements the WidgetFactory interface with the concrete editors, so that code in the fields
 * layer can open them without including their headers. The class adds no data of its own; its one
 * instance is the static object inside Install.
 */
#pragma once

#include "fields/WidgetFactory.h"

namespace TheTovrik {

// The program's popup editors.
class PopupEditorFactory : public WidgetFactory {
public:
    ValueWidget* CreateSimpleKeyPadWidget(WidgetHost& host) override;
    ValueWidget* CreateKeyPadWidget(WidgetHost& host) override;
    ValueWidget* CreatePriceWidget(WidgetHost& host) override;
    ValueWidget* CreateDateWidget(WidgetHost& host, const KQMarket& market) override;
    ValueWidget* CreateSimpleKeyBoardWidget(WidgetHost& host, const char* name) override;
    ValueWidget* CreateKeyBoardWidget(WidgetHost& host, const char* name) override;
    ValueWidget* CreateBinaryEditorWidget(WidgetHost& host) override;
    ValueWidget* CreateListWidget(WidgetHost& host, bool multiSelect) override;
    ValueWidget* CreateComboWidget(WidgetHost& host) override;
    ValueWidget* CreateFileWidget(WidgetHost& host, int actionType) override;
    ValueWidget* CreatePopupWidget(WidgetHost& host) override;
    ValueWidget* CreateBasisWidget(WidgetHost& host) override;
    ValueWidget* CreateTermWidget(WidgetHost& host) override;
    // PopupWidget uses this to find the fields it copies, since a popup button may itself sit in
    // another editor's list.
    FieldList* GetTopLevelFieldList(BaseField& field) override;

    // Embeds the editors' layouts and registers the factory with the fields; later calls do
    // nothing more.
    static void Install();
};

} // namespace TheTovrik

#pragma once

namespace TheTovrik {

class BaseField;
class FieldList;
class KQMarket;
class ValueWidget;
class WidgetHost;

// Makes the popup value editors that fields open; the controls layer registers it at start-up.
// Each editor registers itself with its host and shows itself; it lives until it closes, so the
// field keeps no pointer to it. A null result means no editor could be made.
class WidgetFactory {
public:
    virtual ~WidgetFactory() = default;

    virtual ValueWidget* CreateSimpleKeyPadWidget(WidgetHost& host) = 0;
    virtual ValueWidget* CreateKeyPadWidget(WidgetHost& host) = 0;
    virtual ValueWidget* CreatePriceWidget(WidgetHost& host) = 0;
    virtual ValueWidget* CreateDateWidget(WidgetHost& host, const KQMarket& market) = 0;
    virtual ValueWidget* CreateSimpleKeyBoardWidget(WidgetHost& host, const char* name) = 0;
    virtual ValueWidget* CreateKeyBoardWidget(WidgetHost& host, const char* name) = 0;
    virtual ValueWidget* CreateBinaryEditorWidget(WidgetHost& host) = 0;
    // The term and basis editors take and return a packed term or basis as their integer value.
    virtual ValueWidget* CreateTermWidget(WidgetHost&) { return nullptr; }
    virtual ValueWidget* CreateBasisWidget(WidgetHost&) { return nullptr; }
    // The list editor takes its items with SetList; the multi-selection one returns a bit mask.
    virtual ValueWidget* CreateListWidget(WidgetHost&, bool /*multiSelect*/) { return nullptr; }
    // The combo editor takes its items, free text and pattern with SetCombo.
    virtual ValueWidget* CreateComboWidget(WidgetHost&) { return nullptr; }
    // The file editor opens, attaches or mails the file of a file field; the action type is the
    // field's.
    virtual ValueWidget* CreateFileWidget(WidgetHost&, int /*actionType*/) { return nullptr; }
    // The popup of a popup button; it is filled with LoadFromPopupButton.
    virtual ValueWidget* CreatePopupWidget(WidgetHost&) { return nullptr; }
    // The screen's own list: from the field's list up through the popup editors that host lists.
    virtual FieldList* GetTopLevelFieldList(BaseField& field) = 0;
};

// Null unregisters it; fields then open no editors. The caller keeps it alive while registered.
void SetWidgetFactory(WidgetFactory* factory);
WidgetFactory* GetWidgetFactory();

} // namespace TheTovrik

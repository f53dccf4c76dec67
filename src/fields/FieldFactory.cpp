#include "fields/ArrowAndDoubleField.h"
#include "fields/ArrowField.h"
#include "fields/BaseField.h"
#include "fields/BasisField.h"
#include "fields/BinaryField.h"
#include "fields/BitmapField.h"
#include "fields/ButtonField.h"
#include "fields/ChartField.h"
#include "fields/CheckboxField.h"
#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/CurrencyField.h"
#include "fields/CurveField.h"
#include "fields/DoubleButtonField.h"
#include "fields/DragLine.h"
#include "fields/DynamicListField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/EditField.h"
#include "fields/ElapsedTimeField.h"
#include "fields/ExportImportFileField.h"
#include "fields/FieldClassRegistry.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "fields/LineField.h"
#include "fields/PopupButtonField.h"
#include "fields/ListField.h"
#include "fields/PageField.h"
#include "fields/RadioButtonField.h"
#include "fields/SelectBoxField.h"
#include "fields/SignalField.h"
#include "fields/SpinButtonField.h"
#include "fields/StringOverrideField.h"
#include "fields/TabField.h"
#include "fields/TermField.h"
#include "fields/TimerField.h"
#include "fields/TreeField.h"
#include "fields/URLButtonField.h"
#include "fields/ValueField.h"
#include "fields/WebBrowserField.h"

namespace TheTovrik {

BaseField* BaseField::Create(int32_t type, int32_t id, FieldList* list) {
    BaseField* field = nullptr;
    switch (type) {
    case FT_CAPTION:
        field = new BaseField(id, list, type);
        break;
    case FT_FRAME:
    case FT_RAISEDFRAME:
    case FT_DROPPEDFRAME:
        field = new FrameField(id, list, type);
        break;
    case FT_HORZLINE:
    case FT_VERTLINE:
        field = new LineField(id, list, type);
        break;
    case FT_INTEGER:
    case FT_DOUBLE:
    case FT_DATE:
    case FT_STRING:
        field = new ValueField(id, list, type);
        break;
    case FT_BINARY:
        field = new BinaryField(id, list);
        break;
    case FT_FILE:
        field = new FileField(id, list);
        break;
    case FT_FILEIMPORTEXPORT:
        field = new ExportImportFileField(id, list);
        break;
    case FT_PAGE:
        field = new PageField(id, list);
        break;
    case FT_SELECTBOX:
        field = new SelectBoxField(id, list);
        break;
    case FT_BITMAP:
        field = new BitmapField(id, list);
        break;
    case FT_DRAGLINE:
        field = new DragLine(id, list, type);
        break;
    case FT_CHECKBOX:
        field = new CheckboxField(id, list, type);
        break;
    case FT_RADIOBUTTON:
        field = new RadioButtonField(id, list, type);
        break;
    case FT_SPINCONTROL:
        field = new SpinButtonField(id, list, type);
        break;
    case FT_CHART:
        field = new ChartField(id, list);
        break;
    case FT_STRINGOVERRIDE:
        field = new StringOverrideField(id, list);
        break;
    case FT_ARROW:
        field = new ArrowField(id, list);
        break;
    case FT_SIGNAL:
        field = new SignalField(id, list);
        break;
    case FT_ARROWANDDOUBLE:
        field = new ArrowAndDoubleField(id, list);
        break;
    case FT_ELAPSEDTIME:
        field = new ElapsedTimeField(id, list);
        break;
    case FT_TERM:
        field = new TermField(id, list);
        break;
    case FT_BASIS:
        field = new BasisField(id, list);
        break;
    case FT_LIST:
        field = new ListField(id, list);
        break;
    case FT_3DTOGGLEBUTTON:
    case FT_CYCLEBUTTON:
    case FT_SELECTBUTTON:
    case FT_PUSHBUTTON:
    case FT_TOGGLEBUTTON:
    case FT_COMMANDBUTTON:
        field = new ButtonField(id, list, type);
        break;
    case FT_CURRENCY:
        field = new CurrencyField(id, list);
        break;
    case FT_CURVE:
        field = new CurveField(id, list);
        break;
    case FT_DOUBLEBUTTON:
        field = new DoubleButtonField(id, list);
        break;
    case FT_POPUPBUTTON:
        field = new PopupButtonField(id, list);
        break;
    case FT_DYNAMICPOPUPBUTTON:
        field = new DynamicPopupButtonField(id, list);
        break;
    case FT_DYNAMICLIST:
        field = new DynamicListField(id, list);
        break;
    case FT_URLBUTTON:
        field = new URLButtonField(id, list);
        break;
    case FT_EDIT:
        field = new EditField(id, list, type);
        break;
    case FT_COMBOLIST:
        field = new ComboField(id, list);
        break;
    case FT_COMBOBOXCONTROL:
        field = new ComboBoxField(id, list, type);
        break;
    case FT_TABCTRL:
        field = new TabField(id, list, type);
        break;
    case FT_TREECTRL:
        field = new TreeField(id, list, type);
        break;
    case FT_TIMERCONTROL:
        field = new TimerField(id, list, type);
        break;
    case FT_WEBBROWSER:
        field = new WebBrowserField(id, list, type);
        break;
    default:
        // Unknown codes, the list root, codes without a class and classes not registered.
        if (FieldMaker maker = FindFieldClass(type))
            field = maker(type, id, list);
        if (!field)
            return nullptr;
    }
    field->FormatText();
    return field;
}

} // namespace TheTovrik

/*
 * Maps each field type code to its display name and to a function that constructs its class. One
 * constant table holds both; the name table is a view of its leading rows, not a copy, so row
 * order decides which codes have a listed name. Both lookups scan from the top and answer the
 * first match, which is why a code should have one row only. A new kind of field needs a row here
 * and a matching change to the counts in the header.
 */
#include "fields/FieldType.h"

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
#include "fields/FieldList.h"
#include "fields/FileField.h"
#include "fields/FrameField.h"
#include "fields/LineField.h"
#include "fields/ListField.h"
#include "fields/PageField.h"
#include "fields/PopupButtonField.h"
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

#include <type_traits>

namespace TheTovrik {

namespace {

// Classes that serve several codes keep the one they were made with; the others set their own.
template <class Field> BaseField* MakeField(int32_t type, int32_t id, FieldList* list) {
    // The choice is made at compile time, and the branch not taken is discarded, so a class needs
    // only one of the two constructors. The test also holds for a third parameter that an int32_t
    // merely converts to, such as a bool, which would then receive the type code. Mind the order:
    // the maker takes type before id, the constructors take id first, and as both are int32_t a
    // swap would compile unnoticed.
    if constexpr (std::is_constructible_v<Field, int32_t, FieldList*, int32_t>)
        return new Field(id, list, type);
    else
        return new Field(id, list);
}

} // namespace

// The first 49 rows carry names and the last two do not, 51 in all. A new named kind therefore
// goes before FT_DYNAMICPOPUPBUTTON and raises both counts, an unnamed one goes at the end and
// raises only kFieldKindCount. Too many rows fail to compile, but too few leave zeroed rows, whose
// type 0 equals FT_CAPTION. Several codes may share a class, as the three frame codes share
// FrameField; a null maker marks a code whose class is not built from here.
const FieldKind FieldKindTable[kFieldKindCount] = {
    {FT_ARROW, "Arrow Field", &MakeField<ArrowField>},
    {FT_ARROWANDDOUBLE, "Arrow and Double Field", &MakeField<ArrowAndDoubleField>},
    {FT_BASIS, "Basis Field", &MakeField<BasisField>},
    {FT_BINARY, "Binary Field", &MakeField<BinaryField>},
    {FT_CAPTION, "Caption Field", &MakeField<BaseField>},
    {FT_CHART, "Chart Field", &MakeField<ChartField>},
    {FT_COMBOLIST, "Combo List Field", &MakeField<ComboField>},
    {FT_COMMANDBUTTON, "Command Button", &MakeField<ButtonField>},
    {FT_CURRENCY, "Currency Field", &MakeField<CurrencyField>},
    {FT_CURVE, "Curve Field", &MakeField<CurveField>},
    {FT_CYCLEBUTTON, "Cycle Button", &MakeField<ButtonField>},
    {FT_DATE, "Date Field", &MakeField<ValueField>},
    {FT_DOUBLE, "Double Field", &MakeField<ValueField>},
    {FT_DOUBLEBUTTON, "Double Button", &MakeField<DoubleButtonField>},
    {FT_DROPPEDFRAME, "Dropped Frame", &MakeField<FrameField>},
    {FT_DYNAMICLIST, "Dynamic List Field", &MakeField<DynamicListField>},
    {FT_ELAPSEDTIME, "Elapsed Time Field", &MakeField<ElapsedTimeField>},
    {FT_FRAME, "Frame Field", &MakeField<FrameField>},
    {FT_HORZLINE, "Horz. Line Field", &MakeField<LineField>},
    {FT_INTEGER, "Integer Field", &MakeField<ValueField>},
    {FT_LIST, "List Field", &MakeField<ListField>},
    {FT_PAGE, "Page Field", &MakeField<PageField>},
    {FT_POPUPBUTTON, "Popup Button", &MakeField<PopupButtonField>},
    {FT_PUSHBUTTON, "Push Button", &MakeField<ButtonField>},
    {FT_RAISEDFRAME, "Raised Frame", &MakeField<FrameField>},
    {FT_SELECTBUTTON, "Select Button", &MakeField<ButtonField>},
    {FT_SIGNAL, "Signal Field", &MakeField<SignalField>},
    {FT_STRING, "String Field", &MakeField<ValueField>},
    {FT_STRINGOVERRIDE, "String Override Field", &MakeField<StringOverrideField>},
    {FT_TERM, "Term Field", &MakeField<TermField>},
    {FT_TOGGLEBUTTON, "Toggle Button", &MakeField<ButtonField>},
    {FT_VERTLINE, "Vert. Line Field", &MakeField<LineField>},
    {FT_SELECTBOX, "SelectBox Field", &MakeField<SelectBoxField>},
    {FT_CHECKBOX, "CheckBox Field", &MakeField<CheckboxField>},
    {FT_EDIT, "Edit Field", &MakeField<EditField>},
    {FT_SPINCONTROL, "Spin Control Field", &MakeField<SpinButtonField>},
    {FT_COMBOBOXCONTROL, "ComboBox Control Field", &MakeField<ComboBoxField>},
    {FT_GRIDCONTROL, "GridControl Field", nullptr},
    {FT_RADIOBUTTON, "RadioButton Field", &MakeField<RadioButtonField>},
    {FT_TREECTRL, "TreeCtrl Field", &MakeField<TreeField>},
    {FT_TABCTRL, "TabCtrl Field", &MakeField<TabField>},
    {FT_3DTOGGLEBUTTON, "3D Toggle Button", &MakeField<ButtonField>},
    {FT_SCROLLPANE, "Scroll Pane", nullptr},
    {FT_FILE, "File Field", &MakeField<FileField>},
    {FT_TIMERCONTROL, "Timer Control", &MakeField<TimerField>},
    {FT_URLBUTTON, "URL Button Field", &MakeField<URLButtonField>},
    {FT_WEBBROWSER, "Web Browser Field", &MakeField<WebBrowserField>},
    {FT_BITMAP, "Bitmap Field", &MakeField<BitmapField>},
    {FT_FILEIMPORTEXPORT, "File Import Export Field", &MakeField<ExportImportFileField>},
    {FT_DYNAMICPOPUPBUTTON, nullptr, &MakeField<DynamicPopupButtonField>},
    {FT_DRAGLINE, nullptr, &MakeField<DragLine>},
};

// The span has a fixed extent, so the count passed must equal kFieldTypeNameCount. It points into
// the table above and stays valid as long as the program runs.
const std::span<const FieldKind, kFieldTypeNameCount> FieldTypeNameTable(FieldKindTable, kFieldTypeNameCount);

// A row found may still lack a name or a maker, so a caller checks the member it needs:
// FT_GRIDCONTROL gives a row without a maker, FT_DRAGLINE one without a name, and FT_LISTROOT no
// row at all.
const FieldKind* FindFieldKind(int32_t type) {
    for (const FieldKind& kind : FieldKindTable)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// Searches only the named rows, so FT_DYNAMICPOPUPBUTTON gives null here although FindFieldKind
// finds its row.
const char* GetFieldTypeName(int32_t type) {
    for (const FieldKind& entry : FieldTypeNameTable)
        if (entry.type == type)
            return entry.name;
    return nullptr;
}

} // namespace TheTovrik

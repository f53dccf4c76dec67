#include "fields/FieldType.h"

namespace TheTovrik {

const FieldTypeName FieldTypeNameTable[kFieldTypeNameCount] = {
    {FT_ARROW, "Arrow Field"},
    {FT_ARROWANDDOUBLE, "Arrow and Double Field"},
    {FT_BASIS, "Basis Field"},
    {FT_BINARY, "Binary Field"},
    {FT_CAPTION, "Caption Field"},
    {FT_CHART, "Chart Field"},
    {FT_COMBOLIST, "Combo List Field"},
    {FT_COMMANDBUTTON, "Command Button"},
    {FT_CURRENCY, "Currency Field"},
    {FT_CURVE, "Curve Field"},
    {FT_CYCLEBUTTON, "Cycle Button"},
    {FT_DATE, "Date Field"},
    {FT_DOUBLE, "Double Field"},
    {FT_DOUBLEBUTTON, "Double Button"},
    {FT_DROPPEDFRAME, "Dropped Frame"},
    {FT_DYNAMICLIST, "Dynamic List Field"},
    {FT_ELAPSEDTIME, "Elapsed Time Field"},
    {FT_FRAME, "Frame Field"},
    {FT_HORZLINE, "Horz. Line Field"},
    {FT_INTEGER, "Integer Field"},
    {FT_LIST, "List Field"},
    {FT_PAGE, "Page Field"},
    {FT_POPUPBUTTON, "Popup Button"},
    {FT_PUSHBUTTON, "Push Button"},
    {FT_RAISEDFRAME, "Raised Frame"},
    {FT_SELECTBUTTON, "Select Button"},
    {FT_SIGNAL, "Signal Field"},
    {FT_STRING, "String Field"},
    {FT_STRINGOVERRIDE, "String Override Field"},
    {FT_TERM, "Term Field"},
    {FT_TOGGLEBUTTON, "Toggle Button"},
    {FT_VERTLINE, "Vert. Line Field"},
    {FT_SELECTBOX, "SelectBox Field"},
    {FT_CHECKBOX, "CheckBox Field"},
    {FT_EDIT, "Edit Field"},
    {FT_SPINCONTROL, "Spin Control Field"},
    {FT_COMBOBOXCONTROL, "ComboBox Control Field"},
    {FT_GRIDCONTROL, "GridControl Field"},
    {FT_RADIOBUTTON, "RadioButton Field"},
    {FT_TREECTRL, "TreeCtrl Field"},
    {FT_TABCTRL, "TabCtrl Field"},
    {FT_3DTOGGLEBUTTON, "3D Toggle Button"},
    {FT_SCROLLPANE, "Scroll Pane"},
    {FT_FILE, "File Field"},
    {FT_TIMERCONTROL, "Timer Control"},
    {FT_URLBUTTON, "URL Button Field"},
    {FT_WEBBROWSER, "Web Browser Field"},
    {FT_BITMAP, "Bitmap Field"},
    {FT_FILEIMPORTEXPORT, "File Import Export Field"},
};

const char* GetFieldTypeName(int32_t type) {
    for (const FieldTypeName& entry : FieldTypeNameTable)
        if (entry.type == type)
            return entry.name;
    return nullptr;
}

} // namespace TheTovrik

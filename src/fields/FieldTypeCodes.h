#pragma once

#include <cstdint>

namespace TheTovrik {

// The field type codes, stored with every field as its "Field Type".
enum FieldType : int32_t {
    FT_CAPTION = 0,
    FT_FRAME = 1,
    FT_HORZLINE = 2,
    FT_VERTLINE = 3,
    FT_LISTROOT = 4,
    FT_RAISEDFRAME = 5,
    FT_DROPPEDFRAME = 6,
    FT_INTEGER = 10,
    FT_DOUBLE = 11,
    FT_DATE = 12,
    FT_STRING = 13,
    FT_BINARY = 14,
    FT_SELECTBOX = 15,
    FT_3DTOGGLEBUTTON = 19,
    FT_LIST = 20,
    FT_TERM = 21,
    FT_CYCLEBUTTON = 22,
    FT_SELECTBUTTON = 23,
    FT_PUSHBUTTON = 25,
    FT_TOGGLEBUTTON = 26,
    FT_SIGNAL = 27,
    FT_ARROW = 28,
    FT_CHART = 30,
    FT_PAGE = 31,
    FT_ARROWANDDOUBLE = 32,
    FT_ELAPSEDTIME = 33,
    FT_DOUBLEBUTTON = 34,
    FT_POPUPBUTTON = 35,
    FT_COMBOLIST = 36,
    FT_COMMANDBUTTON = 37,
    FT_CHECKBOX = 38,
    FT_SPINCONTROL = 39,
    FT_COMBOBOXCONTROL = 40,
    FT_EDIT = 41,
    FT_GRIDCONTROL = 42,
    FT_RADIOBUTTON = 44,
    FT_TREECTRL = 45,
    FT_TABCTRL = 46,
    FT_SCROLLPANE = 47,
    FT_DYNAMICPOPUPBUTTON = 48,
    FT_BITMAP = 49,
    FT_CURRENCY = 50,
    FT_CURVE = 51,
    FT_BASIS = 52,
    FT_STRINGOVERRIDE = 53,
    FT_DYNAMICLIST = 54,
    FT_FILE = 55,
    FT_TIMERCONTROL = 56,
    FT_URLBUTTON = 57,
    FT_WEBBROWSER = 58,
    FT_FILEIMPORTEXPORT = 59,
    FT_DRAGLINE = 60,
};

inline constexpr int32_t kLastFieldType = FT_DRAGLINE;

// The integer, double, date and string fields themselves, not the classes derived from them:
// only these carry click capture, bounds and validity check in their definitions, capture a
// press for themselves, and show their own pending state instead of being marked after a send.
inline constexpr bool IsPlainValueField(int32_t type) {
    return type == FT_INTEGER || type == FT_DOUBLE || type == FT_DATE || type == FT_STRING;
}

} // namespace TheTovrik

/*
 * Maps a field type number to three factory functions that build the interface, network and
 * property peers for a field of that type. The two templates turn a peer class into a plain
 * function with a common signature, the constant array pairs those functions with the types, and
 * the lookup finds a row by binary search. The array is never written after it is set up, so
 * lookups share no changing state. A new type needs one row at its sorted place; a row out of
 * order can make the search miss it or its neighbours.
 */
#include "peers/FieldPeerTable.h"

#include "fields/FieldType.h"
#include "peers/ArrowAndDoubleFieldInterfaceIOPeer.h"
#include "peers/ArrowAndDoubleFieldNetworkIOPeer.h"
#include "peers/ArrowAndDoubleFieldPropertyPeer.h"
#include "peers/ArrowFieldInterfaceIOPeer.h"
#include "peers/BaseFieldInterfaceIOPeer.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/BasisFieldInterfaceIOPeer.h"
#include "peers/BasisFieldPropertyPeer.h"
#include "peers/BinaryFieldInterfaceIOPeer.h"
#include "peers/BinaryFieldNetworkIOPeer.h"
#include "peers/BinaryFieldPropertyPeer.h"
#include "peers/ButtonFieldInterfaceIOPeer.h"
#include "peers/ButtonFieldPropertyPeer.h"
#include "peers/ChartFieldInterfaceIOPeer.h"
#include "peers/ChartFieldNetworkIOPeer.h"
#include "peers/ChartFieldPropertyPeer.h"
#include "peers/CheckBoxFieldInterfaceIOPeer.h"
#include "peers/CheckBoxFieldNetworkIOPeer.h"
#include "peers/CheckboxFieldPropertyPeer.h"
#include "peers/ComboBoxFieldNetworkIOPeer.h"
#include "peers/ComboFieldNetworkIOPeer.h"
#include "peers/CurrencyFieldInterfaceIOPeer.h"
#include "peers/CurrencyFieldNetworkIOPeer.h"
#include "peers/CurrencyFieldPropertyPeer.h"
#include "peers/DoubleButtonFieldPropertyPeer.h"
#include "peers/DynamicListFieldInterfaceIOPeer.h"
#include "peers/DynamicListFieldNetworkIOPeer.h"
#include "peers/DynamicListFieldPropertyPeer.h"
#include "peers/DynamicPopupButtonFieldInterfaceIOPeer.h"
#include "peers/DynamicPopupButtonFieldNetworkIOPeer.h"
#include "peers/DynamicPopupButtonFieldPropertyPeer.h"
#include "peers/EditFieldInterfaceIOPeer.h"
#include "peers/EditFieldNetworkIOPeer.h"
#include "peers/EditFieldPropertyPeer.h"
#include "peers/ElapsedTimeFieldInterfaceIOPeer.h"
#include "peers/ElapsedTimeFieldNetworkIOPeer.h"
#include "peers/ElapsedTimeFieldPropertyPeer.h"
#include "peers/ExportImportFileFieldInterfaceIOPeer.h"
#include "peers/ExportImportFileFieldNetworkIOPeer.h"
#include "peers/ExportImportFileFieldPropertyPeer.h"
#include "peers/FrameFieldPropertyPeer.h"
#include "peers/IndicatorFieldPropertyPeer.h"
#include "peers/InfoFieldNetworkIOPeer.h"
#include "peers/LineFieldPropertyPeer.h"
#include "peers/ListFieldInterfaceIOPeer.h"
#include "peers/ListFieldNetworkIOPeer.h"
#include "peers/ListFieldPropertyPeer.h"
#include "peers/PageFieldInterfaceIOPeer.h"
#include "peers/PageFieldNetworkIOPeer.h"
#include "peers/PageFieldPropertyPeer.h"
#include "peers/PopupButtonFieldInterfaceIOPeer.h"
#include "peers/SelectboxFieldPropertyPeer.h"
#include "peers/SignalFieldInterfaceIOPeer.h"
#include "peers/SpinButtonFieldInterfaceIOPeer.h"
#include "peers/SpinButtonFieldNetworkIOPeer.h"
#include "peers/SpinButtonFieldPropertyPeer.h"
#include "peers/StringOverrideFieldInterfaceIOPeer.h"
#include "peers/StringOverrideFieldPropertyPeer.h"
#include "peers/TabFieldInterfaceIOPeer.h"
#include "peers/TermFieldInterfaceIOPeer.h"
#include "peers/TermFieldPropertyPeer.h"
#include "peers/TimerFieldInterfaceIOPeer.h"
#include "peers/TimerFieldNetworkIOPeer.h"
#include "peers/TreeFieldInterfaceIOPeer.h"
#include "peers/TreeFieldNetworkIOPeer.h"
#include "peers/TreeFieldPropertyPeer.h"
#include "peers/URLButtonFieldInterfaceIOPeer.h"
#include "peers/URLButtonFieldPropertyPeer.h"
#include "peers/ValueFieldInterfaceIOPeer.h"
#include "peers/ValueFieldNetworkIOPeer.h"
#include "peers/ValueFieldPropertyPeer.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// Each use in the table creates one function whose address fits IOPeerMaker. Peer must derive from
// FieldIOPeer and be constructible from a BaseField pointer, otherwise the row does not compile.
// The compiler does not check that the peer suits the field type beside it, so a wrong pairing in
// a row goes unnoticed until a field of that type is used. The caller owns the returned peer and
// destroys it through the FieldIOPeer type, while the field itself stays with its own owner.
template <class Peer> std::unique_ptr<FieldIOPeer> Io(BaseField* field) {
    return std::make_unique<Peer>(field);
}

// The same scheme as Io, but returning the property peer base class, which is why two templates
// are needed: one function pointer type cannot stand for both results. Each call builds a fresh
// peer, so two calls for one field give two separate objects, each owned by its caller.
template <class Peer> std::unique_ptr<BaseFieldPropertyPeer> Props(BaseField* field) {
    return std::make_unique<Peer>(field);
}

// In type order; a null maker gives the type no peer of that kind, except for the grid, whose peers
// are registered from above at start-up.
const FieldPeerKind kFieldPeerKinds[] = {
    {FT_CAPTION, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<BaseFieldPropertyPeer>},
    {FT_FRAME, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<FrameFieldPropertyPeer>},
    {FT_HORZLINE, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<LineFieldPropertyPeer>},
    {FT_VERTLINE, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<LineFieldPropertyPeer>},
    {FT_LISTROOT, Io<BaseFieldInterfaceIOPeer>, Io<InfoFieldNetworkIOPeer>, Props<BaseFieldPropertyPeer>},
    {FT_RAISEDFRAME, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<FrameFieldPropertyPeer>},
    {FT_DROPPEDFRAME, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>,
     Props<FrameFieldPropertyPeer>},
    {FT_INTEGER, Io<ValueFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<ValueFieldPropertyPeer>},
    {FT_DOUBLE, Io<ValueFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<ValueFieldPropertyPeer>},
    {FT_DATE, Io<ValueFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<ValueFieldPropertyPeer>},
    {FT_STRING, Io<ValueFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<ValueFieldPropertyPeer>},
    {FT_BINARY, Io<BinaryFieldInterfaceIOPeer>, Io<BinaryFieldNetworkIOPeer>, Props<BinaryFieldPropertyPeer>},
    {FT_SELECTBOX, nullptr, nullptr, Props<SelectboxFieldPropertyPeer>},
    {FT_3DTOGGLEBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_LIST, Io<ListFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>, Props<ListFieldPropertyPeer>},
    {FT_TERM, Io<TermFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<TermFieldPropertyPeer>},
    {FT_CYCLEBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_SELECTBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_PUSHBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_TOGGLEBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_SIGNAL, Io<SignalFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<SignalFieldPropertyPeer>},
    {FT_ARROW, Io<ArrowFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<ArrowFieldPropertyPeer>},
    {FT_CHART, Io<ChartFieldInterfaceIOPeer>, Io<ChartFieldNetworkIOPeer>, Props<ChartFieldPropertyPeer>},
    {FT_PAGE, Io<PageFieldInterfaceIOPeer>, Io<PageFieldNetworkIOPeer>, Props<PageFieldPropertyPeer>},
    {FT_ARROWANDDOUBLE, Io<ArrowAndDoubleFieldInterfaceIOPeer>, Io<ArrowAndDoubleFieldNetworkIOPeer>,
     Props<ArrowAndDoubleFieldPropertyPeer>},
    {FT_ELAPSEDTIME, Io<ElapsedTimeFieldInterfaceIOPeer>, Io<ElapsedTimeFieldNetworkIOPeer>,
     Props<ElapsedTimeFieldPropertyPeer>},
    {FT_DOUBLEBUTTON, Io<ValueFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>,
     Props<DoubleButtonFieldPropertyPeer>},
    {FT_POPUPBUTTON, Io<PopupButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_COMBOLIST, Io<ComboFieldInterfaceIOPeer>, Io<ComboFieldNetworkIOPeer>, Props<ComboFieldPropertyPeer>},
    {FT_COMMANDBUTTON, Io<ButtonFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>,
     Props<ButtonFieldPropertyPeer>},
    {FT_CHECKBOX, Io<CheckBoxFieldInterfaceIOPeer>, Io<CheckBoxFieldNetworkIOPeer>,
     Props<CheckboxFieldPropertyPeer>},
    {FT_SPINCONTROL, Io<SpinButtonFieldInterfaceIOPeer>, Io<SpinButtonFieldNetworkIOPeer>,
     Props<SpinButtonFieldPropertyPeer>},
    {FT_COMBOBOXCONTROL, Io<ComboBoxFieldInterfaceIOPeer>, Io<ComboBoxFieldNetworkIOPeer>,
     Props<ComboBoxFieldPropertyPeer>},
    {FT_EDIT, Io<EditFieldInterfaceIOPeer>, Io<EditFieldNetworkIOPeer>, Props<EditFieldPropertyPeer>},
    {FT_GRIDCONTROL, nullptr, nullptr, nullptr},
    {FT_RADIOBUTTON, Io<RadioButtonFieldInterfaceIOPeer>, Io<RadioButtonFieldNetworkIOPeer>,
     Props<RadioButtonFieldPropertyPeer>},
    {FT_TREECTRL, Io<TreeFieldInterfaceIOPeer>, Io<TreeFieldNetworkIOPeer>, Props<TreeFieldPropertyPeer>},
    {FT_TABCTRL, Io<TabFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>, Props<ListFieldPropertyPeer>},
    {FT_SCROLLPANE, nullptr, nullptr, nullptr},
    {FT_DYNAMICPOPUPBUTTON, Io<DynamicPopupButtonFieldInterfaceIOPeer>,
     Io<DynamicPopupButtonFieldNetworkIOPeer>, Props<DynamicPopupButtonFieldPropertyPeer>},
    {FT_BITMAP, Io<BaseFieldInterfaceIOPeer>, Io<BaseFieldNetworkIOPeer>, Props<BaseFieldPropertyPeer>},
    {FT_CURRENCY, Io<CurrencyFieldInterfaceIOPeer>, Io<CurrencyFieldNetworkIOPeer>,
     Props<CurrencyFieldPropertyPeer>},
    {FT_CURVE, Io<CurveFieldInterfaceIOPeer>, Io<ListFieldNetworkIOPeer>, Props<CurveFieldPropertyPeer>},
    {FT_BASIS, Io<BasisFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>, Props<BasisFieldPropertyPeer>},
    {FT_STRINGOVERRIDE, Io<StringOverrideFieldInterfaceIOPeer>, Io<ValueFieldNetworkIOPeer>,
     Props<StringOverrideFieldPropertyPeer>},
    {FT_DYNAMICLIST, Io<DynamicListFieldInterfaceIOPeer>, Io<DynamicListFieldNetworkIOPeer>,
     Props<DynamicListFieldPropertyPeer>},
    {FT_FILE, Io<BinaryFieldInterfaceIOPeer>, Io<BinaryFieldNetworkIOPeer>, Props<BinaryFieldPropertyPeer>},
    {FT_TIMERCONTROL, Io<TimerFieldInterfaceIOPeer>, Io<TimerFieldNetworkIOPeer>,
     Props<TimerFieldPropertyPeer>},
    {FT_URLBUTTON, Io<URLButtonFieldInterfaceIOPeer>, nullptr, Props<URLButtonFieldPropertyPeer>},
    {FT_WEBBROWSER, Io<WebBrowserFieldInterfaceIOPeer>, Io<WebBrowserFieldNetworkIOPeer>,
     Props<WebBrowserFieldPropertyPeer>},
    {FT_FILEIMPORTEXPORT, Io<ExportImportFileFieldInterfaceIOPeer>, Io<ExportImportFileFieldNetworkIOPeer>,
     Props<ExportImportFileFieldPropertyPeer>},
    {FT_DRAGLINE, nullptr, nullptr, Props<FrameFieldPropertyPeer>},
};

} // namespace

// A view over the array above, without a copy, so rows added there show up here with no count to
// adjust. The extern declaration in the header gives this constant external linkage; a
// namespace-level const would otherwise be private to its source file. The array has static
// storage, so the view and pointers into it stay valid while the program runs.
const std::span<const FieldPeerKind> FieldPeerTable(kFieldPeerKinds);

// Returns a pointer into the constant table, which the caller must not free and may keep. A
// non-null result does not promise three usable makers: the FT_SCROLLPANE row has none, the
// FT_SELECTBOX row has only a property peer maker, and the FT_URLBUTTON row lacks the network one.
// Callers therefore have to test the row first and then the maker they want before calling it.
const FieldPeerKind* FindFieldPeers(int32_t type) {
    // Binary search that compares only the type member of each row, so the rows must rise by type.
    // It yields the first row whose type is not less than the one asked for, which is not yet
    // proof of a match. With rows of types 1, 2 and 4, asking for 2 stops at 2, asking for 3 stops
    // at 4, and asking for 9 runs to the end.
    const auto found = std::ranges::lower_bound(FieldPeerTable, type, {}, &FieldPeerKind::type);
    // The end test has to come first, because a type above the last row leaves nothing to
    // dereference. The equality test then rejects a gap: asking for 3 among 1, 2 and 4 lands on
    // row 4 and gives null. Taking the address of the dereferenced iterator turns it into the
    // plain pointer that callers receive.
    return found != FieldPeerTable.end() && found->type == type ? &*found : nullptr;
}

} // namespace TheTovrik

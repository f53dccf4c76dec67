#include "peers/InterfaceIOPeerCreator.h"

#include "fields/BaseField.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/ArrowAndDoubleFieldInterfaceIOPeer.h"
#include "peers/ArrowFieldInterfaceIOPeer.h"
#include "peers/BaseFieldInterfaceIOPeer.h"
#include "peers/BasisFieldInterfaceIOPeer.h"
#include "peers/BinaryFieldInterfaceIOPeer.h"
#include "peers/ButtonFieldInterfaceIOPeer.h"
#include "peers/ChartFieldInterfaceIOPeer.h"
#include "peers/CurrencyFieldInterfaceIOPeer.h"
#include "peers/DynamicListFieldInterfaceIOPeer.h"
#include "peers/DynamicPopupButtonFieldInterfaceIOPeer.h"
#include "peers/CheckBoxFieldInterfaceIOPeer.h"
#include "peers/EditFieldInterfaceIOPeer.h"
#include "peers/ElapsedTimeFieldInterfaceIOPeer.h"
#include "peers/ExportImportFileFieldInterfaceIOPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/ListFieldInterfaceIOPeer.h"
#include "peers/PageFieldInterfaceIOPeer.h"
#include "peers/PopupButtonFieldInterfaceIOPeer.h"
#include "peers/SignalFieldInterfaceIOPeer.h"
#include "peers/SpinButtonFieldInterfaceIOPeer.h"
#include "peers/StringOverrideFieldInterfaceIOPeer.h"
#include "peers/TabFieldInterfaceIOPeer.h"
#include "peers/TermFieldInterfaceIOPeer.h"
#include "peers/TimerFieldInterfaceIOPeer.h"
#include "peers/TreeFieldInterfaceIOPeer.h"
#include "peers/URLButtonFieldInterfaceIOPeer.h"
#include "peers/ValueFieldInterfaceIOPeer.h"

#include <map>

namespace TheTovrik {

namespace {

std::map<int32_t, InterfaceIOPeerCreator::PeerMaker>& ClassPeers() {
    static std::map<int32_t, InterfaceIOPeerCreator::PeerMaker> makers;
    return makers;
}

} // namespace

std::unique_ptr<FieldIOPeer> InterfaceIOPeerCreator::CreatePeer(BaseField* field) {
    if (!field)
        return nullptr;
    switch (field->GetType()) {
    case FT_CAPTION:
    case FT_FRAME:
    case FT_RAISEDFRAME:
    case FT_DROPPEDFRAME:
    case FT_HORZLINE:
    case FT_VERTLINE:
    case FT_LISTROOT:
    case FT_BITMAP:
        return std::make_unique<BaseFieldInterfaceIOPeer>(field);
    case FT_INTEGER:
    case FT_DOUBLE:
    case FT_DATE:
    case FT_STRING:
    case FT_DOUBLEBUTTON:
        return std::make_unique<ValueFieldInterfaceIOPeer>(field);
    case FT_POPUPBUTTON:
        return std::make_unique<PopupButtonFieldInterfaceIOPeer>(field);
    case FT_DYNAMICPOPUPBUTTON:
        return std::make_unique<DynamicPopupButtonFieldInterfaceIOPeer>(field);
    case FT_CURRENCY:
        return std::make_unique<CurrencyFieldInterfaceIOPeer>(field);
    case FT_CURVE:
        return std::make_unique<CurveFieldInterfaceIOPeer>(field);
    case FT_DYNAMICLIST:
        return std::make_unique<DynamicListFieldInterfaceIOPeer>(field);
    case FT_URLBUTTON:
        return std::make_unique<URLButtonFieldInterfaceIOPeer>(field);
    case FT_BINARY:
    case FT_FILE:
        return std::make_unique<BinaryFieldInterfaceIOPeer>(field);
    case FT_3DTOGGLEBUTTON:
    case FT_CYCLEBUTTON:
    case FT_SELECTBUTTON:
    case FT_PUSHBUTTON:
    case FT_TOGGLEBUTTON:
    case FT_COMMANDBUTTON:
        return std::make_unique<ButtonFieldInterfaceIOPeer>(field);
    case FT_LIST:
        return std::make_unique<ListFieldInterfaceIOPeer>(field);
    case FT_PAGE:
        return std::make_unique<PageFieldInterfaceIOPeer>(field);
    case FT_FILEIMPORTEXPORT:
        return std::make_unique<ExportImportFileFieldInterfaceIOPeer>(field);
    case FT_TERM:
        return std::make_unique<TermFieldInterfaceIOPeer>(field);
    case FT_SIGNAL:
        return std::make_unique<SignalFieldInterfaceIOPeer>(field);
    case FT_ARROW:
        return std::make_unique<ArrowFieldInterfaceIOPeer>(field);
    case FT_CHART:
        return std::make_unique<ChartFieldInterfaceIOPeer>(field);
    case FT_ARROWANDDOUBLE:
        return std::make_unique<ArrowAndDoubleFieldInterfaceIOPeer>(field);
    case FT_ELAPSEDTIME:
        return std::make_unique<ElapsedTimeFieldInterfaceIOPeer>(field);
    case FT_CHECKBOX:
        return std::make_unique<CheckBoxFieldInterfaceIOPeer>(field);
    case FT_SPINCONTROL:
        return std::make_unique<SpinButtonFieldInterfaceIOPeer>(field);
    case FT_RADIOBUTTON:
        return std::make_unique<RadioButtonFieldInterfaceIOPeer>(field);
    case FT_BASIS:
        return std::make_unique<BasisFieldInterfaceIOPeer>(field);
    case FT_STRINGOVERRIDE:
        return std::make_unique<StringOverrideFieldInterfaceIOPeer>(field);
    case FT_EDIT:
        return std::make_unique<EditFieldInterfaceIOPeer>(field);
    case FT_COMBOLIST:
        return std::make_unique<ComboFieldInterfaceIOPeer>(field);
    case FT_COMBOBOXCONTROL:
        return std::make_unique<ComboBoxFieldInterfaceIOPeer>(field);
    case FT_TABCTRL:
        return std::make_unique<TabFieldInterfaceIOPeer>(field);
    case FT_TREECTRL:
        return std::make_unique<TreeFieldInterfaceIOPeer>(field);
    case FT_TIMERCONTROL:
        return std::make_unique<TimerFieldInterfaceIOPeer>(field);
    case FT_WEBBROWSER:
        return std::make_unique<WebBrowserFieldInterfaceIOPeer>(field);
    default:
        // The other classes bring their own peers; until a class has one its fields get none.
        if (const auto found = ClassPeers().find(field->GetType()); found != ClassPeers().end())
            return found->second(field);
        return nullptr;
    }
}

void InterfaceIOPeerCreator::RegisterClassPeer(int32_t type, PeerMaker maker) {
    if (maker)
        ClassPeers()[type] = maker;
    else
        ClassPeers().erase(type);
}

bool InterfaceIOPeerCreator::SaveImage(KQStream* stream, FieldList* list) {
    if (!stream || !list)
        return false;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = CreateInterfacePeerList(list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    if (!peers->StoreAllTo(iface.get(), nullptr))
        return false;
    peers.reset();
    return iface->SaveToStream(stream, -1);
}

} // namespace TheTovrik

#include "peers/NetworkIOPeerCreator.h"

#include "fields/BaseField.h"
#include "fields/FieldType.h"
#include "peers/ArrowAndDoubleFieldNetworkIOPeer.h"
#include "peers/BaseFieldNetworkIOPeer.h"
#include "peers/BinaryFieldNetworkIOPeer.h"
#include "peers/ChartFieldNetworkIOPeer.h"
#include "peers/CurrencyFieldNetworkIOPeer.h"
#include "peers/DynamicListFieldNetworkIOPeer.h"
#include "peers/DynamicPopupButtonFieldNetworkIOPeer.h"
#include "peers/CheckBoxFieldNetworkIOPeer.h"
#include "peers/ElapsedTimeFieldNetworkIOPeer.h"
#include "peers/ExportImportFileFieldNetworkIOPeer.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InfoFieldNetworkIOPeer.h"
#include "peers/ListFieldNetworkIOPeer.h"
#include "peers/PageFieldNetworkIOPeer.h"
#include "peers/SpinButtonFieldNetworkIOPeer.h"
#include "peers/TimerFieldNetworkIOPeer.h"
#include "peers/TreeFieldNetworkIOPeer.h"
#include "peers/ComboFieldNetworkIOPeer.h"
#include "peers/ComboBoxFieldNetworkIOPeer.h"
#include "peers/EditFieldNetworkIOPeer.h"
#include "peers/ValueFieldNetworkIOPeer.h"

#include <map>

namespace TheTovrik {

namespace {

std::map<int32_t, NetworkIOPeerCreator::PeerMaker>& NetworkClassPeers() {
    static std::map<int32_t, NetworkIOPeerCreator::PeerMaker> makers;
    return makers;
}

} // namespace

std::unique_ptr<FieldIOPeer> NetworkIOPeerCreator::CreatePeer(BaseField* field) {
    if (!field)
        return nullptr;
    switch (field->GetType()) {
    case FT_CAPTION:
    case FT_FRAME:
    case FT_RAISEDFRAME:
    case FT_DROPPEDFRAME:
    case FT_HORZLINE:
    case FT_VERTLINE:
    case FT_BITMAP:
        return std::make_unique<BaseFieldNetworkIOPeer>(field);
    case FT_LISTROOT:
        return std::make_unique<InfoFieldNetworkIOPeer>(field);
    case FT_INTEGER:
    case FT_DOUBLE:
    case FT_DATE:
    case FT_STRING:
    case FT_TERM:
    case FT_SIGNAL:
    case FT_ARROW:
    case FT_BASIS:
    case FT_STRINGOVERRIDE:
    case FT_DOUBLEBUTTON:
        return std::make_unique<ValueFieldNetworkIOPeer>(field);
    case FT_DYNAMICPOPUPBUTTON:
        return std::make_unique<DynamicPopupButtonFieldNetworkIOPeer>(field);
    case FT_DYNAMICLIST:
        return std::make_unique<DynamicListFieldNetworkIOPeer>(field);
    case FT_CURRENCY:
        return std::make_unique<CurrencyFieldNetworkIOPeer>(field);
    case FT_URLBUTTON:
        // A link never travels in image updates.
        return nullptr;
    case FT_3DTOGGLEBUTTON:
    case FT_LIST:
    case FT_TABCTRL:
    case FT_CYCLEBUTTON:
    case FT_SELECTBUTTON:
    case FT_PUSHBUTTON:
    case FT_TOGGLEBUTTON:
    case FT_COMMANDBUTTON:
    case FT_POPUPBUTTON:
    case FT_CURVE:
        return std::make_unique<ListFieldNetworkIOPeer>(field);
    case FT_CHART:
        return std::make_unique<ChartFieldNetworkIOPeer>(field);
    case FT_ARROWANDDOUBLE:
        return std::make_unique<ArrowAndDoubleFieldNetworkIOPeer>(field);
    case FT_ELAPSEDTIME:
        return std::make_unique<ElapsedTimeFieldNetworkIOPeer>(field);
    case FT_CHECKBOX:
        return std::make_unique<CheckBoxFieldNetworkIOPeer>(field);
    case FT_SPINCONTROL:
        return std::make_unique<SpinButtonFieldNetworkIOPeer>(field);
    case FT_RADIOBUTTON:
        return std::make_unique<RadioButtonFieldNetworkIOPeer>(field);
    case FT_EDIT:
        return std::make_unique<EditFieldNetworkIOPeer>(field);
    case FT_COMBOLIST:
        return std::make_unique<ComboFieldNetworkIOPeer>(field);
    case FT_COMBOBOXCONTROL:
        return std::make_unique<ComboBoxFieldNetworkIOPeer>(field);
    case FT_TIMERCONTROL:
        return std::make_unique<TimerFieldNetworkIOPeer>(field);
    case FT_WEBBROWSER:
        return std::make_unique<WebBrowserFieldNetworkIOPeer>(field);
    case FT_BINARY:
    case FT_FILE:
        return std::make_unique<BinaryFieldNetworkIOPeer>(field);
    case FT_PAGE:
        return std::make_unique<PageFieldNetworkIOPeer>(field);
    case FT_FILEIMPORTEXPORT:
        return std::make_unique<ExportImportFileFieldNetworkIOPeer>(field);
    case FT_TREECTRL:
        return std::make_unique<TreeFieldNetworkIOPeer>(field);
    default:
        // A block is readable only by its class's peer: until a class has one, its records are
        // skipped by their length.
        if (const auto found = NetworkClassPeers().find(field->GetType()); found != NetworkClassPeers().end())
            return found->second(field);
        return nullptr;
    }
}

void NetworkIOPeerCreator::RegisterClassPeer(int32_t type, PeerMaker maker) {
    if (maker)
        NetworkClassPeers()[type] = maker;
    else
        NetworkClassPeers().erase(type);
}

std::unique_ptr<FieldIOPeerList> NetworkIOPeerCreator::CreatePeerList(FieldList* list) {
    auto peerList = std::make_unique<FieldNetworkIOPeerList>(list);
    PopulatePeerList(list, peerList.get());
    return peerList;
}

} // namespace TheTovrik

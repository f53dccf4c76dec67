#include "support/FixtureScreens.h"

#include "fields/CheckboxField.h"
#include "fields/ChartField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/RadioButtonField.h"
#include "fields/SelectBoxField.h"
#include "fields/SpinButtonField.h"
#include "fields/ValueField.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"

#include <cstdio>
#include <fstream>

namespace TheTovrik::testing::FixtureScreens {

namespace {

constexpr int32_t kIntegerFormat = 1000;
constexpr int32_t kPriceFormat = ValueField::kDefaultDoubleFormat;
constexpr int32_t kDateFormat = 2232;
constexpr int kRowHeight = 20;
constexpr int kTitleWidth = 80;

ValueField* AddValue(FieldList& list, int32_t id, int32_t type, const char* title, int row, int32_t format) {
    auto* field = new ValueField(id, &list, type);
    field->SetRect(10, 10 + row * kRowHeight, 200, ValueField::kValueFieldHeight);
    field->SetTitle(title);
    field->SetTitleWidth(kTitleWidth);
    if (format != 0)
        field->SetFormat(format);
    return field;
}

template <class Field> Field* Place(Field* field, const char* title, int row) {
    field->SetRect(10, 10 + row * kRowHeight, 160, ValueField::kValueFieldHeight);
    field->SetTitle(title);
    return field;
}

} // namespace

std::vector<Screen> All() {
    return {{kQuoteScreen, kVersion, &BuildQuoteScreen},
            {kChartScreen, kVersion, &BuildChartScreen},
            {kControlsScreen, kVersion, &BuildControlsScreen}};
}

std::unique_ptr<FieldList> BuildQuoteScreen() {
    auto list = std::make_unique<FieldList>(kQuoteScreen);
    list->SetTitle("Quotes");
    AddValue(*list, kBidField, FT_DOUBLE, "Bid", 0, kPriceFormat)->SetDoubleValue(99.25);
    AddValue(*list, kAskField, FT_DOUBLE, "Ask", 1, kPriceFormat)->SetDoubleValue(99.5);
    AddValue(*list, kLastField, FT_DOUBLE, "Last", 2, kPriceFormat)->SetDoubleValue(99.375);
    AddValue(*list, kVolumeField, FT_INTEGER, "Volume", 3, kIntegerFormat)->SetIntValue(2500);
    AddValue(*list, kTradeDateField, FT_DATE, "Trade Date", 4, kDateFormat)->SetDateValue(KQDate(2026, 12, 12));
    AddValue(*list, kCurrencyField, FT_STRING, "Currency", 5, 0)->SetStringValue("EUR");
    return list;
}

std::unique_ptr<FieldList> BuildChartScreen() {
    auto list = std::make_unique<FieldList>(kChartScreen);
    list->SetTitle("Rate Chart");
    auto* chart = new ChartField(kChartField, list.get());
    chart->SetRect(10, 10, 400, 240);
    chart->SetTitle("Two Year Rate");
    return list;
}

std::unique_ptr<FieldList> BuildControlsScreen() {
    auto list = std::make_unique<FieldList>(kControlsScreen);
    list->SetTitle("Order Entry");
    Place(new CheckboxField(kCheckField, list.get(), FT_CHECKBOX), "Confirm", 0);
    Place(new RadioButtonField(kFirstRadioField, list.get(), FT_RADIOBUTTON), "Buy", 1);
    Place(new RadioButtonField(kSecondRadioField, list.get(), FT_RADIOBUTTON), "Sell", 2);
    Place(new SpinButtonField(kSpinField, list.get(), FT_SPINCONTROL), "Lots", 3);
    Place(new SelectBoxField(kSelectField, list.get()), "Hold", 4);
    AddValue(*list, kNoteField, FT_STRING, "Note", 5, 0)->SetStringValue("");
    return list;
}

std::string FileName(int32_t screenId, int32_t version) {
    char name[64];
    std::snprintf(name, sizeof name, "Screen%.4d_v%d.sif", screenId, version);
    return name;
}

std::vector<uint8_t> SaveInterfaceFile(FieldList& fields, int32_t screenId, int32_t version) {
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&fields, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    if (!peers->StoreAllTo(iface.get(), nullptr))
        return {};
    peers.reset();
    iface->SetNumber(screenId);
    iface->SetInt(KQInterfaceList::kVersionField, KQInterfaceList::kVersionProperty, version);
    BufferStream stream(0, true);
    if (!iface->SaveToStream(&stream, -1))
        return {};
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

bool WriteAll(const std::string& folder) {
    for (const Screen& screen : All()) {
        std::unique_ptr<FieldList> fields = screen.build();
        const std::vector<uint8_t> bytes = SaveInterfaceFile(*fields, screen.screenId, screen.version);
        std::ofstream file(folder + "/" + FileName(screen.screenId, screen.version), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (bytes.empty() || !file)
            return false;
    }
    return true;
}

} // namespace TheTovrik::testing::FixtureScreens

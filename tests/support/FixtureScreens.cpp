/*
 * Builds small in-memory screens with fixed contents and turns them into interface file bytes for
 * tests. Each builder creates a FieldList, hangs fields on it with set positions and values, and
 * hands the list to its caller. The saving functions pass such a list through its IO peers into a
 * KQInterface, stamp number and version on that, and stream it into a byte vector. WriteAll drives
 * the whole path: it walks the table from All(), runs each builder, saves the result and writes it
 * under the name FileName gives. An empty byte vector is the failure signal along this path.
 */
#include "support/FixtureScreens.h"

#include "chart/Chart.h"
#include "chart/ChartEditor.h"
#include "chart/ChartTestSupport.h"
#include "controls/GridCell.h"
#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "fields/BinaryField.h"
#include "fields/ButtonField.h"
#include "fields/ChartField.h"
#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/EditField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/FrameField.h"
#include "fields/LineField.h"
#include "fields/ListField.h"
#include "fields/TabField.h"
#include "fields/TimerField.h"
#include "fields/ValueField.h"
#include "fields/WebBrowserField.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/ViewActionKind.h"
#include "support/InputScreens.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"

#include <cstdio>
#include <string>
#include <fstream>

namespace TheTovrik::testing::FixtureScreens {

namespace {

constexpr int32_t kIntegerFormat = 1000;
constexpr int32_t kPriceFormat = ValueField::kDefaultDoubleFormat;
constexpr int32_t kDateFormat = 2232;
constexpr int kRowHeight = 20;
constexpr int kTitleWidth = 80;

// Places a field on a grid of 210 by 20 steps starting at (10, 10), so row 2 in column 1 lands at
// x 220, y 50. Columns are 200 wide, which leaves a gap of 10. The field is returned so that the
// caller can chain the setter that suits its type.
ValueField* AddValue(FieldList& list, int32_t id, int32_t type, const char* title, int row, int32_t format,
                     int column = 0) {
    auto* field = new ValueField(id, &list, type);
    field->SetRect(10 + column * 210, 10 + row * kRowHeight, 200, ValueField::kValueFieldHeight);
    field->SetTitle(title);
    field->SetTitleWidth(kTitleWidth);
    // A format of 0 means none was asked for, and the field keeps whatever its constructor gave
    // it.
    if (format != 0)
        field->SetFormat(format);
    return field;
}

// 14 November 2026; months count from 0.
const KQDate kTradeDate(2026, 10, 14);

// The row must lie in 0 to kGridRows - 1, as the index is used unchecked. The table and kGridRows
// must change together: a smaller count does not compile, and a larger one leaves null entries
// that cannot be made into a std::string.
const char* GridPairName(int row) {
    static const char* const kNames[kGridRows] = {"EURUSD", "GBPUSD", "USDJPY", "USDCHF",
                                                  "AUDUSD", "USDCAD", "NZDUSD", "EURGBP"};
    return kNames[row];
}

} // namespace

// A screen listed here is saved by WriteAll with nothing but its number and version stamped on.
// SaveActionGridScreen needs extra properties set after storing, which a plain builder in this
// table has no way to supply.
std::vector<Screen> All() {
    std::vector<Screen> all = {{kQuoteScreen, kVersion, &BuildQuoteScreen},
                               {kBlotterScreen, kVersion, &BuildBlotterScreen},
                               {kGridScreen, kVersion, &BuildGridScreen},
                               {kControlsScreen, kVersion, &BuildControlsScreen},
                               {kChartScreen, kVersion, &BuildChartScreen},
                               {kButtonsScreen, kVersion, &BuildButtonsScreen}};
    for (const Screen& screen : InputScreens())
        all.push_back(screen);
    return all;
}

std::unique_ptr<FieldList> BuildQuoteScreen() {
    auto list = std::make_unique<FieldList>(kQuoteScreen);
    list->SetTitle("Quotes");
    // The prices are multiples of 1/8, so a double holds them exactly and they can be compared
    // without a tolerance.
    AddValue(*list, kBidField, FT_DOUBLE, "Bid", 0, kPriceFormat)->SetDoubleValue(99.25);
    AddValue(*list, kAskField, FT_DOUBLE, "Ask", 1, kPriceFormat)->SetDoubleValue(99.5);
    AddValue(*list, kLastField, FT_DOUBLE, "Last", 2, kPriceFormat)->SetDoubleValue(99.375);
    AddValue(*list, kVolumeField, FT_INTEGER, "Volume", 3, kIntegerFormat)->SetIntValue(2500);
    AddValue(*list, kTradeDateField, FT_DATE, "Trade Date", 4, kDateFormat)->SetDateValue(kTradeDate);
    AddValue(*list, kCurrencyField, FT_STRING, "Currency", 5, 0)->SetStringValue("EUR");
    return list;
}

// Fills four columns row by row, with ids running on from kWideFirstField. Field 5 sits in row 1,
// column 1, and holds the integer 5000; field 6 sits beside it and holds the double 101.5.
std::unique_ptr<FieldList> BuildWideQuoteScreen() {
    constexpr int kColumns = 4;
    auto list = std::make_unique<FieldList>(kWideQuoteScreen);
    list->SetTitle("Wide Quotes");
    for (int i = 0; i < kWideFieldCount; ++i) {
        const std::string title = "Quote " + std::to_string(i);
        const int row = i / kColumns;
        const int column = i % kColumns;
        // With an even number of columns, the alternation puts doubles in columns 0 and 2 and
        // integers in columns 1 and 3 on each row.
        if (i % 2 == 0)
            AddValue(*list, kWideFirstField + i, FT_DOUBLE, title.c_str(), row, kPriceFormat, column)
                ->SetDoubleValue(100.0 + i * 0.25);
        else
            AddValue(*list, kWideFirstField + i, FT_INTEGER, title.c_str(), row, kIntegerFormat, column)
                ->SetIntValue(1000 * i);
    }
    return list;
}

std::unique_ptr<FieldList> BuildGridScreen() {
    return BuildPairGridScreen(kGridScreen, "Grid", 392, 200, kGridRows, &GridPairName);
}

// Shared by the plain grid and the action grid, which differ in screen id and title. The callback
// is asked once for each row, from 0 to rows - 1, so it must have a name for all of them.
std::unique_ptr<FieldList> BuildPairGridScreen(int32_t screen, const char* title, int width, int height, int rows,
                                               const std::function<std::string(int)>& name) {
    // This runs on each call, so registration is repeated when several grid screens are built in
    // one process.
    RegisterGridField();
    auto list = std::make_unique<FieldList>(screen);
    list->SetTitle(title);
    auto* grid = new GridField(kGridField, list.get(), FT_GRIDCONTROL);
    grid->SetRect(4, 4, width, height);
    // The grid gets its size first, because the calls below address columns and cells by index.
    grid->SetNumberCols(kGridCols);
    grid->SetNumberRows(rows);
    grid->Grid().SetColumnHeadingHeight(20);
    // The order of the headings matches the column indexes used for the types and the cells below.
    grid->SetColHeadings("Pair|Bid|Ask|Size");
    grid->SetColDataType(0, GridField::kTypeString);
    grid->SetColDataType(1, GridField::kTypeDouble);
    grid->SetColDataType(2, GridField::kTypeDouble);
    grid->SetColDataType(3, GridField::kTypeInt);
    // Numbers line up on their last digit.
    for (int col = 1; col < kGridCols; ++col)
        grid->SetColAlignment(col, CUGCell::UG_ALIGNRIGHT);
    for (int row = 0; row < rows; ++row) {
        // Cell calls take the column before the row. The string from the callback lives only until
        // the end of this statement.
        grid->SetCellText(0, row, name(row).c_str());
        // Bid and ask rise together by 0.125 a row and stay 0.0625 apart: row 3 holds 1.375,
        // 1.4375 and a size of 4000.
        grid->SetCellDouble(1, row, 1.0 + row * 0.125);
        grid->SetCellDouble(2, row, 1.0625 + row * 0.125);
        grid->SetCellInt(3, row, 1000 * (row + 1));
    }
    return list;
}

std::vector<uint8_t> SaveActionGridScreen() {
    std::unique_ptr<FieldList> list =
        BuildPairGridScreen(kActionGridScreen, "Action Grid", 392, 200, kGridRows, &GridPairName);
    // The action properties are written straight into the interface under the grid's own id, after
    // the peers have stored the field.
    return SaveInterfaceFile(*list, kActionGridScreen, kVersion, [](KQInterface& iface) {
        // A local root (link -1, not global) over a range that holds no field: it hides nothing,
        // but its source's value is the screen's own.
        iface.SetInt(kGridField, FieldViewActionPeerList::kPropActionType, VAK_SHOWHIDEFIELDS);
        iface.SetInt(kGridField, FieldViewActionPeerList::kPropActionLink, -1);
        // Equal bounds make a range of one id. The grid is the screen's only field, so the range
        // stays empty as long as kGridField is not 900.
        iface.SetInt(kGridField, FieldViewActionPeerList::kPropActionIdLower, 900);
        iface.SetInt(kGridField, FieldViewActionPeerList::kPropActionIdUpper, 900);
    });
}

// Heading and rule take up the space of rows 0 and 1, so the value fields start at row 2, which is
// y 50. The frame is added first and its rectangle encloses the others.
std::unique_ptr<FieldList> BuildBlotterScreen() {
    auto list = std::make_unique<FieldList>(kBlotterScreen);
    list->SetTitle("Blotter");
    auto* frame = new FrameField(kFrameField, list.get(), FT_RAISEDFRAME);
    frame->SetRect(4, 4, 300, 160);
    auto* heading = new BaseField(kHeadingField, list.get(), FT_CAPTION);
    heading->SetRect(10, 10, 200, ValueField::kValueFieldHeight);
    heading->SetTitle("Orders Today");
    auto* rule = new LineField(kRuleField, list.get(), FT_HORZLINE);
    rule->SetRect(10, 30, 280, 2);
    AddValue(*list, kOrderCountField, FT_INTEGER, "Orders", 2, kIntegerFormat)->SetIntValue(12);
    AddValue(*list, kNotionalField, FT_DOUBLE, "Notional", 3, kPriceFormat)->SetDoubleValue(1250000.0);
    AddValue(*list, kNoteField, FT_STRING, "Note", 4, 0)->SetStringValue("Desk open");
    auto* ticket = new BinaryField(kTicketField, list.get());
    // AddValue creates only ValueField objects, so the position of row 5 (y 110) is worked out by
    // hand here.
    ticket->SetRect(10, 10 + 5 * kRowHeight, 200, ValueField::kValueFieldHeight);
    const uint8_t ticketBytes[] = {0x54, 0x4B, 0x01, 0x02};
    ticket->SetBinaryValue(ticketBytes, sizeof ticketBytes);
    return list;
}

std::unique_ptr<FieldList> BuildControlsScreen() {
    auto list = std::make_unique<FieldList>(kControlsScreen);
    list->SetTitle("Controls");
    auto* tabs = new TabField(kTabField, list.get(), FT_TABCTRL);
    tabs->SetRect(10, 10, 280, 23);
    tabs->SetListText("Quotes|Trades|Orders");
    tabs->SetEnabled(true);
    auto* edit = new EditField(kEditField, list.get(), FT_EDIT);
    edit->SetRect(10, 45, 130, 23);
    edit->SetStringValue("Desk A");
    edit->SetEnabled(true);
    auto* combo = new ComboBoxField(kComboBoxField, list.get(), FT_COMBOBOXCONTROL);
    combo->SetRect(160, 45, 130, 100);
    // Entries are label=value pairs split by bars. The value 2 set below is the one paired with
    // Forward.
    combo->SetListText("Spot=1|Forward=2|Swap=3");
    combo->SetIntValue(2);
    combo->SetEnabled(true);
    auto* timer = new TimerField(kTimerField, list.get(), FT_TIMERCONTROL);
    timer->SetRect(10, 80, 130, 23);
    timer->SetIntValue(90);
    timer->SetEnabled(true);
    auto* venue = new ComboField(kComboListField, list.get());
    venue->SetRect(10, 115, 130, 20);
    venue->SetTitle("Venue");
    venue->SetTitleWidth(50);
    venue->SetListText("LDN=1|NYC=2|TKY=3");
    venue->SetIntValue(2);
    venue->SetEnabled(true);
    auto* browser = new WebBrowserField(kBrowserField, list.get(), FT_WEBBROWSER);
    browser->SetRect(10, 150, 280, 80);
    browser->SetEnabled(true);
    return list;
}

// The list is built on the first call and shared by reference afterwards. MakePriceVolumeChart
// plots the same numbers, so a test can compare a chart with this list. It has six entries, as
// ChartVolumes does.
const std::vector<double>& ChartPrices() {
    static const std::vector<double> prices = {99.25, 99.5, 99.375, 99.75, 100.0, 99.875};
    return prices;
}

const std::vector<double>& ChartVolumes() {
    static const std::vector<double> volumes = {1200, 800, 1500, 600, 2100, 900};
    return volumes;
}

namespace {

using ChartTest::PutInts;
using ChartTest::PutValues;

// The prices (series 10) and volumes (11) under one line plot, over a bottom and a right axis.
Chart MakePriceVolumeChart() {
    // The chart is described as records in a temporary store and then loaded from it, so it takes
    // the loading path instead of being put together by hand.
    KQInterface store(1, 0);
    PutInts(store, 0, {});
    PutValues(store, 10, ChartPrices());
    PutValues(store, 11, ChartVolumes());
    // Ids tie the records together. This one names series 10 and 11 and axes 1000 and 1001, and
    // each axis record names one series in turn: 1000 names 10, and 1001 names 11. Renumbering a
    // record means changing each place that refers to it.
    PutInts(store, 100, {{0, 1000}, {16, 10}, {17, 11}, {13, 1000}, {14, 1001}});
    PutInts(store, 1000, {{0, 1}, {9, 1}, {30, 10}});
    PutInts(store, 1001, {{0, 1}, {9, 4}, {30, 11}});
    return ChartEditor().LoadChart(&store);
}

} // namespace

std::unique_ptr<FieldList> BuildChartScreen() {
    auto list = std::make_unique<FieldList>(kChartScreen);
    list->SetTitle("Chart");
    auto* chart = new ChartField(kChartField, list.get());
    chart->SetRect(4, 4, 392, 240);
    chart->SetTitle("EURUSD");
    chart->SetChart(MakePriceVolumeChart());
    return list;
}

std::unique_ptr<FieldList> BuildButtonsScreen() {
    auto list = std::make_unique<FieldList>(kButtonsScreen);
    list->SetTitle("Buttons");
    auto* tenors = new ListField(kTenorListField, list.get());
    tenors->SetRect(10, 10, 200, ValueField::kValueFieldHeight);
    tenors->SetTitle("Tenor");
    tenors->SetTitleWidth(kTitleWidth);
    tenors->SetListText("1W=7|1M=30|3M=90");
    // The value is the number behind the label, not a position: 30 belongs to 1M. The cycle button
    // below is given 90, the number for 3M, so the two fields start out different.
    tenors->SetIntValue(30);
    auto* cycle = new ButtonField(kTenorCycleField, list.get(), FT_CYCLEBUTTON);
    cycle->SetRect(10, 40, 90, 23);
    cycle->SetTitle("Next Tenor");
    // Instead of its own entries, the button's list text is an @ followed by the id of the tenor
    // list field.
    cycle->SetListText(("@" + std::to_string(kTenorListField)).c_str());
    cycle->SetIntValue(90);
    cycle->SetEnabled(true);
    auto* send = new ButtonField(kSendButtonField, list.get(), FT_PUSHBUTTON);
    send->SetRect(110, 40, 90, 23);
    send->SetTitle("Send");
    send->SetEnabled(true);
    auto* autoQuote = new ButtonField(kAutoToggleField, list.get(), FT_TOGGLEBUTTON);
    autoQuote->SetRect(210, 40, 90, 23);
    autoQuote->SetTitle("Auto");
    autoQuote->SetIntValue(1);
    autoQuote->SetEnabled(true);
    // All the hidden fields share the rectangle of row 3. They overlap each other and the buttons'
    // area, which does not show because they are made invisible.
    const auto hidden = [&](int32_t id, const char* text, int32_t format) {
        ValueField* field = AddValue(*list, id, FT_STRING, "", 3, format);
        field->SetStringValue(text);
        field->SetVisible(false);
    };
    hidden(kCaptionField, kButtonsStatusText, kButtonsStatusCode);
    hidden(kUserActionsField, kButtonsUserActions, 0);
    hidden(kDescriptionField, kButtonsDescription, 0);
    return list;
}

// The id is padded to at least four digits and longer ids are kept whole: screen 12 in version 3
// gives Screen0012_v3.sif. Even two full-length negative numbers need only 35 characters with the
// terminator, so 64 is ample.
std::string FileName(int32_t screenId, int32_t version) {
    char name[64];
    std::snprintf(name, sizeof name, "Screen%.4d_v%d.sif", screenId, version);
    return name;
}

namespace {

// Returns an empty vector if either storing the fields or streaming the interface fails. An empty
// stamp is allowed and skipped.
std::vector<uint8_t> SaveInterface(FieldList& fields, const std::function<void(KQInterface&)>& stamp) {
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&fields, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    if (!peers->StoreAllTo(iface.get(), nullptr))
        return {};
    peers.reset();
    // Stamping comes after the peers have stored, so they cannot overwrite what it sets, and
    // before streaming, so that it reaches the bytes.
    if (stamp)
        stamp(*iface);
    BufferStream stream(0, true);
    if (!iface->SaveToStream(&stream, -1))
        return {};
    // The bytes are copied into the vector while the stream that supplied the pointer is still
    // alive.
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

} // namespace

std::vector<uint8_t> SaveInterfaceFile(FieldList& fields, int32_t screenId, int32_t version) {
    return SaveInterfaceFile(fields, screenId, version, nullptr);
}

std::vector<uint8_t> SaveInterfaceFile(FieldList& fields, int32_t screenId, int32_t version,
                                       const std::function<void(KQInterface&)>& extra) {
    // The extra callback runs last, so it can add properties or replace the number and version
    // just set.
    return SaveInterface(fields, [&](KQInterface& iface) {
        iface.SetNumber(screenId);
        iface.SetInt(KQInterfaceList::kVersionField, KQInterfaceList::kVersionProperty, version);
        if (extra)
            extra(iface);
    });
}

// Saves without stamping, so number and version stay as the peers and BuildInterface left them.
std::vector<uint8_t> SaveInterfaceFile(FieldList& fields) {
    return SaveInterface(fields, nullptr);
}

// Stops at the first screen that fails and leaves the files already written in place. The folder
// must exist, since opening a file stream does not create directories; a file of the same name is
// overwritten.
bool WriteAll(const std::string& folder) {
    for (const Screen& screen : All()) {
        std::unique_ptr<FieldList> fields = screen.build();
        const std::vector<uint8_t> bytes = SaveInterfaceFile(*fields, screen.screenId, screen.version);
        // Binary mode keeps Windows from expanding newline bytes inside the data.
        std::ofstream file(folder + "/" + FileName(screen.screenId, screen.version), std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // A failed open also shows up here, because it puts the stream in a failed state and the
        // write then does nothing.
        if (bytes.empty() || !file)
            return false;
    }
    return true;
}

} // namespace TheTovrik::testing::FixtureScreens

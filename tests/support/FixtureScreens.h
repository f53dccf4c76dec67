#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
class FieldList;
class KQInterface;
}

namespace TheTovrik::testing {

// The screens the scripted server serves, built in code through the field classes and saved as
// interface files through the interface peers, so that a screen file and the fields a client
// builds from it come from the same classes the workstation uses.
namespace FixtureScreens {

inline constexpr int32_t kQuoteScreen = 42;
inline constexpr int32_t kBlotterScreen = 43;
inline constexpr int32_t kGridScreen = 44;
inline constexpr int32_t kControlsScreen = 45;
inline constexpr int32_t kChartScreen = 46;
inline constexpr int32_t kButtonsScreen = 47;
// A screen of many value fields for the update benchmarks; not among All().
inline constexpr int32_t kWideQuoteScreen = 48;
// The grid screen's grid as the source of a Show/Hide Fields action the screen owns: the
// workstation asks the grid's updates without its value group. Not among All(); its file is
// served from a folder of its own (ActionGridFolder).
inline constexpr int32_t kActionGridScreen = 49;
inline constexpr int32_t kVersion = 1;

// Field ids of the quote screen.
inline constexpr int32_t kBidField = 10;
inline constexpr int32_t kAskField = 11;
inline constexpr int32_t kLastField = 12;
inline constexpr int32_t kVolumeField = 13;
inline constexpr int32_t kTradeDateField = 14;
inline constexpr int32_t kCurrencyField = 15;
// Field ids of the blotter screen.
inline constexpr int32_t kFrameField = 20;
inline constexpr int32_t kHeadingField = 21;
inline constexpr int32_t kRuleField = 22;
inline constexpr int32_t kOrderCountField = 23;
inline constexpr int32_t kNotionalField = 24;
inline constexpr int32_t kNoteField = 25;
inline constexpr int32_t kTicketField = 26;
// The grid of the grid screen: an instrument name, bid and ask as doubles, a size as an integer,
// the numbers right-aligned.
inline constexpr int32_t kGridField = 30;
inline constexpr int kGridRows = 8;
inline constexpr int kGridCols = 4;
// Field ids of the controls screen.
inline constexpr int32_t kTabField = 40;
inline constexpr int32_t kEditField = 41;
inline constexpr int32_t kComboBoxField = 42;
inline constexpr int32_t kTimerField = 43;
inline constexpr int32_t kBrowserField = 44;
inline constexpr int32_t kComboListField = 45;
// The chart screen: one chart of a price and a volume series.
inline constexpr int32_t kChartField = 50;
// Field ids of the buttons screen; the cycle button shares the list field's items.
inline constexpr int32_t kTenorListField = 60;
inline constexpr int32_t kTenorCycleField = 61;
inline constexpr int32_t kSendButtonField = 62;
inline constexpr int32_t kAutoToggleField = 63;
// The buttons screen's status, which its frame shows in a caption button that opens the image
// status window: the code (the caption field's format: a warning) and text, the user actions, and
// a description the user may change there. Hidden fields of the ids the workstation gives these
// meanings.
inline constexpr int32_t kCaptionField = 99999999;
inline constexpr int32_t kUserActionsField = 99999991;
inline constexpr int32_t kDescriptionField = 99999996;
inline constexpr int32_t kButtonsStatusCode = 200;
inline constexpr const char* kButtonsStatusText = "Quotes delayed";
inline constexpr const char* kButtonsUserActions = "Tenor set to 1M";
inline constexpr const char* kButtonsDescription = "Desk buttons";
// The wide quote screen: 200 value fields, ids from 1000, alternately price and integer.
inline constexpr int32_t kWideFirstField = 1000;
inline constexpr int kWideFieldCount = 200;

struct Screen {
    int32_t screenId;
    int32_t version;
    // Builds the screen's fields; the list's title is the screen's name.
    std::unique_ptr<FieldList> (*build)();
    // Sets on a running image's fields what a definition does not carry; none for most screens.
    void (*prepare)(FieldList&) = nullptr;
};

// The screens above, then the input screens (support/InputScreens.h).
std::vector<Screen> All();

// Value fields with titles and formats.
std::unique_ptr<FieldList> BuildQuoteScreen();
// A frame with a caption and a rule, value fields and a binary field.
std::unique_ptr<FieldList> BuildBlotterScreen();
// One grid field of typed columns with its cells filled.
std::unique_ptr<FieldList> BuildGridScreen();
// The same grid (Pair, Bid, Ask, Size) at another size: `rows` rows named by `name`, bid
// 1 + row/8, ask 1.0625 + row/8, size 1000 (row + 1).
std::unique_ptr<FieldList> BuildPairGridScreen(int32_t screen, const char* title, int width, int height, int rows,
                                               const std::function<std::string(int)>& name);

// One field of each window-control class: tabs, an edit box, a combo box, a count-down and a
// browser without an address; and a combo list, which paints itself and opens its editor.
std::unique_ptr<FieldList> BuildControlsScreen();

// One chart field whose chart, a line plot of prices and volumes over two axes, is loaded by the
// chart engine from its stored form.
std::unique_ptr<FieldList> BuildChartScreen();
// The chart's series, as the chart screen shows them.
const std::vector<double>& ChartPrices();
const std::vector<double>& ChartVolumes();

// A list field, a cycle button sharing its items, a push and a toggle button, all with titles.
std::unique_ptr<FieldList> BuildButtonsScreen();

// The interface file of the action grid screen, the view action laid on the grid's element.
std::vector<uint8_t> SaveActionGridScreen();
// "action-grid": the fixture folder, beside "screens", that holds the action grid screen's file
// alone, for a server started with it as its screen folder.
inline constexpr const char* kActionGridFolder = "action-grid";

// kWideFieldCount value fields in four columns; even offsets from kWideFirstField are prices,
// odd ones integers.
std::unique_ptr<FieldList> BuildWideQuoteScreen();

// "Screen0042_v1.sif": the name a client's loader looks for.
std::string FileName(int32_t screenId, int32_t version);
// The interface file of a field list as screen `screenId`, version `version`; empty on failure.
std::vector<uint8_t> SaveInterfaceFile(FieldList& fields, int32_t screenId, int32_t version);
// The same with what the fields do not carry laid on the interface before it is written: the
// elements' view actions, say.
std::vector<uint8_t> SaveInterfaceFile(FieldList& fields, int32_t screenId, int32_t version,
                                       const std::function<void(KQInterface&)>& extra);
// The same with neither number nor version: a bare screen definition.
std::vector<uint8_t> SaveInterfaceFile(FieldList& fields);
// Writes every fixture screen into the folder; false at the first file that cannot be written.
bool WriteAll(const std::string& folder);

} // namespace FixtureScreens

} // namespace TheTovrik::testing

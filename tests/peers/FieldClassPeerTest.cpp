/*
 * Drives many field classes through their peers and compares exact bytes, properties and peer
 * types. The table-driven test builds a definition, loads it into a field list and saves it back,
 * then applies one network record and sends it again; both outputs must equal their inputs.
 * Smaller fixtures cover what a table row does not show, such as defaults left out of a store,
 * partial against full loads, and a list peer put on a field of another class. The last test asks
 * the creators for the peers of many type codes and compares their exact classes.
 */
#include "PeerTestSupport.h"
#include "fields/ArrowAndDoubleField.h"
#include "fields/BasisField.h"
#include "fields/ButtonField.h"
#include "fields/ComboBoxField.h"
#include "fields/ComboField.h"
#include "fields/DynamicListField.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/ElapsedTimeField.h"
#include "fields/ListField.h"
#include "fields/SpinButtonField.h"
#include "fields/TermField.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "util/KQMarket.h"
#include "peers/ArrowAndDoubleFieldInterfaceIOPeer.h"
#include "peers/ArrowAndDoubleFieldNetworkIOPeer.h"
#include "peers/ArrowAndDoubleFieldPropertyPeer.h"
#include "peers/ArrowFieldInterfaceIOPeer.h"
#include "peers/BasisFieldInterfaceIOPeer.h"
#include "peers/BasisFieldPropertyPeer.h"
#include "peers/ButtonFieldInterfaceIOPeer.h"
#include "peers/ButtonFieldPropertyPeer.h"
#include "peers/ChartFieldInterfaceIOPeer.h"
#include "peers/ChartFieldNetworkIOPeer.h"
#include "peers/ChartFieldPropertyPeer.h"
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
#include "peers/CheckBoxFieldInterfaceIOPeer.h"
#include "peers/CheckBoxFieldNetworkIOPeer.h"
#include "peers/CheckboxFieldPropertyPeer.h"
#include "peers/ElapsedTimeFieldInterfaceIOPeer.h"
#include "peers/ElapsedTimeFieldNetworkIOPeer.h"
#include "peers/ElapsedTimeFieldPropertyPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldPropertyLists.h"
#include "peers/IndicatorFieldPropertyPeer.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/ListFieldInterfaceIOPeer.h"
#include "peers/ListFieldNetworkIOPeer.h"
#include "peers/ListFieldPropertyPeer.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/PopupButtonFieldInterfaceIOPeer.h"
#include "peers/SignalFieldInterfaceIOPeer.h"
#include "peers/SpinButtonFieldInterfaceIOPeer.h"
#include "peers/SpinButtonFieldNetworkIOPeer.h"
#include "peers/SpinButtonFieldPropertyPeer.h"
#include "peers/StringOverrideFieldInterfaceIOPeer.h"
#include "peers/StringOverrideFieldPropertyPeer.h"
#include "peers/TermFieldInterfaceIOPeer.h"
#include "peers/TermFieldPropertyPeer.h"
#include "peers/URLButtonFieldInterfaceIOPeer.h"
#include "peers/URLButtonFieldPropertyPeer.h"
#include "peers/ValueFieldInterfaceIOPeer.h"
#include "peers/ValueFieldNetworkIOPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace TheTovrik {
namespace {

using testing::BytesOf;
using testing::ByteStream;

constexpr int32_t kFieldClassScreenKind = 2;
constexpr int32_t kListId = 9;
// Record() puts this id into a single byte, so it has to stay small.
constexpr int32_t kClassFieldId = 5;

using Bytes = std::vector<uint8_t>;

// One class: the class's own properties of a definition, written in the order its interface peer
// stores them; what the loaded field must hold; one record of the class's groups and what it must
// change.
struct ClassCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    int32_t type;
    // Sets properties in the order of the store, because the saved bytes are compared with the
    // definition as a whole and a swapped pair would fail.
    std::function<void(KQInterface&)> classProperties;
    // Runs on the field as the definition left it, before the record changes it.
    std::function<void(const BaseField&)> checkLoaded;
    // Names the same bits as the mask at the head of recordBlock, for example bits 0 and 5 for
    // 0x21. The test sets it as the change flags before sending, so a mismatch would make the sent
    // bytes differ from the record.
    uint64_t recordMask;
    // Begins with the mask and goes on with the values of its groups; Record() adds the id and the
    // byte count in front. Small numbers take one byte, as 90 does with 0x5A. Larger ones take
    // more: 400 is 0x190 and becomes 0x81 0x90, and -1 becomes 0xF8 0xFF.
    Bytes recordBlock;
    std::function<void(const BaseField&)> checkUpdated;
    // The common groups some classes carry besides the ones every case writes.
    int32_t format = -1;
    // Null leaves the property out of the definition, as it also does for the items and the title.
    const char* toolTip = nullptr;
    // The items, which the list's registry writes after every peer.
    const char* listData = nullptr;
    // Buttons of some kinds have none.
    const char* title = "Bid";
    // The class's properties a store writes after the common ones.
    std::function<void(KQInterface&)> lateProperties = nullptr;
};

// A definition of one field with its class's properties and a few common ones, each unlike the
// class's default, all in the order a store writes them.
Bytes Definition(const ClassCase& c) {
    KQInterface iface(kFieldClassScreenKind, kListId);
    iface.AddField(0);
    // Element 0 describes the list itself, which is why the loaded list counts one field although
    // the definition has two elements.
    iface.SetInt(0, 0, FT_LISTROOT);
    iface.AddField(kClassFieldId);
    iface.SetInt(kClassFieldId, 0, c.type);
    iface.SetInt(kClassFieldId, 24, 10);
    // The class's properties stand between the type and the common ones; those that a store writes
    // later come through lateProperties.
    c.classProperties(iface);
    // A negative format means that the case has none. Zero is a real format, which the Term case
    // uses.
    if (c.format >= 0)
        iface.SetInt(kClassFieldId, 11, c.format);
    // The next four are left, top, width and height, so the loaded rectangle has its right edge at
    // 7 + 120 = 127 and its bottom edge at 9 + 30 = 39.
    iface.SetInt(kClassFieldId, 1, 7);
    iface.SetInt(kClassFieldId, 2, 9);
    iface.SetInt(kClassFieldId, 3, 120);
    iface.SetInt(kClassFieldId, 4, 30);
    if (c.title)
        iface.SetString(kClassFieldId, 8000, c.title);
    if (c.toolTip)
        iface.SetString(kClassFieldId, 8005, c.toolTip);
    iface.SetInt(kClassFieldId, 16, 5);
    iface.SetString(kClassFieldId, 8002, "Arial");
    if (c.lateProperties)
        c.lateProperties(iface);
    // The items have to come last, after even the late properties, to match the bytes of a store.
    if (c.listData)
        iface.SetString(kClassFieldId, 8003, c.listData);
    BufferStream stream(0, true);
    // A fatal assertion cannot be used in a function that returns a value, so a failed save is
    // noted here and the test goes on.
    EXPECT_TRUE(iface.SaveToStream(&stream, -1));
    return BytesOf(stream);
}

// Wraps the block into a complete message: field id, byte count, block, end mark. The Timer block
// 0x01 0x5A becomes 0x05 0x02 0x01 0x5A 0xF8 0xFF.
Bytes Record(const ClassCase& c) {
    // The count is a single byte, which is enough for these blocks, the longest being the 17 bytes
    // of the ComboBox case.
    Bytes record = {kClassFieldId, static_cast<uint8_t>(c.recordBlock.size())};
    record.insert(record.end(), c.recordBlock.begin(), c.recordBlock.end());
    // In the place of a next field id stands -1, which ends the message.
    record.insert(record.end(), {0xF8, 0xFF});
    return record;
}

class FieldClassPeerTest : public ::testing::TestWithParam<ClassCase> {};

// The order matters: the save must come before the record is loaded, since the record changes the
// field and the result would no longer match the definition.
TEST_P(FieldClassPeerTest, DefinitionAndRecordRoundTrip) {
    const ClassCase& c = GetParam();
    const Bytes definition = Definition(c);
    ByteStream in(definition);
    KQInterface iface(1, 0);
    ASSERT_TRUE(iface.LoadFromStream(&in));
    InterfaceIOPeerCreator creator;
    std::unique_ptr<FieldList> list = creator.BuildImage(&iface, false);
    // Both checks stop the test, because the next line would otherwise reach into a missing list
    // or a missing field.
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetFieldCount(), 1);
    BaseField& field = *list->GetFieldAt(0);
    EXPECT_EQ(field.GetType(), c.type);
    EXPECT_EQ(field.GetRect(), (platform::RECT{7, 9, 127, 39}));
    // A case without a title expects an empty one, not the default "Bid" of the table.
    EXPECT_EQ(field.GetTitle(), c.title ? c.title : "");
    EXPECT_EQ(field.GetForeColor(), 5);
    EXPECT_EQ(field.GetFontName(), "Arial");
    c.checkLoaded(field);

    BufferStream saved(0, true);
    ASSERT_TRUE(creator.SaveImage(&saved, list.get()));
    // Comparing all the bytes also covers the order of the properties and shows that nothing extra
    // was stored.
    EXPECT_EQ(BytesOf(saved), definition);

    NetworkIOPeerCreator network;
    // The same peers load the record and send it, so both directions use the same view of the
    // field.
    std::unique_ptr<FieldIOPeerList> peers = network.CreatePeerList(list.get());
    const Bytes record = Record(c);
    ByteStream received(record);
    ASSERT_TRUE(peers->LoadAll(&received, nullptr));
    c.checkUpdated(field);

    // Overwrites whatever flags the loads left behind. The store then sends just the groups of the
    // record, which is what makes the two byte strings comparable.
    field.GetChangeFlags() = FieldFlags(c.recordMask);
    BufferStream sent(0, true);
    ASSERT_TRUE(peers->StoreAll(&sent, nullptr));
    EXPECT_EQ(BytesOf(sent), record);
}

// The cast to a reference throws when the field is of another class, so a wrongly created field
// fails its case instead of being read as something else.
const ElapsedTimeField& Elapsed(const BaseField& field) {
    return dynamic_cast<const ElapsedTimeField&>(field);
}

const SpinButtonField& Spin(const BaseField& field) {
    return dynamic_cast<const SpinButtonField&>(field);
}

// Turns bit numbers into a mask, so that bits 0, 5 and 6 give 0x61.
uint64_t Bits(std::initializer_list<int> bits) {
    uint64_t mask = 0;
    for (const int bit : bits)
        mask |= uint64_t{1} << bit;
    return mask;
}

// The market list of a filter as a mapping writes it.
std::string MarketListText(int filter) {
    StringMapping markets(KQMarket::GetListText(filter).c_str());
    std::string text;
    markets.GetText(text);
    return text;
}

// Reads the items back as one text with bars between them. Like the helpers above, it throws for a
// field that is not a list.
std::string ListTextOf(const BaseField& field) {
    std::string text;
    dynamic_cast<const ListField&>(field).GetListText(text);
    return text;
}

// Members left out at the end of a row keep the defaults of the struct. A row that needs items but
// no format or tool tip therefore spells out -1 and nullptr to reach them.
const ClassCase kCases[] = {
    {"Edit",
     FT_EDIT,
     [](KQInterface& i) {
         // The value type 0 is the integer one, so the value is given as property 22 and read back
         // with GetIntValue().
         i.SetInt(kClassFieldId, 56, 0);
         i.SetInt(kClassFieldId, 57, 0x1004);
         i.SetInt(kClassFieldId, 22, 42);
     },
     [](const BaseField& f) {
         EXPECT_EQ(f.GetValueType(), BaseField::kValueInteger);
         EXPECT_EQ(f.GetControlStyle(), 0x1004);
         EXPECT_EQ(f.GetIntValue(), 42);
     },
     // From the top: the value type 0, the style 128, then the value 7.
     Bits({0, 36, 39}),
     {0xFE, 0x80, 0x90, 0x00, 0x00, 0x00, 0x01, 0x00, 0x80, 0x80, 0x07},
     [](const BaseField& f) {
         // A mask wider than 32 bits starts with 0xFE. Bits 36 and 39 make the upper half 0x90,
         // coded as 0x80 0x90, and the lower half follows as the four plain bytes 00 00 00 01. The
         // style 128 takes two bytes as well, 0x80 0x80.
         EXPECT_EQ(f.GetControlStyle(), 128);
         EXPECT_EQ(f.GetIntValue(), 7);
     }},
    {"ComboBox",
     FT_COMBOBOXCONTROL,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 2); },
     [](const BaseField& f) {
         // In the items "A=1|B" the second has no number of its own and gets the one after its
         // neighbour's, so the value 2 selects "B".
         EXPECT_EQ(f.GetIntValue(), 2);
         EXPECT_EQ(f.GetText(), "B");
     },
     // No item: -1, then the free text; the filter; the style 2.
     Bits({0, 29, 36}),
     {0xFE, 0x10, 0x20, 0x00, 0x00, 0x01, 0xF8, 0xFF, 0x04, 'S', 'w', 'a', 'p', 0x02, 'A', '*', 0x02},
     [](const BaseField& f) {
         // Bit 0 carries two things here, the -1 and then the text with its length 4 in front.
         // Three bits are set, yet four values follow the mask.
         EXPECT_EQ(f.GetIntValue(), -1);
         EXPECT_STREQ(f.GetStringValue(), "Swap");
         EXPECT_EQ(f.GetText(), "Swap");
         EXPECT_STREQ(dynamic_cast<const ComboBoxField&>(f).GetFilterString(), "A*");
         EXPECT_EQ(f.GetControlStyle(), 2);
     },
     -1,
     nullptr,
     "A=1|B"},
    {"ComboList",
     FT_COMBOLIST,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, -1); },
     [](const BaseField& f) {
         // With -1 no item is selected, and the text comes from property 8001, which this class
         // stores after the common properties together with the filter.
         EXPECT_EQ(f.GetIntValue(), -1);
         EXPECT_EQ(f.GetText(), "Own");
         EXPECT_STREQ(dynamic_cast<const ComboField&>(f).GetFilterString(), "[A-Z][0-9]*");
     },
     // No item: -1, then the free text; the filter.
     Bits({0, 29}),
     {0xFA, 0x20, 0x00, 0x00, 0x01, 0xF8, 0xFF, 0x03, 'C', '1', '2', 0x02, 'C', '*'},
     [](const BaseField& f) {
         // The mask with bits 0 and 29 fits into 32 bits, so it is 0xFA and four bytes. As with
         // the combo box, the free text travels in the group of bit 0.
         EXPECT_EQ(f.GetIntValue(), -1);
         EXPECT_STREQ(f.GetStringValue(), "C12");
         EXPECT_EQ(f.GetText(), "C12");
         EXPECT_STREQ(dynamic_cast<const ComboField&>(f).GetFilterString(), "C*");
     },
     -1,
     nullptr,
     "A=1|B",
     "Bid",
     [](KQInterface& i) {
         i.SetString(kClassFieldId, 8001, "Own");
         i.SetString(kClassFieldId, 8004, "[A-Z][0-9]*");
     }},
    {"Timer",
     FT_TIMERCONTROL,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 45); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 45); },
     // The seconds alone.
     Bits({0}),
     {0x01, 0x5A},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 90); }},
    {"List",
     FT_LIST,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) {
         // These items carry no numbers and count from 0, so the value 1 is the second one.
         EXPECT_EQ(f.GetIntValue(), 1);
         EXPECT_EQ(f.GetText(), "B");
     },
     // The value 0, the items "X|Y", the default string "?".
     Bits({0, 5, 6}),
     {0x61, 0x00, 0x03, 'X', '|', 'Y', 0x01, '?'},
     [](const BaseField& f) {
         // The record replaces value and items together, so the value 0 has to be looked up in the
         // new items and gives "X".
         EXPECT_EQ(ListTextOf(f), "X|Y");
         EXPECT_EQ(dynamic_cast<const ListField&>(f).GetDefaultString(), "?");
         EXPECT_EQ(f.GetText(), "X");
     },
     -1,
     nullptr,
     "A|B"},
    {"ToggleButton3D",
     FT_3DTOGGLEBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 1); },
     Bits({0}),
     {0x01, 0x00},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 0); },
     -1,
     nullptr,
     "Bid"},
    {"CycleButton",
     FT_CYCLEBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 20); },
     [](const BaseField& f) { EXPECT_EQ(f.GetText(), "B"); },
     Bits({0}),
     {0x01, 0x0A},
     [](const BaseField& f) { EXPECT_EQ(f.GetText(), "A"); },
     -1,
     nullptr,
     "A=10|B=20",
     nullptr},
    {"SelectButton",
     FT_SELECTBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) { EXPECT_TRUE(dynamic_cast<const ButtonField&>(f).IsSelected()); },
     Bits({0}),
     {0x01, 0x00},
     [](const BaseField& f) { EXPECT_FALSE(dynamic_cast<const ButtonField&>(f).IsSelected()); },
     1,
     nullptr,
     "A|B",
     nullptr},
    {"PushButton",
     FT_PUSHBUTTON,
     [](KQInterface&) {},
     [](const BaseField& f) { EXPECT_EQ(dynamic_cast<const ButtonField&>(f).GetCaptionLines().size(), 1u); },
     Bits({0}),
     {0x01, 0x00},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 0); },
     -1,
     nullptr,
     "OK",
     "OK"},
    {"ToggleButton",
     FT_TOGGLEBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) { EXPECT_TRUE(dynamic_cast<const ButtonField&>(f).IsSelected()); },
     Bits({0}),
     {0x01, 0x00},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 0); },
     -1,
     nullptr,
     "On air",
     "On air"},
    {"CommandButton",
     FT_COMMANDBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 3); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 3); },
     Bits({0}),
     {0x01, 0x05},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 5); },
     -1,
     nullptr,
     "Run",
     "Run"},
    {"Term",
     FT_TERM,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 63); },
     [](const BaseField& f) {
         // The format 0 is set in the definition for this case, so the check covers a zero that
         // was really stored and loaded.
         EXPECT_EQ(f.GetIntValue(), 63);
         EXPECT_EQ(f.GetFormat(), 0);
     },
     Bits({0}),
     {0x01, 0x21},
     [](const BaseField& f) {
         // The byte 0x21 is 33, which the field reads as unit 3 and count 3.
         EXPECT_EQ(dynamic_cast<const TermField&>(f).GetTermUnit(), 3);
         EXPECT_EQ(dynamic_cast<const TermField&>(f).GetTermCount(), 3);
     },
     0},
    {"Signal",
     FT_SIGNAL,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, -3); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), -3); },
     Bits({0}),
     {0x01, 0x02},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 2); }},
    {"Arrow",
     FT_ARROW,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, -1); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), -1); },
     Bits({0, 1}),
     // The value, then the State: not available.
     {0x03, 0x01, 0x02},
     [](const BaseField& f) {
         // The mask 0x03 joins the value with the state in one record, the lower bit first.
         EXPECT_EQ(f.GetIntValue(), 1);
         EXPECT_EQ(f.GetState(), BaseField::kStateNotAvailable);
     }},
    {"ArrowAndDouble",
     FT_ARROWANDDOUBLE,
     [](KQInterface& i) {
         // This class keeps two values side by side, an integer and a double, and each has its own
         // property.
         i.SetInt(kClassFieldId, 22, 2);
         i.SetDouble(kClassFieldId, 2000, 1.5);
     },
     [](const BaseField& f) {
         EXPECT_EQ(f.GetIntValue(), 2);
         EXPECT_EQ(f.GetDoubleValue(), 1.5);
     },
     Bits({0, 5}),
     {0x21, 0x02, 0xF8, 0xFE},
     [](const BaseField& f) {
         // The double goes first, under bit 0, and a whole number such as 2.0 takes just the byte
         // 0x02. The integer -2 follows under bit 5 as 0xF8 0xFE.
         EXPECT_EQ(f.GetDoubleValue(), 2.0);
         EXPECT_EQ(f.GetIntValue(), -2);
     }},
    {"ElapsedTime",
     FT_ELAPSEDTIME,
     [](KQInterface& i) {
         // One integer packs three settings: 3 * 100000000 + 300 * 10000 + 120 holds the display
         // mask 3, the red threshold 300 and the yellow threshold 120.
         i.SetInt(kClassFieldId, 22, 303000120);
         i.SetString(kClassFieldId, 8001, "Late");
         i.SetDouble(kClassFieldId, 2000, 100.0);
     },
     [](const BaseField& f) {
         EXPECT_EQ(Elapsed(f).GetDisplayMask(), 3);
         EXPECT_EQ(Elapsed(f).GetRedThreshold(), 300);
         EXPECT_EQ(Elapsed(f).GetYellowThreshold(), 120);
         EXPECT_STREQ(f.GetStringValue(), "Late");
         EXPECT_EQ(f.GetDoubleValue(), 100.0);
         EXPECT_EQ(f.GetToolTip(), "Age");
     },
     // Yellow 90, red 400, the message as a short string, display mask 5.
     Bits({5, 6, 29, 30}),
     {0xFA, 0x60, 0x00, 0x00, 0x60, 0x5A, 0x81, 0x90, 0x02, 'H', 'i', 0x05},
     [](const BaseField& f) {
         // On the network the settings are separate groups, unlike the packed number of the
         // definition, and 400 is sent as 0x81 0x90.
         EXPECT_EQ(Elapsed(f).GetYellowThreshold(), 90);
         EXPECT_EQ(Elapsed(f).GetRedThreshold(), 400);
         EXPECT_STREQ(f.GetStringValue(), "Hi");
         EXPECT_EQ(Elapsed(f).GetDisplayMask(), 5);
         // The record has no group for the tool tip, so the one from the definition must still be
         // there.
         EXPECT_EQ(f.GetToolTip(), "Age");
     },
     -1,
     "Age"},
    {"CheckBox",
     FT_CHECKBOX,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 1); },
     Bits({0, 4}),
     // Unchecked, then hidden.
     {0x11, 0x00, 0x00},
     [](const BaseField& f) {
         // The mask 0x11 sets bits 0 and 4, and the two zero bytes are their values in that order.
         EXPECT_EQ(f.GetIntValue(), 0);
         EXPECT_FALSE(f.IsVisible());
     }},
    {"SpinButton",
     FT_SPINCONTROL,
     [](KQInterface& i) {
         // The type 11 makes the spin button hold doubles, so its value is given as property 2000
         // and not as 22.
         i.SetInt(kClassFieldId, 56, 11);
         i.SetDouble(kClassFieldId, 2000, 2.5);
         i.SetDouble(kClassFieldId, 2001, 1.0);
         i.SetDouble(kClassFieldId, 2002, 10.0);
         i.SetDouble(kClassFieldId, 2003, 0.5);
     },
     [](const BaseField& f) {
         EXPECT_EQ(Spin(f).GetDataType(), SpinButtonField::kDouble);
         EXPECT_EQ(f.GetDoubleValue(), 2.5);
         EXPECT_EQ(Spin(f).GetMinDouble(), 1.0);
         EXPECT_EQ(Spin(f).GetMaxDouble(), 10.0);
         EXPECT_EQ(Spin(f).GetStepDouble(), 0.5);
     },
     // Value 3, step 1, range 0 to 20, then the data type.
     Bits({0, 29, 34, 35, 39}),
     {0xFE, 0x80, 0x8C, 0x20, 0x00, 0x00, 0x01, 0x03, 0x01, 0x00, 0x14, 0x0B},
     [](const BaseField& f) {
         // The groups run from the lowest bit up: value 3, step 1, minimum 0, maximum 20 (0x14)
         // and the data type 11 (0x0B). The field is already a double one from the definition, so
         // the values are read as doubles.
         EXPECT_EQ(f.GetDoubleValue(), 3.0);
         EXPECT_EQ(Spin(f).GetStepDouble(), 1.0);
         EXPECT_EQ(Spin(f).GetMinDouble(), 0.0);
         EXPECT_EQ(Spin(f).GetMaxDouble(), 20.0);
     }},
    {"RadioButton",
     FT_RADIOBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 1); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 1); },
     Bits({0}),
     {0x01, 0x00},
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 0); }},
    {"Basis",
     FT_BASIS,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 6301); },
     [](const BaseField& f) { EXPECT_EQ(f.GetIntValue(), 6301); },
     Bits({0}),
     {0x01, 0x98, 0x9E},
     [](const BaseField& f) {
         // The bytes 0x98 0x9E are 0x189E without the length bit, which is 6302, and the field
         // takes the day count 2 from that number.
         EXPECT_EQ(f.GetIntValue(), 6302);
         EXPECT_EQ(dynamic_cast<const BasisField&>(f).GetDayCount(), 2);
     }},
    {"StringOverride",
     FT_STRINGOVERRIDE,
     [](KQInterface& i) { i.SetString(kClassFieldId, 8001, "1=One|2=Two"); },
     [](const BaseField& f) {
         // The string holds the table of overrides and the number is a separate value, which is
         // still 0 because the definition gives none.
         EXPECT_STREQ(f.GetStringValue(), "1=One|2=Two");
         EXPECT_EQ(f.GetDoubleValue(), 0.0);
     },
     Bits({0}),
     {0x01, 0x02},
     [](const BaseField& f) { EXPECT_EQ(f.GetDoubleValue(), 2.0); }},
    {"DoubleButton",
     FT_DOUBLEBUTTON,
     [](KQInterface& i) { i.SetDouble(kClassFieldId, 2000, 2.5); },
     [](const BaseField& f) {
         // The caption is made from the field's own text, as one line, and needs neither a title
         // nor items.
         EXPECT_EQ(f.GetDoubleValue(), 2.5);
         EXPECT_EQ(dynamic_cast<const ButtonField&>(f).GetCaptionLines(), std::vector<std::string>{f.GetText()});
     },
     // The value as a double.
     Bits({0}),
     {0x01, 0x03},
     [](const BaseField& f) { EXPECT_EQ(f.GetDoubleValue(), 3.0); },
     -1,
     nullptr,
     nullptr,
     nullptr},
    {"PopupButton",
     FT_POPUPBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 2); },
     [](const BaseField& f) {
         // The text is the part before the separator and does not follow the value: "Pick" is
         // shown at the value 2.
         EXPECT_EQ(f.GetIntValue(), 2);
         EXPECT_EQ(f.GetText(), "Pick");
     },
     // The value 1, the items "X|Y", the default string "?".
     Bits({0, 5, 6}),
     {0x61, 0x01, 0x03, 'X', '|', 'Y', 0x01, '?'},
     [](const BaseField& f) {
         // New items also replace the title, and the text becomes their first part, "X".
         EXPECT_EQ(f.GetTitle(), "X|Y");
         EXPECT_EQ(f.GetText(), "X");
         EXPECT_EQ(f.GetIntValue(), 1);
     },
     -1,
     nullptr,
     "Pick~Choose",
     "Pick~Choose"},
    {"DynamicPopupButton",
     FT_DYNAMICPOPUPBUTTON,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 60, 300); },
     [](const BaseField& f) {
         // Only the id of the other field is kept, so the definition can be loaded without a field
         // 300 in the list.
         EXPECT_EQ(dynamic_cast<const DynamicPopupButtonField&>(f).GetPopupButtonFieldId(), 300);
     },
     // The popup button 12, then the state 2.
     Bits({5, 6}),
     {0x60, 0x0C, 0x02},
     [](const BaseField& f) {
         // The mask 0x60 has no bit 0, so the record carries no value and starts with the id 12.
         const auto& button = dynamic_cast<const DynamicPopupButtonField&>(f);
         EXPECT_EQ(button.GetPopupButtonFieldId(), 12);
         EXPECT_EQ(button.GetPopupState(), DynamicPopupButtonField::kPrepared);
     },
     -1,
     nullptr,
     "Go",
     "Go"},
    {"DynamicList",
     FT_DYNAMICLIST,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 4); },
     [](const BaseField& f) {
         // The format of the definition doubles as the id of the list, so the single 42 must show
         // up in both getters.
         const auto& field = dynamic_cast<const DynamicListField&>(f);
         EXPECT_EQ(field.GetIntValue(), 4);
         EXPECT_EQ(field.GetListDataId(), 42);
         EXPECT_EQ(field.GetFormat(), 42);
         EXPECT_EQ(field.GetDefaultString(), "none");
     },
     // The value 3, the list 7, the default string "x".
     Bits({0, 5, 6}),
     {0x61, 0x03, 0x07, 0x01, 'x'},
     [](const BaseField& f) {
         // For this class the group of bit 5 carries the list's id as a number, where other list
         // classes carry the items as text.
         const auto& field = dynamic_cast<const DynamicListField&>(f);
         EXPECT_EQ(field.GetIntValue(), 3);
         EXPECT_EQ(field.GetListDataId(), 7);
         EXPECT_EQ(field.GetDefaultString(), "x");
     },
     42,
     nullptr,
     nullptr,
     "Bid",
     [](KQInterface& i) { i.SetString(kClassFieldId, 8001, "none"); }},
    {"Currency",
     FT_CURRENCY,
     [](KQInterface& i) { i.SetInt(kClassFieldId, 22, 21); },
     [](const BaseField& f) {
         // The definition stores no items. They follow from the format 2, which serves as the
         // filter of the market list.
         EXPECT_EQ(f.GetIntValue(), 21);
         EXPECT_EQ(f.GetFormat(), 2);
         EXPECT_EQ(ListTextOf(f), MarketListText(2));
     },
     // The value 11; the items' group carries nothing; the default string "?".
     Bits({0, 5, 6}),
     {0x61, 0x0B, 0x01, '?'},
     [](const BaseField& f) {
         // The mask announces three groups, but the one for the items has no bytes, so the default
         // string comes right after the value 11. A peer that read items there would take the "?"
         // for them.
         EXPECT_EQ(f.GetIntValue(), 11);
         EXPECT_EQ(ListTextOf(f), MarketListText(2));
         EXPECT_EQ(dynamic_cast<const ListField&>(f).GetDefaultString(), "?");
     },
     2},
};

// Each case appears under its own name, so a failure points to the class and not to a row number.
INSTANTIATE_TEST_SUITE_P(Classes, FieldClassPeerTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClassCase>& info) { return info.param.name; });

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// The list is shared by the loads and stores of a test, while the peers are made anew for each, so
// a field has to be in the list before Load() or Store() is called.
class ClassInterfacePeerTest : public ::testing::Test {
protected:
    void Load(KQInterface& iface, bool partial) {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        peers->SetPartialLoad(partial);
        // A failure here leaves Load() but not the test that called it.
        ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    }
    // Returns a fresh interface, so a property that is missing from it was left out by this store
    // and not by an earlier one.
    std::unique_ptr<KQInterface> Store() {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
        EXPECT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
        return iface;
    }
    // Holds the type and nothing else, so every other property counts as absent until a test sets
    // it.
    static KQInterface Element(int32_t type) {
        KQInterface iface(kFieldClassScreenKind, kListId);
        iface.AddField(kClassFieldId);
        iface.SetInt(kClassFieldId, 0, type);
        return iface;
    }

    FieldList list{kListId};
    InterfaceIOPeerCreator creator;
};

TEST_F(ClassInterfacePeerTest, ElapsedTimeSettingsOfZeroReadAsTheDefaults) {
    auto* field = new ElapsedTimeField(kClassFieldId, &list);
    // The three values differ from the defaults, so the checks below can only pass if the load
    // really sets them.
    field->SetYellowThreshold(1);
    field->SetRedThreshold(2);
    field->SetDisplayMask(0);
    KQInterface iface = Element(FT_ELAPSEDTIME);
    // A packed 0 has three zero parts, and each of them reads as the default: 60, 300 and 7.
    iface.SetInt(kClassFieldId, 22, 0);
    Load(iface, false);
    EXPECT_EQ(field->GetYellowThreshold(), 60);
    EXPECT_EQ(field->GetRedThreshold(), 300);
    EXPECT_EQ(field->GetDisplayMask(), 7);

    // A partial load applies only the parts unlike the defaults.
    field->SetRedThreshold(500);
    // The parts are mask 7, red 300 and yellow 120. The first two equal the defaults and are
    // skipped, so the red threshold keeps its 500 and only the yellow one changes.
    iface.SetInt(kClassFieldId, 22, 703000120);
    Load(iface, true);
    EXPECT_EQ(field->GetYellowThreshold(), 120);
    EXPECT_EQ(field->GetRedThreshold(), 500);

    field->SetRedThreshold(300);
    field->SetYellowThreshold(60);
    field->SetDisplayMask(3);
    // As soon as one part differs, all three are written: 3 * 100000000 + 300 * 10000 + 60.
    EXPECT_EQ(Store()->GetIntOr(kClassFieldId, 22, -1), 303000060);
    field->SetDisplayMask(7);
    // With all three at their defaults the property is left out, which a later full load reads as
    // the defaults again.
    EXPECT_FALSE(Store()->HasProperty(kClassFieldId, 22));
}

TEST_F(ClassInterfacePeerTest, AnIntegerSpinStoresItsRangeAndStepAsDoubles) {
    auto* field = new SpinButtonField(kClassFieldId, &list, FT_SPINCONTROL);
    std::unique_ptr<KQInterface> stored = Store();
    // A new spin button stores none of the six, so those found further down come from the calls in
    // between.
    for (const int32_t property : {56, 22, 2000, 2001, 2002, 2003})
        EXPECT_FALSE(stored->HasProperty(kClassFieldId, property)) << property;

    // The setters take integers, but the properties 2001 to 2003 hold doubles whatever the data
    // type is.
    field->SetMinInt(5);
    field->SetMaxInt(50);
    field->SetStepInt(5);
    stored = Store();
    double value = 0.0;
    EXPECT_TRUE(stored->GetDouble(kClassFieldId, 2001, &value));
    EXPECT_EQ(value, 5.0);
    EXPECT_TRUE(stored->GetDouble(kClassFieldId, 2002, &value));
    EXPECT_EQ(value, 50.0);
    EXPECT_TRUE(stored->GetDouble(kClassFieldId, 2003, &value));
    EXPECT_EQ(value, 5.0);
    // The value 5 the lower range raised it to.
    EXPECT_EQ(stored->GetIntOr(kClassFieldId, 22, -1), 5);
}

TEST_F(ClassInterfacePeerTest, AComboBoxKeepsItsFreeTextOnlyWhileNoItemIsSelected) {
    KQInterface element = Element(FT_COMBOBOXCONTROL);
    element.SetInt(kClassFieldId, 22, -1);
    element.SetString(kClassFieldId, 8001, "Own");
    element.SetInt(kClassFieldId, 57, 2);
    // The constructor enters the field in the list, which is how the next lines find it again
    // without a pointer.
    new ComboBoxField(kClassFieldId, &list, FT_COMBOBOXCONTROL);
    Load(element, false);
    const BaseField& field = *list.GetFieldAt(0);
    EXPECT_EQ(field.GetIntValue(), -1);
    EXPECT_EQ(field.GetText(), "Own");
    EXPECT_EQ(field.GetControlStyle(), 2);

    std::unique_ptr<KQInterface> stored = Store();
    const char* text = nullptr;
    ASSERT_TRUE(stored->GetString(kClassFieldId, 8001, &text));
    EXPECT_STREQ(text, "Own");
    EXPECT_EQ(stored->GetIntOr(kClassFieldId, 57, -1), 2);

    // An empty free text is the same as none, so its property disappears from the store.
    list.GetFieldAt(0)->SetStringValue("");
    stored = Store();
    EXPECT_FALSE(stored->HasProperty(kClassFieldId, 8001));
}

TEST_F(ClassInterfacePeerTest, ACheckStateAbsentFromTheElementIsClearedOnlyByAFullLoad) {
    std::unique_ptr<BaseField> owned(BaseField::Create(FT_CHECKBOX, kClassFieldId, &list));
    // The list given to Create() already holds the field, so the pointer lets go of it at once to
    // avoid a second owner.
    BaseField* field = owned.release();
    field->SetIntValue(1);
    KQInterface iface = Element(FT_CHECKBOX);
    // The element has no check state. A partial load takes that as no change, and the 1 stays.
    Load(iface, true);
    EXPECT_EQ(field->GetIntValue(), 1);
    EXPECT_EQ(Store()->GetIntOr(kClassFieldId, 22, -1), 1);
    // A full load takes the same absence as the default 0, and since 0 is the default the next
    // store writes nothing.
    Load(iface, false);
    EXPECT_EQ(field->GetIntValue(), 0);
    EXPECT_FALSE(Store()->HasProperty(kClassFieldId, 22));
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

class ListPeerTest : public ::testing::Test {
protected:
    ButtonField* Button(int32_t id, int32_t type) {
        auto* button = new ButtonField(id, &list, type);
        // The field joins the list by being constructed with it, so the returned pointer is just
        // for access.
        button->GetChangeFlags().Clear();
        // The flags raised while building the button are cleared, so that those found later come
        // from the test itself.
        return button;
    }
    std::unique_ptr<KQInterface> Store(bool storeAll = false) {
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
        // With this set, properties are written even when they hold their defaults; otherwise they
        // are left out.
        peers->SetStoreAllProperties(storeAll);
        std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
        EXPECT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
        return iface;
    }

    FieldList list{kListId};
    InterfaceIOPeerCreator creator;
};

TEST_F(ListPeerTest, ButtonsStoreAgainstTheDefaultsOfTheirKind) {
    ButtonField* toggle = Button(1, FT_TOGGLEBUTTON);
    ButtonField* cycle = Button(2, FT_CYCLEBUTTON);
    ButtonField* command = Button(3, FT_COMMANDBUTTON);
    // The same justification counts differently by kind: -1 is the default of a toggle button but
    // not of a cycle button, and 0 is the default of a command button.
    toggle->SetJustify(-1);
    cycle->SetJustify(-1);
    command->SetJustify(0);
    std::unique_ptr<KQInterface> stored = Store();
    EXPECT_FALSE(stored->HasProperty(1, 5));
    // The fallback 99 cannot be mistaken for the stored -1, so a missing property would fail here.
    EXPECT_EQ(stored->GetIntOr(2, 5, 99), -1);
    EXPECT_FALSE(stored->HasProperty(3, 5));
    // Properties 3 and 4 are width and height, and none of the three kinds stores them while the
    // size is the default one.
    for (const int32_t id : {1, 2, 3}) {
        EXPECT_FALSE(stored->HasProperty(id, 3)) << id;
        EXPECT_FALSE(stored->HasProperty(id, 4)) << id;
    }

    // An element without size loads as a button of 100 by 25.
    FieldList loaded(kListId);
    auto iface = std::make_unique<KQInterface>(kFieldClassScreenKind, kListId);
    iface->AddField(7);
    iface->SetInt(7, 0, FT_PUSHBUTTON);
    std::unique_ptr<FieldList> built = creator.BuildImage(iface.get(), false);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->FindField(7)->GetRect(), (platform::RECT{0, 0, 100, 25}));
}

TEST_F(ListPeerTest, AStoreOfAllPropertiesWritesEveryListsItems) {
    auto* field = new ListField(1, &list);
    auto* empty = new ListField(2, &list);
    field->SetListText("A|B");
    std::unique_ptr<KQInterface> stored = Store(true);
    EXPECT_STREQ(stored->GetStringOr(1, 8003, nullptr), "A|B");
    // A null fallback tells an empty text that was stored from a property that is missing.
    EXPECT_STREQ(stored->GetStringOr(2, 8003, nullptr), "");
    (void)empty;
}

TEST_F(ListPeerTest, APartialLoadGivesTheFieldTheTextItFinds) {
    auto* field = new ListField(1, &list);
    field->SetListText("Old");
    field->GetChangeFlags().Clear();
    KQInterface iface(kFieldClassScreenKind, kListId);
    iface.AddField(1);
    iface.SetString(1, 8003, "X|Y|Z");
    // The second element exists but has no items, so a partial load must leave the items of its
    // field alone.
    iface.AddField(2);
    auto* untouched = new ListField(2, &list);
    untouched->SetListText("Kept");
    std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&list, false);
    peers->SetPartialLoad(true);
    // Otherwise the flags would be cleared at the end of the load, and the check for the changed
    // items below would find nothing.
    peers->SetClearChangesAfterLoad(false);
    ASSERT_TRUE(peers->LoadAllFrom(&iface, nullptr));
    ASSERT_NE(field->GetStringMapping(), nullptr);
    EXPECT_EQ(field->GetStringMapping()->GetRowCount(), 3);
    // The items have no numbers and count from 0, so the third row has the value 2.
    EXPECT_EQ(field->GetStringMapping()->GetValue(2), 2);
    EXPECT_TRUE(field->GetChangeFlags().Test(ListField::F_LISTDATA));
    std::string kept;
    untouched->GetListText(kept);
    EXPECT_EQ(kept, "Kept");
}

TEST_F(ListPeerTest, ARecordOfItemsForAnotherClassIsReadPast) {
    ValueField* other = new ValueField(1, &list, FT_INTEGER);
    auto* button = Button(2, FT_CYCLEBUTTON);
    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(&list);
    // The integer field's peer is swapped for a list peer, which still reads both strings.
    peers->RemovePeer(peers->FindPeer(1));
    auto listPeer = std::make_unique<ListFieldNetworkIOPeer>(other);
    // The owner is set while the pointer still holds the peer; after the move below it is empty.
    listPeer->SetOwnerList(peers.get());
    peers->AddPeer(std::move(listPeer));
    // Both blocks are five bytes long. The first has a mask of 0x60 and two strings of one letter
    // each, the second a mask of 0x20 and one string of three characters.
    const Bytes record = {0x01, 0x05, 0x60, 0x01, 'A', 0x01, 'B', // field 1: items and default string
                          0x02, 0x05, 0x20, 0x03, 'C', '|',  'D', // field 2: items
                          0xF8, 0xFF};
    ByteStream in(record);
    ASSERT_TRUE(peers->LoadAll(&in, nullptr));
    std::string items;
    button->GetListText(items);
    // The button gets its items only if the stream stands at the start of its record, so the
    // strings for the integer field must have been consumed without being applied.
    EXPECT_EQ(items, "C|D");
}

} // namespace
} // namespace TheTovrik

namespace TheTovrik {
namespace {

// Type descriptions cannot be copied, but they live as long as the program, so the table can hold
// references to them.
struct PeerClasses {
    int32_t type;
    const std::type_info& interfacePeer;
    const std::type_info& networkPeer;
    const std::type_info& propertyPeer;
};

TEST(ClassPeerCreatorTest, EachCodeGetsThePeersOfItsClass) {
    // The property lists are registered before the first property peer is created.
    FieldPropertyLists::RegisterResource();
    // Classes share peers where they need nothing special. The plain buttons have one interface
    // peer and the network peer of lists, while the double button uses the peers of simple values
    // for both.
    const PeerClasses table[] = {
        {FT_3DTOGGLEBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_LIST, typeid(ListFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ListFieldPropertyPeer)},
        {FT_TERM, typeid(TermFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(TermFieldPropertyPeer)},
        {FT_CYCLEBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_SELECTBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_PUSHBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_TOGGLEBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_SIGNAL, typeid(SignalFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(SignalFieldPropertyPeer)},
        {FT_ARROW, typeid(ArrowFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(ArrowFieldPropertyPeer)},
        {FT_CHART, typeid(ChartFieldInterfaceIOPeer), typeid(ChartFieldNetworkIOPeer),
         typeid(ChartFieldPropertyPeer)},
        {FT_ARROWANDDOUBLE, typeid(ArrowAndDoubleFieldInterfaceIOPeer),
         typeid(ArrowAndDoubleFieldNetworkIOPeer), typeid(ArrowAndDoubleFieldPropertyPeer)},
        {FT_ELAPSEDTIME, typeid(ElapsedTimeFieldInterfaceIOPeer), typeid(ElapsedTimeFieldNetworkIOPeer),
         typeid(ElapsedTimeFieldPropertyPeer)},
        {FT_COMMANDBUTTON, typeid(ButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_CHECKBOX, typeid(CheckBoxFieldInterfaceIOPeer), typeid(CheckBoxFieldNetworkIOPeer),
         typeid(CheckboxFieldPropertyPeer)},
        {FT_SPINCONTROL, typeid(SpinButtonFieldInterfaceIOPeer), typeid(SpinButtonFieldNetworkIOPeer),
         typeid(SpinButtonFieldPropertyPeer)},
        {FT_RADIOBUTTON, typeid(RadioButtonFieldInterfaceIOPeer), typeid(RadioButtonFieldNetworkIOPeer),
         typeid(RadioButtonFieldPropertyPeer)},
        {FT_BASIS, typeid(BasisFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(BasisFieldPropertyPeer)},
        {FT_STRINGOVERRIDE, typeid(StringOverrideFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(StringOverrideFieldPropertyPeer)},
        {FT_CURRENCY, typeid(CurrencyFieldInterfaceIOPeer), typeid(CurrencyFieldNetworkIOPeer),
         typeid(CurrencyFieldPropertyPeer)},
        {FT_CURVE, typeid(CurveFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer), typeid(CurveFieldPropertyPeer)},
        {FT_DOUBLEBUTTON, typeid(ValueFieldInterfaceIOPeer), typeid(ValueFieldNetworkIOPeer),
         typeid(DoubleButtonFieldPropertyPeer)},
        {FT_POPUPBUTTON, typeid(PopupButtonFieldInterfaceIOPeer), typeid(ListFieldNetworkIOPeer),
         typeid(ButtonFieldPropertyPeer)},
        {FT_DYNAMICPOPUPBUTTON, typeid(DynamicPopupButtonFieldInterfaceIOPeer),
         typeid(DynamicPopupButtonFieldNetworkIOPeer), typeid(DynamicPopupButtonFieldPropertyPeer)},
        {FT_DYNAMICLIST, typeid(DynamicListFieldInterfaceIOPeer), typeid(DynamicListFieldNetworkIOPeer),
         typeid(DynamicListFieldPropertyPeer)},
    };
    InterfaceIOPeerCreator interfacePeers;
    NetworkIOPeerCreator networkPeers;
    for (const PeerClasses& c : table) {
        // No list is given, so this pointer is the owner. The peers are declared after it and
        // therefore destroyed first, while their field still exists.
        std::unique_ptr<BaseField> field(BaseField::Create(c.type, 1, nullptr));
        ASSERT_NE(field, nullptr) << c.type;
        std::unique_ptr<FieldIOPeer> interfacePeer = interfacePeers.CreatePeer(field.get());
        std::unique_ptr<FieldIOPeer> networkPeer = networkPeers.CreatePeer(field.get());
        std::unique_ptr<BaseFieldPropertyPeer> propertyPeer =
            BaseFieldPropertyPeer::CreatePropertyPeer(field.get());
        ASSERT_TRUE(interfacePeer && networkPeer) << c.type;
        // The comparison uses the class of the object behind the pointer and asks for an exact
        // match, so a peer of a derived class would fail too.
        EXPECT_EQ(typeid(*interfacePeer), c.interfacePeer) << c.type;
        EXPECT_EQ(typeid(*networkPeer), c.networkPeer) << c.type;
        EXPECT_EQ(typeid(*propertyPeer), c.propertyPeer) << c.type;
    }
}

} // namespace
} // namespace TheTovrik

/*
 * Exercises the page field through network records, interface properties and the property bar. For
 * the network, Block builds the bytes of some lines, WriteBlock puts their length in front,
 * RecordStream wraps them in a record and Load hands it to the peer, after which a test reads the
 * rows back. Store goes the other way, and its bytes are compared with a record built by hand. The
 * parameterised suite reuses that fixture, takes one group out of the peer's mask before a second
 * load and counts repaints through a stand-alone container. The last two tests create their own
 * page fields and share nothing with the fixture.
 */
#include "FieldRecordStream.h"
#include "PeerTestSupport.h"
#include "fields/FieldListContainer.h"
#include "fields/PageBlock.h"
#include "fields/PageField.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "peers/PageFieldPropertyPeer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::BytesOf;
using testing::ByteStream;
using testing::RecordStream;

constexpr int32_t kPageId = 7;

// A block of line records, each with one attribute 0x0100 per letter.
Bytes Block(std::initializer_list<std::pair<int32_t, std::string>> lines, int32_t mode, bool withMode = true) {
    Bytes bytes;
    // The mode goes first and only into blocks sent as F_VALUE; blocks of inserted lines
    // (F_CUSTOM4) start straight with a line or the end mark, so they pass withMode as false.
    if (withMode)
        PageBlock::AppendInt(bytes, mode);
    for (const auto& [row, text] : lines)
        PageBlock::AppendLine(bytes, row, text, std::vector<uint32_t>(text.size(), 0x0100));
    // The end mark is written even when there are no lines: Block({}, 1) is the mode and the mark,
    // eight bytes in all.
    PageBlock::AppendInt(bytes, PageBlock::kEndMark);
    return bytes;
}

void WriteBlock(MemberwisePack& pack, const Bytes& block) {
    // The byte count must come before the bytes. It covers the mode and the end mark too, so it
    // isn't zero even for a block without lines.
    pack.WriteInt(static_cast<int32_t>(block.size()));
    pack.WriteBytes(block.data(), 0, static_cast<int32_t>(block.size()));
}

class PageNetworkPeerTest : public ::testing::Test, protected testing::OneFieldRecords<PageField> {
protected:
    // The OneFieldRecords base is constructed before the members, so its field already exists when
    // page is set from it. Both pointers name the same object.
    PageNetworkPeerTest() : OneFieldRecords(FT_PAGE, kPageId), page(field) {}

    std::string Row(int index) const {
        const RowData* row = page->GetRow(index);
        return row ? row->text : "<none>";
    }

    PageField* page;
};

TEST_F(PageNetworkPeerTest, APageBlockWritesItsLines) {
    // Row 99 lies beyond the page's 40 rows. Such a line must not make the load fail or keep row 5
    // from being written.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE},
                                  [](MemberwisePack& p) { WriteBlock(p, Block({{5, "abc"}, {99, "far"}}, 0)); })));
    EXPECT_EQ(Row(5), "abc");
    // Exact equality also shows that this first load, with mode 0 onto an empty row, left no
    // change mark on the cell.
    EXPECT_EQ(page->GetRow(5)->cells[0], 0x0100u);
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE},
                                  [](MemberwisePack& p) { WriteBlock(p, Block({{5, "abd"}}, 2)); })));
    EXPECT_EQ(Row(5), "abd");
    // The first letter is "a" both before and after, so the mark on cell 0 doesn't depend on that
    // letter having changed.
    EXPECT_TRUE(page->GetRow(5)->cells[0] & PageField::kChangeMark);
    EXPECT_EQ(page->GetUpdateMode(), PageField::kModeStale);
    // A block with no lines still has an effect through its mode: mode 1 alone takes row 5 from
    // "abd" to missing.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE}, [](MemberwisePack& p) { WriteBlock(p, Block({}, 1)); })));
    EXPECT_EQ(Row(5), "<none>");
}

TEST_F(PageNetworkPeerTest, AMalformedBlockFailsTheLoadAndKeepsTheLines) {
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE},
                                  [](MemberwisePack& p) { WriteBlock(p, Block({{1, "keep"}}, 0)); })));
    Bytes bad;
    // Written out by hand because Block gives every letter an attribute. The parts are mode 0, row
    // 1, length 4, the letters, the attribute count, the attributes and the end mark.
    PageBlock::AppendInt(bad, 0);
    PageBlock::AppendInt(bad, 1);
    PageBlock::AppendInt(bad, 4);
    bad.insert(bad.end(), {'l', 'o', 's', 't'});
    PageBlock::AppendInt(bad, 2); // fewer attributes than letters
    // Four bytes are two attributes of two bytes each, 0x0100 with the low byte first. They agree
    // with the count of 2, so the mismatch with the four letters is what makes the block
    // malformed.
    bad.insert(bad.end(), {0, 1, 0, 1});
    PageBlock::AppendInt(bad, PageBlock::kEndMark);
    EXPECT_FALSE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE}, [&](MemberwisePack& p) { WriteBlock(p, bad); })));
    // The bad block names the same row 1, so a line applied before the failure was noticed would
    // show here as "lost".
    EXPECT_EQ(Row(1), "keep");
}

TEST_F(PageNetworkPeerTest, DeletionsInsertionsAndTheHyperlinkText) {
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE}, [](MemberwisePack& p) {
        WriteBlock(p, Block({{0, "zero"}, {3, "three"}, {4, "four"}}, 0));
    })));
    // F_CUSTOM2 carries the row to delete. Row 3 goes and "four" moves up from row 4 to take its
    // place.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_CUSTOM2}, [](MemberwisePack& p) { p.WriteInt(3); })));
    EXPECT_EQ(Row(3), "four");
    // Deleting a row shifts the lines but doesn't shrink the page.
    EXPECT_EQ(page->GetRowCount(), 40);
    // An insertion pushes the existing lines down: "new" takes row 0 and "zero" moves to row 1.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_CUSTOM4},
                                  [](MemberwisePack& p) { WriteBlock(p, Block({{0, "new"}}, 0, false)); })));
    EXPECT_EQ(Row(0), "new");
    EXPECT_EQ(Row(1), "zero");
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_CUSTOM3},
                                  [](MemberwisePack& p) { p.WriteLongString("LINK"); })));
    EXPECT_EQ(page->GetCustomText(), "LINK");
    // The row number -1 clears the page instead of deleting a single line.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_CUSTOM2}, [](MemberwisePack& p) { p.WriteInt(-1); })));
    EXPECT_EQ(Row(0), "<none>");
}

TEST_F(PageNetworkPeerTest, ChangedLinesAreWrittenOnce) {
    const std::vector<uint32_t> attributes(2, 0x0100);
    page->UpdateRowText("hi", attributes.data(), 0, 2);
    // Storing also uses up the changed state of the line, so this result has to be kept for the
    // comparison with the full image at the end.
    const Bytes first = Store({FieldFlags::F_VALUE});
    // In order: mode 0, row 2, length 2, the two letters, attribute count 3, the attributes
    // 0x0100, 0x0100 and a closing 0, then the end mark of four 0xFF bytes. That is 28 bytes, with
    // integers low byte first. The count is one more than the letters because of the closing zero.
    Bytes expectedBlock = {0, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 3, 0, 0, 0,
                           0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(first, RecordStream(kPageId, {FieldFlags::F_VALUE}, [&](MemberwisePack& p) { WriteBlock(p, expectedBlock); }));
    // Nothing changed since: the mode and the end mark only.
    EXPECT_EQ(Store({FieldFlags::F_VALUE}),
              RecordStream(kPageId, {FieldFlags::F_VALUE}, [](MemberwisePack& p) { WriteBlock(p, Block({}, 0)); }));
    EXPECT_EQ(Store({FieldFlags::F_CUSTOM4}), RecordStream(kPageId, {FieldFlags::F_CUSTOM4}, [](MemberwisePack& p) {
                  WriteBlock(p, Block({}, 0, false));
              }));
    // A full image writes lines whether or not they changed, so the record equals the first one
    // again.
    peers->SetFullImage(true);
    EXPECT_EQ(Store({FieldFlags::F_VALUE}), first);
}

TEST_F(PageNetworkPeerTest, TheRequestsOfThePage) {
    page->ScrollRows(-40);
    page->SetCustomText("go");
    // One record carries all three groups, and their contents follow each other without
    // separators: -1, then the scroll distance -40, then the text.
    EXPECT_EQ(Store({FieldFlags::F_CUSTOM2, FieldFlags::F_FONTTYPE, FieldFlags::F_CUSTOM3}),
              RecordStream(kPageId, {FieldFlags::F_CUSTOM2, FieldFlags::F_FONTTYPE, FieldFlags::F_CUSTOM3},
                           [](MemberwisePack& p) {
                               p.WriteInt(-1);
                               p.WriteInt(-40);
                               p.WriteLongString("go");
                           }));
}

// The page's window, as far as the page asks it to repaint.
class RepaintCount : public FieldListContainer {
public:
    // No window or device context stands behind this container, so the calls to InvalidateArea are
    // the only trace of a repaint.
    platform::Window* GetContainerWnd() override { return nullptr; }
    std::unique_ptr<platform::DC> CreateClientDC() override { return nullptr; }
    void ReleaseClientDC(std::unique_ptr<platform::DC>) override {}
    // The rectangle is ignored: a call for part of the page counts the same as one for the whole.
    void InvalidateArea(const platform::RECT*) override { ++repaints; }
    void CaptureMouse() override {}
    bool HasMouseCapture() override { return false; }
    void ReleaseMouse() override {}
    platform::POINT GetScreenOrigin() override { return {}; }
    void OnFieldEvent(BaseField*) override {}

    int repaints = 0;
};

// A page group the record carries but the load does not ask for. A deletion, a scroll repaint
// and the hyperlink text are taken all the same; a page block and inserted lines are passed over.
struct UnaskedPageGroup {
    // Becomes the suffix of the test's name, so it must be unique in the table and made of letters
    // and digits.
    const char* name;
    int bit;
    std::function<void(MemberwisePack&)> write;
    // Row 0, row 3 and a last part, joined with "|". The last part is the custom text, or
    // "repainted" in the scroll case.
    std::string seen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Failure messages then show the name instead of raw bytes.
void PrintTo(const UnaskedPageGroup& group, std::ostream* out) {
    *out << group.name;
}

// Each case starts from rows 0 "zero", 3 "three" and 4 "four". Deleting row 3 brings "four" up and
// gives "zero|four|", while the page block, had it been taken, would have put "gone" in row 0.
const UnaskedPageGroup kUnaskedPageGroups[] = {
    {"DeletedRow", FieldFlags::F_CUSTOM2, [](MemberwisePack& p) { p.WriteInt(3); }, "zero|four|"},
    {"ClearedRows", FieldFlags::F_CUSTOM2, [](MemberwisePack& p) { p.WriteInt(-1); }, "<none>|<none>|"},
    {"ScrollRepaint", FieldFlags::F_FONTTYPE, [](MemberwisePack& p) { p.WriteInt(1); },
     "zero|three|repainted"},
    {"HyperlinkText", FieldFlags::F_CUSTOM3, [](MemberwisePack& p) { p.WriteLongString("LINK"); },
     "zero|three|LINK"},
    {"PageBlock", FieldFlags::F_VALUE, [](MemberwisePack& p) { WriteBlock(p, Block({{0, "gone"}}, 1)); },
     "zero|three|"},
    {"InsertedLines", FieldFlags::F_CUSTOM4,
     [](MemberwisePack& p) { WriteBlock(p, Block({{0, "new"}}, 0, false)); }, "zero|three|"},
};

class PageUnaskedGroupTest : public PageNetworkPeerTest, public ::testing::WithParamInterface<UnaskedPageGroup> {
protected:
    PageUnaskedGroupTest() { list.SetContainer(&window); }
    // The window is a member of this class and is destroyed before the list in the base, so the
    // list must let go of it first.
    ~PageUnaskedGroupTest() override { list.SetContainer(nullptr); }

    RepaintCount window;
};

TEST_P(PageUnaskedGroupTest, IsTakenAsThePageTakesIt) {
    const UnaskedPageGroup& group = GetParam();
    // The starting lines are loaded while the mask is still whole; otherwise the F_VALUE case
    // would have no lines to keep.
    ASSERT_TRUE(Load(RecordStream(kPageId, {FieldFlags::F_VALUE}, [](MemberwisePack& p) {
        WriteBlock(p, Block({{0, "zero"}, {3, "three"}, {4, "four"}}, 0));
    })));
    peers->FindPeer(kPageId)->GetMask().Reset(group.bit);
    // The first load may have asked for repaints too, and only those of the second load count.
    window.repaints = 0;
    ASSERT_TRUE(Load(RecordStream(kPageId, {group.bit}, group.write)));
    const std::string last = group.bit == FieldFlags::F_FONTTYPE ? (window.repaints > 0 ? "repainted" : "")
                                                                 : page->GetCustomText();
    EXPECT_EQ(Row(0) + "|" + Row(3) + "|" + last, group.seen);
}

INSTANTIATE_TEST_SUITE_P(PageNetworkPeerTest, PageUnaskedGroupTest, ::testing::ValuesIn(kUnaskedPageGroups),
                         [](const ::testing::TestParamInfo<UnaskedPageGroup>& info) { return info.param.name; });

TEST(PageInterfacePeerTest, OptionsReplaceTheCommonPropertiesOfTheirNumbers) {
    FieldList list(1);
    auto* page = static_cast<PageField*>(BaseField::Create(FT_PAGE, 4, &list));
    page->SetBufferedRows(150);
    page->SetScrollButtonsEnabled(false);
    std::unique_ptr<FieldInterfaceIOPeerList> peers = InterfaceIOPeerCreator().CreateInterfacePeerList(&list, false);
    std::unique_ptr<KQInterface> iface = peers->BuildInterface(false);
    ASSERT_TRUE(peers->StoreAllTo(iface.get(), nullptr));
    int32_t value = 0;
    // Number 13 holds the buffered rows here, although the common properties use the same number
    // for the font type.
    EXPECT_TRUE(iface->GetInt(4, 13, &value));
    EXPECT_EQ(value, 150);
    EXPECT_TRUE(iface->GetInt(4, 16, &value));
    EXPECT_EQ(value, 0);
    // Options at their defaults leave no property, not even the common one of that number.
    EXPECT_FALSE(iface->GetInt(4, 22, &value));
    EXPECT_FALSE(iface->GetInt(4, 5, &value));

    FieldList other(1);
    auto* loaded = static_cast<PageField*>(BaseField::Create(FT_PAGE, 4, &other));
    std::unique_ptr<FieldInterfaceIOPeerList> loader = InterfaceIOPeerCreator().CreateInterfacePeerList(&other, false);
    ASSERT_TRUE(loader->LoadAllFrom(iface.get(), nullptr));
    EXPECT_EQ(loaded->GetBufferedRows(), 150);
    EXPECT_FALSE(loaded->GetScrollButtonsEnabled());
    // Loading gives property 13 to both readers, so the common font type receives 150 along with
    // the buffered rows.
    EXPECT_EQ(loaded->GetFontType(), 150);
}

TEST(PagePropertyPeerTest, TheOptionsAreNumbers) {
    PageField page(1, nullptr);
    PageFieldPropertyPeer peer(&page);
    // The page doesn't offer these common properties, and a search for a name that isn't offered
    // gives -1.
    for (const char* gone : {"Alignment", "Font Type", "Width", "Height"})
        EXPECT_EQ(peer.FindPropertyByName(gone), -1) << gone;
    const int hide = peer.FindPropertyByName("Hide Hyperlinks");
    ASSERT_GE(hide, 0);
    page.SetHideHyperlinks(true);
    std::string text;
    peer.GetPropertyText(hide, text);
    // The switch is shown as a number, "1" and not "True", and text that isn't a number is refused
    // below.
    EXPECT_EQ(text, "1");
    EXPECT_TRUE(peer.SetPropertyText(hide, "0"));
    EXPECT_FALSE(page.GetHideHyperlinks());
    EXPECT_FALSE(peer.SetPropertyText(hide, "yes"));
    const int buffered = peer.FindPropertyByName("Buffered Rows");
    EXPECT_TRUE(peer.SetPropertyText(buffered, "150"));
    EXPECT_EQ(page.GetBufferedRows(), 150);
    // The buffered rows are separate from the visible maximum, which stays at 40 when they grow to
    // 150.
    EXPECT_EQ(page.GetMaximumRows(), 40);
}

} // namespace
} // namespace TheTovrik

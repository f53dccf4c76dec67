/*
 * Checks how a property peer turns a field's settings into named rows of text and back. The
 * fixture puts a caption field in a list and makes one peer for it and one for the list's root;
 * its two helpers look a row up by name before reading or writing it. The tests set a value on one
 * side and read it on the other, so text that parses must reach the field and refused text must
 * leave it alone. Later tests cover number conversion, the peer class chosen for a type code, and
 * the choice lists.
 */
#include "PeerTestSupport.h"
#include "fields/FieldFlags.h"
#include "lists/StringMapping.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FrameFieldPropertyPeer.h"
#include "peers/LineFieldPropertyPeer.h"
#include "util/KQDate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace TheTovrik {
namespace {

using testing::Joined;
using testing::NamesOf;

using testing::AddCaption;

class PropertyPeerTest : public ::testing::Test {
protected:
    // The text starts as a marker because GetPropertyText leaves its argument alone when it has
    // nothing to give, so a result of "unchanged" means the peer wrote no text.
    std::string Text(BaseFieldPropertyPeer& peer, const char* name) {
        std::string text = "unchanged";
        peer.GetPropertyText(peer.FindPropertyByName(name), text);
        return text;
    }
    bool Set(BaseFieldPropertyPeer& peer, const char* name, const char* text) {
        return peer.SetPropertyText(peer.FindPropertyByName(name), text);
    }

    FieldList list{1};
    // Members are built in declaration order: the list has to exist before the caption goes into
    // it, and the field before the peer that points at it.
    BaseField* field = AddCaption(list, 5);
    BaseFieldPropertyPeer peer{field};
    BaseFieldPropertyPeer rootPeer{&list.GetRootField()};
};

TEST_F(PropertyPeerTest, TheCommonPropertiesInTheirOrder) {
    EXPECT_EQ(NamesOf(peer),
              (std::vector<std::string>{"Left", "Top", "Title Justification", "Visible", "Enable",
                                        "Paint Frame", "Alignment", "Width", "Height", "Tool Tip",
                                        "Blink Interval", "Title", "Title Fore Color", "Title Back Color",
                                        "Font Type", "Font Size", "Font Name", "Font Style"}));
    // The root shares the size, title and font rows but has no position, visibility or alignment
    // rows, and it gains Image Type. Width is therefore its row 0, which the last check of this
    // test relies on.
    EXPECT_EQ(
        NamesOf(rootPeer),
        (std::vector<std::string>{"Width", "Height", "Image Type", "Title", "Title Fore Color",
                                  "Title Back Color", "Font Type", "Font Size", "Font Name", "Font Style"}));
    // A row ties a name to a field flag, a kind of editing and the number of a choice list, which
    // for Font Style is 8.
    const BaseFieldPropertyPeer::PropertyInfo* style =
        peer.GetPropertyAt(peer.FindPropertyByName("Font Style"));
    EXPECT_EQ(style->bit, FieldFlags::F_FONTSTYLE);
    EXPECT_EQ(style->kind, BaseFieldPropertyPeer::PK_FLAGS);
    EXPECT_EQ(style->list, 8);
    EXPECT_EQ(rootPeer.GetPropertyAt(0)->kind, BaseFieldPropertyPeer::PK_CHOICE_OR_NUMBER);
}

TEST_F(PropertyPeerTest, NamesCompareExactly) {
    EXPECT_EQ(peer.FindPropertyByName("enable"), -1);
    // Counting from 0, the rows are Left, Top, Title Justification, Visible and Enable, so the
    // name and the flag both lead to row 4.
    EXPECT_EQ(peer.FindPropertyByName("Enable"), 4);
    EXPECT_EQ(peer.FindPropertyById(FieldFlags::F_ENABLED), 4);
    EXPECT_EQ(peer.GetPropertyBit(4), FieldFlags::F_ENABLED);
    EXPECT_EQ(peer.GetPropertyBit(99), -1);
    EXPECT_TRUE(peer.RemovePropertyByName("Enable"));
    // Name and flag are two keys to the same row, so once it has been removed by name, a second
    // removal fails by either key.
    EXPECT_FALSE(peer.RemovePropertyByName("Enable"));
    EXPECT_FALSE(peer.RemovePropertyById(FieldFlags::F_ENABLED));
}

TEST_F(PropertyPeerTest, EnableShowsAndTakesTheBooleanChoices) {
    field->SetEnabled(true);
    EXPECT_EQ(Text(peer, "Enable"), "True");
    field->SetEnabled(false);
    EXPECT_EQ(Text(peer, "Enable"), "False");
    EXPECT_TRUE(Set(peer, "Enable", "True"));
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_TRUE(Set(peer, "Enable", "False"));
    EXPECT_FALSE(field->IsEnabled());
    // Choice names are compared by case too: "true" is refused although "True" is a choice.
    EXPECT_FALSE(Set(peer, "Enable", "true"));
    EXPECT_TRUE(Set(peer, "Visible", "False"));
    EXPECT_FALSE(field->IsVisible());
}

TEST_F(PropertyPeerTest, TheRootsWidthIsAChoiceOrANumber) {
    // 141 is the value of choice W2, so the choice's name is shown; 150 matches no choice and
    // comes out as digits.
    list.GetRootField().SetWidth(141);
    EXPECT_EQ(Text(rootPeer, "Width"), "W2");
    list.GetRootField().SetWidth(150);
    EXPECT_EQ(Text(rootPeer, "Width"), "150");
    EXPECT_TRUE(Set(rootPeer, "Width", "W3"));
    EXPECT_EQ(list.GetRootField().GetWidth(), 217);
    EXPECT_TRUE(Set(rootPeer, "Width", "300"));
    EXPECT_EQ(list.GetRootField().GetWidth(), 300);
    // Writing takes both forms as well: W3 stands for 217 and 300 is read as a number, while a
    // word that is neither is refused.
    EXPECT_FALSE(Set(rootPeer, "Width", "wide"));
    EXPECT_TRUE(Set(rootPeer, "Image Type", "FX"));
    EXPECT_EQ(list.GetRootField().GetImageType(), 4);
    EXPECT_EQ(Text(rootPeer, "Image Type"), "FX");
}

TEST_F(PropertyPeerTest, TitleColoursTakeANameOrANumber) {
    EXPECT_TRUE(Set(peer, "Title Fore Color", "eAttribRevFore"));
    EXPECT_EQ(field->GetTitleForeColor(), 2);
    EXPECT_EQ(Text(peer, "Title Fore Color"), "eAttribRevFore");
    EXPECT_TRUE(Set(peer, "Title Back Color", "17"));
    EXPECT_EQ(field->GetTitleBackColor(), 17);
    EXPECT_FALSE(Set(peer, "Title Back Color", "nothing"));
    EXPECT_EQ(field->GetTitleBackColor(), 17);
    // A colour number without an entry in the list shows as "!Index", whereas an unlisted root
    // width shows its digits.
    field->SetTitleForeColor(5000);
    EXPECT_EQ(Text(peer, "Title Fore Color"), "!Index");
}

TEST_F(PropertyPeerTest, FontStyleIsOneLetterPerFlag) {
    field->SetFontStyle(0);
    EXPECT_EQ(Text(peer, "Font Style"), "bius");
    // Capital letters mark the flags that are set. S alone is 1, so 9 is 8 + 1 and shows B and S
    // as capitals.
    field->SetFontStyle(9);
    EXPECT_EQ(Text(peer, "Font Style"), "BiuS");
    EXPECT_TRUE(Set(peer, "Font Style", "BIUS"));
    EXPECT_EQ(field->GetFontStyle(), 15);
    EXPECT_FALSE(Set(peer, "Font Style", "x"));
    EXPECT_EQ(field->GetFontStyle(), 15);
    // The letters replace the whole style: S alone takes it from 15 down to 1 rather than being
    // added to it.
    EXPECT_TRUE(Set(peer, "Font Style", "S"));
    EXPECT_EQ(field->GetFontStyle(), 1);
}

TEST_F(PropertyPeerTest, IntegersReadWithAutomaticBase) {
    // The prefix picks the base: 0x10 is read as 16 and 010 as octal 8. Leading blanks are
    // skipped, and text that starts with no digits is refused. Reading back gives decimal, so Left
    // shows 8.
    EXPECT_TRUE(Set(peer, "Left", "0x10"));
    EXPECT_EQ(field->GetLeft(), 16);
    EXPECT_TRUE(Set(peer, "Left", "010"));
    EXPECT_EQ(field->GetLeft(), 8);
    EXPECT_TRUE(Set(peer, "Top", "  -4"));
    EXPECT_EQ(field->GetTop(), -4);
    EXPECT_FALSE(Set(peer, "Top", "abc"));
    EXPECT_EQ(Text(peer, "Left"), "8");
}

TEST_F(PropertyPeerTest, TextsGoToTheirSettersUnchanged) {
    EXPECT_TRUE(Set(peer, "Title", "Bid"));
    EXPECT_TRUE(Set(peer, "Tool Tip", "Best bid"));
    EXPECT_TRUE(Set(peer, "Font Name", "Arial"));
    EXPECT_EQ(Text(peer, "Title"), "Bid");
    EXPECT_EQ(Text(peer, "Tool Tip"), "Best bid");
    EXPECT_EQ(Text(peer, "Font Name"), "Arial");
    // Labels are turned into numbers on the way to the field: "10 Pt." gives 10, and the frame and
    // justification labels give the codes 3 and 1.
    EXPECT_TRUE(Set(peer, "Font Size", "10 Pt."));
    EXPECT_EQ(field->GetFontSize(), 10);
    EXPECT_TRUE(Set(peer, "Paint Frame", "Thin Red Frame"));
    EXPECT_EQ(field->GetPaintFrame(), 3);
    EXPECT_TRUE(Set(peer, "Title Justification", "Right"));
    EXPECT_EQ(field->GetTitleJustify(), 1);
}

TEST_F(PropertyPeerTest, TheJustifyBitHasNoBaseTextButTakesAChoice) {
    // The row is added by hand because the common rows have none for this flag. Reading it leaves
    // the caller's text alone, while writing goes through choice list 4, where Center is 0.
    peer.AddProperty("Justification", FieldFlags::F_JUSTIFY, BaseFieldPropertyPeer::PK_CHOICE, 4);
    EXPECT_EQ(Text(peer, "Justification"), "unchanged");
    EXPECT_TRUE(Set(peer, "Justification", "Center"));
    EXPECT_EQ(field->GetJustify(), 0);
}

TEST_F(PropertyPeerTest, UnhandledBitsAndBadIndexesChangeNothing) {
    // A row may exist for a flag the base peer does not handle. Writing it then returns false and
    // reading it leaves the text alone, just as a row index out of range does.
    peer.AddProperty("Format", FieldFlags::F_FORMAT, BaseFieldPropertyPeer::PK_TEXT, 0);
    EXPECT_FALSE(Set(peer, "Format", "2"));
    EXPECT_EQ(Text(peer, "Format"), "unchanged");
    std::string text = "same";
    peer.GetPropertyText(-1, text);
    EXPECT_EQ(text, "same");
    EXPECT_FALSE(peer.SetPropertyText(100, "1"));
    // Row 0 is Left, a plain number without choices, so its list is null and callers have to test
    // for that.
    EXPECT_EQ(peer.GetChoiceList(0), nullptr);
    ASSERT_NE(peer.GetChoiceList(peer.FindPropertyByName("Enable")), nullptr);
}

TEST(PropertyPeerConversionTest, NumbersAndDates) {
    std::string text;
    // The text is kept as short as the value allows: 0.1 does not turn into 0.10000000000000001,
    // and one third stops after sixteen threes.
    BaseFieldPropertyPeer::FormatDouble(text, 0.1);
    EXPECT_EQ(text, "0.1");
    BaseFieldPropertyPeer::FormatDouble(text, 1.0 / 3.0);
    EXPECT_EQ(text, "0.3333333333333333");
    BaseFieldPropertyPeer::FormatInt(text, -12);
    EXPECT_EQ(text, "-12");
    double value = 0;
    // The leading blank is skipped and the x ends the number at 2.5, so trailing text does no
    // harm. Parsing fails when the text does not begin with a number.
    EXPECT_TRUE(BaseFieldPropertyPeer::ParseDouble(value, " 2.5x"));
    EXPECT_EQ(value, 2.5);
    EXPECT_FALSE(BaseFieldPropertyPeer::ParseDouble(value, "x"));
    KQDate date;
    EXPECT_FALSE(BaseFieldPropertyPeer::ParseDate(date, "not a date"));
}

TEST(PropertyPeerFactoryTest, PicksThePeerClassByTypeCode) {
    struct Case {
        int32_t type;
        // This is a reference because std::type_info cannot be copied; the objects that typeid
        // refers to last until the program ends.
        const std::type_info& peerClass;
    };
    // The frame peer is also expected for the bare codes 7, -1 and 61, so the factory has to
    // return a peer for a negative code too.
    const std::vector<Case> cases = {
        {FT_CAPTION, typeid(BaseFieldPropertyPeer)},   {FT_LISTROOT, typeid(BaseFieldPropertyPeer)},
        {FT_BITMAP, typeid(BaseFieldPropertyPeer)},    {FT_FRAME, typeid(FrameFieldPropertyPeer)},
        {FT_DRAGLINE, typeid(FrameFieldPropertyPeer)}, {FT_HORZLINE, typeid(LineFieldPropertyPeer)},
        {FT_VERTLINE, typeid(LineFieldPropertyPeer)},  {7, typeid(FrameFieldPropertyPeer)},
        {-1, typeid(FrameFieldPropertyPeer)},          {61, typeid(FrameFieldPropertyPeer)},
    };
    for (const Case& c : cases) {
        BaseField field(1, nullptr, c.type);
        std::unique_ptr<BaseFieldPropertyPeer> peer = BaseFieldPropertyPeer::CreatePropertyPeer(&field);
        ASSERT_NE(peer, nullptr);
        // Applied to the dereferenced pointer, typeid gives the class of the object that was made
        // and not the pointer's declared class.
        EXPECT_EQ(typeid(*peer), c.peerClass) << c.type;
    }
}

TEST(PropertyPeerFactoryTest, FramesAndLinesShapeTheirLists) {
    BaseField frame(1, nullptr, FT_FRAME);
    FrameFieldPropertyPeer framePeer(&frame);
    EXPECT_EQ(framePeer.FindPropertyByName("Enable"), -1);
    EXPECT_EQ(framePeer.FindPropertyByName("Alignment"), -1);
    EXPECT_NE(framePeer.FindPropertyByName("Paint Frame"), -1);

    BaseField vertical(2, nullptr, FT_VERTLINE);
    LineFieldPropertyPeer verticalPeer(&vertical);
    // A line has one dimension to edit, so Width and Height give way to a single Length row at the
    // end. It sets the height of a vertical line and carries the width flag for a horizontal one.
    EXPECT_EQ(NamesOf(verticalPeer),
              (std::vector<std::string>{"Left", "Top", "Visible", "Paint Frame", "Tool Tip", "Blink Interval",
                                        "Title Fore Color", "Title Back Color", "Length"}));
    EXPECT_TRUE(verticalPeer.SetPropertyText(verticalPeer.FindPropertyByName("Length"), "150"));
    EXPECT_EQ(vertical.GetHeight(), 150);

    BaseField horizontal(3, nullptr, FT_HORZLINE);
    LineFieldPropertyPeer horizontalPeer(&horizontal);
    EXPECT_EQ(horizontalPeer.GetPropertyBit(horizontalPeer.FindPropertyByName("Length")),
              FieldFlags::F_WIDTH);
}

TEST(PropertyPeerFactoryTest, AFieldGetsItsPeerThroughTheRegisteredCreator) {
    BaseField field(1, nullptr, FT_CAPTION);
    BaseFieldPropertyPeer* peer = field.GetPropertyPeer();
    ASSERT_NE(peer, nullptr);
    EXPECT_EQ(peer->GetField(), &field);
    // The second call must return the same object, so a field holds on to its peer and callers do
    // not get one each.
    EXPECT_EQ(field.GetPropertyPeer(), peer);
}

TEST(PropertyPeerFactoryTest, TheChoiceListsAreTheProgramsOwn) {
    BaseField field(1, nullptr, FT_CAPTION);
    BaseFieldPropertyPeer peer(&field);
    const StringMapping* colors = peer.GetChoiceList(peer.FindPropertyByName("Title Fore Color"));
    ASSERT_NE(colors, nullptr);
    // A lookup takes two steps, from short name to row and from row to value. eDefault gives -1,
    // so a negative colour is a valid value and not a sign of an error.
    EXPECT_EQ(colors->GetValue(colors->FindRowByShortName("eDefault")), -1);
    EXPECT_EQ(colors->GetValue(colors->FindRowByShortName("eFocus")), 41);
    EXPECT_EQ(colors->GetValue(colors->FindRowByShortName("e3DSHADOW")), 190);
    const StringMapping* sizes = peer.GetChoiceList(peer.FindPropertyByName("Font Size"));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->GetValue(sizes->FindRowByShortName("72 Pt.")), 72);
}

} // namespace
} // namespace TheTovrik

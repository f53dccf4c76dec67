/*
 * Checks an editor that shows a block of bytes as typed values, at most ten to a page. Open stores
 * 32-bit integers in the host field and brings up the editor; the tests then change the type, size
 * or page by setting an inner field and passing its id to HandleField. The value slots keep the
 * ids 10 to 19 whatever the page, so a slot's value depends on the first value shown.
 */
#include "controls/BinaryEditorWidget.h"
#include "EditorTestSupport.h"
#include "fields/BinaryField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

class BinaryEditorWidgetTest : public ::testing::Test {
protected:
    BinaryEditorWidget* Open(const std::vector<int32_t>& values) {
        // The length is given in bytes, so three integers make a block of 12.
        screen_.field->SetBinaryValue(reinterpret_cast<const uint8_t*>(values.data()),
                                      static_cast<int>(values.size() * sizeof(int32_t)));
        return screen_.Open<BinaryEditorWidget>();
    }
    static BaseField* Field(BinaryEditorWidget& editor, int id) { return editor.GetFieldList()->FindField(id); }
    // The titles of the value fields shown.
    static std::vector<std::string> Titles(BinaryEditorWidget& editor) {
        std::vector<std::string> titles;
        // Slots without a field are skipped, so a short page gives a short list and an empty block
        // gives an empty one.
        for (int id = BinaryEditorWidget::kFirstValue; id < BinaryEditorWidget::kFirstValue + 10; ++id)
            if (BaseField* field = Field(editor, id))
                titles.push_back(field->GetTitle());
        return titles;
    }

    testing::FieldScreen<BinaryField> screen_;
};

TEST_F(BinaryEditorWidgetTest, TypeChangesReadTheSameBytes) {
    BinaryEditorWidget* editor = Open({7, -2, 9});
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(Titles(*editor), (std::vector<std::string>{"Value0", "Value1", "Value2"}));
    EXPECT_EQ(Field(*editor, 11)->GetIntValue(), -2);
    EXPECT_EQ(Field(*editor, 11)->GetRect().top, 47);
    Field(*editor, BinaryEditorWidget::kType)->SetIntValue(BinaryEditorWidget::kDoubles);
    editor->HandleField(BinaryEditorWidget::kType);
    // The 12 bytes hold one whole 8-byte double and the last 4 are dropped. Going back to integers
    // therefore gives 8 / 4 = 2 values, and the 9 is lost.
    EXPECT_EQ(editor->GetCount(), 1);
    EXPECT_EQ(Field(*editor, BinaryEditorWidget::kSize)->GetIntValue(), 1);
    EXPECT_EQ(Field(*editor, 10)->GetType(), FT_DOUBLE);
    Field(*editor, BinaryEditorWidget::kType)->SetIntValue(BinaryEditorWidget::kIntegers);
    editor->HandleField(BinaryEditorWidget::kType);
    EXPECT_EQ(editor->GetCount(), 2);
    EXPECT_EQ(Field(*editor, 10)->GetIntValue(), 7);
    EXPECT_EQ(Field(*editor, 11)->GetIntValue(), -2);

    Field(*editor, 11)->SetIntValue(40);
    editor->HandleField(11);
    editor->HandleField(BinaryEditorWidget::kOk);
    testing::PumpMessages();
    int length = 0;
    const uint8_t* bytes = screen_.field->GetBinaryValue(length);
    ASSERT_EQ(length, 8);
    int32_t values[2];
    // Copying the bytes out avoids reading integers through a byte pointer that may not be aligned
    // for them.
    std::memcpy(values, bytes, sizeof values);
    EXPECT_EQ(values[0], 7);
    EXPECT_EQ(values[1], 40);
}

TEST_F(BinaryEditorWidgetTest, PagesOfTenStayWithinTheValues) {
    std::vector<int32_t> values(25);
    for (int i = 0; i < 25; ++i)
        values[i] = 100 + i;
    BinaryEditorWidget* editor = Open(values);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(Field(*editor, BinaryEditorWidget::kPrevious)->IsEnabled());
    editor->HandleField(BinaryEditorWidget::kNext);
    editor->HandleField(BinaryEditorWidget::kNext);
    // The second step would start at 20, but the page is held to the last full ten: 25 - 10 = 15.
    // Going back then subtracts ten and gives 5.
    EXPECT_EQ(editor->GetFirstShown(), 15);
    EXPECT_EQ(Titles(*editor).front(), "Value15");
    EXPECT_EQ(Titles(*editor).back(), "Value24");
    EXPECT_EQ(Field(*editor, 19)->GetIntValue(), 124);
    editor->HandleField(BinaryEditorWidget::kPrevious);
    EXPECT_EQ(editor->GetFirstShown(), 5);
    EXPECT_EQ(Field(*editor, 10)->GetIntValue(), 105);

    // A smaller size brings the page back within the values.
    editor->HandleField(BinaryEditorWidget::kNext);
    Field(*editor, BinaryEditorWidget::kSize)->SetIntValue(12);
    editor->HandleField(BinaryEditorWidget::kSize);
    // The page stood at 15 again; with 12 values the last full page starts at 12 - 10 = 2, and
    // slot 19 shows value 2 + 9 = 11, which is 111.
    EXPECT_EQ(editor->GetFirstShown(), 2);
    EXPECT_EQ(Titles(*editor).front(), "Value2");
    EXPECT_EQ(Field(*editor, 19)->GetIntValue(), 111);
    Field(*editor, BinaryEditorWidget::kSize)->SetIntValue(0);
    editor->HandleField(BinaryEditorWidget::kSize);
    EXPECT_EQ(editor->GetFirstShown(), 0);
    EXPECT_TRUE(Titles(*editor).empty());
    // Starting from -1 shows that the call itself writes the zero length for an empty block.
    int length = -1;
    EXPECT_EQ(editor->GetBinaryValue(length), nullptr);
    EXPECT_EQ(length, 0);
}

} // namespace
} // namespace TheTovrik

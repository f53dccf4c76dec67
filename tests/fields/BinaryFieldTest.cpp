/*
 * Checks how a binary field stores, compares, resizes, edits, copies and paints a block of bytes.
 * The fixture joins a fake container to a list, and Make creates a field there with its change
 * flags cleared, so a test sees what its own calls raise. Edits go through ActivateField, which
 * opens a fake editor, and ReleaseWidget, which takes the editor's bytes back into the field and
 * tells the container.
 */
#include "fields/BinaryField.h"
#include "FieldTestSupport.h"
#include "WidgetTestSupport.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/ColorManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using testing::FakeContainer;
using testing::FakeValueWidget;
using testing::FakeWidgetFactory;

// A null pointer becomes an empty vector, so a test can compare contents without a special case
// for a field that holds no block.
std::vector<uint8_t> Bytes(const BaseField& field) {
    int length = 0;
    const uint8_t* data = field.GetBinaryValue(length);
    return data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>{};
}

class BinaryFieldTest : public ::testing::Test {
protected:
    BinaryFieldTest() { list.SetContainer(&container); }
    // Members are destroyed in reverse order, the list before the container; detaching first lets
    // the list's own teardown run without a container.
    ~BinaryFieldTest() override { list.SetContainer(nullptr); }

    BinaryField* Make(int32_t id = 1) {
        auto* field = static_cast<BinaryField*>(BaseField::Create(FT_BINARY, id, &list));
        field->GetChangeFlags().Clear();
        return field;
    }

    FakeContainer container;
    FieldList list{1};
    FakeWidgetFactory factory;
};

TEST_F(BinaryFieldTest, ANewFieldShowsNoBytes) {
    BinaryField* field = Make();
    EXPECT_EQ(field->GetType(), FT_BINARY);
    EXPECT_EQ(field->GetValueType(), BaseField::kValueBinary);
    EXPECT_EQ(field->GetText(), "0 Bytes");
    EXPECT_EQ(field->GetHeight(), 16);
    EXPECT_TRUE(field->IsEnabled());
    EXPECT_EQ(field->GetTitleJustify(), 1);
    // Starting at -1 shows that the length is written even when the returned pointer is null.
    int length = -1;
    EXPECT_EQ(field->GetBinaryValue(length), nullptr);
    EXPECT_EQ(length, 0);
}

TEST_F(BinaryFieldTest, EqualBytesChangeNothingButResetTheState) {
    BinaryField* field = Make();
    const uint8_t bytes[] = {1, 2, 3, 4};
    EXPECT_TRUE(field->SetBinaryValue(bytes, 4));
    EXPECT_EQ(field->GetText(), "4 Bytes");
    field->SetState(BaseField::kStateError);
    field->GetChangeFlags().Clear();
    // A second array at another address makes the contents, not the pointer, decide that nothing
    // changed.
    const uint8_t same[] = {1, 2, 3, 4};
    EXPECT_FALSE(field->SetBinaryValue(same, 4));
    EXPECT_TRUE(field->GetChangeFlags().IsEmpty() || !field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(field->GetState(), BaseField::kStateNormal);
    // With all changes tracked, an equal value still returns false but now raises F_VALUE, so the
    // flag and the return value have to be judged separately.
    field->SetTrackAllChanges(true);
    field->GetChangeFlags().Clear();
    EXPECT_FALSE(field->SetBinaryValue(same, 4));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    const uint8_t other[] = {1, 2, 3, 5};
    EXPECT_TRUE(field->SetBinaryValue(other, 4));
    EXPECT_EQ(Bytes(*field), (std::vector<uint8_t>{1, 2, 3, 5}));
}

TEST_F(BinaryFieldTest, ResizingWithoutBytesKeepsWhatFitsAndAlwaysChanges) {
    BinaryField* field = Make();
    const uint8_t bytes[] = {9, 8, 7, 6};
    field->SetBinaryValue(bytes, 4);
    field->GetChangeFlags().Clear();
    // A null source means resize: the old bytes are kept up to the smaller of the two lengths.
    // Going from 4 to 8 keeps 9, 8, 7, 6; the four added bytes are not compared here.
    EXPECT_TRUE(field->SetBinaryValue(nullptr, 8));
    std::vector<uint8_t> held = Bytes(*field);
    ASSERT_EQ(held.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.begin() + 4), (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(field->GetText(), "8 Bytes");
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    // The same length again still counts as a change, unlike setting equal bytes.
    EXPECT_TRUE(field->SetBinaryValue(nullptr, 8));
    EXPECT_TRUE(field->SetBinaryValue(nullptr, 2));
    EXPECT_EQ(Bytes(*field), (std::vector<uint8_t>{9, 8}));
    // A negative length ends up as zero bytes.
    EXPECT_TRUE(field->SetBinaryValue(nullptr, -3));
    EXPECT_EQ(field->GetText(), "0 Bytes");
}

TEST_F(BinaryFieldTest, AClickOpensTheEditorEvenWhenDisabled) {
    BinaryField* field = Make();
    const uint8_t bytes[] = {1, 2, 3};
    field->SetBinaryValue(bytes, 3);
    field->SetEnabled(false);
    field->SetFormat(2);
    field->SetTitle("Blob");
    list.ActivateField(field);
    FakeValueWidget* editor = factory.Last();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->kind, "BinaryEditor");
    // The whole call list is compared, so an extra, missing or reordered call fails the test.
    EXPECT_EQ(editor->calls,
              (std::vector<std::string>{"Blankable=1", "Manual=0", "State=0", "ManualSupportMask=2",
                                        "Format=2", "Binary=3", "Title=Blob"}));
}

TEST_F(BinaryFieldTest, TheEditorsBytesStateManualAndFormatAreTaken) {
    BinaryField* field = Make();
    list.ActivateField(field);
    FakeValueWidget* editor = factory.Last();
    // Writing to the fake's members plays the user's edit; ReleaseWidget(true) then carries them
    // into the field.
    editor->bytes = {5, 6, 7, 8, 9};
    editor->manual = BaseField::kManualLocal;
    editor->format = 1;
    field->ReleaseWidget(true);
    EXPECT_EQ(Bytes(*field), (std::vector<uint8_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(field->GetText(), "5 Bytes");
    EXPECT_EQ(field->GetManual(), BaseField::kManualLocal);
    EXPECT_EQ(field->GetFormat(), 1);
    EXPECT_EQ(container.events.size(), 1u);

    list.ActivateField(field);
    factory.Last()->bytes.clear();
    field->ReleaseWidget(true);
    EXPECT_TRUE(Bytes(*field).empty());
    EXPECT_EQ(field->GetText(), "0 Bytes");
    // Without an editor the container still hears of the field.
    field->AcceptWidgetValue(nullptr);
    // One event from each of the two releases and one from the direct call without an editor.
    EXPECT_EQ(container.events.size(), 3u);
}

TEST_F(BinaryFieldTest, ACopyOwnsItsBlock) {
    BinaryField* field = Make();
    const uint8_t bytes[] = {1, 2, 3};
    field->SetBinaryValue(bytes, 3);
    std::unique_ptr<BaseField> copy = field->Clone();
    ASSERT_NE(dynamic_cast<BinaryField*>(copy.get()), nullptr);
    int length = 0;
    EXPECT_NE(copy->GetBinaryValue(length), field->GetBinaryValue(length));
    // The equal length matters: a shared block could be overwritten in place, and the original
    // would then show 4, 5, 6 as well.
    const uint8_t other[] = {4, 5, 6};
    copy->SetBinaryValue(other, 3);
    EXPECT_EQ(Bytes(*field), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(Bytes(*copy), (std::vector<uint8_t>{4, 5, 6}));
}

TEST_F(BinaryFieldTest, TheValueIsPaintedInTheStateColours) {
    BinaryField* field = Make();
    field->SetRect(0, 0, 100, 20);
    field->SetState(BaseField::kStateError);
    field->SetBackColor(184);
    auto dc = container.CreateClientDC();
    field->Paint(*dc);
    EXPECT_EQ(container.At(3, 3), ColorManager::Instance().GetColor(184));
    field->SetMarked(true);
    field->Paint(*dc);
    // Marking replaces back colour 184 with colour 44, although SetBackColor is not called again.
    EXPECT_EQ(container.At(3, 3), ColorManager::Instance().GetColor(44));
    container.ReleaseClientDC(std::move(dc));
}

} // namespace
} // namespace TheTovrik

/*
 * Checks the dialog that shows one field's id, type and properties in rows, page by page. The
 * tests put fields into an inspected list, build the dialog on that list and an id, and read what
 * it shows from the titles in the dialog's own field list. A row is addressed by a first id plus
 * the row number. Page changes are simulated by passing a probe field as the event's sender, and
 * the modal test drives the dialog from a script. The creator of property peers and the modal
 * script are shared by the whole process, so the fixture restores both after each test.
 */
#include "controls/FieldInfoDialog.h"
#include "EditorTestSupport.h"
#include "controls/KeyPadWidget.h"
#include "fields/BaseField.h"
#include "fields/PropertyPeerCreator.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/ModalLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik {
namespace {

// A field whose value reads as an integer behind its text.
class IntegerProbe : public BaseField {
public:
    // The list may be null. The probe then belongs to no list, lives on the test's stack and
    // serves only as the sender of an event.
    IntegerProbe(int32_t id, FieldList* list, int32_t type, int32_t value)
        : BaseField(id, list, type), value_(value) {}
    int32_t GetIntValue() const override { return value_; }

private:
    int32_t value_;
};

// Shows "Bid" as the text of a property named "Value".
class BidTextPeer : public BaseFieldPropertyPeer {
public:
    using BaseFieldPropertyPeer::BaseFieldPropertyPeer;
    // Chosen by property name, so it works at any index; the other properties keep the text of the
    // base class.
    void GetPropertyText(int index, std::string& text) override {
        if (GetPropertyAt(index)->name == "Value")
            text = "Bid";
        else
            BaseFieldPropertyPeer::GetPropertyText(index, text);
    }
};

// A plain function, so that its address can be stored in the deleter of the owning pointer.
void DeletePeer(BaseFieldPropertyPeer* peer) {
    delete peer;
}

// The property is added while the unique_ptr still owns the peer, so nothing leaks if that step
// throws. Ownership then passes to a pointer that frees the peer through DeletePeer.
OwnedPropertyPeer CreateBidTextPeer(BaseField& field) {
    auto peer = std::make_unique<BidTextPeer>(&field);
    peer->AddProperty("Value", 0, BaseFieldPropertyPeer::PK_TEXT, 0);
    return OwnedPropertyPeer(peer.release(), PropertyPeerDeleter{&DeletePeer});
}

class FieldInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override { FieldPeerRegistration::RegisterPropertyPeers(); }
    // The script captures a test's local variables by reference and must not outlive them.
    // Registering again undoes a creator that a test put in place of the usual one.
    void TearDown() override {
        platform::ModalLoop::SetScript(nullptr);
        FieldPeerRegistration::RegisterPropertyPeers();
    }

    static std::string TitleOf(FieldInfoDialog& dialog, int id) {
        BaseField* field = dialog.GetFieldList()->FindField(id);
        // "(none)" keeps a field that does not exist apart from one whose title is empty.
        return field ? field->GetTitle() : "(none)";
    }
    // All row fields must exist even when hidden, since both pointers are used unchecked. A row
    // counts by its name field, and its value field has to agree.
    static int VisibleRows(FieldInfoDialog& dialog) {
        int rows = 0;
        for (int r = 0; r < FieldInfoDialog::kRowsPerPage; ++r) {
            BaseField* name = dialog.GetFieldList()->FindField(FieldInfoDialog::kFirstName + r);
            BaseField* text = dialog.GetFieldList()->FindField(FieldInfoDialog::kFirstValueText + r);
            EXPECT_EQ(name->IsVisible(), text->IsVisible()) << r;
            rows += name->IsVisible() ? 1 : 0;
        }
        return rows;
    }

    // A member, so it outlives the dialogs that the tests build on it as local variables.
    FieldList inspected{1};
};

TEST_F(FieldInfoDialogTest, ThirtyPropertiesMakePagesOfTwentyThreeAndSeven) {
    auto* field = new BaseField(7, &inspected, FT_CAPTION);
    BaseFieldPropertyPeer* peer = field->GetPropertyPeer();
    ASSERT_NE(peer, nullptr);
    // Brings the peer to exactly 30 properties whatever it starts with. Surplus ones are removed
    // from the end, and then missing ones are added: with 12 at the start, "Extra 12" to "Extra
    // 29" make 18 more.
    while (peer->GetPropertyCount() > 30)
        peer->RemovePropertyByName(peer->GetPropertyAt(peer->GetPropertyCount() - 1)->name.c_str());
    for (int n = peer->GetPropertyCount(); n < 30; ++n)
        peer->AddProperty(("Extra " + std::to_string(n)).c_str(), 0, BaseFieldPropertyPeer::PK_TEXT, 0);

    FieldInfoDialog dialog(&inspected, 7);
    ASSERT_NE(dialog.GetFieldList(), nullptr);
    dialog.ShowField();
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kIdText), "7");
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kTypeText), GetFieldTypeName(FT_CAPTION));
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kFirstName), peer->GetPropertyAt(0)->name + ":");
    EXPECT_EQ(VisibleRows(dialog), 23);

    // The sender's id says that the page switch was used and its integer value 1 names the page.
    // Pages count from zero, so this is the second one, with 30 - 23 = 7 rows, and it starts at
    // property 23.
    IntegerProbe nextPage(FieldInfoDialog::kPageSwitch, nullptr, FT_CYCLEBUTTON, 1);
    dialog.OnFieldEvent(&nextPage);
    EXPECT_EQ(dialog.GetPage(), 1);
    EXPECT_EQ(VisibleRows(dialog), 7);
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kFirstName), peer->GetPropertyAt(23)->name + ":");
}

TEST_F(FieldInfoDialogTest, AListValueShowsItsTextAndItsNumber) {
    // Set before the field and the dialog are made, so that the peer used for this field is the
    // one with the fixed text.
    SetPropertyPeerCreator(&CreateBidTextPeer);
    new IntegerProbe(20, &inspected, FT_LIST, 3);
    FieldInfoDialog dialog(&inspected, 20);
    dialog.ShowField();
    int valueRows = 0;
    for (int r = 0; r < FieldInfoDialog::kRowsPerPage; ++r) {
        if (TitleOf(dialog, FieldInfoDialog::kFirstName + r) != "Value:")
            continue;
        ++valueRows;
        // "Bid" comes from the peer's text and 3 from the field's integer value, so the row has to
        // join two sources.
        EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kFirstValueText + r), "Bid = 3");
    }
    // Without this count the test would also pass if no row were named "Value:".
    EXPECT_EQ(valueRows, 1);
}

TEST_F(FieldInfoDialogTest, IdZeroShowsTheListsRoot) {
    FieldInfoDialog dialog(&inspected, 0);
    dialog.ShowField();
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kIdText), "0");
    const char* rootType = GetFieldTypeName(FT_LISTROOT);
    // The type name may be null, and a null pointer cannot be compared as a string, so the dialog
    // is then expected to show an empty title.
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kTypeText), rootType ? rootType : "");
    EXPECT_GT(VisibleRows(dialog), 0);
}

TEST_F(FieldInfoDialogTest, AnIdTypedInTheFindFieldWithoutSuchFieldShowsFieldNotFound) {
    // Used for its setup alone: it installs the editor factory, sets the desktop and selects large
    // editors, so that the find field can open its keypad.
    testing::EditorScreen editors(FT_INTEGER, false);
    new BaseField(7, &inspected, FT_CAPTION);
    std::string shown;
    // No real result can be -1. A failed ASSERT leaves only the script and not the test, so the
    // starting values remain and the checks after DoModal fail.
    int rows = -1;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto& dialog = dynamic_cast<FieldInfoDialog&>(window);
        FieldList& list = *dialog.GetFieldList();
        ASSERT_TRUE(list.ActivateField(list.FindField(FieldInfoDialog::kFindField)));
        auto* pad = dynamic_cast<KeyPadWidget*>(list.GetActiveWidget());
        ASSERT_NE(pad, nullptr);
        // The carriage return confirms the typed number. The pad may be gone afterwards, so only
        // the dialog and its list are read from here on.
        testing::EditorScreen::Type(*pad, "9999\r");
        shown = TitleOf(dialog, FieldInfoDialog::kIdText);
        rows = VisibleRows(dialog);
        EXPECT_EQ(dialog.GetFieldId(), 9999);
        EXPECT_EQ(list.GetActiveWidget(), nullptr);
    });
    FieldInfoDialog dialog(&inspected, 7);
    dialog.DoModal();
    EXPECT_EQ(shown, FieldInfoDialog::kNotFound);
    EXPECT_EQ(rows, 0);
}

TEST_F(FieldInfoDialogTest, AScreenListThatWentShowsNoField) {
    auto screen = std::make_unique<FieldList>(2);
    new BaseField(7, screen.get(), FT_CAPTION);
    FieldInfoDialog dialog(screen.get(), 7);
    dialog.ShowField();
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kIdText), "7");
    // A new screen definition replaces the list while the dialog is open.
    screen.reset();
    IntegerProbe nextPage(FieldInfoDialog::kPageSwitch, nullptr, FT_CYCLEBUTTON, 1);
    // The page event makes the dialog look for its field again after the list has gone. It must
    // find out that the list no longer exists and not follow the old pointer.
    dialog.OnFieldEvent(&nextPage);
    EXPECT_EQ(TitleOf(dialog, FieldInfoDialog::kIdText), FieldInfoDialog::kNotFound);
}

} // namespace
} // namespace TheTovrik

/*
 * Opens the editor that belongs to a field, paints it into a bitmap and compares that with a
 * stored picture. A test puts a field into a list, the fixture's dialog takes the list over and
 * gets its window, and activating the field makes its editor the list's active widget. Values,
 * formats and list texts are set before the field is activated, so the editor opens on them; typed
 * keys go to the open editor before it is painted. TearDown closes whatever editor is still open.
 */
#include "dialogs/DialogServices.h"

#include "../common/ReferencePicture.h"
#include "../platform/SettingsTestFolder.h"
#include "controls/BaseDialog.h"
#include "controls/DateWidget.h"
#include "controls/PopupWidget.h"
#include "controls/PriceWidget.h"
#include "controls/KeyBoardWidget.h"
#include "controls/KeyPadWidget.h"
#include "controls/ListWidget.h"
#include "controls/MultiSelectListWidget.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "fields/PopupButtonField.h"
#include "fields/ValueField.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "util/HolidayCalendar.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string_view>

namespace TheTovrik {
namespace {

// The program's own editors as a click on a value field of a screen opens them.
class EditorPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        InstallDialogServices();
        platform::SetDesktopRectForTesting(&desktop_);
        // Both settings are written before a field opens its editor, so each test starts from the
        // same "N" for the two.
        WriteProfileString(ValueField::kSmallWidgetsSection, "Regular", "N");
        WriteProfileString(ValueField::kSmallWidgetsSection, "String", "N");
    }
    void TearDown() override {
        // A test that stopped early may have no list yet, and a list may have no open editor; both
        // cases are passed over.
        if (screen_.GetFieldList())
            if (platform::Window* open = screen_.GetFieldList()->GetActiveWidget())
                open->SendMessage(platform::WM_CLOSE);
        // Messages still waiting are handled while the screen and its list exist and the test
        // desktop is still set.
        platform::GuiApplication::ProcessPendingMessages();
        platform::SetDesktopRectForTesting(nullptr);
    }

    // One enabled field of the class, made with the arguments after its id and list.
    template <class Field = ValueField, class... Args> Field* AddField(Args... args) {
        auto list = std::make_unique<FieldList>(1);
        // The extra arguments follow the id and the list: AddField(FT_DOUBLE) makes a
        // ValueField(5, list, FT_DOUBLE), while AddField<ListField>() passes nothing more.
        auto* field = new Field(5, list.get(), args...);
        field->SetRect(20, 20, 120, 20);
        field->SetEnabled(true);
        // Moving the unique_ptr hands over the list without moving the list object, so the raw
        // field pointer stays good for the caller.
        ShowScreen(std::move(list));
        return field;
    }
    // The list goes in before the window is created, so the window is made with its fields already
    // there.
    void ShowScreen(std::unique_ptr<FieldList> list) {
        screen_.SetFieldList(std::move(list));
        screen_.CreateIndirect(nullptr);
    }
    // Gives null when the field refuses to be activated, and also when the editor that opened is
    // of another class than the one asked for. Tests therefore assert on the result before they
    // use it.
    template <class Editor> Editor* Open(BaseField* field) {
        return screen_.GetFieldList()->ActivateField(field)
                   ? dynamic_cast<Editor*>(screen_.GetFieldList()->GetActiveWidget())
                   : nullptr;
    }
    // The cast to unsigned char keeps characters above 127 from being sign-extended: a byte of
    // 0xE4 is sent as 228, not as a huge number. The last argument is the repeat count of WM_CHAR.
    static void Type(platform::Window& editor, std::string_view keys) {
        for (char c : keys)
            editor.SendMessage(platform::WM_CHAR, static_cast<unsigned char>(c), 1);
    }
    // A client rectangle starts at 0, 0, so its right and bottom are the width and height of the
    // bitmap. The check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    static std::unique_ptr<platform::Bitmap> Paint(platform::Window& editor) {
        const platform::RECT client = editor.GetClientRect();
        auto painted = platform::Bitmap::CreateCompatible(client.right, client.bottom);
        EXPECT_TRUE(editor.PrintWindow(*painted));
        return painted;
    }

    platform::testing::SettingsTestFolder settings_;
    platform::RECT desktop_{0, 0, 1200, 900};
    // Declared last and so destroyed first, while the desktop rectangle and the settings folder
    // still exist.
    BaseDialog screen_{nullptr, false};
};

TEST_F(EditorPictureTest, TheKeyPadMatchesItsPicture) {
    ValueField* field = AddField(FT_DOUBLE);
    field->SetDoubleValue(12.5);
    auto* pad = Open<KeyPadWidget>(field);
    ASSERT_NE(pad, nullptr);
    Type(*pad, "7.25");
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*pad), "gui/keypad.png"));
}

TEST_F(EditorPictureTest, TheKeyBoardMatchesItsPicture) {
    ValueField* field = AddField(FT_STRING);
    field->SetStringValue("Bid");
    auto* keyboard = Open<KeyBoardWidget>(field);
    ASSERT_NE(keyboard, nullptr);
    Type(*keyboard, "Offer 1");
    // Shift comes after the text, so it cannot alter the typed letters, and the picture shows the
    // keyboard with Shift pressed.
    EXPECT_TRUE(keyboard->OnKey(KeyBoardBase::kShiftLeft, false));
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*keyboard), "gui/keyboard.png"));
}

TEST_F(EditorPictureTest, TheDateEditorMatchesItsPicture) {
    // The calendars are loaded before the editor opens, so they are in place when it is painted.
    HolidayCalendar::LoadEmbeddedCalendars();
    ValueField* field = AddField(FT_DATE);
    field->SetDateValue(KQDate(2018, 11, 24));
    auto* editor = Open<DateWidget>(field);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*editor), "gui/date-editor.png"));
}

TEST_F(EditorPictureTest, ThePriceEditorMatchesItsPicture) {
    ValueField* field = AddField(FT_DOUBLE);
    field->SetFormat(1504);
    // The fraction is 33/64, which a double holds exactly, so no rounding enters the picture.
    field->SetDoubleValue(101.515625);
    auto* editor = Open<PriceWidget>(field);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*editor), "gui/price-editor.png"));
}

// Short and long names line up in two columns, each wide enough for its longest text.
TEST_F(EditorPictureTest, TheListEditorMatchesItsPicture) {
    auto* currency = AddField<ListField>();
    currency->SetBlankable(true);
    // Entries are separated by a bar; each has a short name, its number after the equals sign and
    // a long name after the tilde. The value 3 set below is therefore the JPY entry.
    currency->SetListText("EUR=1~Euro|USD=2~US Dollar|JPY=3~Japanese Yen|GBP=4~Pound Sterling|CHF=5~Swiss Franc|"
                          "HKD=6~Hong Kong Dollar");
    currency->SetIntValue(3);
    auto* editor = Open<ListWidget>(currency);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*editor), "gui/list-editor.png"));
}

TEST_F(EditorPictureTest, TheMultiSelectListEditorMatchesItsPicture) {
    auto* days = AddField<ListField>();
    days->SetFormat(ListField::kMultiSelectFormat);
    days->SetListText("All=-1|Mon=2~Monday|Tue=4~Tuesday|Wed=8~Wednesday|Thu=16~Thursday|Fri=32~Friday");
    // Each weekday has a bit of its own, so 2 | 8 = 10 stands for Mon and Wed. All is -1, which
    // has every bit set.
    days->SetIntValue(2 | 8);
    auto* editor = Open<MultiSelectListWidget>(days);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*editor), "gui/multi-select-list-editor.png"));
}

TEST_F(EditorPictureTest, ThePopupOfAPopupButtonMatchesItsPicture) {
    // Built by hand because the popup needs two further fields, 10 and 11, in the same list as its
    // button.
    auto list = std::make_unique<FieldList>(1);
    auto* button = new PopupButtonField(5, list.get());
    button->SetTitle("Terms");
    button->SetRect(20, 20, 100, 25);
    button->SetEnabled(true);
    auto* note = new BaseField(10, list.get(), FT_CAPTION);
    note->SetTitle("Settlement");
    note->SetRect(200, 60, 120, 20);
    auto* days = new ValueField(11, list.get(), FT_INTEGER);
    days->SetTitle("Days");
    days->SetTitleWidth(50);
    days->SetIntValue(2);
    days->SetRect(200, 84, 120, 20);
    // Days is hidden on the screen while the note is left as it was made, yet both are handed to
    // the popup by id.
    days->SetVisible(false);
    button->AddPopupFieldId(10);
    button->AddPopupFieldId(11);
    ShowScreen(std::move(list));
    auto* popup = Open<PopupWidget>(button);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(testing::MatchesReferencePicture(*Paint(*popup), "gui/popup-widget.png"));
}

} // namespace
} // namespace TheTovrik

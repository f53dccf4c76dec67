#include "GuiTestSupport.h"
#include "platform/gui/ComboBoxControl.h"
#include "platform/gui/EditControl.h"
#include "platform/gui/GridView.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <string>

namespace TheTovrik::platform {
namespace {

// Keys as the window system gives them: one a character, its text the character (a German or a
// Turkish letter, a euro sign, a character of another script).
void TypeKeys(QWidget* widget, const QString& text) {
    for (char32_t c : text.toUcs4()) {
        const QString key = QString::fromUcs4(&c, 1);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, key);
        QCoreApplication::sendEvent(widget, &release);
    }
}

void PasteInto(QWidget* widget, const QString& text) {
    QApplication::clipboard()->setText(text);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
    QCoreApplication::sendEvent(widget, &press);
}

// A window that keeps the characters its keys type.
class TypedWindow : public Window {
public:
    ~TypedWindow() override { DestroyWindow(); }
    std::string typed;

protected:
    void OnChar(UINT code, UINT, UINT) override { typed += static_cast<char>(code); }
};

class TypedEdit : public EditControl {
public:
    QWidget* Control() const { return GetControl(); }
};

class TypedCombo : public ComboBoxControl {
public:
    QWidget* Control() const { return GetControl(); }
};

class OneCellGrid : public GridView {
public:
    int ViewRowCount() const override { return 1; }
    int ViewColCount() const override { return 1; }
    void ViewCell(int, int, GridCellLook&) override {}
    int ViewColWidth(int) const override { return 80; }
    int ViewRowHeight(int) const override { return 20; }
    QLineEdit* Editor() const { return GetControl()->findChild<QLineEdit*>(); }
};

// A place the user types into: where its keys go, and the text it then holds in Windows-1252.
struct TypedEntry {
    std::function<QWidget*()> keys;
    std::function<std::string()> text;
};

TypedEntry MakeEdit(Parent& parent, std::shared_ptr<void>& keep, DWORD style) {
    auto edit = std::make_shared<TypedEdit>();
    keep = edit;
    edit->CreateEdit(&parent, RECT{0, 0, 200, 60}, 1, style, "");
    return TypedEntry{[edit] { return edit->Control(); }, [edit] { return edit->GetText(); }};
}

// One of each way typed text enters the system, made fresh for each case.
struct EntryKind {
    const char* name;
    std::function<TypedEntry(Parent&, std::shared_ptr<void>&)> make;
};

const EntryKind kEntryKinds[] = {
    {"a window's typed characters",
     [](Parent&, std::shared_ptr<void>& keep) {
         auto window = std::make_shared<TypedWindow>();
         keep = window;
         window->Create(nullptr, RECT{0, 0, 50, 50}, "keys", false);
         return TypedEntry{[window] { return static_cast<QWidget*>(WindowWidget::Of(*window)); },
                           [window] { return window->typed; }};
     }},
    {"a line box",
     [](Parent& parent, std::shared_ptr<void>& keep) { return MakeEdit(parent, keep, ES_LEFT); }},
    {"a box of several lines",
     [](Parent& parent, std::shared_ptr<void>& keep) { return MakeEdit(parent, keep, ES_MULTILINE); }},
    {"a combo box's line",
     [](Parent& parent, std::shared_ptr<void>& keep) {
         auto combo = std::make_shared<TypedCombo>();
         keep = combo;
         combo->CreateComboBox(&parent, RECT{0, 0, 200, 120}, 1, true);
         return TypedEntry{
             [combo] { return static_cast<QWidget*>(combo->Control()->findChild<QLineEdit*>()); },
             [combo] { return combo->GetText(); }};
     }},
    {"a grid cell's editor",
     [](Parent& parent, std::shared_ptr<void>& keep) {
         auto grid = std::make_shared<OneCellGrid>();
         keep = grid;
         grid->CreateGridView(&parent, RECT{0, 0, 200, 100}, 1);
         grid->EditCell(0, 0);
         return TypedEntry{[grid] { return static_cast<QWidget*>(grid->Editor()); },
                           [grid] { return grid->GetEditorText(); }};
     }},
};

struct TypedCase {
    const char* typed; // UTF-8, as the keys give it
    const char* kept;  // Windows-1252
};

// A letter Windows-1252 has is kept as typed; a character it lacks is refused as it is typed, the
// rest of the text kept: what the box shows is what the system gets.
TEST(TypedTextTest, EveryEntryKeepsTheCodePagesLettersAndRefusesTheOthersAsTyped) {
    const TypedCase cases[] = {
        {"J\xC3\xBCrgen", "J\xFCrgen"},
        {"\xC3\x9C"
         "bersicht",
         "\xDC"
         "bersicht"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e caf\xC3\xA9 \xE2\x82\xAC"
         "5",
         "Gr\xF6\xDF"
         "e caf\xE9 \x80"
         "5"},
        {"\xC4\xB0pek", "pek"},
        {"\xC4\xB0stanbul \xC4\xB1i", "stanbul i"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", ""},
        {"a\xF0\x9F\x98\x80"
         "b",
         "ab"},
    };
    for (const EntryKind& kind : kEntryKinds) {
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.typed);
            Parent parent;
            std::shared_ptr<void> keep;
            const TypedEntry entry = kind.make(parent, keep);
            QWidget* keys = entry.keys();
            ASSERT_NE(keys, nullptr);
            TypeKeys(keys, QString::fromUtf8(c.typed));
            EXPECT_EQ(entry.text(), c.kept);
        }
    }
}

// A paste is taken whole or, when it holds a character Windows-1252 lacks, refused whole.
TEST(TypedTextTest, ABoxRefusesAPasteHoldingACharacterTheCodePageLacks) {
    const TypedCase cases[] = {
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xF6\xDF"
         "e"},
        {"\xC4\xB0stanbul", ""},
    };
    for (const EntryKind& kind : kEntryKinds) {
        if (std::string(kind.name) == "a window's typed characters")
            continue;
        for (const TypedCase& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + c.typed);
            Parent parent;
            std::shared_ptr<void> keep;
            const TypedEntry entry = kind.make(parent, keep);
            ASSERT_NE(entry.keys(), nullptr);
            PasteInto(entry.keys(), QString::fromUtf8(c.typed));
            EXPECT_EQ(entry.text(), c.kept);
        }
    }
}

} // namespace
} // namespace TheTovrik::platform

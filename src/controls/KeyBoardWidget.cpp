/*
 * Edits the text of one entry field, from on-screen buttons or from characters typed at the real
 * keyboard. Button presses arrive in OnFieldEvent and characters in OnChar; the concrete
 * keyboard's OnKey acts on a key or returns false, upon which OnChar inserts the character. An
 * edit reads text and caret from the entry field, builds the new text and writes it back with
 * SetText and then SetCaret. The pending replacement and the blank state decide what happens to
 * the old value.
 */
#include "controls/KeyBoardWidget.h"

#include "controls/EditorLayouts.h"
#include "controls/KeyPadWidget.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "fields/WidgetHost.h"
#include "platform/gui/KeyState.h"
#include "platform/gui/MessageBox.h"
#include "util/KQException.h"
#include "util/ValueFormat.h"

namespace TheTovrik {

using namespace platform;

namespace {

constexpr int kNoCode = -1;
constexpr int32_t kDefaultDateFormat = 2000;

struct CharacterRow {
    int firstId;
    const char* keys[13][2]; // {plain, shifted}; a null plain ends the row
};

// The labels are list texts of button fields: a backslash keeps the next character from its
// meaning there.
constexpr CharacterRow kCharacterRows[] = {
    {100,
     {{"1", "!"},
      {"2", "\\@"},
      {"3", "\\#"},
      {"4", "$"},
      {"5", "\\%"},
      {"6", "^"},
      {"7", "&"},
      {"8", "*"},
      {"9", "("},
      {"0", ")"},
      {"-", "_"},
      {"\\=", "+"},
      {nullptr, nullptr}}},
    {200,
     {{"q", "Q"},
      {"w", "W"},
      {"e", "E"},
      {"r", "R"},
      {"t", "T"},
      {"y", "Y"},
      {"u", "U"},
      {"i", "I"},
      {"o", "O"},
      {"p", "P"},
      {"[", "{"},
      {"]", "}"},
      {"\\\\", "\\|"}}},
    {300,
     {{"a", "A"},
      {"s", "S"},
      {"d", "D"},
      {"f", "F"},
      {"g", "G"},
      {"h", "H"},
      {"j", "J"},
      {"k", "K"},
      {"l", "L"},
      {";", ":"},
      {"'", "\""},
      {"`", "\\~"},
      {nullptr, nullptr}}},
    {400,
     {{"z", "Z"},
      {"x", "X"},
      {"c", "C"},
      {"v", "V"},
      {"b", "B"},
      {"n", "N"},
      {"m", "M"},
      {",", "<"},
      {".", ">"},
      {"/", "?"},
      {nullptr, nullptr}}},
};

// A typed character that is text, not a control code: the user's own keyboard types letters that
// the on-screen keys lack (Ü, é, ß), and they are entered as typed.
bool IsTypedText(unsigned code) {
    constexpr unsigned kDelete = 0x7F;
    return code >= ' ' && code <= 0xFF && code != kDelete;
}

// The label as the key shows it: escapes removed.
std::string Unescaped(const std::string& label) {
    std::string text;
    for (size_t i = 0; i < label.size(); ++i) {
        // An escape drops the backslash and takes the next character as it is: \@ gives @ and a
        // doubled backslash gives one. A backslash at the end has no next character and is kept.
        if (label[i] == '\\' && i + 1 < label.size())
            ++i;
        text += label[i];
    }
    return text;
}

// Writes a key's label only where it changed, so that unchanged keys are not repainted.
void ApplyKeyLabel(BaseField& key, const std::string& label) {
    auto* button = dynamic_cast<ListField*>(&key);
    if (!button)
        return;
    std::string shown;
    button->GetListText(shown);
    if (shown != label)
        button->SetListText(label.c_str());
}

} // namespace

KeyBoardBase::KeyBoardBase(WidgetHost* host) : BaseWidget(host) {}

// Runs in the body of the concrete class's constructor, because virtual calls from the constructor
// of KeyBoardBase would not yet reach that class's overrides, such as OnInitDialog of
// KeyBoardWidget.
void KeyBoardBase::Open(const char* layout, bool noCaption) {
    LoadInterface(layout);
    CreateAndShow(noCaption);
    // The keyboard is typed into, not walked with the keys.
    if (GetFieldList())
        GetFieldList()->EndFocusMode();
}

// These are q to p, a to l and z to m of the character rows. The signs that end those rows, such
// as [ with id 210, are left out, since caps lock must not change them.
bool KeyBoardBase::IsLetterKey(int id) {
    return (id >= 200 && id <= 209) || (id >= 300 && id <= 308) || (id >= 400 && id <= 406);
}

// Registers both labels and both codes of a key under one id. Given kNoCode, the code is the
// label's last character, which skips an escape: \@ is stored under the code of @. A code added
// again moves to the later id, so 16 ends at kShiftRight; KeyBoardWidget::OnKey treats both shift
// keys alike.
void KeyBoardBase::AddKey(int id, const char* plain, const char* shifted, int plainCode, int shiftedCode) {
    keyLabels_[id] = {shifted, plain};
    const auto codeOf = [](const char* label, int code) {
        if (code != kNoCode)
            return code;
        const std::string text(label);
        return text.empty() ? kNoCode : static_cast<int>(static_cast<signed char>(text.back()));
    };
    keyCodes_[codeOf(plain, plainCode)] = id;
    keyCodes_[codeOf(shifted, shiftedCode)] = id;
}

void KeyBoardBase::BuildKeyTable() {
    AddKey(kBackSpace, "Back\nSpace", "Back\nSpace", '\b', '\b');
    AddKey(kShiftLeft, "Shift", "SHIFT", 16, 16);
    AddKey(kShiftRight, "Shift", "SHIFT", 16, 16);
    AddKey(kCapsLock, "Caps\nLock", "CAPS\nLOCK", 20, 20);
    AddKey(kSpace, "Space", "Space", ' ', ' ');
    AddKey(kClear, "Clear", "Clear", '\t', '\t');
    AddKey(kOk, "Ok", "Ok", '\r', '\r');
    AddKey(kCancel, "Cancel", "Cancel", 27, 27);
    for (const CharacterRow& row : kCharacterRows) {
        // The bound of 13 is needed as well as the null: the second row fills all its entries and
        // has no end mark.
        for (int k = 0; k < 13 && row.keys[k][0]; ++k)
            AddKey(row.firstId + k, row.keys[k][0], row.keys[k][1], kNoCode, kNoCode);
    }
}

// The code is narrowed through signed char as in AddKey, so that a character above 127 is looked
// up as the same negative number under which a label would store it.
int KeyBoardBase::KeyOfCode(unsigned code) const {
    const auto found = keyCodes_.find(static_cast<int>(static_cast<signed char>(code)));
    return found == keyCodes_.end() ? kNoCode : found->second;
}

std::string KeyBoardBase::ShownLabel(int id) const {
    const auto found = keyLabels_.find(id);
    if (found == keyLabels_.end())
        return {};
    const auto& [shifted, plain] = found->second;
    // Letters are shifted when exactly one of shift and caps lock is on: with caps lock on, q
    // shows Q, and shift turns it back to q. The other character keys follow shift alone, so 1
    // stays 1 under caps lock. The Caps Lock key shows its own state.
    bool useShifted = shift_;
    if (IsLetterKey(id))
        useShifted = shift_ != capsLock_;
    else if (id == kCapsLock)
        useShifted = capsLock_;
    return useShifted ? shifted : plain;
}

void KeyBoardBase::UpdateKeyLabels() {
    FieldList* list = GetFieldList();
    if (!list)
        return;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* key = list->GetFieldAt(i);
        // The layout's cycle buttons need ids from the key table, because ShownLabel gives an
        // empty label for others and that would be written to the button.
        if (key->GetType() == FT_CYCLEBUTTON)
            ApplyKeyLabel(*key, ShownLabel(key->GetId()));
    }
}

ValueField* KeyBoardBase::GetEntryField() const {
    FieldList* list = GetFieldList();
    return list ? dynamic_cast<ValueField*>(list->FindField(kEntryField)) : nullptr;
}

int KeyBoardBase::GetCaret() const {
    const ValueField* entry = GetEntryField();
    return entry ? entry->GetCaretPos() : 0;
}

// Builds the table before KeyBoardWidget writes its labels from it. Blinking is on while the whole
// value waits to be replaced by the next character.
bool KeyBoardBase::OnInitDialog() {
    BaseDialog::OnInitDialog();
    BuildKeyTable();
    if (ValueField* entry = GetEntryField()) {
        entry->ShowCaret(true);
        entry->SetBlinkOn(replaceNext_);
    }
    return true;
}

// A search may match only a part, so the length of the match is compared with the text: [0-9]+
// finds 12 in 12a, and 2 against 3 is a refusal. Without a pattern the result is false, so the
// caller has to test pattern_ first.
bool KeyBoardBase::Matches(const std::string& text) const {
    std::smatch match;
    return pattern_ && std::regex_search(text, match, *pattern_) &&
           static_cast<size_t>(match.length(0)) == text.size();
}

// Edits come back here through SetText, which passes no pattern and a caret of -1: the stored
// pattern then stays in force and the caret is left to the caller. The text is cut first, so OK is
// judged on the shortened text.
void KeyBoardBase::SetStringValue(const char* text, int caret, const char* pattern) {
    if (pattern && *pattern) {
        try {
            pattern_ = std::make_unique<std::regex>(pattern);
        } catch (const std::regex_error&) {
            // A pattern that does not compile leaves the check as it was.
        }
    }
    ValueField* entry = GetEntryField();
    if (!entry)
        return;
    std::string value = text ? text : "";
    if (maxLength_ > 0 && static_cast<int>(value.size()) > maxLength_)
        value.resize(static_cast<size_t>(maxLength_));
    if (pattern_) {
        if (BaseField* ok = GetFieldList()->FindField(kOk))
            ok->SetEnabled(Matches(value));
    }
    entry->SetStringValue(value.c_str());
    if (caret != -1)
        entry->SetCaretPos(caret);
    // A blank value shows no text, whatever was passed in. This is why inserting keys first set
    // the state to normal; otherwise the new character would be wiped here.
    if (state_ == BaseField::kStateBlank && blankable_) {
        entry->SetStringValue("");
        entry->SetCaretPos(0);
    }
    entry->Invalidate();
}

std::string KeyBoardBase::GetStringValue() const {
    const ValueField* entry = GetEntryField();
    const char* text = entry ? entry->GetStringValue() : nullptr;
    return text ? text : "";
}

void KeyBoardBase::SetFormat(int32_t format) {
    if (ValueField* entry = GetEntryField())
        entry->SetFormat(format);
}

void KeyBoardBase::SetText(const std::string& text) {
    SetStringValue(text.c_str(), -1, nullptr);
}

void KeyBoardBase::SetCaret(int caret) {
    if (ValueField* entry = GetEntryField()) {
        entry->SetCaretPos(caret);
        entry->Invalidate();
    }
}

// replaceNext_ starts true, so the first character typed replaces the old value. Caret moves,
// deletions and clicks in the entry call this first, and from then on the value is edited in
// place.
void KeyBoardBase::EndReplace() {
    replaceNext_ = false;
    if (ValueField* entry = GetEntryField())
        entry->SetBlinkOn(false);
}

// Works on the caller's two halves and caret: while a replacement is pending they become empty and
// 0, so that only the new character remains. The replacement is then used up.
void KeyBoardBase::ClearForReplace(std::string& left, std::string& right, int& caret) {
    if (!replaceNext_)
        return;
    left.clear();
    right.clear();
    caret = 0;
    EndReplace();
}

void KeyBoardBase::Insert(const std::string& inserted) {
    const std::string text = GetStringValue();
    int caret = std::min(GetCaret(), static_cast<int>(text.size()));
    std::string left = text.substr(0, static_cast<size_t>(caret));
    std::string right = text.substr(static_cast<size_t>(caret));
    ClearForReplace(left, right, caret);
    SetText(left + inserted + right);
    // One step, because a key's label stands for one character: X put into ab at caret 1 gives aXb
    // with the caret at 2.
    SetCaret(caret + 1);
}

// Adds the repeats of a held key in one edit: x three times after the a of ab gives axxxb, with
// the caret at 4, the length of the left part.
void KeyBoardBase::InsertTyped(char c, unsigned repeat) {
    const std::string text = GetStringValue();
    int caret = std::min(GetCaret(), static_cast<int>(text.size()));
    std::string left = text.substr(0, static_cast<size_t>(caret));
    std::string right = text.substr(static_cast<size_t>(caret));
    ClearForReplace(left, right, caret);
    left.append(repeat, c);
    SetText(left + right);
    SetCaret(static_cast<int>(left.size()));
}

// Ends the replacement first, so that Backspace on a fresh value takes off one character instead
// of all of it. At caret 0 nothing is removed.
void KeyBoardBase::BackSpace() {
    EndReplace();
    const std::string text = GetStringValue();
    const int caret = std::min(GetCaret(), static_cast<int>(text.size()));
    if (caret == 0)
        return;
    SetText(text.substr(0, static_cast<size_t>(caret - 1)) + text.substr(static_cast<size_t>(caret)));
    SetCaret(caret - 1);
    UpdateDisplay();
}

void KeyBoardBase::ClearValue() {
    if (!blankable_)
        return;
    state_ = BaseField::kStateBlank;
    SetText("");
    SetCaret(0);
    EndReplace();
}

void KeyBoardBase::Space() {
    if (state_ != BaseField::kStateNormal)
        state_ = BaseField::kStateNormal;
    Insert(" ");
}

void KeyBoardBase::DeleteAtCaret() {
    EndReplace();
    const std::string text = GetStringValue();
    const int caret = GetCaret();
    if (caret >= static_cast<int>(text.size()))
        return;
    SetText(text.substr(0, static_cast<size_t>(caret)) + text.substr(static_cast<size_t>(caret) + 1));
    SetCaret(caret);
}

void KeyBoardBase::MoveCaret(int delta) {
    EndReplace();
    SetCaret(GetCaret() + delta);
}

void KeyBoardBase::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    switch (key) {
    case VK_CAPITAL:
        // The real Caps Lock key follows the on-screen state.
        capsLock_ = !capsLock_;
        UpdateKeyLabels();
        break;
    case VK_SPACE:
        // The character that follows types the blank.
        break;
    case VK_LEFT:
    case VK_RIGHT:
        MoveCaret(key == VK_LEFT ? -1 : 1);
        break;
    case VK_HOME:
    case VK_END:
        EndReplace();
        SetCaret(key == VK_HOME ? 0 : static_cast<int>(GetStringValue().size()));
        break;
    case VK_DELETE:
        OnDeleteKey();
        break;
    default:
        BaseWidget::OnKeyDown(key, repeat, flags);
        break;
    }
}

void KeyBoardBase::OnLButtonUp(UINT flags, POINT point) {
    FieldList* list = GetFieldList();
    auto* field = list ? dynamic_cast<ValueField*>(list->HitTest(point, nullptr)) : nullptr;
    if (field && field->GetId() == kEntryField) {
        // A click places the caret for editing, so the next character is inserted there and does
        // not replace the value. The hit test takes device coordinates, while the field takes
        // logical ones.
        EndReplace();
        field->SetCaretFromPoint(list->DeviceToLogicalPoint(point));
    }
    BaseDialog::OnLButtonUp(flags, point);
}

// ---- KeyBoardWidget ----

KeyBoardWidget::KeyBoardWidget(WidgetHost* host, const char* name) : KeyBoardBase(host) {
    Open(name ? name : EditorLayouts::kKeyBoard, false);
}

bool KeyBoardWidget::OnInitDialog() {
    KeyBoardBase::OnInitDialog();
    UpdateKeyLabels();
    return true;
}

void KeyBoardWidget::SetStringValue(const char* text, int caret, const char* pattern) {
    KeyBoardBase::SetStringValue(text, caret, pattern);
    if (!blankable_ && GetFieldList()) {
        if (BaseField* clear = GetFieldList()->FindField(kClear))
            clear->SetEnabled(false);
    }
}

// A button with a character inserts its label; a typed character sets the state and returns false,
// so that OnChar inserts what was really typed, in its own case. Typed A finds id 300 through the
// table and stays A even if the button shows a.
bool KeyBoardWidget::OnKey(int id, bool fromKeyboard) {
    if (!GetEntryField())
        return true;
    switch (id) {
    case kBackSpace:
        BackSpace();
        return true;
    case kShiftLeft:
    case kShiftRight:
        if (!fromKeyboard) {
            shift_ = !shift_;
            UpdateKeyLabels();
        }
        return true;
    case kCapsLock:
        if (!fromKeyboard) {
            capsLock_ = !capsLock_;
            UpdateKeyLabels();
        }
        return true;
    case kSpace:
        Space();
        break;
    case kClear:
        ClearValue();
        return true;
    case kOk:
        Close(IDOK);
        return true;
    case kCancel:
        Close(IDCANCEL);
        return true;
    default: {
        if (!GetFieldList()->FindField(id))
            return false;
        state_ = BaseField::kStateNormal;
        if (fromKeyboard)
            return false;
        // With shift on, id 101 has the label \@ and inserts @. The entry field is no key, so its
        // label is empty and nothing is inserted.
        const std::string label = Unescaped(ShownLabel(id));
        if (label.empty())
            return false;
        Insert(label);
        break;
    }
    }
    // Space and the character buttons get here: shift lasts for one character, while caps lock
    // stays on.
    if (shift_) {
        shift_ = false;
        UpdateKeyLabels();
    }
    return true;
}

void KeyBoardWidget::OnFieldEvent(BaseField* field) {
    if (field)
        OnKey(field->GetId(), false);
}

void KeyBoardWidget::OnChar(UINT code, UINT repeat, UINT flags) {
    // A key that closed the editor (Enter) is followed by its character.
    if (IsEnded())
        return;
    const unsigned times = repeat == 0 ? 1 : repeat;
    const int id = KeyOfCode(code);
    if (id != kNoCode) {
        if (!OnKey(id, true) && GetEntryField())
            InsertTyped(static_cast<char>(code), times);
        return;
    }
    if (!IsTypedText(code) || !GetEntryField()) {
        BaseWidget::OnChar(code, repeat, flags);
        return;
    }
    // As a letter key typed at the keyboard.
    state_ = BaseField::kStateNormal;
    InsertTyped(static_cast<char>(code), times);
}

// ---- SimpleKeyBoardWidget ----

SimpleKeyBoardWidget::SimpleKeyBoardWidget(WidgetHost* host, const char* name) : KeyBoardBase(host) {
    Open(name ? name : EditorLayouts::kSimpleKeyBoard, true);
}

void SimpleKeyBoardWidget::PlaceWindow() {
    PlaceOverHostValue(*this, kEntryField);
}

void SimpleKeyBoardWidget::SetDateValue(const KQDate& date) {
    const int32_t format = GetFormat() != 0 ? GetFormat() : kDefaultDateFormat;
    SetStringValue(ValueFormat().FormatDate(date, format).c_str(), -1, nullptr);
    // Kept as the answer of GetDateValue for text that cannot be parsed.
    date_ = date;
}

KQDate SimpleKeyBoardWidget::GetDateValue() const {
    KQDate date;
    try {
        ValueFormat().ParseDate(date, GetStringValue());
        return date;
    } catch (...) {
        if (state_ != BaseField::kStateBlank)
            MessageBeep(MB_ICONWARNING);
        return date_;
    }
}

bool SimpleKeyBoardWidget::OnKey(int code, bool) {
    if (!GetEntryField())
        return true;
    switch (code) {
    case '\b':
        changed_ = true;
        BackSpace();
        return true;
    case '\t':
        if (blankable_) {
            changed_ = true;
            ClearValue();
        }
        return true;
    case '\r':
        Close(IDOK);
        return true;
    case ' ':
        changed_ = true;
        Space();
        shift_ = false;
        return true;
    default:
        if (state_ != BaseField::kStateNormal)
            state_ = BaseField::kStateNormal;
        return false;
    }
}

void SimpleKeyBoardWidget::OnFieldEvent(BaseField* field) {
    if (field)
        OnKey(field->GetId(), false);
}

void SimpleKeyBoardWidget::OnChar(UINT code, UINT repeat, UINT flags) {
    if (IsEnded())
        return;
    if (KeyOfCode(code) == kNoCode && !IsTypedText(code)) {
        BaseWidget::OnChar(code, repeat, flags);
        return;
    }
    if (!OnKey(static_cast<int>(code), true) && GetEntryField()) {
        InsertTyped(static_cast<char>(code), repeat == 0 ? 1 : repeat);
        changed_ = true;
    }
}

void SimpleKeyBoardWidget::OnDeleteKey() {
    if (!IsKeyDown(VK_CONTROL)) {
        changed_ = true;
        DeleteAtCaret();
        return;
    }
    // There is nothing to blank, either because the value may not be or because it is already.
    if (!blankable_ || state_ == BaseField::kStateBlank) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    changed_ = true;
    EndReplace();
    state_ = BaseField::kStateBlank;
    SetText("");
    SetCaret(0);
}

// Moving the caret does not set changed_, so an entry that was only looked at closes as cancelled.
int SimpleKeyBoardWidget::ResultOnFocusLoss() const {
    return changed_ && !IsKeyDown(VK_ESCAPE) ? IDOK : IDCANCEL;
}

} // namespace TheTovrik

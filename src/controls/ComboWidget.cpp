/*
 * Lets the user pick a list item or type free text in the same popup. selection_ decides which of
 * the two is the result: at kFreeText the getters answer from text_, otherwise from ListWidget.
 * Typing edits text_ and caret_, and ShowText copies both to the visible line. Enter, or the text
 * of a nested keyboard, is first looked up among the list's names and becomes free text only when
 * no name fits.
 */
#include "controls/ComboWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/ValueField.h"
#include "fields/WidgetFactory.h"
#include "lists/StringMapping.h"
#include "platform/gui/MessageBox.h"

#include <algorithm>
#include <regex>

namespace TheTovrik {

using namespace platform;

namespace {

constexpr char kBackSpace = '\b';
constexpr char kClearLine = 12; // Ctrl+L
constexpr char kEnter = '\r';
constexpr int kListAreaExtension = 5;
constexpr int kTextMargin = 10;

} // namespace

ComboWidget::ComboWidget(WidgetHost* host) : ListWidget(host, false) {
    LoadInterface(EditorLayouts::kCombo);
    CreateAndShow(false);
    // The line exists only once the interface is loaded, so its rectangle is read last. header_ is
    // that rectangle with its bottom 5 lower.
    if (ValueField* text = TextField()) {
        header_ = text->GetRect();
        header_.bottom += kListAreaExtension;
    }
}

ValueField* ComboWidget::TextField() const {
    FieldList* list = GetFieldList();
    return list ? dynamic_cast<ValueField*>(list->FindField(kText)) : nullptr;
}

// The match must cover the whole text: "[0-9]+" accepts "123" but refuses "12a", where it matches
// only 2 of 3 characters. An empty pattern accepts everything.
bool ComboWidget::MatchesPattern(const std::string& text, const std::string& pattern) {
    if (pattern.empty())
        return true;
    try {
        const std::regex expression(pattern);
        std::smatch match;
        return std::regex_search(text, match, expression) && match.length(0) == static_cast<long>(text.size());
    } catch (const std::regex_error&) {
        // A pattern that does not compile refuses every free text.
        return false;
    }
}

// Without a list, the items and their buttons are hidden and only the text line remains. The given
// text is used only when selected is kFreeText; otherwise selected goes to the list.
void ComboWidget::Setup(const char* list, int32_t selected, const char* text, const char* pattern) {
    pattern_ = pattern ? pattern : "";
    FieldList* fields = GetFieldList();
    if (!fields)
        return;
    if (!list || !*list) {
        for (int id : {kItems, kClear, kNext, kPrev})
            if (BaseField* field = fields->FindField(id))
                field->SetVisible(false);
    } else {
        SetList(list, selected);
    }
    ValueField* line = TextField();
    if (line)
        line->SetFilterString(pattern_.c_str());
    if (selected == kFreeText) {
        text_ = text ? text : "";
    } else if (auto* items = dynamic_cast<ListField*>(fields->FindField(kItems))) {
        items->SetIntValue(selected);
    }
    selection_ = selected;
    caret_ = static_cast<int>(text_.size());
    if (line) {
        const RECT rect = line->GetRect();
        // The line is widened to the extent of the layout less 10: an extent of 200 gives a width
        // of 190.
        line->SetRect(rect.left, rect.top, fields->GetExtent().cx - kTextMargin, rect.Height());
        line->ShowCaret(true);
    }
    ShowText();
    PlaceWindow();
}

void ComboWidget::ShowText() {
    if (ValueField* line = TextField()) {
        line->SetStringValue(text_.c_str());
        line->SetCaretPos(caret_);
        line->Invalidate();
    }
}

int32_t ComboWidget::GetIntValue() const {
    return selection_ == kFreeText ? kFreeText : ListWidget::GetIntValue();
}

std::string ComboWidget::GetStringValue() const {
    return selection_ == kFreeText ? text_ : ListWidget::GetStringValue();
}

// While replaceNext_ is set, the typed character replaces the whole text: "abc" and then x gives
// "x", and a following y gives "xy". caret_ must stay between 0 and the text's length, or the
// insert throws.
void ComboWidget::Insert(char c) {
    if (replaceNext_) {
        text_.clear();
        caret_ = 0;
        replaceNext_ = false;
    }
    text_.insert(static_cast<size_t>(caret_), 1, c);
    ++caret_;
    ShowText();
}

// Sets selection_ and the list field together, so that both getters answer with the item found.
// When no name fits, nothing changes.
bool ComboWidget::SelectChoiceNamed(const std::string& text) {
    FieldList* fields = GetFieldList();
    auto* items = fields ? dynamic_cast<ListField*>(fields->FindField(kItems)) : nullptr;
    const StringMapping* mapping = items ? items->GetStringMapping() : nullptr;
    const int row = mapping ? mapping->FindRowByShortName(text) : -1;
    if (row < 0)
        return false;
    selection_ = mapping->GetValue(row);
    items->SetIntValue(selection_);
    return true;
}

// A listed name wins over the pattern, so it is accepted even where the pattern would refuse it as
// free text. Refused text beeps and leaves the editor open for correction.
void ComboWidget::Enter() {
    if (SelectChoiceNamed(text_)) {
        Close(IDOK);
        return;
    }
    if (!MatchesPattern(text_, pattern_)) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    selection_ = kFreeText;
    Close(IDOK);
}

void ComboWidget::OnChar(UINT code, UINT, UINT) {
    const char c = static_cast<char>(code);
    switch (c) {
    case kBackSpace:
        // Editing the shown text means the user keeps it, so the next character must no longer
        // replace it. The arrow and delete keys clear the flag for the same reason.
        replaceNext_ = false;
        if (caret_ > 0) {
            text_.erase(static_cast<size_t>(caret_ - 1), 1);
            --caret_;
        }
        ShowText();
        return;
    case kClearLine:
        // Only a field that may be blank can be cleared this way; otherwise the key does nothing.
        if (blankable_) {
            state_ = BaseField::kStateBlank;
            text_.clear();
            caret_ = 0;
            replaceNext_ = false;
            ShowText();
        }
        return;
    case kEnter:
        Enter();
        return;
    case ' ':
        state_ = BaseField::kStateNormal;
        Insert(c);
        return;
    default:
        Insert(c);
        return;
    }
}

void ComboWidget::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    switch (key) {
    // The space is entered by OnChar as a character; its key press stops here and does not reach
    // ListWidget.
    case VK_SPACE:
        return;
    case VK_LEFT:
    case VK_RIGHT:
        replaceNext_ = false;
        // The caret stops at both ends: with "abc" it moves from 0 to 3 and no further.
        caret_ = std::clamp(caret_ + (key == VK_LEFT ? -1 : 1), 0, static_cast<int>(text_.size()));
        ShowText();
        return;
    case VK_DELETE:
        replaceNext_ = false;
        if (caret_ < static_cast<int>(text_.size()))
            text_.erase(static_cast<size_t>(caret_), 1);
        ShowText();
        return;
    default:
        ListWidget::OnKeyDown(key, repeat, flags);
    }
}

void ComboWidget::OpenKeyboard(ValueField& line) {
    // The keyboard registers itself as the open editor of the combo's list.
    WidgetFactory* factory = GetWidgetFactory();
    SetUpNested(factory ? factory->CreateKeyBoardWidget(line, EditorLayouts::kKeyBoard) : nullptr);
}

// For a listed name only the selection is taken. Free text also brings the keyboard's state and
// manual value, which must be copied before Close lets the host read the result.
void ComboWidget::TakeKeyboardText(ValueWidget& keyboard) {
    const std::string text = keyboard.GetStringValue();
    if (!SelectChoiceNamed(text)) {
        text_ = text;
        caret_ = static_cast<int>(text_.size());
        replaceNext_ = false;
        selection_ = kFreeText;
        state_ = keyboard.GetState();
        manual_ = keyboard.GetManual();
        ShowText();
    }
    Close(IDOK);
}

void ComboWidget::OnFieldEvent(BaseField* field) {
    if (!field)
        return;
    if (field->GetId() == kText) {
        FieldList* fields = GetFieldList();
        // The text line reports in two situations. With a keyboard open on the list, its text is
        // ready to be taken; with none open, the report is a request to open one.
        auto* keyboard = fields ? dynamic_cast<ValueWidget*>(fields->GetActiveWidget()) : nullptr;
        if (keyboard)
            TakeKeyboardText(*keyboard);
        else if (auto* line = dynamic_cast<ValueField*>(field))
            OpenKeyboard(*line);
        return;
    }
    // Set before the base class handles the event, because the getters consult selection_ as soon
    // as the host asks for the value.
    selection_ = field->GetId() - kItems;
    ListWidget::OnFieldEvent(field);
}

} // namespace TheTovrik

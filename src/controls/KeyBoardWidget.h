#pragma once

#include "controls/BaseWidget.h"
#include "controls/KeyBoardKeys.h"

#include <map>
#include <memory>
#include <regex>
#include <string>
#include <utility>

namespace TheTovrik {

class ValueField;

// What the two keyboards share: the key table, the shift and caps-lock states, the entry field
// they edit with its caret, the maximum length and the pattern the whole text must match.
// GUI thread only.
class KeyBoardBase : public BaseWidget, public KeyBoardKeys {
public:
    bool OnInitDialog() override;
    // Cut to the maximum length; with a pattern, OK is enabled only while the whole text matches.
    void SetStringValue(const char* text, int caret, const char* pattern) override;
    std::string GetStringValue() const override;
    void SetFormat(int32_t format) override;
    // The maximum length (0: none).
    void SetIntValue(int32_t maxLength) override { maxLength_ = maxLength; }
    void UpdateDisplay() override {}

    bool IsShift() const { return shift_; }
    bool IsCapsLock() const { return capsLock_; }
    bool IsReplaceNext() const { return replaceNext_; }
    bool HasPattern() const { return pattern_ != nullptr; }
    int GetCaret() const;

    // The label a key shows in the current shift and caps-lock state (escapes kept).
    std::string ShownLabel(int id) const;
    static bool IsLetterKey(int id);

protected:
    explicit KeyBoardBase(WidgetHost* host);

    // Loads the layout and shows the window; called by the constructor of the concrete keyboard.
    void Open(const char* layout, bool noCaption);

    ValueField* GetEntryField() const;
    void BuildKeyTable();
    void AddKey(int id, const char* plain, const char* shifted, int plainCode, int shiftedCode);
    // Writes the keys' labels where they differ from what the keys show.
    void UpdateKeyLabels();
    // -1 for a character that is no key.
    int KeyOfCode(unsigned code) const;
    // Whether the text matches the pattern as a whole.
    bool Matches(const std::string& text) const;

    // Editing the entry field, with the text around its caret.
    void SetText(const std::string& text);
    void SetCaret(int caret);
    void ClearForReplace(std::string& left, std::string& right, int& caret);
    void EndReplace();
    void Insert(const std::string& inserted);
    void BackSpace();
    void ClearValue();
    void Space();
    void DeleteAtCaret();
    void MoveCaret(int delta);
    // A character the key table knows, typed repeat times at the caret.
    void InsertTyped(char c, unsigned repeat);
    // Delete removes the character at the caret.
    virtual void OnDeleteKey() { DeleteAtCaret(); }

    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;

    bool shift_ = false;
    bool capsLock_ = true;

private:
    // {shifted, plain} by key id.
    std::map<int, std::pair<std::string, std::string>> keyLabels_;
    std::map<int, int> keyCodes_;
    bool replaceNext_ = true;
    int maxLength_ = 0;
    std::unique_ptr<std::regex> pattern_;
};

// The captioned on-screen keyboard.
class KeyBoardWidget : public KeyBoardBase {
public:
    KeyBoardWidget(WidgetHost* host, const char* name);

    bool OnInitDialog() override;
    void SetStringValue(const char* text, int caret, const char* pattern) override;
    // The action of a key; fromKeyboard when a typed character pressed it. False when the caller
    // is to insert the character itself, or the id is no key of the layout.
    bool OnKey(int id, bool fromKeyboard);
    void OnFieldEvent(BaseField* field) override;

protected:
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;
};

// The small keyboard: a caption-less entry line over the field's value area, typed into from the
// real keyboard; it also edits dates as text. Losing the focus keeps what was typed.
class SimpleKeyBoardWidget : public KeyBoardBase {
public:
    SimpleKeyBoardWidget(WidgetHost* host, const char* name);

    void PlaceWindow() override;
    void SetDateValue(const KQDate& date) override;
    KQDate GetDateValue() const override;
    // Works on character codes; false when the caller is to insert the character itself.
    bool OnKey(int code, bool fromKeyboard);
    void OnFieldEvent(BaseField* field) override;
    bool IsChanged() const { return changed_; }

protected:
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;
    // Ctrl+Delete blanks a blankable value.
    void OnDeleteKey() override;
    // An edit is kept when the focus goes elsewhere, unless Escape is held.
    int ResultOnFocusLoss() const override;

private:
    bool changed_ = false;
    KQDate date_;
};

} // namespace TheTovrik

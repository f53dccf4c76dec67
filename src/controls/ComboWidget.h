#pragma once

#include "controls/ListWidget.h"

#include <string>

namespace TheTovrik {

class ValueField;

// A list editor with a free-text line: the user picks one of the choices or types a text, which
// must match the pattern when one is set. GUI thread only.
class ComboWidget : public ListWidget {
public:
    static constexpr int kText = 4;
    static constexpr int kItems = 10;
    static constexpr int kFreeText = -1;

    explicit ComboWidget(WidgetHost* host);

    // The choices, the chosen value (-1 for a free text), the free text and its pattern.
    void Setup(const char* list, int32_t selected, const char* text, const char* pattern);
    void SetCombo(const char* list, int32_t value, const char* text, const char* pattern) override {
        Setup(list, value, text, pattern);
    }
    int32_t GetIntValue() const override;
    std::string GetStringValue() const override;
    void OnFieldEvent(BaseField* field) override;

    const std::string& GetText() const { return text_; }
    int GetCaret() const { return caret_; }
    // Whether a free text may stand: the whole text matches the pattern (an empty one takes any).
    static bool MatchesPattern(const std::string& text, const std::string& pattern);

protected:
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;

private:
    ValueField* TextField() const;
    // The text line was pressed: a keyboard opens on it, set up like the combo.
    void OpenKeyboard(ValueField& line);
    // The keyboard on the text line closed with OK: a choice's name selects it, any other text
    // stands as the free text; the combo closes with OK.
    void TakeKeyboardText(ValueWidget& keyboard);
    // The choice whose name is the text, selected; false when none has it.
    bool SelectChoiceNamed(const std::string& text);
    void ShowText();
    void Enter();
    void Insert(char c);

    int32_t selection_ = kFreeText;
    bool replaceNext_ = true;
    std::string pattern_;
    std::string text_;
    int caret_ = 0;
};

} // namespace TheTovrik

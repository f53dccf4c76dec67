#pragma once

#include "controls/BaseWidget.h"

#include <string>

namespace TheTovrik {

class ValueField;

// What the two key pads share: the value text in a string field of the layout, the replace-next
// and integer modes, and the keys that edit the text. GUI thread only.
class KeyPadBase : public BaseWidget {
public:
    // Key ids of the layouts; a digit or amount key appends its id minus 10.
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kClear = 3;
    static constexpr int kDecimalPoint = 30;
    static constexpr int kSign = 31;

    void SetIntValue(int32_t value) override;
    void SetDoubleValue(double value) override;
    int32_t GetIntValue() const override;
    double GetDoubleValue() const override;
    void UpdateDisplay() override;

    // The action of a key of the layout (or of the keyboard); false for an id that is no key.
    bool OnKey(int id);
    void OnFieldEvent(BaseField* field) override;

    const std::string& GetText() const { return text_; }
    bool IsReplaceNext() const { return replaceNext_; }
    bool IsIntegerMode() const { return integerMode_; }

    static bool IsAmountKey(int id);

protected:
    KeyPadBase(WidgetHost* host, int valueFieldId);

    // The value text shown in the value field.
    void SetText(std::string text);
    ValueField* GetValueField() const;
    virtual void SetReplaceNext(bool replaceNext) { replaceNext_ = replaceNext; }
    // Whether a text may stand in the current mode.
    bool Acceptable(const std::string& text) const;
    // The key actions the small key pad does its own way.
    virtual void AppendKey(int id);
    virtual void DecimalPoint();
    virtual void ToggleSign();
    virtual void BackSpace();
    virtual void Clear();
    // The keyboard's characters as keys; false for one that is not a key.
    bool OnCharKey(unsigned code);
    void OnChar(platform::UINT code, platform::UINT repeat, platform::UINT flags) override;

    std::string text_;
    int caret_ = 0;

private:
    void ShowValue(std::string text);

    int valueFieldId_;
    bool replaceNext_ = true;
    bool integerMode_ = true;
};

// The captioned on-screen key pad beside its field.
class KeyPadWidget : public KeyPadBase {
public:
    static constexpr int kValueField = 100;

    explicit KeyPadWidget(WidgetHost* host);
};

// The small key pad: a caption-less line laid over the field's value area and typed into from the
// keyboard, with a caret; losing the focus keeps an edit.
class SimpleKeyPadWidget : public KeyPadBase {
public:
    static constexpr int kValueField = 1;

    explicit SimpleKeyPadWidget(WidgetHost* host);

    bool OnInitDialog() override;
    void PlaceWindow() override;
    bool IsChanged() const { return changed_; }
    int GetCaret() const { return caret_; }

protected:
    void SetReplaceNext(bool replaceNext) override;
    void AppendKey(int id) override;
    void DecimalPoint() override;
    void ToggleSign() override;
    void BackSpace() override;
    void Clear() override;
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    // An edit is kept when the focus goes elsewhere, unless Escape is held.
    int ResultOnFocusLoss() const override;

private:
    void MoveCaret(int caret);

    bool changed_ = false;
};

// Places a caption-less editor exactly over its host field's value area, at the host list's zoom.
void PlaceOverHostValue(BaseWidget& widget, int valueFieldId);

} // namespace TheTovrik

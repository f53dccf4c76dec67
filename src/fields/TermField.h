#pragma once

#include "fields/TermValue.h"
#include "fields/ValueField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A term (21): a packed integer value with a decoded copy beside it, shown by its Format: the
// style is Format mod 100 (0 long, 2 none, 4 short) and Format / 100 says what a zero count shows
// (0 "Spot", 1 the plain text, 2 "Today"). Edited in the term popup editor. GUI thread only.
class TermField : public ValueField {
public:
    static constexpr int kStyleLong = 0;
    static constexpr int kStyleNone = 2;
    static constexpr int kStyleShort = 4;
    static constexpr int32_t kDefaultFormat = 100;
    // Zero months.
    static constexpr int32_t kDefaultTerm = 3;

    TermField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    // An invalid term applies the current one again.
    bool SetIntValue(int32_t value) override;
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;

    int GetTermCount() const { return term_.GetCount(); }
    int GetTermUnit() const { return term_.GetUnit(); }
    // Both apply the repacked term even when it is not a valid one.
    bool SetTermCount(int count);
    bool SetTermUnit(int unit);
    // The text of the term in a style, without the zero-count and modifier rules.
    std::string FormatTerm(int style) const;

protected:
    TermField(const TermField& other);

private:
    TermValue term_;
};

// Hands the popup editor of a term or basis field its parameters, in the order the editors take
// them; a term editor also takes the Format.
void GiveTermEditorParameters(ValueField& field, ValueWidget& editor, bool withFormat);

} // namespace TheTovrik

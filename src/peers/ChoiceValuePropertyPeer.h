#pragma once

#include "fields/BaseField.h"

#include <string>

namespace TheTovrik {

// Offers a field's integer value as one entry chosen by name from a choice list or, where numbers
// are allowed, typed as a number too; the entry replaces any the base offers for its group. Every
// other property is the base's.
template <class Base> class ChoiceValuePropertyPeer : public Base {
public:
    void GetPropertyText(int index, std::string& text) override {
        if (!IsValueEntry(index)) {
            Base::GetPropertyText(index, text);
            return;
        }
        if (numbers_)
            this->FormatChoiceOrInt(text, this->GetField()->GetIntValue(), index);
        else
            this->FormatChoice(text, this->GetField()->GetIntValue(), index);
    }

    // True when the text was understood, also when the field refuses the value.
    bool SetPropertyText(int index, const char* text) override {
        if (!IsValueEntry(index))
            return Base::SetPropertyText(index, text);
        int value = 0;
        if (!(numbers_ ? this->ParseChoiceOrInt(value, text, index) : this->ParseChoice(value, text, index)))
            return false;
        this->GetField()->SetIntValue(value);
        return true;
    }

protected:
    ChoiceValuePropertyPeer(BaseField* field, const char* name, int bit, int list, bool numbers)
        : Base(field), bit_(bit), numbers_(numbers) {
        this->RemovePropertyById(bit);
        this->AddProperty(name, bit, Base::PK_CHOICE, list);
    }

private:
    bool IsValueEntry(int index) const { return this->GetField() && this->GetPropertyBit(index) == bit_; }

    int bit_;
    bool numbers_;
};

} // namespace TheTovrik

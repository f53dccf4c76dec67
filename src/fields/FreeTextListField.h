#pragma once

#include "fields/FieldFlags.h"
#include "lists/StringMapping.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// A list field that also takes a text of its own: a text that names no item becomes the free text,
// shown while the value is -1. The filter string is kept whatever the value type.
template <class Base> class FreeTextListField : public Base {
public:
    static constexpr int32_t kNoItem = -1;

    // The free text while no item is selected; none otherwise.
    const char* GetStringValue() const override {
        return this->GetIntValue() == kNoItem ? freeText_.c_str() : Base::GetStringValue();
    }

    // An item's name selects it; any other text becomes the free text with the value -1.
    bool SetStringValue(const char* text) override {
        const std::string value = text ? text : "";
        const StringMapping* items = this->GetStringMapping();
        const int row = items ? items->FindRowByShortName(value) : -1;
        if (row != -1)
            return this->SelectIndex(row);
        this->SetIntValue(kNoItem);
        const bool changed = value != freeText_;
        if (changed) {
            freeText_ = value;
            ShowFreeText();
        }
        this->MarkChange(FieldFlags::F_VALUE, changed);
        this->SetState(Base::kStateNormal);
        return changed;
    }

    void FormatText() override {
        if (this->GetIntValue() == kNoItem)
            this->SetDisplayText(freeText_);
        else
            Base::FormatText();
    }

    const char* GetFilterString() const override { return filter_.c_str(); }

    bool SetFilterString(const char* filter) override {
        const std::string value = filter ? filter : "";
        const bool changed = value != filter_;
        if (changed) {
            filter_ = value;
            ShowFilter();
        }
        this->MarkChange(FieldFlags::F_CUSTOM3, changed);
        this->SetState(Base::kStateNormal);
        return changed;
    }

    const std::string& GetFreeText() const { return freeText_; }

protected:
    using Base::Base;

    // Stores a free text taken as it stands, without looking it up among the items.
    bool StoreFreeText(const std::string& text) {
        if (text == freeText_)
            return false;
        freeText_ = text;
        return true;
    }
    // Shows a new free text.
    virtual void ShowFreeText() { this->FormatText(); }
    // Shows the field after a new filter.
    virtual void ShowFilter() = 0;

private:
    std::string freeText_;
    std::string filter_;
};

} // namespace TheTovrik

#pragma once

#include "fields/ValueField.h"
#include "lists/StringMappingCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class StringMapping;

// A value chosen from a list of items: the rows of a string mapping, each with the short name
// shown, the value stored, a long name and a bitmap name. The items are shared, not copied: the
// field and its list's registry of string mappings hold one cell under the field's id, and list
// fields of one list may share a cell ("@" followed by a field id) or a global list ("#" and its
// number). The text is the short name of the row of the value, or the default string.
class ListField : public ValueField {
public:
    static constexpr int F_LISTDATA = FieldFlags::F_CUSTOM1;
    static constexpr int F_DEFAULTSTRING = FieldFlags::F_CUSTOM2;
    // The list text of a single unnamed row of value 0: no items at all.
    static constexpr const char* kEmptyListText = "=0";
    // Formats 11 to 14 show a multi-selection as the names joined by one of these; 15 as a count.
    static constexpr int32_t kFirstJoinFormat = 11;
    static constexpr int32_t kCountFormat = 15;
    // From this Format on a click opens the multi-selection editor.
    static constexpr int32_t kMultiSelectFormat = 10;
    static constexpr int kListFieldHeight = 16;

    ListField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    bool SetId(int32_t id) override;
    bool SetFieldList(FieldOwner* list, int index) override;
    int32_t GetValueType() const override { return kValueInteger; }
    bool SetIntValue(int32_t value) override;
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;

    // Takes ownership of the mapping.
    virtual bool SetList(StringMapping* mapping);
    virtual bool SetListRef(StringMappingRef items);
    virtual bool SetListById(int number, bool global);
    virtual void GetListText(std::string& text) const;
    // Through the list's registry, so that "@" and "#" texts share; the fields that shared the old
    // items follow the new ones unless the text itself is a reference.
    virtual bool SetListText(const char* text);
    virtual int GetSelectedIndex() const;
    virtual bool SelectIndex(int row);
    virtual bool SetDefaultString(const char* text);

    // Null when the field holds no items.
    StringMapping* GetStringMapping() const;
    StringMappingRef GetStringMappingRef() const { return items_; }
    const std::string& GetDefaultString() const { return defaultString_; }
    // Whether another field than this one and its list's registry holds the items.
    bool IsListShared() const;
    // The short names of the single-bit rows set in the value, bit 31 first.
    std::string JoinSelectedNames(char separator) const;
    // Whether the list text is empty or the single empty row "=0".
    bool HasNoItems() const;

protected:
    // The items are copied; the default string is not.
    ListField(const ListField& other);
    void ForgetSelectedRow() { selectedRow_ = -1; }

private:
    // The short names of the single-bit rows set in the value, bit 31 first.
    std::vector<std::string> SelectedNames() const;
    void RebindSharedLists(const StringMappingRef& old, const StringMappingRef& replacement);
    bool HoldsSameItems(const StringMappingRef& other) const { return items_.get() == other.get(); }

    StringMappingRef items_;
    mutable int selectedRow_ = -1;
    std::string defaultString_;
};

} // namespace TheTovrik

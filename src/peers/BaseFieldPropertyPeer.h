#pragma once

#include "lists/StringMappingRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class BaseField;
class KQDate;
class StringMapping;

// What the designer's properties bar needs of one field: its properties in display order, each
// with the group it edits, how it is edited and its choice list, and the conversion of each value
// to text and back. The choice lists come from the embedded interface "FieldPropertyLists".
// GUI thread only.
class BaseFieldPropertyPeer {
public:
    enum PropertyKind : int {
        PK_TEXT = 0,
        PK_CHOICE = 1,
        PK_CHOICE_OR_NUMBER = 2,
        PK_FLAGS = 3,
    };

    // Choice lists of the common properties.
    static constexpr int kBooleanList = 3;
    static constexpr int kJustificationList = 4;
    static constexpr int kAlignmentList = 5;
    static constexpr int kFontTypeList = 6;
    static constexpr int kFontSizeList = 7;
    static constexpr int kFontStyleList = 8;
    static constexpr int kScreenWidthList = 10;
    static constexpr int kScreenHeightList = 11;
    static constexpr int kColorList = 23;
    static constexpr int kPaintFrameList = 26;
    static constexpr int kImageTypeList = 27;

    // Shown for a value that no row of the choice list carries.
    static constexpr const char* kNoChoiceText = "!Index";
    // The date format code of date properties.
    static constexpr int kDateFormat = 2000;

    struct PropertyInfo {
        std::string name;
        int bit;
        int kind;
        int list;
    };

    explicit BaseFieldPropertyPeer(BaseField* field);
    BaseFieldPropertyPeer(const BaseFieldPropertyPeer&) = delete;
    BaseFieldPropertyPeer& operator=(const BaseFieldPropertyPeer&) = delete;
    virtual ~BaseFieldPropertyPeer();

    // The peer of the field's class by type code; never null.
    static std::unique_ptr<BaseFieldPropertyPeer> CreatePropertyPeer(BaseField* field);

    // Null when the property has no choice list or the list is not loaded.
    virtual const StringMapping* GetChoiceList(int index) const;
    // Leaves the text as it was for a property it does not show.
    virtual void GetPropertyText(int index, std::string& text);
    // True when the text parsed and the field's setter was called.
    virtual bool SetPropertyText(int index, const char* text);
    // One letter per named row of the choice list, from row 32 down to 1: upper case when bit
    // (row - 1) is set.
    virtual void FormatFlags(std::string& text, int value, int index);
    virtual bool ParseFlags(int& value, const char* text, int index);

    bool AddProperty(const char* name, int bit, int kind, int list);
    bool RemovePropertyById(int bit);
    bool RemovePropertyByName(const char* name);
    // The first match or -1; names compare exactly.
    int FindPropertyById(int bit) const;
    int FindPropertyByName(const char* name) const;
    int GetPropertyCount() const { return static_cast<int>(properties_.size()); }
    // Null for an index out of range.
    const PropertyInfo* GetPropertyAt(int index) const;
    // -1 for an index out of range.
    int GetPropertyBit(int index) const;

    void FormatChoice(std::string& text, int value, int index) const;
    bool ParseChoice(int& value, const char* text, int index) const;
    // The short name of the row, or the number when no row carries the value.
    void FormatChoiceOrInt(std::string& text, int value, int index) const;
    // A row's short name, or else a number.
    bool ParseChoiceOrInt(int& value, const char* text, int index) const;
    static void FormatInt(std::string& text, int value);
    static void FormatDouble(std::string& text, double value);
    static void FormatDate(std::string& text, const KQDate& date);
    // Reads with automatic base ("0x" hexadecimal, a leading 0 octal); true when the text starts
    // with a decimal integer after optional blanks.
    static bool ParseInt(int& value, const char* text);
    static bool ParseDouble(double& value, const char* text);
    static bool ParseDate(KQDate& date, const char* text);

    BaseField* GetField() const { return field_; }

private:
    bool IsRoot() const;

    BaseField* field_;
    std::vector<PropertyInfo> properties_;
    StringMappingRegistry choiceLists_;
};

} // namespace TheTovrik

#pragma once

#include "peers/ListFieldPropertyPeer.h"
#include "peers/StyleFlagsProperty.h"
#include "peers/ValueFieldPropertyPeer.h"

namespace TheTovrik {

// An edit field: the value properties without state, manual entry and title, then its box style
// as flag names toggled one per choice, and its value type.
class EditFieldPropertyPeer : public ValueFieldPropertyPeer {
public:
    static constexpr int kEditStylesList = 28;
    static constexpr int kDataTypesList = 32;

    explicit EditFieldPropertyPeer(BaseField* field);

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;

private:
    StyleFlagsProperty style_;
};

// A combo field: the list properties, then the filter string. A value that names no item
// becomes the free text.
class ComboFieldPropertyPeer : public ListFieldPropertyPeer {
public:
    explicit ComboFieldPropertyPeer(BaseField* field);

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

// A combo box field: the combo field's properties without state, manual entry and title, then the
// combo box style as flag names toggled one per choice.
class ComboBoxFieldPropertyPeer : public ComboFieldPropertyPeer {
public:
    static constexpr int kComboStylesList = 29;

    explicit ComboBoxFieldPropertyPeer(BaseField* field);

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;

private:
    StyleFlagsProperty style_;
};

// A timer field: the common properties without alignment, title colours, blink interval and tool
// tip, and the seconds as "Value".
class TimerFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit TimerFieldPropertyPeer(BaseField* field);

    void GetPropertyText(int index, std::string& text) override;
    bool SetPropertyText(int index, const char* text) override;
};

// A web browser field: the common properties without alignment, title colours, blink interval
// and tool tip; the Title is the address.
class WebBrowserFieldPropertyPeer : public BaseFieldPropertyPeer {
public:
    explicit WebBrowserFieldPropertyPeer(BaseField* field);
};

} // namespace TheTovrik

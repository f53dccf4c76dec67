#pragma once

#include "fields/ButtonField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

// A link on a screen: a button's face (row 0 of its items, which are also its title), by default
// underlined in the selection colour, that opens its address, the Tool Tip, in the web browser.
// Only http and https addresses are opened. GUI thread only.
class URLButtonField : public ButtonField {
public:
    static constexpr const char* kDefaultTitle = "%quorbinet";
    static constexpr int kColorSelectionPen = 31;
    static constexpr int32_t kUnderlineStyle = 2;

    URLButtonField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    const std::string& GetTitle() const override { return ListTextTitle(); }
    bool SetTitle(const char* title) override { return SetListTextTitle(title); }
    // Opens the address, then reports the click with the value group marked.
    void Click() override;
    // A double click only reports a button action.
    bool OnRelease() override;

protected:
    URLButtonField(const URLButtonField& other) = default;
};

} // namespace TheTovrik

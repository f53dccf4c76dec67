#pragma once

#include "platform/gui/NativeControl.h"

#include <string>
#include <string_view>

namespace TheTovrik::platform {

// A read-only list of text rows in one column without a heading, scrolled vertically.
class ListControl : public NativeControl {
public:
    ~ListControl() override;

    bool CreateList(Window* parent, const RECT& rect, int controlId);
    void AddRow(std::string_view text);
    int GetRowCount() const;
    std::string GetRowText(int row) const;
};

} // namespace TheTovrik::platform

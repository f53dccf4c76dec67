#pragma once

#include "peers/BinaryFieldInterfaceIOPeer.h"

namespace TheTovrik {

// A page's element: the binary value, the common groups, and the page's six options under the
// properties of common groups the page does not use (Maximum Columns 22, Maximum Rows 44, Scroll
// Buttons Enabled 16, Word Wrap Enabled 17, Buffered Rows 13, Hide Hyperlinks 5). An option
// replaces the common property of its number, or removes it when it has its default.
class PageFieldInterfaceIOPeer : public BinaryFieldInterfaceIOPeer {
public:
    explicit PageFieldInterfaceIOPeer(BaseField* field) : BinaryFieldInterfaceIOPeer(field) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;
    bool RefreshFlags(FieldFlags& groups) override;
    // An empty page.
    const BaseField& GetPrototypeField() const override;
};

} // namespace TheTovrik

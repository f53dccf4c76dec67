#pragma once

#include "peers/BinaryFieldNetworkIOPeer.h"

namespace TheTovrik {

class PageField;

// A page in its record. The value group carries the page block (update mode, changed lines, end
// mark), Tool Tip's group the inserted lines, Maximum Rows' group the deleted row, Font Type's the
// scroll request and the third custom group the text of a taken hyperlink. A block that is not
// whole fails the load of the message and leaves the lines as they were.
class PageFieldNetworkIOPeer : public BinaryFieldNetworkIOPeer {
public:
    explicit PageFieldNetworkIOPeer(BaseField* field) : BinaryFieldNetworkIOPeer(field) {}

    void LoadProperty(MemberwiseUnpack& in, int bit, bool apply) override;
    void SaveProperty(int bit) override;

private:
    void ReadLines(MemberwiseUnpack& in, PageField& page, int bit, bool apply);
    void WriteLines(PageField& page, bool withMode);
    void SavePageGroup(PageField& page, int bit);
};

} // namespace TheTovrik

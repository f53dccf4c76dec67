#pragma once

#include "net/ImageClientRequestMessage.h"
#include "session/AsyncCommandType.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// Asks the server for the rows of one list; the rows come later as list request notices.
class ListRequestCommand final : public AsyncCommandType<ImageClientRequestMessage> {
public:
    static constexpr const char* kName = "ListRequestCommand";

    ListRequestCommand(int32_t listId, const ServerKey& key);

    bool Execute() override;
    std::string GetName() override { return kName; }
    int32_t GetListId() const { return listId_; }

private:
    int32_t listId_;
};

} // namespace TheTovrik

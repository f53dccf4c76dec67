#pragma once

#include "net/MessageObject.h"
#include "net/ObjectId.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

// A request that expects a reply, or the reply. Behind the message header comes the transaction
// header: the transaction id (20 bytes), a big-endian error code and two network strings; 28
// bytes when both texts are empty. A reply's command is its TransactionResult.
class TransactionalMessageBase : public MessageObject {
public:
    static constexpr int32_t kEmptyTransactionHeaderLength = ObjectId::kWireSize + 4 + 2 + 2;

    TransactionalMessageBase(int32_t type, int32_t cmd, uint32_t errorCode, int32_t version);
    // Throws the stream's StreamException when the frame ends inside the transaction header.
    TransactionalMessageBase(const void* bytes, int32_t length);

    void SeekToBody() override;
    int32_t GetBodyLength() override;
    // Assigns a new transaction id the first time it is asked for; kept from then on.
    const ObjectId& GetTransactionId() override;
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    // Rewrites the transaction header, moving the body when the header's length changed.
    void Pack() override;
    virtual std::string GetCommandName();

    // "Command Succeeded", "Command Failed", "Command Timed Out" or "Unknown".
    static const char* GetResultName(int32_t code);

    void SetTransactionId(const ObjectId& id);
    bool HasTransactionId() const { return hasTransactionId_; }
    uint32_t GetErrorCode() const { return errorCode_; }
    void SetErrorCode(uint32_t code) { errorCode_ = code; }
    const std::string& GetText1() const { return text1_; }
    void SetText1(std::string text) { text1_ = std::move(text); }
    const std::string& GetText2() const { return text2_; }
    void SetText2(std::string text) { text2_ = std::move(text); }

    int32_t GetTransactionHeaderLength() const;

protected:
    // Where the body behind the transaction header begins.
    int32_t GetTransactionBodyOffset() const { return bodyOffset_; }

private:
    int32_t bodyOffset_ = kHeaderSize + kEmptyTransactionHeaderLength;
    ObjectId transactionId_;
    bool hasTransactionId_ = false;
    uint32_t errorCode_ = 0;
    std::string text1_;
    std::string text2_;
};

} // namespace TheTovrik

#pragma once

#include "net/GuidString.h"
#include "net/ListTransportMessage.h"
#include "net/TransactionalMessageBase.h"
#include "util/NetworkStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace TheTovrik {

namespace PersistentObjectOp {
inline constexpr int32_t ResultIsList = 50;
inline constexpr int32_t StoreObject = 100;
inline constexpr int32_t RetrieveObject = 101;
inline constexpr int32_t UpdateObject = 102;
inline constexpr int32_t SQLQuery = 103;
inline constexpr int32_t RemoveObject = 104;
} // namespace PersistentObjectOp

// A request about an object the server keeps for the user (workspaces, version records), and
// its reply. The body starts with a 40-byte record followed by its text and data bytes.
class PersistentObjectRequestMessage : public TransactionalMessageBase {
public:
    static constexpr int32_t kFixedRecordLength = 40;
    static constexpr int32_t kMaxTextLength = 1023;

    PersistentObjectRequestMessage(const platform::GUID& objectGuid, uint32_t objectClass, int32_t command,
                                   uint32_t selector, uint32_t errorCode = 0);
    PersistentObjectRequestMessage(const GuidString& objectGuid, uint32_t objectClass, int32_t command,
                                   uint32_t selector, uint32_t errorCode = 0);
    // Keeps at most kMaxTextLength text bytes; lengths that overrun the frame throw
    // StreamException 7.
    PersistentObjectRequestMessage(const void* bytes, int32_t length);

    void SeekToBody() override;
    int32_t GetBodyLength() override;
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    void Pack() override;

    // A ResultIsList reply carries one list message at the cursor, behind its 4-byte length.
    // `apply` hands it to the list sink of the caller's target (the list layer sits above this
    // one). True when neither making the message nor applying it threw; false for any other
    // command. The cursor returns to the body in every case.
    bool ReadResultList(const std::function<void(ListTransportMessage&)>& apply);

    // Names the command as a PersistentObjectOp, else as a transaction result.
    const char* GetOperationName() const;

    uint32_t GetObjectClass() const { return objectClass_; }
    const GuidString& GetObjectGuid() const { return objectGuid_; }
    uint32_t GetSelector() const { return selector_; }
    uint32_t GetValue3() const { return value3_; }
    void SetValue3(uint32_t value) { value3_ = value; }
    uint32_t GetValue4() const { return value4_; }
    void SetValue4(uint32_t value) { value4_ = value; }
    const std::string& GetText() const { return text_; }
    // Only the first kMaxTextLength bytes are kept.
    void SetText(std::string_view text);
    NetworkStream& GetData() { return *data_; }
    // Bytes sent behind the data, counted nowhere in the record.
    void SetExtra(std::unique_ptr<NetworkStream> extra) { extra_ = std::move(extra); }

private:
    int32_t RecordLength() const;

    uint32_t objectClass_ = 0;
    GuidString objectGuid_{0};
    uint32_t selector_ = 0;
    uint32_t value3_ = 0;
    std::string text_;
    std::unique_ptr<NetworkStream> data_ = std::make_unique<NetworkStream>();
    std::unique_ptr<NetworkStream> extra_;
    uint32_t value4_ = 0;
    // The text length the record in the stream counts, which for a received message may exceed
    // what was kept.
    int32_t recordTextLength_ = 0;
};

} // namespace TheTovrik

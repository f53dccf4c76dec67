#pragma once

#include "net/TransactionalMessageBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// A password change and its reply: two byte buffers (the digests), each behind its u32 length,
// directly behind the transaction header.
class ChangePasswordMessage : public TransactionalMessageBase {
public:
    explicit ChangePasswordMessage(int32_t command);
    // Lengths that overrun the frame throw StreamException 7.
    ChangePasswordMessage(const void* bytes, int32_t length);

    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    void Pack() override;

    virtual bool ApplyInverseToBuffer(uint8_t* buffer, size_t length);
    // The text unchanged.
    virtual std::string EncodeUserText(std::string_view text);
    virtual bool ApplyToBuffer(uint8_t* buffer, size_t length);
    virtual std::string ApplyToText(std::string_view text);

    // Each keeps a copy; null or empty leaves the buffer empty.
    void SetPasswordData1(const uint8_t* bytes, size_t length);
    void SetPasswordData2(const uint8_t* bytes, size_t length);
    const std::vector<uint8_t>& GetPasswordData1() const { return password1_; }
    const std::vector<uint8_t>& GetPasswordData2() const { return password2_; }

private:
    std::vector<uint8_t> ReadBuffer();
    void WriteBuffer(const std::vector<uint8_t>& buffer);

    std::vector<uint8_t> password1_;
    std::vector<uint8_t> password2_;
};

} // namespace TheTovrik

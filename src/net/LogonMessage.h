#pragma once

#include "net/GuidString.h"
#include "net/TransactionalMessageBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

// The logon request and its reply. The body starts with the logon record: the password bytes
// with their length, a GUID and three texts. text1 of the transaction header carries the user
// name through EncodeUserText.
class LogonMessage : public TransactionalMessageBase {
public:
    // A command whose record does not count towards the body start.
    static constexpr int32_t kCommandWithoutRecord = 2;

    explicit LogonMessage(int32_t command);
    // Lengths that overrun the frame throw StreamException 7.
    LogonMessage(const void* bytes, int32_t length);

    void SeekToBody() override;
    int32_t GetBodyLength() override;
    std::unique_ptr<MessageObject> Create(const void* bytes, int32_t length) const override;
    void Pack() override;

    virtual bool ApplyInverseToBuffer(uint8_t* buffer, size_t length);
    virtual std::string EncodeUserText(std::string_view text);
    virtual bool ApplyToBuffer(uint8_t* buffer, size_t length);
    virtual std::string ApplyToText(std::string_view text);

    // 26 + the password and text lengths; 0 for kCommandWithoutRecord.
    int32_t GetLogonRecordLength() const;

    // Keeps a copy; null or empty leaves the password empty.
    void SetPasswordData(const uint8_t* bytes, size_t length);
    const std::vector<uint8_t>& GetPasswordData() const { return password_; }
    const GuidString& GetGuid() const { return guid_; }
    void SetGuid(const GuidString& guid) { guid_ = guid; }
    const std::string& GetTextA() const { return textA_; }
    void SetTextA(std::string text) { textA_ = std::move(text); }
    const std::string& GetTextB() const { return textB_; }
    void SetTextB(std::string text) { textB_ = std::move(text); }
    const std::string& GetTextC() const { return textC_; }
    void SetTextC(std::string text) { textC_ = std::move(text); }

private:
    std::vector<uint8_t> password_;
    GuidString guid_{0};
    std::string textA_;
    std::string textB_;
    std::string textC_;
};

} // namespace TheTovrik

#pragma once

#include <cstdint>
#include <string_view>

namespace TheTovrik {

// Mixin of objects that log the last system error they met, with the error code as message id.
class ErrorStatus {
public:
    virtual ~ErrorStatus() = default;

    void ReportError(std::string_view sourceFile, int line, std::string_view text);
    // Takes errno as the last error first.
    void ReportLastError(std::string_view sourceFile, int line, std::string_view text);

    uint32_t GetLastErrorCode() const { return lastError_; }
    void SetLastErrorCode(uint32_t error) { lastError_ = error; }

private:
    uint32_t lastError_ = 0;
};

} // namespace TheTovrik

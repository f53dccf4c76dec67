#pragma once

#include "platform/SecretBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace TheTovrik::platform {

// Secrets in one file encrypted with AES-256-GCM under a random per-user key kept in a key file
// of mode 0600. The file is rewritten whole under a lock, as the settings files are:
//
//   "TVSS" | version 1 | 12-byte nonce | ciphertext | 16-byte tag   (magic and version authenticated)
//   plaintext: u32 count, then per entry u32 name length, name, u32 value length, value (little-endian)
class SecretFile : public SecretBackend {
public:
    SecretFile(std::string path, std::string keyPath);

    const char* Name() const override { return "encrypted file"; }
    bool Store(std::string_view name, std::string_view secret, std::vector<std::string>& reports) override;
    std::optional<std::string> Lookup(std::string_view name, std::vector<std::string>& reports) override;
    bool Remove(std::string_view name, std::vector<std::string>& reports) override;

    static constexpr size_t kKeySize = 32;
    using Key = std::array<uint8_t, kKeySize>;
    using Entries = std::map<std::string, std::string>;

    static std::string Encrypt(const Entries& entries, const Key& key);
    // False when the blob is malformed, was made with another key or was altered.
    static bool Decrypt(std::string_view blob, const Key& key, Entries& entries);

private:
    enum class Read { Loaded, Missing, Failed };

    bool LoadKey(bool create, Key& key, std::vector<std::string>& reports);
    Read ReadEntries(const Key& key, Entries& entries, std::vector<std::string>& reports);
    // With the lock held: the stored entries, a damaged file being moved aside first.
    bool ReadOrSetAside(const Key& key, Entries& entries, std::vector<std::string>& reports);
    bool Change(const std::function<bool(Entries&)>& change, std::vector<std::string>& reports);

    std::string path_;
    std::string keyPath_;
};

} // namespace TheTovrik::platform

/*
 * Keeps named secrets in one file, encrypted as a whole with AES-256 in GCM mode under a key held
 * in a second file. A lookup loads the key, decrypts the file and picks one value. Store and
 * Remove both go through Change, which holds a lock while it reads all entries, alters them in
 * memory and writes the whole file anew. The blob is laid out as magic, version, nonce, ciphertext
 * and tag, and nothing decrypted is parsed before the tag has matched.
 */
#include "platform/SecretFile.h"

#include "platform/AtomicFile.h"
#include "platform/CryptoLibrary.h"
#include "platform/Paths.h"
#include "platform/SecretBytes.h"
#include "platform/SystemMessage.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <sys/stat.h>

namespace TheTovrik::platform {

namespace {

constexpr std::string_view kMagic = "TVSS";
constexpr uint8_t kVersion = 1;
// The four bytes of the magic and the one of the version.
constexpr size_t kHeaderSize = 5;
constexpr size_t kNonceSize = 12;
constexpr size_t kTagSize = 16;
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Key material and clear text do not outlive their use.
class WipedText {
public:
    WipedText() = default;
    ~WipedText() { Wipe(text_.data(), text_.size()); }
    WipedText(const WipedText&) = delete;
    WipedText& operator=(const WipedText&) = delete;
    std::string& Get() { return text_; }

private:
    std::string text_;
};

// The expanded key goes with the cipher.
class Gcm {
public:
    // The order matters to GCM: key, then nonce, then the header as authenticated data, all before
    // any text is processed. The header stays readable in the file, yet changing it makes the tag
    // fail.
    Gcm(const SecretFile::Key& key, const uint8_t* nonce, const uint8_t* header) {
        crypto_.gcmAes256SetKey(&context_, key.data());
        crypto_.gcmAes256SetIv(&context_, kNonceSize, nonce);
        crypto_.gcmAes256Update(&context_, kHeaderSize, header);
    }
    ~Gcm() { Wipe(&context_, sizeof context_); }
    Gcm(const Gcm&) = delete;
    Gcm& operator=(const Gcm&) = delete;

    void Encrypt(const uint8_t* in, size_t size, uint8_t* out) { crypto_.gcmAes256Encrypt(&context_, size, out, in); }
    void Decrypt(const uint8_t* in, size_t size, uint8_t* out) { crypto_.gcmAes256Decrypt(&context_, size, out, in); }
    // Called after all the text has gone through, since the tag covers everything processed so
    // far.
    void Tag(uint8_t* tag) { crypto_.gcmAes256Digest(&context_, kTagSize, tag); }

private:
    const CryptoLibrary& crypto_ = CryptoLibrary::Get();
    gcm_aes256_ctx context_;
};

// Lowest byte first whatever the machine's own order: 258 is written as 02 01 00 00.
void AppendU32(std::string& out, size_t value) {
    for (int i = 0; i < 4; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

bool TakeU32(std::string_view& in, uint32_t& value) {
    if (in.size() < 4)
        return false;
    value = 0;
    // Goes from the highest byte down, so 02 01 00 00 gives 0, 0, 1 and then 1 * 256 + 2 = 258.
    // The cast to unsigned keeps bytes above 127 from being sign-extended into the result.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<uint8_t>(in[static_cast<size_t>(i)]);
    in.remove_prefix(4);
    return true;
}

bool TakeBytes(std::string_view& in, std::string& out) {
    uint32_t length = 0;
    // The length is checked against what is left after its own four bytes. On failure the view may
    // already have moved past them, so the caller must give up on the input.
    if (!TakeU32(in, length) || in.size() < length)
        return false;
    out.assign(in.substr(0, length));
    in.remove_prefix(length);
    return true;
}

std::string Serialise(const SecretFile::Entries& entries) {
    std::string out;
    AppendU32(out, entries.size());
    for (const auto& [name, value] : entries) {
        AppendU32(out, name.size());
        out += name;
        AppendU32(out, value.size());
        out += value;
    }
    return out;
}

// Reads what Serialise writes: a count, then a length and bytes for each name and value. On false,
// entries may hold part of the input. A name that occurs twice keeps its last value, and bytes
// left over after the last entry count as damage.
bool Deserialise(std::string_view in, SecretFile::Entries& entries) {
    uint32_t count = 0;
    if (!TakeU32(in, count))
        return false;
    // Every entry takes at least its two lengths.
    if (count > in.size() / 8)
        return false;
    entries.clear();
    for (uint32_t i = 0; i < count; ++i) {
        std::string name, value;
        if (!TakeBytes(in, name) || !TakeBytes(in, value))
            return false;
        entries[std::move(name)] = std::move(value);
    }
    return in.empty();
}

} // namespace

SecretFile::SecretFile(std::string path, std::string keyPath)
    : path_(std::move(path)), keyPath_(std::move(keyPath)) {}

// An empty result means that no random nonce could be had; a real blob is never empty. With no
// entries the clear text is just the four-byte count, so the blob takes 5 + 12 + 4 + 16 = 37
// bytes.
std::string SecretFile::Encrypt(const Entries& entries, const Key& key) {
    WipedText plain;
    plain.Get() = Serialise(entries);
    std::string blob(kMagic);
    blob += static_cast<char>(kVersion);
    // Made afresh for each write, because GCM loses its protection when a nonce is used twice with
    // the same key.
    uint8_t nonce[kNonceSize];
    if (FillRandom(nonce, sizeof nonce) != 0)
        return {};
    blob.append(reinterpret_cast<const char*>(nonce), sizeof nonce);
    const size_t size = plain.Get().size();
    // Grown to its full size before any pointer into it is taken, since a later resize could move
    // the bytes.
    blob.resize(kHeaderSize + kNonceSize + size + kTagSize);
    auto* bytes = reinterpret_cast<uint8_t*>(blob.data());
    Gcm gcm(key, nonce, bytes);
    uint8_t* cipher = bytes + kHeaderSize + kNonceSize;
    gcm.Encrypt(reinterpret_cast<const uint8_t*>(plain.Get().data()), size, cipher);
    gcm.Tag(cipher + size);
    return blob;
}

bool SecretFile::Decrypt(std::string_view blob, const Key& key, Entries& entries) {
    // The size is tested first, so that the magic and version can be read and the subtraction
    // below cannot wrap. The least accepted is 5 + 12 + 16 = 33 bytes.
    if (blob.size() < kHeaderSize + kNonceSize + kTagSize || blob.substr(0, 4) != kMagic ||
        static_cast<uint8_t>(blob[4]) != kVersion)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(blob.data());
    const uint8_t* nonce = bytes + kHeaderSize;
    const uint8_t* cipher = nonce + kNonceSize;
    const size_t cipherSize = blob.size() - kHeaderSize - kNonceSize - kTagSize;
    WipedText plain;
    plain.Get().resize(cipherSize);
    Gcm gcm(key, nonce, bytes);
    gcm.Decrypt(cipher, cipherSize, reinterpret_cast<uint8_t*>(plain.Get().data()));
    uint8_t tag[kTagSize];
    gcm.Tag(tag);
    // Compared in constant time, so that the time taken tells nothing of how much of a forged tag is right.
    if (!CryptoLibrary::Get().memeqlSec(tag, cipher + cipherSize, kTagSize))
        return false;
    return Deserialise(plain.Get(), entries);
}

// A missing key is made only when create is set, which Change does while holding its lock. Without
// create, its absence returns false with no report, as a store never written to is no fault.
bool SecretFile::LoadKey(bool create, Key& key, std::vector<std::string>& reports) {
    WipedText text;
    int error = ReadWholeFile(keyPath_, text.Get());
    if (error == 0) {
        // A key of the wrong size is refused, not replaced: a new one could not decrypt the
        // secrets already stored.
        if (text.Get().size() != kKeySize) {
            reports.push_back("Secret key file " + keyPath_ + " is damaged; secrets cannot be used.");
            return false;
        }
        std::memcpy(key.data(), text.Get().data(), kKeySize);
        return true;
    }
    if (error != ENOENT) {
        reports.push_back("Secret key file " + keyPath_ + " cannot be read: " + ErrnoText(error));
        return false;
    }
    if (!create)
        return false;
    if (FillRandom(key.data(), key.size()) != 0) {
        reports.push_back("No random key can be made for the secret store.");
        return false;
    }
    text.Get().assign(reinterpret_cast<const char*>(key.data()), key.size());
    const char* step = "";
    if ((error = ReplaceFile(keyPath_, text.Get(), kFileMode, nullptr, step))) {
        reports.push_back("Secret key file " + keyPath_ + " cannot be written (" + step +
                          "): " + ErrnoText(error));
        return false;
    }
    return true;
}

SecretFile::Read SecretFile::ReadEntries(const Key& key, Entries& entries,
                                         std::vector<std::string>& reports) {
    std::string blob;
    int error = ReadWholeFile(path_, blob);
    if (error == ENOENT)
        return Read::Missing;
    if (error) {
        reports.push_back("Secret file " + path_ + " cannot be read: " + ErrnoText(error));
        return Read::Failed;
    }
    if (!Decrypt(blob, key, entries)) {
        reports.push_back("Secret file " + path_ + " is damaged or was made with another key.");
        return Read::Failed;
    }
    return Read::Loaded;
}

// Gives nothing both for an unknown name and for a failure; only reports tells them apart. It
// takes no lock and neither creates nor moves any file.
std::optional<std::string> SecretFile::Lookup(std::string_view name, std::vector<std::string>& reports) {
    Key key{};
    Entries entries;
    bool loaded = LoadKey(false, key, reports) && ReadEntries(key, entries, reports) == Read::Loaded;
    Wipe(key.data(), key.size());
    if (!loaded)
        return std::nullopt;
    auto found = entries.find(std::string(name));
    std::optional<std::string> secret;
    if (found != entries.end())
        secret = found->second;
    // The decrypted values are cleared here; the one returned is a copy of its own.
    for (auto& entry : entries)
        Wipe(entry.second.data(), entry.second.size());
    return secret;
}

// A missing file passes as an empty store. If the key file was lost, LoadKey has just made a new
// key, the old secrets fail to decrypt with it, and they end up here to be renamed.
bool SecretFile::ReadOrSetAside(const Key& key, Entries& entries, std::vector<std::string>& reports) {
    if (ReadEntries(key, entries, reports) != Read::Failed)
        return true;
    // Kept for the day its key comes back; the store starts again empty.
    std::string aside = path_ + ".damaged-" + std::to_string(std::time(nullptr));
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        reports.push_back("Secret file " + path_ + " cannot be moved aside: " + ErrnoText(errno) +
                          "; it is left unchanged.");
        return false;
    }
    reports.push_back("Secret file " + path_ + " was moved aside to " + aside + ".");
    // A failed parse may have left some entries behind.
    entries.clear();
    return true;
}

bool SecretFile::Change(const std::function<bool(Entries&)>& change, std::vector<std::string>& reports) {
    if (int error = MakeFolders(ParentFolder(path_), kFolderMode)) {
        reports.push_back("Secret folder for " + path_ + " cannot be made: " + ErrnoText(error));
        return false;
    }
    FileDescriptor lock;
    // Locked before the read and kept through the write; otherwise two changes could start from
    // the same entries and the later write would drop the earlier one.
    if (int error = LockExclusive(path_, lock)) {
        reports.push_back("Secret file " + path_ + " cannot be locked: " + ErrnoText(error));
        return false;
    }
    Key key{};
    Entries entries;
    // Each step runs only if the one before succeeded, so a failure, or a change that returns
    // false, leaves the write below undone.
    bool changed = LoadKey(true, key, reports) && ReadOrSetAside(key, entries, reports) && change(entries);
    if (changed) {
        std::string blob = Encrypt(entries, key);
        const char* step = "encrypt";
        // EIO stands for the missing nonce, reported with the step name still at "encrypt".
        int error = blob.empty() ? EIO : ReplaceFile(path_, blob, kFileMode, nullptr, step);
        if (error)
            reports.push_back("Secret file " + path_ + " cannot be written (" + step +
                              "): " + ErrnoText(error));
        changed = error == 0;
    }
    Wipe(key.data(), key.size());
    for (auto& entry : entries)
        Wipe(entry.second.data(), entry.second.size());
    return changed;
}

bool SecretFile::Store(std::string_view name, std::string_view secret, std::vector<std::string>& reports) {
    return Change(
        [&](Entries& entries) {
            entries[std::string(name)] = std::string(secret);
            return true;
        },
        reports);
}

bool SecretFile::Remove(std::string_view name, std::vector<std::string>& reports) {
    // An unknown name makes the change return false, so the file is not rewritten and Remove
    // returns false without a report of its own.
    return Change([&](Entries& entries) { return entries.erase(std::string(name)) > 0; }, reports);
}

} // namespace TheTovrik::platform

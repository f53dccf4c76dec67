#pragma once

#include "net/AesCtr.h"
#include "net/KeyExchange.h"
#include "net/MessageObject.h"
#include "net/StackElement.h"
#include "util/Locks.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>

namespace TheTovrik {

class ModuleToken;

// Encrypts the bytes of outgoing messages and decrypts every received byte, with AES-256-CTR and
// one key per direction from the key exchange. On connect it sends its key-exchange record in
// clear, then lets the session handshake pass in clear; everything after is encrypted, and
// outgoing streams wait until the keys exist. The peer's record is consumed here and its
// handshake passed up in clear.
//
// CTR gives confidentiality, not integrity: a byte changed on the wire decrypts to a changed byte.
// The framing checks above refuse most such damage; nothing here detects all of it.
class EncryptionFilter : public StackElement {
public:
    EncryptionFilter(const ModuleToken* token, std::unique_ptr<StackElement> upper);
    ~EncryptionFilter() override;

    bool DataForward(std::unique_ptr<NetworkStream> block, bool synch) override;
    bool DataBack(StreamPtr stream, bool synch) override;
    bool DataBack(std::unique_ptr<NetworkStream> stream, bool synch) override;
    bool OnConnect(ConnectionId connectionId) override;
    // Messages held back until the peer's key arrived are reported as failed writes.
    bool Destroy(int graceful) override;

    bool IsKeyed() const { return keyed_.load(); }

protected:
    const KeyExchange& GetKeyExchange() const { return keys_; }

private:
    // Where the outgoing stream stands: nothing sent, the record sent (the next frame may be the
    // handshake, in clear), or everything encrypted.
    enum class SendPhase { BeforeRecord, FirstFrame, Encrypted };
    // Where the received stream stands: the peer's record, its first frame, the encrypted rest.
    enum class ReceivePhase { Record, FirstFrame, Encrypted };

    static bool IsHandshakeFrame(const uint8_t* bytes, int32_t size);
    // Under sendLock_: one keystream per direction from the derived keys.
    void CreateContexts();
    void Encrypt(NetworkStream& stream);
    bool Decrypt(uint8_t* bytes, int32_t size);
    // Under sendLock_: sends the held-back streams, in order.
    void DrainPending();
    // Under sendLock_: encrypts and sends one stream, or holds it back.
    template <class Stream> bool SendLocked(Stream stream, bool synch);
    bool TakeRecord(const uint8_t* data, int32_t n, int32_t& taken);
    // Passes up the n bytes at data as a stream of their own.
    bool ForwardCopy(const uint8_t* data, int32_t n, bool synch);

    KeyExchange keys_;
    std::unique_ptr<AesCtr> sendContext_;
    std::unique_ptr<AesCtr> receiveContext_;
    std::atomic<bool> keyed_{false};
    std::deque<StreamPtr> pending_;
    // Encryption and the hand-down happen under it together: the order of the keystream must
    // be the order of the bytes on the wire.
    KQLocal_Lock sendLock_;
    SendPhase sendPhase_ = SendPhase::BeforeRecord;

    ReceivePhase receivePhase_ = ReceivePhase::Record;
    uint8_t peerRecord_[KeyExchange::kRecordSize] = {};
    int32_t peerRecordFill_ = 0;
    uint8_t firstFrame_[MessageObject::kHeaderSize] = {};
    int32_t firstFrameFill_ = 0;
};

} // namespace TheTovrik

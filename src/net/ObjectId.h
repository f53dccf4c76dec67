#pragma once

#include "net/GuidString.h"

#include <cstdint>

namespace TheTovrik {

class KQStream;

// A GUID and a sequence number under it. Transaction ids are the process origin's GUID with the
// next value of the origin's counter. On the wire: the 16 GUID bytes, then the number in
// little-endian order (the one integer of the protocol not in network order).
class ObjectId {
public:
    static constexpr int32_t kWireSize = 20;

    // The empty id: zero GUID, number 0.
    ObjectId();

    // The shared empty id that messages without a transaction answer with.
    static const ObjectId& Empty();
    // A snapshot of the process-wide origin: a GUID made on first use and the last number
    // handed out (1 before the first transaction id).
    static ObjectId GetProcessOrigin();
    // Replaces the origin's GUID; the numbers go on counting. Safe against NewTransactionId.
    static void SetOriginGuid(const platform::GUID& guid);

    // Becomes the origin's GUID with the origin's next number: 2 for the first id of a process.
    void NewTransactionId();

    void SetGuid(const platform::GUID& guid) { guid_.SetGuid(guid); }
    void SetNumber(uint32_t number) { number_ = number; }
    void Assign(const ObjectId& other) { *this = other; }

    const GuidString& GetGuid() const { return guid_; }
    uint32_t GetNumber() const { return number_; }

    void Read(KQStream& stream);
    void Write(KQStream& stream) const;

    friend bool operator==(const ObjectId& a, const ObjectId& b) {
        return a.guid_ == b.guid_ && a.number_ == b.number_;
    }
    // By GUID in the platform's GUID order, then by number.
    friend bool operator<(const ObjectId& a, const ObjectId& b);

private:
    GuidString guid_{0};
    uint32_t number_ = 0;
};

} // namespace TheTovrik

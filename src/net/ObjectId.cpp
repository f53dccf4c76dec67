/*
 * Hands out transaction ids from one process-wide GUID and counter, and moves ids to and from a
 * stream. The static functions and NewTransactionId all go through Origin(), whose mutex guards
 * the GUID; reading, writing and comparing touch only the id itself.
 */
#include "net/ObjectId.h"

#include "util/KQStream.h"

#include <atomic>
#include <mutex>

namespace TheTovrik {

namespace {

// The GUID may be replaced at logon while other threads take ids, so it sits under a mutex;
// the counter is interlocked so that concurrent ids never repeat.
class ProcessOrigin {
public:
    // GUID and number are taken under one lock, so an id carries the GUID that was current when
    // its number was drawn. fetch_add returns the old value, hence the + 1: the counter goes from
    // 1 to 2 and the id gets 2.
    ObjectId Next() {
        ObjectId id;
        std::lock_guard lock(mutex_);
        id.SetGuid(guid_);
        id.SetNumber(number_.fetch_add(1, std::memory_order_relaxed) + 1);
        return id;
    }

    ObjectId Snapshot() {
        ObjectId id;
        std::lock_guard lock(mutex_);
        id.SetGuid(guid_);
        id.SetNumber(number_.load(std::memory_order_relaxed));
        return id;
    }

    void SetGuid(const platform::GUID& guid) {
        std::lock_guard lock(mutex_);
        guid_ = guid;
    }

private:
    std::mutex mutex_;
    platform::GUID guid_ = GuidString().GetGuid();
    std::atomic<uint32_t> number_{1};
};

ProcessOrigin& Origin() {
    static ProcessOrigin* origin = new ProcessOrigin(); // lives until the process ends
    return *origin;
}

} // namespace

ObjectId::ObjectId() = default;

const ObjectId& ObjectId::Empty() {
    static const ObjectId* empty = new ObjectId();
    return *empty;
}

ObjectId ObjectId::GetProcessOrigin() {
    return Origin().Snapshot();
}

void ObjectId::SetOriginGuid(const platform::GUID& guid) {
    Origin().SetGuid(guid);
}

void ObjectId::NewTransactionId() {
    *this = Origin().Next();
}

void ObjectId::Read(KQStream& stream) {
    guid_.Read(stream);
    uint8_t bytes[4];
    stream.Read(bytes, sizeof bytes);
    // Shifting byte by byte makes the result independent of the host's byte order: 01 02 00 00
    // reads as 513.
    number_ = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
              static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void ObjectId::Write(KQStream& stream) const {
    guid_.Write(stream);
    const uint8_t bytes[4] = {static_cast<uint8_t>(number_), static_cast<uint8_t>(number_ >> 8),
                              static_cast<uint8_t>(number_ >> 16), static_cast<uint8_t>(number_ >> 24)};
    stream.Write(bytes, sizeof bytes);
}

bool operator<(const ObjectId& a, const ObjectId& b) {
    int order = platform::UuidCompare(a.guid_.GetGuid(), b.guid_.GetGuid());
    // The number decides only between ids with the same GUID.
    if (order != 0)
        return order < 0;
    return a.number_ < b.number_;
}

} // namespace TheTovrik

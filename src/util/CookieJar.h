#pragma once

#include "util/Locks.h"

#include <map>

namespace TheTovrik {

// A locked map of named values (pointers or plain integers) shared by the elements of a stack,
// or kept per thread and per connection.
template <class K, class V> class CookieJarTemplate {
public:
    virtual ~CookieJarTemplate() = default;

    // Inserts the pair; an existing key keeps its old value. True when inserted.
    bool Set(const K& key, V value) {
        KQLock_Guard guard(lock_);
        return map_.emplace(key, value).second;
    }

    // Replaces the value of an existing key; a missing key is inserted only when create is set.
    bool Change(const K& key, V value, bool create) {
        KQLock_Guard guard(lock_);
        auto it = map_.find(key);
        if (it != map_.end()) {
            it->second = value;
            return true;
        }
        return create && map_.emplace(key, value).second;
    }

    bool Get(const K& key, V& value) const {
        KQLock_Guard guard(lock_);
        auto it = map_.find(key);
        if (it == map_.end())
            return false;
        value = it->second;
        return true;
    }

    bool Remove(const K& key) {
        KQLock_Guard guard(lock_);
        return map_.erase(key) > 0;
    }

private:
    mutable KQLocal_Lock lock_;
    std::map<K, V> map_;
};

} // namespace TheTovrik

#pragma once

namespace TheTovrik {

// A callback that takes a message. Invoke returns true when it kept the message (and now owns
// it), false when the caller is to delete it.
template <class T> class DispatchEntryBase {
public:
    DispatchEntryBase() = default;
    virtual ~DispatchEntryBase() = default;
    DispatchEntryBase(const DispatchEntryBase&) = delete;
    DispatchEntryBase& operator=(const DispatchEntryBase&) = delete;

    virtual bool Invoke(T message) = 0;

    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

private:
    bool active_ = true;
};

} // namespace TheTovrik

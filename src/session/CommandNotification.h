#pragma once

namespace TheTovrik {

class AsyncCommand;

// Told once when a command has finished, before the command moves its chain on or deletes
// itself. The command is alive during the call and must not be deleted by it.
class CommandNotification {
public:
    CommandNotification() = default;
    virtual ~CommandNotification() = default;
    CommandNotification(const CommandNotification&) = delete;
    CommandNotification& operator=(const CommandNotification&) = delete;

    virtual void Notify(AsyncCommand* command) = 0;
};

} // namespace TheTovrik

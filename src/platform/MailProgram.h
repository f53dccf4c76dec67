#pragma once

#include "platform/ProcessHandle.h"

#include <string>
#include <vector>

namespace TheTovrik::platform {

// The full path of a program from the absolute folders of PATH, or empty.
std::string FindOnPath(const std::string& name);

// A message handed to the user's mail program, which shows it for the user to address and send.
struct MailMessage {
    std::string subject;
    // Full paths of files to attach, in order.
    std::vector<std::string> attachments;
};

// The desktop's mail program. Unread mail cannot be watched through it: there is no portable way
// to ask a Linux mail program about its mailbox.
class MailProgram {
public:
    virtual ~MailProgram() = default;
    virtual bool IsAvailable() const = 0;
    // Starts the mail program's compose window and returns its process; an empty handle (error
    // set to an errno) when it cannot be started.
    virtual ProcessHandle Compose(const MailMessage& message, int& error) = 0;
    // Opens the mail program itself.
    virtual ProcessHandle Open(int& error) = 0;
};

// The user's default mail program reached through xdg-email, started with an argument vector
// (never a shell); available when xdg-email is found on PATH.
class XdgEmailProgram final : public MailProgram {
public:
    static constexpr const char* kProgramName = "xdg-email";

    bool IsAvailable() const override { return !FindProgram().empty(); }
    ProcessHandle Compose(const MailMessage& message, int& error) override;
    ProcessHandle Open(int& error) override;

    // The full path of xdg-email from PATH, or empty.
    static std::string FindProgram() { return FindOnPath(kProgramName); }
    // The argument vector that hands the message over (the program path first).
    static std::vector<std::string> ComposeArguments(const std::string& program, const MailMessage& message);
};

// The desktop entries (file names such as "thunderbird.desktop") of the installed programs that
// handle mailto addresses, sorted; the user's own entries included.
std::vector<std::string> ListMailPrograms();
// The user's default mail program as xdg-mime reports it; empty when none is set.
std::string DefaultMailProgram();
// Makes the entry the user's default mail program (per user, through xdg-mime).
bool SetDefaultMailProgram(const std::string& entry);

// The mail program in use: xdg-email unless a test put another in place (null restores it).
MailProgram& GetMailProgram();
void SetMailProgramForTesting(MailProgram* program);

} // namespace TheTovrik::platform

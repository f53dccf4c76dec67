/*
 * Sends one request about a server image and turns its reply into the command's completion.
 * Execute addresses and sends the request; OnResponse later sorts the reply by its result code,
 * sets the state and then calls OnSucceeded or OnFailed, which end in the AsyncCommand completion.
 * A success may first pass through TakeInterfaceFile, which can still turn it into a failure. When
 * the owner was released while opening, the class's own handlers are bypassed, so that the owner
 * is left alone.
 */
#include "session/SimpleImageCommand.h"

#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "session/CommandConnection.h"
#include "session/LogonCommand.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/UsedImages.h"
#include "util/KQException.h"
#include "views/ImageUI.h"

namespace TheTovrik {

// Goes by the owner key and not by GetOwner, since the released set compares addresses and never
// follows them. Without an image host or an owner key the answer is false.
bool IsReleasedOwner(const AsyncCommand& command) {
    ServerImages* host = ServerConnectionDirectory::FindImageHost(command.GetServerKey());
    return host && command.GetOwnerKey() && host->GetUsedImages().IsReleasedWhileOpening(command.GetOwnerKey());
}

std::string PendingText(MessageObject& reply) {
    std::string text;
    try {
        reply.SeekToBody();
        reply.ReadNetString(text);
    } catch (const KQException&) {
        // A read that breaks off may have left part of the text; the caller gets an empty one
        // instead.
        text.clear();
    }
    return text;
}

// A reply that is not transactional has no text to ask for, and gets the fallback as an empty text
// does.
std::string RefusalText(MessageObject& reply) {
    auto* transactional = dynamic_cast<TransactionalMessageBase*>(&reply);
    const std::string text = transactional ? transactional->GetText1() : std::string();
    return text.empty() ? SimpleImageCommand::kNoErrorDetailsText : text;
}

void TakeInterfaceFile(AsyncCommand& command, MessageObject* reply, int32_t screenId, int32_t version) {
    ImageUI* owner = command.GetOwner();
    if (owner)
        owner->EndInterfaceLoadStatus(true);
    std::unique_ptr<KQInterface> read;
    if (reply) {
        reply->SeekToBody();
        InterfaceLoader loader(InterfaceSource::Files, 2);
        read = loader.Load(reply);
    }
    // OnResponse has already set Succeeded, so a missing or unreadable interface must overwrite
    // the state before the command completes.
    if (!read) {
        command.SetState(AsyncCommandState::Failed);
        command.SetErrorText(SimpleImageCommand::kNoInterfaceText);
        command.AsyncCommand::OnFailed(reply);
        return;
    }
    KQInterfaceList& cache = ServerConnectionDirectory::FindInterfaceCache();
    // Taken before the move, which leaves read empty; from then on the cache holds the interface
    // and the owner is given a plain pointer.
    KQInterface* definition = read.get();
    cache.AddInterface(screenId, version, std::move(read));
    if (owner)
        owner->SetScreenDefinition(definition, cache.FindFieldList(definition));
    // Qualified on purpose: a virtual call would enter SimpleImageCommand::OnSucceeded again, and
    // for RequestInterfaceFile that leads straight back here.
    command.AsyncCommand::OnSucceeded(reply);
}

void TakeResultPending(AsyncCommand& command, MessageObject& reply, bool released) {
    command.SetRefile(true);
    if (!released && command.GetOwner())
        command.GetOwner()->ShowPendingTitle(0, PendingText(reply));
}

bool TakeAskedInterfaceFile(AsyncCommand& command, MessageObject* reply, int32_t screenId, int32_t version) {
    ImageUI* owner = command.GetOwner();
    if (!owner || !(owner->GetRequestFlags() & ImageUI::kWantsInterfaceFile))
        return false;
    // The wish is used up by this reply; left set, it would mark the owner's next request as well.
    owner->SetRequestFlags(0);
    TakeInterfaceFile(command, reply, screenId, version);
    return true;
}

SimpleImageCommand::SimpleImageCommand(ImageUI* owner, int32_t requestCode, const GuidString& imageGuid,
                                       int32_t screenId, int32_t version,
                                       std::unique_ptr<CommandNotification> notification,
                                       const ServerKey& key)
    : AsyncCommandType(owner), requestCode_(requestCode), imageGuid_(imageGuid), version_(version),
      screenId_(screenId) {
    SetServerKey(key);
    SetNotification(std::move(notification));
}

bool SimpleImageCommand::Execute() {
    ImageClientRequestMessage request(requestCode_, imageGuid_, 0, 0);
    AddressToServer(request);
    // A close never asks for the interface file, even when the owner's flag is still set.
    if (requestCode_ != ImageRequestCode::CloseImage && GetOwner() &&
        (GetOwner()->GetRequestFlags() & ImageUI::kWantsInterfaceFile))
        request.SetFlags(ImageUI::kInterfaceFileRequest);
    // The body is the screen id followed by the version, in that order; the other requests add
    // nothing to the body here.
    if (requestCode_ == ImageRequestCode::RequestInterfaceFile) {
        request.SeekToBody();
        request.WriteU32(static_cast<uint32_t>(screenId_));
        request.WriteU32(static_cast<uint32_t>(version_));
    }
    return Send(request);
}

std::string SimpleImageCommand::GetName() {
    switch (requestCode_) {
    case ImageRequestCode::DeleteImage:
        return "Delete Application";
    case ImageRequestCode::OpenImage:
        return "Open Application";
    case ImageRequestCode::CloseImage:
        return "Close Application";
    // Ownership and interface-file requests have no name of their own and land here too.
    default:
        return UnknownCommandName(requestCode_);
    }
}

// A null reply or one of another message type is ignored, and the state stays as it was. The same
// holds for a result code the switch does not know.
void SimpleImageCommand::OnResponse(MessageObject* reply) {
    if (!reply || reply->GetType() != MessageType::kImageClientRequest)
        return;
    const bool released = IsReleasedOwner(*this);
    switch (reply->GetCmd()) {
    case TransactionResult::Succeeded:
        SetState(AsyncCommandState::Succeeded);
        // The qualified call runs the base completion alone, without the interface handling that
        // would reach the owner.
        released ? AsyncCommand::OnSucceeded(reply) : OnSucceeded(reply);
        break;
    case TransactionResult::Failed:
        SetState(AsyncCommandState::Failed);
        SetErrorText(RefusalText(*reply));
        released ? AsyncCommand::OnFailed(reply) : OnFailed(reply);
        break;
    case ImageRequestCode::ResultPending:
        TakeResultPending(*this, *reply, released);
        break;
    default:
        break;
    }
}

void SimpleImageCommand::OnSucceeded(MessageObject* reply) {
    if (requestCode_ == ImageRequestCode::OpenImage &&
        TakeAskedInterfaceFile(*this, reply, screenId_, version_))
        return;
    if (requestCode_ == ImageRequestCode::RequestInterfaceFile) {
        TakeInterfaceFile(*this, reply, screenId_, version_);
        return;
    }
    AsyncCommand::OnSucceeded(reply);
}

// Relies on the error text OnResponse has set. A failed delete or close is told in a box, for
// example "No Error Details" with "Delete Application" on the next line, provided the server's
// session is found. A failed open ends the owner's load display if an interface was asked for.
void SimpleImageCommand::OnFailed(MessageObject* reply) {
    if (requestCode_ == ImageRequestCode::DeleteImage || requestCode_ == ImageRequestCode::CloseImage) {
        std::string text = GetErrorText() + "\n" + GetName();
        if (CommandConnection* session = ServerConnectionDirectory::Find(GetServerKey()))
            session->NotifyBox(text, 0);
    } else if (requestCode_ == ImageRequestCode::OpenImage && GetOwner() &&
               (GetOwner()->GetRequestFlags() & ImageUI::kWantsInterfaceFile)) {
        GetOwner()->EndInterfaceLoadStatus(false);
    }
    AsyncCommand::OnFailed(reply);
}

} // namespace TheTovrik

/*
 * Builds the request that creates a server image or restores one after a reconnection, sends it
 * and acts on the reply. The constructor picks the kind by whether restoreGuid is given and puts
 * the record into request_; Execute adds the current flags and the server address just before
 * sending. Replies come in through OnResponse, which sets state and error text before it hands on
 * to OnSucceeded or OnFailed. A restore refused for a screen id conflict passes through
 * AskToCreateInstead, where the user may have the image opened anew.
 */
#include "session/CreateImageCommand.h"

#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "util/NetworkStream.h"
#include "views/ImageUI.h"

#include <cstdio>

namespace TheTovrik {

namespace {

// The record's two 16-bit numbers are the image parameters, its two 32-bit numbers the screen
// id and the version.
void FillRecord(ImageRecord& record, const ImageParameters& parameters, const GuidString& guid) {
    // The casts keep the low 16 bits: 70000 is sent as 4464 and -1 as 65535.
    record.screenId = static_cast<uint16_t>(parameters.firstParameter);
    record.version = static_cast<uint16_t>(parameters.secondParameter);
    record.value1 = static_cast<uint32_t>(parameters.screenId);
    record.value2 = static_cast<uint32_t>(parameters.version);
    record.text = parameters.name;
    record.imageGuid = guid;
}

} // namespace

CreateImageCommand::CreateImageCommand(ImageUI* owner, const ImageParameters& parameters,
                                       const ServerKey& key, const GuidString* restoreGuid)
    : AsyncCommandType(owner), restore_(restoreGuid != nullptr), parameters_(parameters) {
    SetServerKey(key);
    if (!restore_) {
        if (owner)
            owner->SetImageGuid(&imageGuid_.GetGuid());
        request_ =
            std::make_unique<ImageClientRequestMessage>(ImageRequestCode::CreateImage, GuidString(), 0, 0);
        CommandConnection* session = ServerConnectionDirectory::Find(key);
        request_->SetText1(session ? session->GetUserName() : std::string());
        request_->SetText2(parameters.values);
        ImageRecord record;
        FillRecord(record, parameters, imageGuid_);
        request_->WriteImageRecord(record);
        if (owner)
            request_->SetFlags(static_cast<uint32_t>(owner->GetRequestFlags()));
        return;
    }
    // restoreGuid goes into the request and the record but not into imageGuid_, which keeps its
    // constructed value until a reply replaces it.
    request_ =
        std::make_unique<ImageClientRequestMessage>(ImageRequestCode::RestoreImage, *restoreGuid, 0, 0);
    RestoreRecord record;
    FillRecord(record, parameters, *restoreGuid);
    NetworkStream values;
    if (owner)
        owner->WriteChangedFields(values);
    if (values.GetSize() > 0)
        record.savedState.assign(values.GetBuffer(), values.GetBuffer() + values.GetSize());
    request_->WriteRestoreRecord(record);
}

bool CreateImageCommand::Execute() {
    // Read at sending time, since the owner's flags can change after construction, and the restore
    // path of the constructor sets none.
    if (GetOwner())
        request_->SetFlags(static_cast<uint32_t>(GetOwner()->GetRequestFlags()));
    AddressToServer(*request_);
    return Send(*request_);
}

void CreateImageCommand::OnResponse(MessageObject* reply) {
    auto* message = dynamic_cast<ImageClientRequestMessage*>(reply);
    if (!message || reply->GetType() != MessageType::kImageClientRequest)
        return;
    const bool released = IsReleasedOwner(*this);
    switch (reply->GetCmd()) {
    case TransactionResult::Succeeded:
        // The server's image also when the view went away: it is the one to close again.
        imageGuid_ = message->GetImageGuid();
        SetState(AsyncCommandState::Succeeded);
        // With a released owner the base method is called by its qualified name, which bypasses
        // this class's OnSucceeded and its interface file step.
        released ? AsyncCommand::OnSucceeded(reply) : OnSucceeded(reply);
        break;
    case TransactionResult::Failed:
        SetState(AsyncCommandState::Failed);
        SetErrorText(message->GetText1());
        // The error text must be set before this comparison. AskToCreateInstead then replaces it,
        // so the empty check below only concerns other failures.
        if (restore_ && !released && GetOwner() && GetErrorText() == kScreenIdConflict)
            AskToCreateInstead();
        if (GetErrorText().empty())
            SetErrorText(SimpleImageCommand::kNoErrorDetailsText);
        released ? AsyncCommand::OnFailed(reply) : OnFailed(reply);
        break;
    case ImageRequestCode::ResultPending:
        imageGuid_ = message->GetImageGuid();
        TakeResultPending(*this, *reply, released);
        break;
    default:
        break;
    }
}

void CreateImageCommand::OnSucceeded(MessageObject* reply) {
    if (auto* message = dynamic_cast<ImageClientRequestMessage*>(reply))
        imageGuid_ = message->GetImageGuid();
    if (!TakeAskedInterfaceFile(*this, reply, parameters_.screenId, parameters_.version))
        AsyncCommand::OnSucceeded(reply);
}

void CreateImageCommand::AskToCreateInstead() {
    const std::string title = GetOwner()->GetTitle();
    // The first snprintf only measures, without the terminator. The title "Orders" gives 66
    // characters, so the second call is allowed 67 and its terminator lands on the string's own.
    const int length = std::snprintf(nullptr, 0, kCreateInsteadFormat, title.c_str());
    std::string text(static_cast<size_t>(length), '\0');
    std::snprintf(text.data(), text.size() + 1, kCreateInsteadFormat, title.c_str());
    CommandConnection* session = ServerConnectionDirectory::Find(GetServerKey());
    // Without a session the answer is 0, which differs from kAnswerYes and so counts as a no.
    const intptr_t answer = session ? session->NotifyBox(text, kQuestionStyle) : 0;
    if (answer == kAnswerYes) {
        createInstead_ = true;
        if (ServerImages* host = ServerConnectionDirectory::FindImageHost(GetServerKey()))
            host->OpenImage(GetOwner(), imageGuid_, parameters_);
    }
    // Replaces the conflict code after either answer, so OnFailed runs with this text even when
    // the image was opened anew.
    SetErrorText(kCreateNewScreenText);
}

} // namespace TheTovrik

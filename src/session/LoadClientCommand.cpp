/*
 * Downloads the installer one object at a time: the header's reply gives the part count, and each
 * reply starts the command for the next part until the download answers false. The commands share
 * one InstallerDownload through a shared pointer, which keeps it alive while a request is pending.
 */
#include "session/LoadClientCommand.h"

#include <utility>

namespace TheTovrik {

GuidString InstallerDownload::PartGuid(const GuidString& installer, int32_t part) {
    platform::GUID guid = installer.GetGuid();
    // Only the first field changes: 0x10 becomes 0x13 for part 3. Part 0 would be the header
    // object itself, so parts count from 1.
    guid.Data1 += static_cast<uint32_t>(part);
    return GuidString(guid);
}

InstallerObjectCommand::InstallerObjectCommand(const GuidString& object, std::shared_ptr<InstallerDownload> download,
                                               const ServerKey& key)
    : ClientObjectCommand(object, key), download_(std::move(download)) {}

void InstallerObjectCommand::OnFailed(MessageObject* reply) {
    // The download gets the error text first; the base call comes last because it completes the
    // command.
    download_->OnFailed(GetErrorText());
    AsyncCommand::OnFailed(reply);
}

LoadClientCommandChain::LoadClientCommandChain(const GuidString& installer, std::shared_ptr<InstallerDownload> download,
                                               const ServerKey& key)
    : InstallerObjectCommand(installer, std::move(download), key) {}

void LoadClientCommandChain::OnSucceeded(MessageObject* reply) {
    NetworkStream* data = DataOf(reply);
    int32_t count = 0;
    const bool counted = data && data->GetSize() >= 4;
    // The count is read as four bytes, lowest first, so shorter data must be refused beforehand:
    // 05 01 00 00 gives 261.
    if (counted) {
        const uint8_t* b = data->GetBuffer();
        count = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 |
                                     uint32_t{b[3]} << 24);
    }
    if (!counted)
        GetDownload().OnFailed(InstallerDownload::kDownloadFailedText);
    else if (GetDownload().OnHeader(count))
        (new LoadClientCommand(GetDownloadPtr(), 1, GetServerKey()))->Execute();
    AsyncCommand::OnSucceeded(reply);
}

LoadClientCommand::LoadClientCommand(std::shared_ptr<InstallerDownload> download, int32_t part, const ServerKey& key)
    : InstallerObjectCommand(InstallerDownload::PartGuid(download->GetInstaller(), part), download, key), part_(part) {}

void LoadClientCommand::OnSucceeded(MessageObject* reply) {
    NetworkStream* data = DataOf(reply);
    // A reply without data reaches OnPart as null with length 0, leaving the decision to the
    // download.
    const uint8_t* bytes = data ? data->GetBuffer() : nullptr;
    const size_t length = data ? static_cast<size_t>(data->GetSize()) : 0;
    if (GetDownload().OnPart(part_, bytes, length))
        (new LoadClientCommand(GetDownloadPtr(), part_ + 1, GetServerKey()))->Execute();
    AsyncCommand::OnSucceeded(reply);
}

} // namespace TheTovrik

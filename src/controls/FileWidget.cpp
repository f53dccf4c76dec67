#include "controls/FileWidget.h"

#include "controls/EditorLayouts.h"
#include "fields/FieldFileWriter.h"
#include "fields/FileField.h"
#include "fields/FieldList.h"
#include "fields/WidgetHost.h"
#include "platform/gui/DesktopOpener.h"
#include "platform/gui/MessageBox.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace TheTovrik {

using namespace platform;

FileWidget::FileWidget(WidgetHost* host, int mode)
    : BaseWidget(host), mode_(mode), worker_([this] { MailWorker(); }) {
    LoadInterface(EditorLayouts::kFile);
    CreateAndShow(false);
    FileField* field = HostField();
    FieldList* list = GetFieldList();
    BaseField* path = list ? list->FindField(kPath) : nullptr;
    if (field && path)
        path->SetStringValue(field->GetFilePath().c_str());
}

FileWidget::~FileWidget() {
    {
        std::lock_guard guard(mailLock_);
        stopping_ = true;
    }
    mailReady_.notify_all();
    worker_.join();
}

FileField* FileWidget::HostField() const { return dynamic_cast<FileField*>(GetHost()); }

std::string FileWidget::PathFieldText() const {
    FieldList* list = GetFieldList();
    BaseField* path = list ? list->FindField(kPath) : nullptr;
    const char* text = path ? path->GetStringValue() : nullptr;
    return text ? text : "";
}

void FileWidget::SetBinaryValue(const uint8_t* bytes, int length) {
    if (BaseField* field = HostField())
        field->SetBinaryValue(bytes, length);
}

void FileWidget::Open() {
    FileField* field = HostField();
    if (!field)
        return;
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    // Only a plain base name inside our private folder, and never a program: the desktop's
    // handler then opens it by type.
    if (const auto path = FieldFileWriter::Write(field->GetFileName(), bytes, length))
        OpenWithDesktop(*path);
}

void FileWidget::Attach() {
    FileField* field = HostField();
    std::error_code error;
    // Only a file: a folder or a device is never read into a field.
    if (field && !pathText_.empty() && std::filesystem::is_regular_file(pathText_, error))
        field->ImportFile(pathText_);
}

void FileWidget::Email() {
    FileField* field = HostField();
    if (!field)
        return;
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    const auto path = FieldFileWriter::Write(field->GetTitle(), bytes, length);
    if (!path)
        return;
    {
        // The field belongs to the GUI thread: its choices travel with the file.
        std::lock_guard guard(mailLock_);
        mailPath_ = *path;
        mailChoices_ = field->GetFileChoices();
        mailPending_ = true;
    }
    mailReady_.notify_all();
}

void FileWidget::MailWorker() {
    std::unique_lock guard(mailLock_);
    while (true) {
        mailReady_.wait(guard, [this] { return mailPending_ || stopping_; });
        if (stopping_)
            return;
        // Sending is not part of the program: the worker only takes the file.
        takenPath_ = mailPath_;
        takenChoices_ = mailChoices_;
        mailPending_ = false;
        mailReady_.notify_all();
    }
}

std::string FileWidget::WaitForMailHandOff() {
    std::unique_lock guard(mailLock_);
    mailReady_.wait(guard, [this] { return !mailPending_; });
    return takenPath_;
}

std::array<std::string, 5> FileWidget::GetTakenChoices() {
    std::lock_guard guard(mailLock_);
    return takenChoices_;
}

void FileWidget::OnFieldEvent(BaseField* field) {
    if (field)
        HandleField(field->GetId());
}

bool FileWidget::HandleField(int id) {
    switch (id) {
    case kOpen:
        Open();
        break;
    case kAttach:
        pathText_ = PathFieldText();
        Attach();
        // The attached file goes to the server: only an accepted editor tells the container.
        Close(IDOK);
        return true;
    case kPath:
        pathText_ = PathFieldText();
        return true;
    case kEmail:
        Email();
        break;
    default:
        break;
    }
    Close(IDCANCEL);
    return true;
}

} // namespace TheTovrik

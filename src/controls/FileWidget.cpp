#include "controls/FileWidget.h"

#include "controls/EditorLayouts.h"
#include "controls/FieldFileWriter.h"
#include "fields/BaseField.h"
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
    BaseField* field = HostField();
    FieldList* list = GetFieldList();
    BaseField* path = list ? list->FindField(kPath) : nullptr;
    if (field && path) {
        const char* name = field->GetStringValue();
        path->SetStringValue(name ? name : "");
    }
}

FileWidget::~FileWidget() {
    {
        std::lock_guard guard(mailLock_);
        stopping_ = true;
    }
    mailReady_.notify_all();
    worker_.join();
}

BaseField* FileWidget::HostField() const { return dynamic_cast<BaseField*>(GetHost()); }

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
    BaseField* field = HostField();
    if (!field)
        return;
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    const char* name = field->GetStringValue();
    // Only a plain base name inside our private folder, and never a program: the desktop's
    // handler then opens it by type.
    if (const auto path = FieldFileWriter::Write(name ? name : "", bytes, length))
        OpenWithDesktop(*path);
}

void FileWidget::Attach() {
    BaseField* field = HostField();
    if (!field || pathText_.empty())
        return;
    std::error_code error;
    if (!std::filesystem::is_regular_file(pathText_, error))
        return;
    std::ifstream in(pathText_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
        return;
    field->SetBinaryValue(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    field->SetStringValue(std::filesystem::path(pathText_).filename().string().c_str());
}

void FileWidget::Email() {
    BaseField* field = HostField();
    if (!field)
        return;
    int length = 0;
    const uint8_t* bytes = field->GetBinaryValue(length);
    const auto path = FieldFileWriter::Write(field->GetTitle(), bytes, length);
    if (!path)
        return;
    {
        std::lock_guard guard(mailLock_);
        mailPath_ = *path;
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
        mailPending_ = false;
        mailReady_.notify_all();
    }
}

std::string FileWidget::WaitForMailHandOff() {
    std::unique_lock guard(mailLock_);
    mailReady_.wait(guard, [this] { return !mailPending_; });
    return takenPath_;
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
        break;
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

#include "app/TestControlCommands.h"

#include "app/BaseStatusBar.h"
#include "app/ImageChildFrame.h"
#include "app/MainFrame.h"
#include "app/TovrikApp.h"
#include "controls/BaseDialog.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/gui/TestControl.h"
#include "platform/gui/Window.h"
#include "views/BaseImageView.h"
#include "views/BaseView.h"

#include <charconv>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

using Lines = std::vector<std::string>;

bool ParseNumber(const std::string& text, long long& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

FieldList* FieldListOf(platform::Window* window) {
    if (auto* dialog = dynamic_cast<BaseDialog*>(window))
        return dialog->GetFieldList();
    if (auto* view = dynamic_cast<BaseView*>(window))
        return view->GetDisplayFieldList();
    return nullptr;
}

Lines Fields(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR fields <hwnd>"};
    FieldList* list = FieldListOf(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!list)
        return {"ERR no field list in window " + words[1]};
    Lines lines;
    for (int i = 0; i < list->GetFieldCount(); ++i) {
        BaseField* field = list->GetFieldAt(i);
        const platform::RECT rect = list->LogicalToDeviceRect(field->GetRect());
        lines.push_back(std::to_string(field->GetId()) + " " + std::to_string(field->GetType()) + " " +
                        std::to_string(rect.left) + " " + std::to_string(rect.top) + " " +
                        std::to_string(rect.right) + " " + std::to_string(rect.bottom) + " " +
                        field->GetText());
    }
    return lines;
}

Lines Editor(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR editor <hwnd>"};
    FieldList* list = FieldListOf(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!list)
        return {"ERR no field list in window " + words[1]};
    platform::Window* editor = list->GetActiveWidget();
    return {std::to_string(editor ? editor->GetSafeHwnd() : 0)};
}

// One line per image view: "<hwnd> <frame hwnd> <screen id> <updates applied> <title>".
Lines Views(const Lines&) {
    Lines lines;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        auto* view = dynamic_cast<BaseImageView*>(frame->GetView());
        if (!view || !view->GetSafeHwnd())
            continue;
        lines.push_back(std::to_string(view->GetSafeHwnd()) + " " + std::to_string(frame->GetSafeHwnd()) + " " +
                        std::to_string(view->GetScreenId()) + " " + std::to_string(view->GetUpdateSequence()) +
                        " " + view->GetTitle());
    }
    return lines;
}

} // namespace

void AddProgramTestCommands(platform::TestControlServer& server, TovrikApp& app) {
    server.AddCommand("status", [&app](const Lines&) {
        Lines lines;
        const BaseStatusBar& bar = BaseStatusBar::GetInstance();
        for (int pane = 0; pane < BaseStatusBar::kPaneCount; ++pane)
            lines.push_back(bar.GetPaneText(pane));
        lines.push_back(std::string("connected ") + (app.IsServerConnected() ? "1" : "0"));
        return lines;
    });
    server.AddCommand("fields", Fields);
    server.AddCommand("editor", Editor);
    server.AddCommand("views", Views);
    server.AddCommand("command", [&app](const Lines& words) -> Lines {
        long long id = 0;
        if (words.size() != 2 || !ParseNumber(words[1], id) || id <= 0 || id > 0xFFFF)
            return {"ERR command <id>"};
        MainFrame* frame = app.GetFrame();
        if (!frame || !frame->PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(id)))
            return {"ERR no main frame"};
        return {"OK"};
    });
}

} // namespace TheTovrik

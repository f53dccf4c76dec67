#include "app/TestControlCommands.h"

#include "app/BaseStatusBar.h"
#include "app/ImageChildFrame.h"
#include "app/BaseApp.h"
#include "app/clsCaptionButton.h"
#include "app/clsCaptionManager.h"
#include "app/MainFrame.h"
#include "app/MainWindow.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceWindow.h"
#include "controls/BaseDialog.h"
#include "controls/LayoutBuilder.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/TestControl.h"
#include "platform/ThreadTaskQueue.h"
#include "platform/gui/Window.h"
#include "platform/gui/WindowStacking.h"
#include "session/BaseViewManager.h"
#include "session/ImageCommandChains.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "session/StockImages.h"
#include "lists/StringMapping.h"
#include "views/BaseImageView.h"
#include "views/BaseFrame.h"
#include "views/BaseView.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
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
                        field->TextOrStateText());
    }
    return lines;
}

Lines FieldTitle(const Lines& words) {
    long long handle = 0;
    long long id = 0;
    if (words.size() != 3 || !ParseNumber(words[1], handle) || !ParseNumber(words[2], id))
        return {"ERR fieldtitle <hwnd> <id>"};
    FieldList* list = FieldListOf(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    BaseField* field = list ? list->FindField(static_cast<int32_t>(id)) : nullptr;
    if (!field)
        return {"ERR no field " + words[2] + " in window " + words[1]};
    return {field->GetTitle()};
}

// The manual-entry code of a field of a dialog or view: 0 while the field holds the server's value.
Lines ManualCode(const Lines& words) {
    long long handle = 0;
    long long id = 0;
    if (words.size() != 3 || !ParseNumber(words[1], handle) || !ParseNumber(words[2], id))
        return {"ERR manual <hwnd> <id>"};
    FieldList* list = FieldListOf(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    const BaseField* field = list ? list->FindField(static_cast<int32_t>(id)) : nullptr;
    if (!field)
        return {"ERR no field " + words[2] + " in window " + words[1]};
    return {std::to_string(field->GetManual())};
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

// The id of the field the window's keyboard mark is on, "0" when none is marked.
Lines FocusField(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR focusfield <hwnd>"};
    FieldList* list = FieldListOf(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!list)
        return {"ERR no field list in window " + words[1]};
    const BaseField* focus = list->IsFocusMode() ? list->GetFocusField() : nullptr;
    return {std::to_string(focus ? focus->GetId() : 0)};
}

// The fields of the window that Tab stops at, one id a line, in the order the named layout adds
// its rows: taken from the layout as registered, not from the window's field list, so that a list
// built in another order shows against it.
Lines TabStops(const Lines& words) {
    long long handle = 0;
    if (words.size() != 3 || !ParseNumber(words[1], handle))
        return {"ERR tabstops <hwnd> <layout>"};
    platform::Window* window = platform::Window::FromHandle(static_cast<platform::HWND>(handle));
    FieldList* list = FieldListOf(window);
    if (!list)
        return {"ERR no field list in window " + words[1]};
    const auto* dialog = dynamic_cast<const BaseDialog*>(window);
    const auto rows = LayoutBuilder::RegisteredRows();
    const auto layout = rows.find(words[2]);
    if (layout == rows.end())
        return {"ERR no layout " + words[2]};
    Lines stops;
    for (const int32_t id : layout->second) {
        const BaseField* field = list->FindField(id);
        if (field && (dialog ? dialog->IsTabStop(*field) : field->IsVisible() && field->IsEnabled()))
            stops.push_back(std::to_string(id));
    }
    return stops;
}

// One line per image view: "<hwnd> <frame hwnd> <screen id> <updates applied> <tab> <title>",
// the tab by name, "-" when the view is on none.
Lines Views(BaseApp& app) {
    Lines lines;
    WorkspaceManager* workspaces = app.GetWorkspaceManager();
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        auto* view = dynamic_cast<BaseImageView*>(frame->GetView());
        if (!view || !view->GetSafeHwnd())
            continue;
        const WorkspaceTab* tab =
            workspaces ? workspaces->FindTabOfWindow(dynamic_cast<WorkspaceWindow*>(view)) : nullptr;
        lines.push_back(std::to_string(view->GetSafeHwnd()) + " " + std::to_string(frame->GetSafeHwnd()) + " " +
                        std::to_string(view->GetScreenId()) + " " + std::to_string(view->GetUpdateSequence()) +
                        " " + (tab && !tab->GetName().empty() ? tab->GetName() : "-") + " " + view->GetTitle());
    }
    return lines;
}

// "1" when the image frame shows its stale mark, "0" when not.
Lines StaleMark(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR stale <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!frame)
        return {"ERR no image frame " + words[1]};
    return {frame->GetStaleMark() ? "1" : "0"};
}

// The image frame's rectangle and that of the area it lives in, in its placement coordinates.
Lines Place(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR place <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!frame)
        return {"ERR no image frame " + words[1]};
    std::string line;
    for (const platform::RECT& r : {frame->GetWindowRect(), frame->GetArea()})
        line += std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                std::to_string(r.bottom) + " ";
    line.pop_back();
    return {line};
}

// "<minimised> <shown>" of the image frame, each "1" or "0".
Lines FrameState(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR framestate <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!frame)
        return {"ERR no image frame " + words[1]};
    return {std::string(frame->IsIconic() ? "1" : "0") + " " + (frame->IsWindowVisible() ? "1" : "0")};
}

// "<minimised> <maximised> <shown> <left> <top> <right> <bottom>" of the image frame: its state as
// the program holds it, each "1" or "0", and the rectangle it has when neither minimised nor
// maximised.
Lines Placement(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR placement <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!frame)
        return {"ERR no image frame " + words[1]};
    const platform::RECT normal = frame->GetNormalWindowRect();
    std::string line;
    for (const int value : {frame->IsIconic() ? 1 : 0, frame->IsZoomed() ? 1 : 0, frame->IsWindowVisible() ? 1 : 0,
                            normal.left, normal.top, normal.right, normal.bottom})
        line += (line.empty() ? "" : " ") + std::to_string(value);
    return {line};
}

// The zoom of the image frame's view in hundredths: the size the image is drawn at.
Lines Zoom(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR zoom <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    const BaseView* view = frame ? frame->GetView() : nullptr;
    if (!view)
        return {"ERR no image frame " + words[1]};
    return {std::to_string(std::lround(view->GetZoom() * 100.0))};
}

// "<locked> <owned>" of the image view, each "1" or "0": locked while another user owns the image,
// which then ignores the user's edits.
Lines LockState(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR lock <view hwnd>"};
    auto* view =
        dynamic_cast<BaseImageView*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!view)
        return {"ERR no image view " + words[1]};
    return {std::string(view->IsLocked() ? "1" : "0") + " " + (view->IsOwned() ? "1" : "0")};
}

// "<left> <top> <right> <bottom> <value>" of the image frame's caption button, in the frame's
// own coordinates, or "none" when the frame has no such button.
Lines CaptionButton(const Lines& words) {
    long long handle = 0;
    if (words.size() != 2 || !ParseNumber(words[1], handle))
        return {"ERR captionbutton <frame hwnd>"};
    auto* frame = dynamic_cast<ImageChildFrame*>(platform::Window::FromHandle(static_cast<platform::HWND>(handle)));
    if (!frame)
        return {"ERR no image frame " + words[1]};
    const auto* manager = frame->GetCaptionManager();
    const clsCaptionButton* button = manager ? manager->GetButton() : nullptr;
    if (!button)
        return {"none"};
    const platform::RECT& rect = button->GetRect();
    return {std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
            std::to_string(rect.bottom) + " " + std::to_string(button->GetValue())};
}

// The frames ended since the last "frames" request: the newest update any image view had applied
// and when the frame ended.
struct Frame {
    int32_t sequence;
    std::chrono::steady_clock::time_point end;
};
std::vector<Frame> frames;

void NoteFrame(std::chrono::steady_clock::time_point end) {
    int32_t sequence = 0;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames())
        if (auto* view = dynamic_cast<BaseImageView*>(frame->GetView()))
            sequence = std::max(sequence, view->GetUpdateSequence());
    frames.push_back({sequence, end});
}

// "<update sequence> <frame end, monotonic ns>" per frame since the last request; the first
// request starts the record and answers nothing.
Lines Frames() {
    platform::GuiApplication::SetFrameObserver(NoteFrame);
    Lines lines;
    lines.reserve(frames.size());
    for (const Frame& frame : frames)
        lines.push_back(std::to_string(frame.sequence) + " " +
                        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           frame.end.time_since_epoch())
                                           .count()));
    frames.clear();
    return lines;
}

} // namespace

void AddProgramTestCommands(platform::TestControlServer& server, BaseApp& app) {
    server.AddCommand("status", [&app](const Lines&) {
        Lines lines;
        const BaseStatusBar& bar = BaseStatusBar::GetInstance();
        for (int pane = 0; pane < BaseStatusBar::kPaneCount; ++pane)
            lines.push_back(bar.GetPaneText(pane));
        lines.push_back(std::string("connected ") + (app.IsServerConnected() ? "1" : "0"));
        return lines;
    });
    server.AddCommand("fields", Fields);
    server.AddCommand("fieldtitle", FieldTitle);
    server.AddCommand("frames", [](const Lines&) { return Frames(); });
    server.AddCommand("editor", Editor);
    server.AddCommand("manual", ManualCode);
    server.AddCommand("focusfield", FocusField);
    server.AddCommand("tabstops", TabStops);
    server.AddCommand("stale", StaleMark);
    server.AddCommand("lock", LockState);
    server.AddCommand("place", Place);
    server.AddCommand("framestate", FrameState);
    server.AddCommand("placement", Placement);
    server.AddCommand("zoom", Zoom);
    server.AddCommand("captionbutton", CaptionButton);
    server.AddCommand("views", [&app](const Lines&) { return Views(app); });
    server.AddCommand("open", [&app](const Lines& words) -> Lines {
        long long screen = 0;
        long long version = 0;
        if (words.size() != 3 || !ParseNumber(words[1], screen) || !ParseNumber(words[2], version))
            return {"ERR open <screen id> <version>"};
        // Posted like the other input: the request may run a modal window.
        if (!app.GetMainWindow())
            return {"ERR no main frame"};
        // The catalogue comes after the logon's answer: until it has the screen, an open would
        // find nothing and do nothing, where a user would not yet see the screen to pick.
        ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer);
        const StockImages* stock = host ? &host->GetStockImages() : nullptr;
        const int row = !stock        ? -1
                        : version == -1 ? stock->FindLatestVersionRow(static_cast<int32_t>(screen))
                                        : stock->FindRowBySidVersion(static_cast<int32_t>(screen),
                                                                     static_cast<int32_t>(version));
        if (row < 0)
            return {"ERR screen " + words[1] + " version " + words[2] + " is not in the catalogue"};
        platform::ThreadTaskQueue::Current().Queue([&app, screen, version] {
            if (BaseViewManager* manager = app.GetViewManager(BaseApp::kDefaultServer))
                manager->OpenImageWithValues(static_cast<int32_t>(screen), static_cast<int32_t>(version),
                                             StringMapping(), true);
        });
        return {"OK"};
    });
    server.AddCommand("post", [](const Lines& words) -> Lines {
        long long handle = 0;
        long long id = 0;
        if (words.size() != 3 || !ParseNumber(words[1], handle) || !ParseNumber(words[2], id) || id <= 0 ||
            id > 0xFFFF)
            return {"ERR post <hwnd> <command id>"};
        platform::Window* window = platform::Window::FromHandle(static_cast<platform::HWND>(handle));
        if (!window || !window->PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(id)))
            return {"ERR no window " + words[1]};
        return {"OK"};
    });
    server.AddCommand("move", [](const Lines& words) -> Lines {
        long long handle = 0;
        long long left = 0;
        long long top = 0;
        if (words.size() != 4 || !ParseNumber(words[1], handle) || !ParseNumber(words[2], left) ||
            !ParseNumber(words[3], top))
            return {"ERR move <hwnd> <left> <top>"};
        platform::Window* window = platform::Window::FromHandle(static_cast<platform::HWND>(handle));
        if (!window)
            return {"ERR no window " + words[1]};
        const platform::RECT now = window->GetWindowRect();
        window->MoveWindow({static_cast<int>(left), static_cast<int>(top),
                            static_cast<int>(left) + (now.right - now.left),
                            static_cast<int>(top) + (now.bottom - now.top)});
        return {"OK"};
    });
    // The main window un-maximised and given that size, its top-left kept, as by its corner; or
    // maximised, or only un-maximised, as by its caption's box.
    server.AddCommand("size", [&app](const Lines& words) -> Lines {
        long long width = 0;
        long long height = 0;
        const bool maximise = words.size() == 2 && words[1] == "max";
        const bool normal = words.size() == 2 && words[1] == "normal";
        if (!maximise && !normal &&
            (words.size() != 3 || !ParseNumber(words[1], width) || !ParseNumber(words[2], height) || width <= 0 ||
             height <= 0))
            return {"ERR size <width> <height> | size max | size normal"};
        MainWindow* main = app.GetMainWindow();
        if (!main)
            return {"ERR no main frame"};
        platform::Window& frame = main->GetFrameWindow();
        if (maximise) {
            platform::ShowMaximized(frame);
            return {"OK"};
        }
        frame.ShowRestored();
        if (normal)
            return {"OK"};
        const platform::RECT now = frame.GetWindowRect();
        frame.MoveWindow({now.left, now.top, now.left + static_cast<int>(width), now.top + static_cast<int>(height)});
        return {"OK"};
    });
    // "<left> <top> <right> <bottom> <client left> <client top> <client width> <client height>
    // <maximised>": the main window's outer rectangle and its client area, on the screen.
    server.AddCommand("mainplace", [&app](const Lines&) -> Lines {
        MainWindow* main = app.GetMainWindow();
        if (!main)
            return {"ERR no main frame"};
        const platform::Window& frame = main->GetFrameWindow();
        const platform::RECT outer = frame.GetWindowRect();
        const platform::RECT client = frame.GetClientRect();
        const platform::POINT origin = frame.ClientToScreen(platform::POINT{0, 0});
        std::string line;
        for (const int value : {outer.left, outer.top, outer.right, outer.bottom, origin.x, origin.y, client.Width(),
                                client.Height(), frame.IsZoomed() ? 1 : 0})
            line += (line.empty() ? "" : " ") + std::to_string(value);
        return {line};
    });
    // "<active image frame> <the main frame's active frame>": the screen in use, and the frame the
    // main frame's commands go to (the main frame itself when none), "0" for none.
    server.AddCommand("activeframe", [&app](const Lines&) -> Lines {
        const ImageChildFrame* active = ImageChildFrame::GetActiveImageFrame();
        MainWindow* main = app.GetMainWindow();
        const platform::Window* target = main ? main->GetFrameWindow().GetActiveFrame() : nullptr;
        return {std::to_string(active ? active->GetSafeHwnd() : 0) + " " +
                std::to_string(target ? target->GetSafeHwnd() : 0)};
    });
    server.AddCommand("tab", [&app](const Lines& words) -> Lines {
        long long index = 0;
        WorkspaceManager* workspaces = app.GetWorkspaceManager();
        if (words.size() != 2 || !ParseNumber(words[1], index))
            return {"ERR tab <index>"};
        if (!workspaces || workspaces->GetTabCount() == 0)
            return {"ERR no tabs"};
        const auto tab = static_cast<int>(index % workspaces->GetTabCount());
        platform::ThreadTaskQueue::Current().Queue([&app, tab] {
            if (WorkspaceManager* manager = app.GetWorkspaceManager(); manager && tab < manager->GetTabCount())
                manager->SwitchToTab(tab);
        });
        return {"OK"};
    });
    // "1" while the workspace commands are open to the user, "0" while a load or a save runs.
    server.AddCommand("workspacecommands", [&app](const Lines&) -> Lines {
        MainWindow* main = app.GetMainWindow();
        const auto* frame = main ? dynamic_cast<const MainFrame*>(&main->GetFrameWindow()) : nullptr;
        if (!frame)
            return {"ERR no main frame"};
        return {frame->AreWorkspaceCommandsEnabled() ? "1" : "0"};
    });
    server.AddCommand("restoretimeout", [](const Lines& words) -> Lines {
        long long seconds = 0;
        if (words.size() != 2 || !ParseNumber(words[1], seconds) || seconds <= 0 || seconds > 0x7FFFFFFF)
            return {"ERR restoretimeout <seconds>"};
        RestoreImageCommandChain::SetRestoreTimeout(static_cast<int32_t>(seconds));
        return {"OK"};
    });
    server.AddCommand("command", [&app](const Lines& words) -> Lines {
        long long id = 0;
        if (words.size() != 2 || !ParseNumber(words[1], id) || id <= 0 || id > 0xFFFF)
            return {"ERR command <id>"};
        MainWindow* frame = app.GetMainWindow();
        if (!frame || !frame->GetFrameWindow().PostMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(id)))
            return {"ERR no main frame"};
        return {"OK"};
    });
}

} // namespace TheTovrik

/*
 * Carries out the toolbar and key commands that act on open image windows. Sending and printing
 * gather the visible views through CurrentImageViews, while copying and the field action work on
 * the active view alone. The key commands go through RunFixedScreenCommand, which brings up a
 * screen that is already open or has the view manager open a new image; for screens 1302 and 2005
 * a text is first read from screen 1301 and handed on. Nothing is remembered between commands:
 * frames, mail manager and server connection are looked up each time.
 */
#include "app/ScreenCommands.h"

#include "app/BaseApp.h"
#include "app/CSplashWnd.h"
#include "app/FloatingChildFrame.h"
#include "app/ImageChildFrame.h"
#include "app/MailManager.h"
#include "app/FrameCommands.h"
#include "app/ProgramVersion.h"
#include "app/WorkspaceManager.h"
#include "app/WorkspaceWindow.h"
#include "dialogs/PrintManager.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "session/BaseViewManager.h"
#include "session/CommandConnection.h"
#include "session/ServerConnectionDirectory.h"
#include "session/ServerImages.h"
#include "views/BaseImageView.h"
#include "views/ScreenSnapshot.h"
#include "views/SelectionItemViewContainer.h"

namespace TheTovrik {

namespace {

// The page header when the subject is left empty.
constexpr const char* kPrintTitle = "The Tovrik Apps Desktop";
// The caption of a copied picture: the program's title with an empty version.
constexpr const char* kCopyCaption = "The Tovrik Apps Desktop v";
constexpr int kCopyLogoId = 134;

} // namespace

std::vector<BaseImageView*> CurrentImageViews(const platform::Window& mainFrame) {
    std::vector<BaseImageView*> views;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        // In floating mode the frames are windows of their own, no children of the hidden main frame.
        const bool floating = dynamic_cast<FloatingChildFrame*>(frame) != nullptr;
        // The parent test applies to docked frames only; hidden and minimised frames are left out
        // in both modes.
        if ((!floating && frame->GetParent() != &mainFrame) || !frame->IsWindowVisible() || frame->IsIconic())
            continue;
        // A frame with no view, or with a view of another type, is skipped, so callers never meet
        // a null entry.
        if (auto* view = dynamic_cast<BaseImageView*>(frame->GetView()))
            views.push_back(view);
    }
    return views;
}

void SendScreens(const platform::Window& mainFrame, const WorkstationSettings& settings) {
    // Sending and copying work while mail support is switched off.
    MailManager* mail = MailManager::GetInstance(true, true, settings);
    if (!mail)
        return;
    const SelectionItemViewContainer views(CurrentImageViews(mainFrame), true);
    mail->SendImages(views);
}

void OpenMailProgram(const WorkstationSettings& settings) {
    if (MailManager* mail = MailManager::GetInstance(true, false, settings))
        mail->OpenMailClient();
}

void PrintScreens(const platform::Window& mainFrame) {
    std::string user;
    // Without an image host or a command connection the user name stays empty and printing goes
    // ahead all the same.
    if (ServerImages* host = ServerConnectionDirectory::FindImageHost(BaseApp::kDefaultServer)) {
        if (CommandConnection* connection = host->GetCommandConnection())
            user = connection->GetUserName();
    }
    PrintManager printing(CurrentImageViews(mainFrame), user, kPrintTitle);
    printing.Print();
}

BaseImageView* ActiveImageView() {
    ImageChildFrame* frame = ImageChildFrame::GetActiveImageFrame();
    // The cast also gives null when the active frame holds a view of another type.
    return frame ? dynamic_cast<BaseImageView*>(frame->GetView()) : nullptr;
}

bool CopyActiveImage() {
    BaseImageView* view = ActiveImageView();
    if (!view)
        return false;
    // Declared before the snapshot, which is given its address, so that it is still there when the
    // snapshot is destroyed.
    std::unique_ptr<platform::Bitmap> picture;
    ScreenSnapshot snapshot(&picture, view);
    snapshot.SetHeaderText(kCopyCaption, "");
    // The picture goes to the clipboard only: nothing is written where the program happens to run.
    if (!snapshot.Render(false, CSplashWnd::kNotice, ProgramVersion(), kCopyLogoId) || !picture)
        return false;
    return platform::Clipboard::SetBitmap(*picture);
}

namespace {

// Unlike CurrentImageViews, this takes in hidden and minimised frames and ignores the parent, so
// an open screen is found whatever state its window is in.
std::vector<BaseImageView*> AllImageViews() {
    std::vector<BaseImageView*> views;
    for (ImageChildFrame* frame : ImageChildFrame::AllFrames()) {
        if (auto* view = dynamic_cast<BaseImageView*>(frame->GetView()))
            views.push_back(view);
    }
    return views;
}

// Null covers both a view without a field list and a list without that field.
BaseField* FieldOf(BaseImageView& view, int fieldId) {
    FieldList* fields = view.GetImageFields();
    return fields ? fields->FindField(fieldId) : nullptr;
}

// Sets the field's value from its text as an editor would, and sends it.
void SendFieldText(BaseImageView& view, BaseField& field, const std::string& text) {
    BaseFieldPropertyPeer* peer = field.GetPropertyPeer();
    // An index of -1 stands for a missing peer as well as a missing property, so the test below
    // never reaches SetPropertyText through a null peer. A text the peer refuses raises no field
    // event.
    const int index = peer ? peer->FindPropertyByName("Value") : -1;
    if (index < 0 || !peer->SetPropertyText(index, text.c_str()))
        return;
    view.OnFieldEvent(&field);
}

} // namespace

void OpenFixedScreen(BaseViewManager& views, const WorkspaceManager& workspaces, int screenId, bool withText,
                     const std::string& text) {
    // A window already showing the screen is only activated; the start text is not used then.
    if (WorkspaceWindow* shown = workspaces.FindWindowByScreenId(screenId)) {
        views.ActivateImageByGuid(shown->GetImageGuid(), true);
        return;
    }
    // A null pointer means no start text, which keeps that case apart from an empty text.
    views.OpenStockImage(screenId, -1, 0, 0, true, withText ? text.c_str() : nullptr, "");
}

bool OpenScreenWithValue(BaseViewManager& views, int screenId, int sourceField, int targetField, std::string& value) {
    const std::vector<BaseImageView*> all = AllImageViews();
    BaseImageView* target = nullptr;
    // The first matching frame in AllFrames order becomes the target.
    for (BaseImageView* view : all) {
        if (view->GetScreenId() == screenId) {
            target = view;
            break;
        }
    }
    // The last instrument screen open gives the value.
    for (BaseImageView* view : all) {
        if (view->GetScreenId() != FixedScreens::kScreen1301)
            continue;
        // A screen 1301 without the field leaves the text found so far. If none supplies one,
        // value stays as the caller passed it.
        if (BaseField* source = FieldOf(*view, sourceField))
            value = source->GetText();
    }
    if (target) {
        // On failure the target field is left alone, and value already holds the text for the
        // caller's next attempt.
        if (!views.ActivateImageByGuid(target->GetImageGuid(), true))
            return false;
        if (BaseField* field = FieldOf(*target, targetField))
            SendFieldText(*target, *field, value);
        // Bringing the window up counts as success, even if the target field is absent or refuses
        // the text.
        return true;
    }
    return views.OpenStockImage(screenId, -1, 0, 0, true, value.c_str(), "");
}

void RunFixedScreenCommand(BaseViewManager& views, const WorkspaceManager& workspaces, int command) {
    namespace S = FixedScreens;
    std::string value;
    switch (command) {
    case FrameCommands::ID_SCREEN_1304:
        OpenFixedScreen(views, workspaces, S::kScreen1304, false, "");
        break;
    case FrameCommands::ID_SCREEN_2005:
        // The text goes from field 100 of screen 1301 to field 150 of screen 2005. Because value
        // is filled before any attempt to activate or open, the fallback uses the same text.
        if (!OpenScreenWithValue(views, S::kScreen2005, S::kValueField, S::kScreen2005Target, value))
            OpenFixedScreen(views, workspaces, S::kScreen2005, true, value);
        break;
    case FrameCommands::ID_SCREEN_1302:
        // Source and target are both field 100 here, but on different screens: 1301 gives the text
        // and 1302 takes it.
        if (!OpenScreenWithValue(views, S::kScreen1302, S::kValueField, S::kScreen1302Target, value))
            OpenFixedScreen(views, workspaces, S::kScreen1302, true, value);
        break;
    case FrameCommands::ID_SCREEN_1301:
        OpenFixedScreen(views, workspaces, S::kScreen1301, false, "");
        break;
    case FrameCommands::ID_ACT_ON_SCREEN_1301:
        // Screen 1301 must be the active view; one that is merely open is not acted on.
        if (BaseImageView* view = ActiveImageView(); view && view->GetScreenId() == S::kScreen1301) {
            if (FieldList* shown = view->GetDisplayFieldList()) {
                if (BaseField* field = shown->FindField(S::kActionField))
                    shown->ActivateField(field);
            }
        }
        break;
    default:
        break;
    }
}

} // namespace TheTovrik

// Every dialog and layout the program carries, driven from the keyboard: the Tab order is the
// order of the layout's rows, a dialog opens on its first text field, and Enter and Escape end
// each dialog as its buttons do, a box it opens taking its own keys.

#include "../dialogs/OpenImageTestSupport.h"
#include "../dialogs/ServerBankTestFolder.h"
#include "app/MailConfigDlg.h"
#include "app/OptionsDialog.h"
#include "app/StatusBarConfigDlg.h"
#include "app/WorkstationConfigDlg.h"
#include "app/ZoomConfigDialog.h"
#include "controls/EditorLayouts.h"
#include "controls/FieldInfoDialog.h"
#include "controls/KQFieldControlFactory.h"
#include "controls/LayoutBuilder.h"
#include "controls/PopupEditorFactory.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/ApplDefaultsDlg.h"
#include "dialogs/ChangePwdDlg.h"
#include "dialogs/ColorManagerDlg.h"
#include "dialogs/DialogServices.h"
#include "dialogs/ImagePreviewDlg.h"
#include "dialogs/ItemSelectDialog.h"
#include "dialogs/KQ_MsgBox.h"
#include "dialogs/KeyboardDlg.h"
#include "dialogs/LogonDialog.h"
#include "dialogs/LogonLayouts.h"
#include "dialogs/MessageBoxLayout.h"
#include "dialogs/MonitorConfigDlg.h"
#include "dialogs/OpenDialog.h"
#include "dialogs/OpenImageLayouts.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/PreferredCurrDialog.h"
#include "dialogs/PrintManager.h"
#include "dialogs/ProxyCredentialsDlg.h"
#include "dialogs/ScreenColorDlg.h"
#include "dialogs/ServerConfigDlg.h"
#include "dialogs/ViewManagerTabs.h"
#include "dialogs/WidgetConfigDlg.h"
#include "dialogs/WorkspaceDialogs.h"
#include "dialogs/WorkspaceLayouts.h"
#include "fields/BaseField.h"
#include "fields/ControlFactory.h"
#include "fields/FieldList.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/Guarded.h"
#include "platform/gui/Desktop.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TemplateDialog.h"
#include "session/ProgressCtlDlg.h"
#include "util/PasswordDigest.h"
#include "views/CCopyPasteSettingsDlg.h"
#include "views/DefaultSpacingDialog.h"
#include "views/ImageStatusDlg.h"
#include "views/ModalDialog.h"
#include "views/MoveSelDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::ModalLoop;
using platform::ScriptedInput;

constexpr int kStaysOpen = -1;
// The layout is an editor's, tried in a plain dialog: its first focus is the editor's own.
constexpr int32_t kEditorsOwn = -1;

class NoTabs final : public ViewManagerTabs {
public:
    int GetTabCount() const override { return 1; }
    int GetCurrentTabIndex() const override { return 0; }
    std::string GetTabName(int) const override { return "One"; }
    bool AddTab(int, const char*) override { return true; }
    void RenameTab(int, const std::string&) override {}
    bool DeleteTab(int) override { return true; }
    bool SwitchToTab(int) override { return true; }
};

// What the dialogs borrow from the shell.
struct Borrowed {
    std::string user = "trader";
    testing::FakeOpenImageServices services;
    NoTabs tabs;
    FieldList inspected{1};
    PrintJob job = [] {
        PrintJob job;
        job.outputFile = "never-printed.pdf";
        return job;
    }();
};

// What a key does to a dialog: the result it ends with (kStaysOpen when it does not) and the
// captions of the boxes it opens first, each answered with the same key.
struct Outcome {
    int result = kStaysOpen;
    std::vector<std::string> boxes;

    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Outcome& outcome) {
    out << "result " << outcome.result << ", boxes";
    for (const std::string& box : outcome.boxes)
        out << " \"" << box << "\"";
    return out;
}

struct DialogCase {
    const char* layout;
    // Null tries the layout in a plain dialog (the editors, which open from their fields).
    std::function<std::unique_ptr<BaseDialog>(Borrowed&)> make;
    // The field with the focus mark when the dialog opens, 0 for none.
    int32_t firstFocus;
    Outcome enter;
    Outcome escape;
    // Fields that only show a picture: Tab passes them by.
    std::vector<int32_t> pictures = {};
};

template <class Dialog, class... Args>
std::function<std::unique_ptr<BaseDialog>(Borrowed&)> Make(Args... args) {
    return [=](Borrowed&) { return std::make_unique<Dialog>(args...); };
}

const std::vector<DialogCase>& Cases() {
    namespace Logon = LogonLayout;
    namespace Change = ChangePasswordLayout;
    static const std::vector<DialogCase> cases = {
        {Logon::kName,
         [](Borrowed& b) {
             return std::make_unique<LogonDialog>(&b.user, PasswordDigest(), nullptr, nullptr);
         },
         Logon::kPassword,
         {kStaysOpen, {}},
         {kStaysOpen, {LogonDialog::kQuitCaption}},
         {Logon::kPicture}},
        {Change::kName,
         Make<ChangePwdDlg>(std::string("trader"), nullptr, nullptr),
         Change::kUserName,
         {kStaysOpen, {ChangePwdDlg::kCaption}},
         {2, {}},
         {Change::kPicture}},
        {ServerConfigLayout::kName,
         Make<ServerConfigDlg>(nullptr, nullptr),
         ServerConfigLayout::kUserName,
         {kStaysOpen, {}},
         {2, {}}},
        {MessageBoxLayout::kName,
         Make<KQ_MsgBox>(std::string("Text"), std::string("Caption"), nullptr),
         0,
         {1, {}},
         {2, {}}},
        {LoadWorkspaceLayout::kName,
         Make<LoadWorkspaceDlg>(std::string("Morning=0|Last=1"), nullptr),
         0,
         {1, {}},
         {2, {}}},
        {SaveWorkspaceLayout::kName,
         Make<SaveWorkspaceDlg>(std::string("Morning=0"), std::string("Evening"), nullptr),
         SaveWorkspaceLayout::kWorkspaceName,
         {1, {}},
         {2, {}}},
        {WorkspaceConfigLayout::kName,
         Make<WorkspaceConfigDlg>(std::string("Morning=1"), nullptr),
         0,
         {2, {}},
         {2, {}}},
        {ViewManagerLayout::kName,
         [](Borrowed& b) { return std::make_unique<ViewManagerDlg>(b.tabs, nullptr); },
         0,
         {kStaysOpen, {}},
         {2, {}}},
        {OptionsDialog::kLayoutName, Make<OptionsDialog>(nullptr, nullptr), 0, {kStaysOpen, {}}, {2, {}}},
        {CurrencyLayout::kName, Make<PreferredCurrDialog>(), 0, {1, {}}, {2, {}}},
        {ZoomLayout::kName, Make<ZoomConfigDialog>(nullptr, nullptr), 0, {1, {}}, {2, {}}},
        {MonitorLayout::kName, Make<MonitorConfigDlg>(), 0, {1, {}}, {2, {}}},
        // The scroll delay is disabled while the bar does not scroll.
        {StatusBarLayout::kName, Make<StatusBarConfigDlg>(nullptr, nullptr), 0, {1, {}}, {2, {}}},
        {WorkstationLayout::kName, Make<WorkstationConfigDlg>(nullptr), 0, {1, {}}, {2, {}}},
        {WidgetLayout::kName, Make<WidgetConfigDlg>(), 0, {1, {}}, {2, {}}},
        {ApplDefaultsLayout::kName, Make<ApplDefaultsDlg>(), 0, {1, {}}, {2, {}}},
        {ColorManagerLayout::kName, Make<ColorManagerDlg>(), 0, {1, {}}, {2, {}}},
        {ScreenColorLayout::kName, Make<ScreenColorDlg>(), 0, {1, {}}, {2, {}}},
        {MailConfigLayout::kName,
         Make<MailConfigDlg>(nullptr, nullptr),
         MailConfigLayout::kPollDelay,
         {1, {}},
         {2, {}}},
        {OpenDialogLayout::kName,
         [](Borrowed& b) { return std::make_unique<OpenDialog>(b.services, nullptr); },
         0,
         {kStaysOpen, {}},
         {2, {}}},
        // Nothing is chosen yet: OK asks for a choice first.
        {ItemSelectLayout::kName,
         Make<ItemSelectDialog>(nullptr),
         0,
         {kStaysOpen, {ItemSelectDialog::kCaption}},
         {2, {}}},
        {ImagePreviewLayout::kName,
         [](Borrowed& b) {
             return std::make_unique<ImagePreviewDlg>(1, 1, GuidString(0), b.services, nullptr);
         },
         0,
         {kStaysOpen, {}},
         {2, {}}},
        {KeyboardDlg::kLayoutName,
         Make<KeyboardDlg>(nullptr, nullptr, nullptr),
         0,
         {kStaysOpen, {}},
         {2, {}}},
        {PrintDialogLayout::kName,
         [](Borrowed& b) { return std::make_unique<PrintDialog>(b.job, nullptr); },
         PrintDialogLayout::kSubject,
         {1, {}},
         {2, {}}},
        // A window of its own that closes when it loses the focus, not a modal dialog.
        {ImageStatusDlg::kLayoutName, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kFieldInfo,
         [](Borrowed& b) { return std::make_unique<FieldInfoDialog>(&b.inspected, 0); },
         FieldInfoDialog::kFindField,
         {kStaysOpen, {}},
         {2, {}}},
        {EditorLayouts::kKeyPad, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kSimpleKeyPad, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kKeyBoard, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kSimpleKeyBoard, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kList, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kDate, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kPrice, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kBasis, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kTerm, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kBinaryEditor, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kCombo, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kFile, nullptr, kEditorsOwn, {}, {}},
        {EditorLayouts::kMultiSelectList, nullptr, kEditorsOwn, {}, {}},
    };
    return cases;
}

// The dialogs of the toolkit's own controls, made from a classic template: each key's result as
// in DialogCase, and the captions of the boxes it opens.
struct TemplateCase {
    const char* caption;
    std::function<std::unique_ptr<ModalDialog>()> make;
    Outcome enter;
    Outcome escape;
};

template <class Dialog, class... Args>
std::function<std::unique_ptr<ModalDialog>()> MakeTemplate(Args... args) {
    return [=] { return std::make_unique<Dialog>(args...); };
}

const std::vector<TemplateCase>& TemplateCases() {
    static const std::vector<TemplateCase> cases = {
        {ProxyCredentialsDlg::kCaption, MakeTemplate<ProxyCredentialsDlg>(true), {1, {}}, {2, {}}},
        {ProxyCredentialsDlg::kServiceCaption, MakeTemplate<ProxyCredentialsDlg>(false), {1, {}}, {2, {}}},
        // Only OK: Escape and the close box end it as OK does not.
        {"About tovrik", MakeTemplate<AboutDialog>(), {1, {}}, {2, {}}},
        {"Move Selection", MakeTemplate<MoveSelDlg>(), {1, {}}, {2, {}}},
        {"Default Values", MakeTemplate<DefaultSpacingDialog>(false), {1, {}}, {2, {}}},
        {"Copy/Paste Settings", MakeTemplate<CCopyPasteSettingsDlg>(), {1, {}}, {2, {}}},
    };
    return cases;
}

// The windows that report progress without a loop of their own: whether each key closes them.
struct ModelessCase {
    const char* caption;
    // Shows the window; the holder keeps it alive.
    std::function<std::shared_ptr<void>(platform::TemplateDialog*& window)> show;
    bool endsOnEnter;
    bool endsOnEscape;
};

const std::vector<ModelessCase>& ModelessCases() {
    static bool goOn = true;
    static const std::vector<ModelessCase> cases = {
        // Cancel stops the download; nothing is the default.
        {"Progress Status",
         [](platform::TemplateDialog*& window) {
             auto progress = std::make_shared<ProgressCtlDlg>(nullptr, "Downloading", &goOn);
             window = &progress->GetDialog();
             return progress;
         },
         false,
         true},
        // No button and no close box: the page prints to the end whatever is pressed.
        {"Print Status",
         [](platform::TemplateDialog*& window) {
             auto status = std::make_shared<PrintManager::PrintStatusDialog>("Images");
             window = &status->GetDialog();
             return status;
         },
         false,
         false},
    };
    return cases;
}

bool IsEditor(const DialogCase& c) {
    return c.firstFocus == kEditorsOwn;
}

std::unique_ptr<BaseDialog> Open(const DialogCase& c, Borrowed& borrowed) {
    if (c.make)
        return c.make(borrowed);
    auto dialog = std::make_unique<BaseDialog>(nullptr);
    dialog->LoadFieldList(c.layout, nullptr);
    return dialog;
}

int32_t FocusId(const FieldList& list) {
    return list.IsFocusMode() && list.GetFocusField() ? list.GetFocusField()->GetId() : 0;
}

// The fields Tab stops at, in the order of the layout's rows from the one marked now.
std::vector<int32_t> ExpectedTabStops(const FieldList& list, const DialogCase& c,
                                      const std::vector<int32_t>& rows, int32_t start) {
    std::vector<int32_t> stops;
    for (int32_t id : rows) {
        const BaseField* field = list.FindField(id);
        const bool picture = std::find(c.pictures.begin(), c.pictures.end(), id) != c.pictures.end();
        if (field && field->IsVisible() && field->IsEnabled() && !picture)
            stops.push_back(id);
    }
    const auto first = std::find(stops.begin(), stops.end(), start);
    if (first != stops.end())
        std::rotate(stops.begin(), first, stops.end());
    // Without a field to stop at, nothing is marked before or after a Tab.
    if (stops.empty())
        return {0, 0};
    stops.push_back(stops.front());
    return stops;
}

// The image view a status window reports to.
class StatusOwner final : public platform::Window, public ImageStatusOwner {
public:
    platform::Window& GetStatusOwnerWindow() override { return *this; }
    void PostStatusFieldText(const std::string& text) override { descriptions.push_back(text); }
    std::vector<std::string> descriptions;
};

class DialogKeyboardTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDesktopRectForTesting(&screen_);
        FieldPeerRegistration::RegisterAll();
        InstallDialogServices();
        PopupEditorFactory::Install();
        EditorLayouts::Register();
        ImageStatusDlg::RegisterLayout();
        previousControls_ = GetControlFactory();
        SetControlFactory(&controls_);
    }
    void TearDown() override {
        SetControlFactory(previousControls_);
        ModalLoop::SetScript(nullptr);
        platform::SetDesktopRectForTesting(nullptr);
    }

    // Runs the dialog with the key pressed once it shows; boxes it opens are answered with the
    // same key, and each must end by it.
    Outcome Press(const DialogCase& c, platform::UINT key) {
        Borrowed borrowed;
        std::unique_ptr<BaseDialog> dialog = Open(c, borrowed);
        Outcome outcome;
        ModalLoop::SetScript([&](platform::Window& window) {
            if (&window != dialog.get()) {
                auto* box = dynamic_cast<KQ_MsgBox*>(&window);
                ASSERT_NE(box, nullptr) << c.layout << ": a key opened a window that is no message box";
                outcome.boxes.push_back(box->GetFieldList()->GetRootField().GetTitle());
                ScriptedInput::PressKey(*box, key);
                EXPECT_TRUE(box->IsEnded()) << c.layout << ": the box it opened did not take its own key";
                return;
            }
            ScriptedInput::PressKey(*dialog, key);
            if (!dialog->IsEnded())
                dialog->EndDialog(kStaysOpen);
        });
        outcome.result = dialog->DoModal();
        return outcome;
    }

    testing::ServerBankTestFolder settings_;
    platform::RECT screen_{0, 0, 1280, 1024};
    // The program's window controls: the first of them took the keyboard when a dialog opened.
    KQFieldControlFactory controls_;
    ControlFactory* previousControls_ = nullptr;
};

TEST_F(DialogKeyboardTest, EveryLayoutTabsInTheOrderOfItsRowsAndEveryDialogOpensOnItsFirstTextField) {
    std::set<std::string> tried;
    for (const DialogCase& c : Cases()) {
        SCOPED_TRACE(c.layout);
        Borrowed borrowed;
        std::unique_ptr<BaseDialog> dialog = Open(c, borrowed);
        tried.insert(c.layout);
        int32_t opened = 0;
        std::vector<int32_t> expected;
        std::vector<int32_t> stops;
        ModalLoop::SetScript([&](platform::Window& window) {
            if (&window != dialog.get())
                return;
            // Shown and activated as a window manager does it, before the first key.
            platform::GuiApplication::ProcessPendingMessages();
            const std::vector<int32_t> rows = LayoutBuilder::RegisteredRows()[c.layout];
            ASSERT_FALSE(rows.empty()) << "no such layout";
            ASSERT_NE(dialog->GetFieldList(), nullptr);
            FieldList& list = *dialog->GetFieldList();
            opened = FocusId(list);
            if (!list.IsFocusMode())
                ScriptedInput::PressKey(*dialog, platform::VK_SPACE);
            stops.push_back(FocusId(list));
            expected = ExpectedTabStops(list, c, rows, stops.front());
            for (size_t k = 1; k < expected.size(); ++k) {
                ScriptedInput::PressKey(*dialog, platform::VK_TAB);
                stops.push_back(FocusId(list));
            }
            dialog->EndDialog(platform::IDCANCEL);
        });
        dialog->DoModal();
        if (!IsEditor(c)) {
            EXPECT_EQ(opened, c.firstFocus) << "the field marked when the dialog opens";
        }
        EXPECT_EQ(stops, expected) << "the fields Tab stops at";
    }
    for (const auto& [name, rows] : LayoutBuilder::RegisteredRows())
        EXPECT_TRUE(tried.count(name)) << "the layout " << name << " has no case";
}

TEST_F(DialogKeyboardTest, EnterAndEscapeEndEveryDialogAsItsButtonsDoAndABoxItOpensTakesItsOwnKeys) {
    for (const DialogCase& c : Cases()) {
        if (IsEditor(c))
            continue;
        SCOPED_TRACE(c.layout);
        EXPECT_EQ(Press(c, platform::VK_RETURN), c.enter) << "Enter";
        EXPECT_EQ(Press(c, platform::VK_ESCAPE), c.escape) << "Escape";
    }
}

TEST_F(DialogKeyboardTest, EnterAndEscapeEndEveryTemplateDialogAsItsButtonsDo) {
    for (const TemplateCase& c : TemplateCases()) {
        SCOPED_TRACE(c.caption);
        for (const auto& [key, expected] :
             {std::pair{platform::VK_RETURN, c.enter}, std::pair{platform::VK_ESCAPE, c.escape}}) {
            std::unique_ptr<ModalDialog> dialog = c.make();
            Outcome outcome;
            bool ended = false;
            ModalLoop::SetScript([&](platform::Window& window) {
                if (auto* box = dynamic_cast<KQ_MsgBox*>(&window)) {
                    outcome.boxes.push_back(box->GetFieldList()->GetRootField().GetTitle());
                    ScriptedInput::PressKey(*box, key);
                    EXPECT_TRUE(box->IsEnded()) << "the box it opened did not take its own key";
                    return;
                }
                auto* shown = dynamic_cast<platform::TemplateDialog*>(&window);
                ASSERT_NE(shown, nullptr) << "the dialog showed in a window of another kind";
                ScriptedInput::PressKey(*shown, key);
                ended = shown->IsEnded();
                if (!ended)
                    shown->EndDialog(platform::TemplateDialog::IDCANCEL);
            });
            const int result = dialog->DoModal();
            outcome.result = ended ? result : kStaysOpen;
            EXPECT_EQ(outcome, expected) << (key == platform::VK_RETURN ? "Enter" : "Escape");
        }
    }
}

TEST_F(DialogKeyboardTest, EnterAndEscapeCloseAProgressWindowOnlyWhereItCanBeCancelled) {
    for (const ModelessCase& c : ModelessCases()) {
        SCOPED_TRACE(c.caption);
        for (const auto& [key, ends] :
             {std::pair{platform::VK_RETURN, c.endsOnEnter}, std::pair{platform::VK_ESCAPE, c.endsOnEscape}}) {
            platform::TemplateDialog* window = nullptr;
            std::shared_ptr<void> holder = c.show(window);
            ASSERT_NE(window, nullptr);
            ASSERT_TRUE(window->GetSafeHwnd()) << "the window was not made";
            ScriptedInput::PressKey(*window, key);
            EXPECT_EQ(window->IsEnded(), ends) << (key == platform::VK_RETURN ? "Enter" : "Escape");
        }
    }
}

// The status window has only OK: Enter presses it, keeping a changed description; Escape closes
// the window as its close box does, dropping the change.
TEST_F(DialogKeyboardTest, EnterAndEscapeCloseTheImageStatusWindow) {
    struct KeyCase {
        platform::UINT key;
        std::vector<std::string> reported;
    };
    for (const KeyCase& c : {KeyCase{platform::VK_RETURN, {"GBP desk"}}, KeyCase{platform::VK_ESCAPE, {}}}) {
        SCOPED_TRACE(c.key == platform::VK_RETURN ? "Enter" : "Escape");
        StatusOwner view;
        ASSERT_TRUE(view.Create(nullptr, platform::RECT{0, 0, 300, 200}, "view", true));
        platform::Guarded<ImageStatusDlg> dialog = new ImageStatusDlg;
        dialog->description = "EUR desk";
        dialog->descriptionState = 0;
        ASSERT_TRUE(dialog->ShowModeless(view));
        dialog->GetFieldList()->FindField(ImageStatusDlg::kDescriptionField)->SetStringValue("GBP desk");
        ScriptedInput::PressKey(*dialog, c.key);
        platform::GuiApplication::ProcessPendingMessages();
        EXPECT_FALSE(dialog) << "the status window is still there";
        EXPECT_EQ(view.descriptions, c.reported);
        if (dialog)
            dialog->SendMessage(ImageStatusDlg::kCloseMessage);
    }
}

} // namespace
} // namespace TheTovrik

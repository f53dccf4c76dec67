/*
 * Tests the mail manager and its settings dialog through real windows but with scripted shell
 * programs in place of the desktop's own. Each fixture builds a temporary folder named after the
 * process id, and stub scripts placed first on PATH record what they are called with in files
 * there. Dialogs are answered by a script given to the modal loop, or by calling the dialog's
 * event handler directly. The manager is one shared instance per process, so the fixtures delete
 * it to keep one test's state out of the next.
 */
#include "app/MailManager.h"

#include "app/MailConfigDlg.h"
#include "app/WorkstationSettingsOwner.h"

#include "../platform/SettingsTestFolder.h"
#include "ScriptedDialogInput.h"
#include "app/WorkstationSettings.h"
#include "dialogs/ItemSelectDialog.h"
#include "dialogs/OpenImageLayouts.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "interface/KQInterface.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "platform/MailProgram.h"
#include "platform/Paths.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/ModalLoop.h"
#include "views/BaseImageView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace TheTovrik {
namespace {

using platform::RECT;

// Reads the whole file in binary, so the CR LF pairs that the tests look for arrive unchanged. A
// file that is missing or can't be opened gives an empty string, not an error, and the failure
// shows up in the comparison that follows.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// An image view of two fields with a title and a value each, and a horizontal line.
class FieldsView final : public BaseImageView {
public:
    // Fills fields_ first and then derives the screen definition from it through the peers, in
    // that order because the peer list is built from the fields. Field 1 carries the title and the
    // value, field 2 is the line. The peers are registered before a peer list is asked for.
    FieldsView(std::string title, const std::string& value) : title_(std::move(title)) {
        FieldPeerRegistration::RegisterPropertyPeers();
        BaseField* name = BaseField::Create(FT_STRING, 1, &fields_);
        name->SetRect(0, 0, 240, 16);
        name->SetTitle("Name");
        name->SetTitleWidth(80);
        name->SetStringValue(value.c_str());
        BaseField::Create(FT_HORZLINE, 2, &fields_)->SetRect(0, 20, 240, 2);
        InterfaceIOPeerCreator creator;
        std::unique_ptr<FieldInterfaceIOPeerList> peers = creator.CreateInterfacePeerList(&fields_, false);
        definition_ = peers->BuildInterface(false);
        peers->StoreAllTo(definition_.get(), nullptr);
    }
    // The image as after its first full update: the value shows.
    void Define() {
        SetScreenDefinition(definition_.get(), &fields_);
        // The value and the state go to the view's own field 1, while fields_ stays the source
        // they are read from. When the view has no image fields the step is skipped without an
        // error.
        if (BaseField* name = GetImageFields() ? GetImageFields()->FindField(1) : nullptr) {
            name->SetStringValue(fields_.FindField(1)->GetStringValue());
            name->SetState(BaseField::kStateNormal);
        }
    }
    std::string GetTitle() override { return title_; }

private:
    std::string title_;
    FieldList fields_{1};
    std::unique_ptr<KQInterface> definition_;
};

// Two views side by side on one desk, with helpers to stub the mail program and to answer the
// screen picker.
class MailManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program's first logon in an earlier test may have made one.
        MailManager::DeleteInstance();
        folder_ = std::filesystem::temp_directory_path() / ("mail-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
        ASSERT_TRUE(desk_.Create(nullptr, RECT{0, 0, 800, 400}, "desk", true));
        // Both frames are 300 wide (310 - 10 and 620 - 320) with a gap of 10 between them. The
        // tests rely on this: a picture wider than 300 can't be of one view alone.
        ASSERT_TRUE(leftFrame_.Create(&desk_, RECT{10, 10, 310, 210}, "left", true));
        ASSERT_TRUE(rightFrame_.Create(&desk_, RECT{320, 10, 620, 210}, "right", true));
        ASSERT_TRUE(left_.Create(&leftFrame_, RECT{0, 20, 300, 200}, "left view", true));
        ASSERT_TRUE(right_.Create(&rightFrame_, RECT{0, 20, 300, 200}, "right view", true));
        // Define comes after Create, so the definition is applied to a window that exists.
        left_.Define();
        right_.Define();
    }
    void TearDown() override {
        // The script is dropped first because it can hold references to locals of a test body that
        // has already returned.
        platform::ModalLoop::SetScript(nullptr);
        MailManager::DeleteInstance();
        // Only InstallStub fills path_, so a test that never installed the stub leaves PATH as it
        // is.
        if (!path_.empty())
            ::setenv("PATH", path_.c_str(), 1);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    // A stand-in xdg-email first on PATH that writes its arguments, one a line, into argv.txt.
    void InstallStub() {
        const std::string bin = (folder_ / "bin").string();
        std::filesystem::create_directories(bin);
        const std::string stub = bin + "/xdg-email";
        // The quoted "$@" keeps an argument with spaces on one line. The stream is a temporary, so
        // the script is flushed and closed at the end of this statement, before anything tries to
        // run it; the chmod below then makes it executable.
        std::ofstream(stub) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                            << (folder_ / "argv.txt").string() << "'\n";
        ::chmod(stub.c_str(), 0700);
        // The old PATH is kept behind the stub's folder, so the shell and other tools are still
        // found, and TearDown can put it back.
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin + ":" + path_).c_str(), 1);
    }
    // Answers the item selection dialog with the mode, keeping every screen picked.
    static void AnswerSelection(int32_t mode) {
        // The script captures the mode by value, since it runs after this function has returned.
        // Windows other than the selection dialog are left alone. The mode is set before the OK
        // event, which is what makes the dialog act on it.
        platform::ModalLoop::SetScript([mode](platform::Window& window) {
            auto* dialog = dynamic_cast<ItemSelectDialog*>(&window);
            if (!dialog)
                return;
            dialog->GetFieldList()->FindField(ItemSelectLayout::kMode)->SetIntValue(mode);
            dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ItemSelectLayout::kOk));
        });
    }
    // The second argument marks the call as one for sending, which yields a manager even where the
    // settings have mail turned off.
    MailManager& Manager() {
        WorkstationSettings settings;
        MailManager* mail = MailManager::GetInstance(true, true, settings);
        EXPECT_NE(mail, nullptr);
        return *mail;
    }
    // The container gets plain pointers to the fixture's views, which outlive it.
    SelectionItemViewContainer Views() { return SelectionItemViewContainer({&left_, &right_}, false); }

    // Members are destroyed in reverse order, so the views go before their frames and the frames
    // before the desk. Keep parents declared ahead of their children.
    std::filesystem::path folder_;
    std::string path_;
    platform::FrameWnd desk_;
    platform::FrameWnd leftFrame_;
    platform::FrameWnd rightFrame_;
    FieldsView left_{"Left Screen", "alpha"};
    FieldsView right_{"Right Screen", "beta"};
};

TEST_F(MailManagerTest, DisabledMailMakesNoManagerAndSaysSoInTheClientLog) {
    WorkstationSettings settings;
    settings.EnableMail = false;
    EXPECT_EQ(MailManager::GetInstance(true, false, settings), nullptr);
    // Called without arguments, GetInstance hands back what exists, so null here shows that the
    // refused call left nothing behind.
    EXPECT_EQ(MailManager::GetInstance(), nullptr);
    EXPECT_NE(ReadFile(platform::StateFolder() + "/ClientLog.txt").find("Mail support is disabled."), std::string::npos);
    // Sending skips the check.
    EXPECT_NE(MailManager::GetInstance(true, true, settings), nullptr);
    EXPECT_FALSE(MailManager::GetInstance()->HasNewMail());
}

TEST_F(MailManagerTest, SendMailHandsSubjectAndBothAttachmentsToXdgEmailAsSeparateArguments) {
    InstallStub();
    MailManager& mail = Manager();
    ASSERT_TRUE(MailManager::IsMailClientInstalled());
    AnswerSelection(MailManager::kSendMail);
    ASSERT_TRUE(mail.SendImages(Views()));
    // The mail program runs as a process of its own, so argv.txt is complete only once that
    // process has ended. Reading it earlier could find it missing or half written.
    ASSERT_TRUE(testing::WaitUntil([&] { return mail.GetEndedPrograms() == 1; }));

    std::istringstream lines(ReadFile((folder_ / "argv.txt").string()));
    std::vector<std::string> argv;
    for (std::string line; std::getline(lines, line);)
        argv.push_back(line);
    // Seven is one flag, then the subject option with its value, then two attach options with a
    // path each: 1 + 2 + 4. A path or subject split at a space would raise the count.
    ASSERT_EQ(argv.size(), 7u) << ReadFile((folder_ / "argv.txt").string());
    EXPECT_EQ(argv[0], "--utf8");
    EXPECT_EQ(argv[1], "--subject");
    EXPECT_EQ(argv[2], "TOVRIKMail");
    EXPECT_EQ(argv[3], "--attach");
    EXPECT_EQ(argv[5], "--attach");
    const std::filesystem::path image = argv[4];
    const std::filesystem::path text = argv[6];
    EXPECT_EQ(image.filename(), "TovrikImage.jpg");
    EXPECT_EQ(text.filename(), "TovrikImage.txt");
    EXPECT_EQ(image.parent_path(), text.parent_path());
    EXPECT_NE(image.parent_path(), std::filesystem::current_path());
    struct stat info {};
    ASSERT_EQ(::stat(image.parent_path().c_str(), &info), 0);
    // The mask drops the file type bits from st_mode and leaves the permissions: the folder with
    // the attachments is open to its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    const std::unique_ptr<platform::Bitmap> picture = platform::Bitmap::LoadFromFile(image.string());
    ASSERT_NE(picture, nullptr) << "a valid JPEG";
    EXPECT_GT(picture->GetWidth(), 300) << "both screens";

    const std::string written = ReadFile(text.string());
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with 55 equals signs.
    EXPECT_EQ(written.rfind(std::string(55, '='), 0), 0u);
    EXPECT_NE(written.find("\r\n\r\nLeft Screen\r\n----"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\n\r\nRight Screen\r\n----"), std::string::npos) << written;
    EXPECT_NE(written.find("Name"), std::string::npos) << written;
    EXPECT_NE(written.find("alpha"), std::string::npos) << written;
    EXPECT_NE(written.find("beta"), std::string::npos) << written;
}

TEST_F(MailManagerTest, CopyModesFillTheClipboard) {
    InstallStub();
    MailManager& mail = Manager();
    AnswerSelection(MailManager::kCopyText);
    mail.SendImages(Views());
    const std::string text = platform::Clipboard::GetText();
    EXPECT_EQ(text, mail.GetComposedText());
    // The clipboard text ends its lines with a bare LF, whereas the attached text file uses CR LF.
    EXPECT_NE(text.find("Left Screen\n------"), std::string::npos) << text;
    EXPECT_NE(text.find("alpha"), std::string::npos) << text;

    AnswerSelection(MailManager::kCopyImage);
    mail.SendImages(Views());
    const std::unique_ptr<platform::Bitmap> picture = platform::Clipboard::GetBitmap();
    ASSERT_NE(picture, nullptr);
    EXPECT_GT(picture->GetWidth(), 300) << "both screens";
}

TEST_F(MailManagerTest, CancelledSelectionSendsAndCopiesNothing) {
    InstallStub();
    MailManager& mail = Manager();
    // A known text is put on the clipboard first, so finding it unchanged proves that nothing was
    // copied over it, whatever earlier tests left there.
    platform::Clipboard::SetText("before");
    platform::ModalLoop::SetScript([](platform::Window& window) {
        if (auto* dialog = dynamic_cast<ItemSelectDialog*>(&window))
            dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ItemSelectLayout::kCancel));
    });
    EXPECT_FALSE(mail.SendImages(Views()));
    EXPECT_EQ(platform::Clipboard::GetText(), "before");
    EXPECT_FALSE(std::filesystem::exists(folder_ / "argv.txt"));
}

// The server ends one of the listed images while the screen picker is up: OK sends the screens
// still there as text and skips the one that has gone.
TEST_F(MailManagerTest, AScreenThatGoesWhileThePickerIsOpenIsSkippedWhenOkCopiesItsText) {
    InstallStub();
    MailManager& mail = Manager();
    // Held by a pointer, unlike the fixture's views, so that the script can destroy it in the
    // middle of SendImages.
    auto ending = std::make_unique<FieldsView>("Ending Screen", "gamma");
    ASSERT_TRUE(ending->Create(&rightFrame_, RECT{0, 20, 300, 200}, "ending view", true));
    ending->Define();
    bool shown = false;
    platform::ModalLoop::SetScript([&](platform::Window& window) {
        auto* dialog = dynamic_cast<ItemSelectDialog*>(&window);
        if (!dialog)
            return;
        shown = true;
        // The view is destroyed before OK is reported, while the container passed to SendImages
        // was built with its address. The manager must therefore notice that the view has gone
        // before it composes the text.
        ending.reset();
        dialog->GetFieldList()->FindField(ItemSelectLayout::kMode)->SetIntValue(MailManager::kCopyText);
        dialog->OnFieldEvent(dialog->GetFieldList()->FindField(ItemSelectLayout::kOk));
    });
    mail.SendImages(SelectionItemViewContainer({&left_, ending.get()}, false));
    // Without this check a picker that never opened could pass unnoticed, as the clipboard may
    // still hold text from an earlier test.
    ASSERT_TRUE(shown);
    const std::string text = platform::Clipboard::GetText();
    EXPECT_NE(text.find("Left Screen\n------"), std::string::npos) << text;
    EXPECT_EQ(text.find("Ending Screen"), std::string::npos) << text;
}

// Three mail programs installed, the user's default the second; xdg-mime is a stand-in that
// answers the query and records a new default.
class MailConfigDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("mail-config-" + std::to_string(::getpid()));
        const std::filesystem::path apps = folder_ / "share" / "applications";
        std::filesystem::create_directories(apps);
        // The files are made out of alphabetical order, so the sorted list the test expects can't
        // come from the order of creation. Each declares the mailto handler among its types;
        // viewer.desktop below lacks it and must not be listed.
        for (const char* name : {"b-mail", "a-mail", "c-mail"})
            std::ofstream(apps / (std::string(name) + ".desktop")) << "[Desktop Entry]\nMimeType=text/html;x-scheme-handler/mailto;\n";
        std::ofstream(apps / "viewer.desktop") << "[Desktop Entry]\nMimeType=text/html;\n";
        const std::string bin = (folder_ / "bin").string();
        std::filesystem::create_directories(bin);
        const std::string stub = bin + "/xdg-mime";
        // A query is answered with b-mail.desktop. Any other call writes its second argument to
        // default.txt, so "default c-mail.desktop ..." leaves "c-mail.desktop" there, and the file
        // exists only if a new default was set.
        std::ofstream(stub) << "#!/bin/sh\nif [ \"$1\" = query ]; then echo b-mail.desktop; else echo \"$2\" > '"
                            << (folder_ / "default.txt").string() << "'; fi\n";
        ::chmod(stub.c_str(), 0700);
        // Index 0 holds PATH and index 1 XDG_DATA_DIRS. XDG_DATA_HOME is pointed at a folder that
        // is never made, which keeps the user's own programs out of the list.
        saved_ = {std::getenv("PATH") ? std::getenv("PATH") : "", std::getenv("XDG_DATA_DIRS") ? std::getenv("XDG_DATA_DIRS") : ""};
        ::setenv("PATH", (bin + ":" + saved_[0]).c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (folder_ / "share").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (folder_ / "none").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", saved_[0].c_str(), 1);
        ::setenv("XDG_DATA_DIRS", saved_[1].c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
        MailManager::DeleteInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // Stores the value first and reports the event second, so the dialog's handler finds the new
    // value in the field.
    static void Set(MailConfigDlg& dialog, int32_t id, int32_t value) {
        BaseField* field = dialog.GetFieldList()->FindField(id);
        field->SetIntValue(value);
        dialog.OnFieldEvent(field);
    }

    std::filesystem::path folder_;
    std::vector<std::string> saved_;
    // Settings of the test's own, which the owner reads: a test that turned mail off left it off.
    platform::testing::SettingsTestFolder settings_;
    // Declared after settings_, so it is constructed once the test's settings are in place and
    // destroyed before they go.
    OwnedWorkstationSettings owner_;
};

TEST_F(MailConfigDlgTest, ListsTheMailProgramsWithTheDefaultChosenAndMakesTheChoiceTheDefault) {
    MailConfigDlg dialog(&owner_, nullptr);
    EXPECT_EQ(dialog.GetClientList(), "a-mail.desktop=0|b-mail.desktop=1|c-mail.desktop=2");
    // The stub names b-mail.desktop as the default, which is entry 1 of the list above.
    EXPECT_EQ(dialog.GetClientIndex(), 1);
    EXPECT_FALSE(dialog.GetFieldList()->FindField(MailConfigLayout::kTrackMail)->IsEnabled());
    Set(dialog, MailConfigLayout::kClient, 2);
    Set(dialog, MailConfigLayout::kPollDelay, 450);
    dialog.OnOK();
    // The line break comes from the stub's echo. Choosing 2 maps back to c-mail.desktop through
    // the same list.
    EXPECT_EQ(ReadFile((folder_ / "default.txt").string()), "c-mail.desktop\n");
    EXPECT_EQ(owner_.GetSettings().MailPoleDelay, 450);
    EXPECT_NE(MailManager::GetInstance(), nullptr);
}

TEST_F(MailConfigDlgTest, TurningMailOffDeletesTheManager) {
    WorkstationSettings settings;
    // A manager has to exist beforehand, otherwise the null found after OK would not show that the
    // dialog deleted it.
    ASSERT_NE(MailManager::GetInstance(true, false, settings), nullptr);
    MailConfigDlg dialog(&owner_, nullptr);
    Set(dialog, MailConfigLayout::kEnableMail, 0);
    dialog.OnOK();
    EXPECT_EQ(MailManager::GetInstance(), nullptr);
    EXPECT_FALSE(owner_.GetSettings().EnableMail);
    EXPECT_FALSE(std::filesystem::exists(folder_ / "default.txt")) << "the default program stays";
}

} // namespace
} // namespace TheTovrik

/*
 * Downloads an installer part by part from a fake session whose requests the test answers one at a
 * time. The first reply carries the number of parts, and each successful answer leads to the
 * request for the next part until that number is reached. The parts are joined in a folder of the
 * download's own, with progress sent to the window, whose answer can cancel. Success shows the
 * path and digest and leaves the installer; a cancel or a refused part empties the folder and
 * closes the window.
 */
#include "CommandTestSupport.h"
#include "SessionTestSupport.h"

#include "session/ClientDownload.h"
#include "session/LoadClientCommand.h"
#include "session/ProgressCtlDlg.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

namespace TheTovrik::testing {
namespace {

const GuidString kInstaller = [] {
    GuidString guid;
    guid.SetFromString("1000aaaa-42c4-4f5e-9d1a-0c3f5e7a9b21");
    return guid;
}();

std::vector<uint8_t> CountBytes(uint32_t count) {
    // Lowest byte first: a count of 25 becomes 25, 0, 0, 0.
    return {static_cast<uint8_t>(count), static_cast<uint8_t>(count >> 8), static_cast<uint8_t>(count >> 16),
            static_cast<uint8_t>(count >> 24)};
}

std::vector<uint8_t> PartBytes(int part) {
    // Length and contents both depend on the part: part 1 has 1007 bytes starting at 31, part 2
    // has 1014 starting at 62. A part that is missing, repeated or out of order changes the joined
    // file.
    std::vector<uint8_t> bytes(1000 + static_cast<size_t>(part) * 7);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<uint8_t>(part * 31 + i);
    return bytes;
}

// Read in binary so that bytes arrive unchanged. A file that cannot be opened reads as empty.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The download against a session that files its requests; the test answers them one by one.
class ClientDownloadTest : public ::testing::Test {
protected:
    ClientDownloadTest() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // made.
        char pattern[] = "/tmp/clientdownload-XXXXXX";
        base_ = ::mkdtemp(pattern);
        download_ = std::make_shared<ClientDownload>(&window_, kInstaller, base_);
    }
    ~ClientDownloadTest() override { std::filesystem::remove_all(base_); }

    // Answers the request waiting, if any; false when none waits.
    bool Answer(int32_t result, const std::vector<uint8_t>& data, const std::string& text = {}) {
        auto& pending = directory_.connection.pending;
        if (pending.empty())
            return false;
        const auto first = pending.begin();
        // The command is taken out of the map before it is answered. Handling the reply deletes
        // the command and may file the next request in the same map.
        AsyncCommand* command = first->second;
        pending.erase(first);
        directory_.connection.transactions.clear();
        PersistentObjectRequestMessage reply(GuidString(0), InstallerObjectCommand::kObjectClass, result, 0);
        reply.SetText1(text);
        reply.GetData().Write(data.data(), static_cast<int32_t>(data.size()));
        command->OnResponse(&reply);
        return true;
    }
    // Starts and answers the header and then every part up to `parts` while requests come.
    void Run(int count, int parts) {
        ASSERT_TRUE(ClientDownload::Start(download_, ServerKey(1, 0)));
        ASSERT_TRUE(Answer(TransactionResult::Succeeded, CountBytes(static_cast<uint32_t>(count))));
        // The work is done in the condition. The loop ends early once no request waits, as after a
        // cancel, and a `parts` below `count` leaves the next request unanswered for the test.
        for (int part = 1; part <= parts && Answer(TransactionResult::Succeeded, PartBytes(part)); ++part) {
        }
    }
    std::vector<Notice> Progress() const {
        std::vector<Notice> found;
        // Goes through the notices sent so far. The closing ones are looked for elsewhere, after
        // the window has been pumped.
        for (const Notice& notice : window_.sent)
            if (notice.message == SessionNotice::kClientProgress)
                found.push_back(notice);
        return found;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> found;
        for (const Notice& notice : window_.sent)
            if (notice.message == SessionNotice::kMessageBox)
                found.push_back(notice.text);
        return found;
    }
    bool FolderIsEmpty() const {
        return std::filesystem::is_empty(download_->GetFolder());
    }

    std::string base_;
    FakeDirectory directory_;
    FakeSessionWindow window_;
    // Declared last and so released first, while the window it points to still exists.
    std::shared_ptr<ClientDownload> download_;
};

TEST_F(ClientDownloadTest, ThreePartsAreJoinedTheUserIsToldPathAndDigestAndTheProgramClosesWithoutStartingIt) {
    Run(3, 3);

    // Four requests for three parts: the header under the installer's own guid, then one guid per
    // part, with the first group counting up by one.
    EXPECT_EQ(directory_.connection.sentObjectGuids,
              (std::vector<std::string>{"1000aaaa-42c4-4f5e-9d1a-0c3f5e7a9b21", "1000aaab-42c4-4f5e-9d1a-0c3f5e7a9b21",
                                        "1000aaac-42c4-4f5e-9d1a-0c3f5e7a9b21",
                                        "1000aaad-42c4-4f5e-9d1a-0c3f5e7a9b21"}));
    std::string expected;
    for (int part = 1; part <= 3; ++part) {
        const std::vector<uint8_t> bytes = PartBytes(part);
        expected.append(bytes.begin(), bytes.end());
    }
    const std::string path = download_->GetInstallerPath();
    EXPECT_EQ(ReadFile(path), expected);
    // Progress starts with 0 and ends with -1 cast to unsigned. Three parts do not reach the
    // tenth, where the next notice would come.
    EXPECT_EQ(Progress(), (std::vector<Notice>{{SessionNotice::kClientProgress, 0, ""},
                                               {SessionNotice::kClientProgress, static_cast<uintptr_t>(-1), ""}}));
    // The SHA-256 of the three parts joined.
    const char* digest = "b0a5422acef39e92ce24b3cc2d78a8f452128394d6b0759889d1a443f6d290d3";
    char text[1024];
    std::snprintf(text, sizeof text, ClientDownload::kDownloadedFormat, path.c_str(), digest);
    EXPECT_EQ(Boxes(), std::vector<std::string>{text});
    EXPECT_NE(std::string(text).find("This program must be updated"), std::string::npos);
    // Only the installer is left, private to the user.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(download_->GetFolder()),
                            std::filesystem::directory_iterator()),
              1);
    struct stat st {};
    ASSERT_EQ(::stat(download_->GetFolder().c_str(), &st), 0);
    // The mask keeps the permission bits and drops the file type that stat puts in the same field.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The main window is told after the box, and closes as after any download; the installer stays.
    window_.Pump();
    EXPECT_EQ(window_.notices, (std::vector<Notice>{{SessionNotice::kClientDownloaded, 0, ""}}));
    EXPECT_EQ(ReadFile(path), expected);
}

TEST_F(ClientDownloadTest, TwentyFivePartsReportProgressAfterTheTenthAndTwentieth) {
    Run(25, 25);
    EXPECT_EQ(Progress(), (std::vector<Notice>{{SessionNotice::kClientProgress, 0, ""},
                                               {SessionNotice::kClientProgress, 10, ""},
                                               {SessionNotice::kClientProgress, 20, ""},
                                               {SessionNotice::kClientProgress, static_cast<uintptr_t>(-1), ""}}));
    EXPECT_EQ(directory_.connection.sentObjectGuids.size(), 26u);
    // The guid of part 25: hexadecimal 1000aaaa plus 19 is 1000aac3.
    EXPECT_EQ(directory_.connection.sentObjectGuids.back(), "1000aac3-42c4-4f5e-9d1a-0c3f5e7a9b21");
    // The parts have 1000 + 7n bytes. The numbers 1 to 25 add up to 325, so the file has 25000 +
    // 2275 = 27275 bytes.
    EXPECT_EQ(ReadFile(download_->GetInstallerPath()).size(), 25u * 1000 + 7u * 25 * 26 / 2);
}

TEST_F(ClientDownloadTest, CancelAtTheTenthPartStopsRequestsAndRemovesTheFiles) {
    window_.answer = [](uint32_t message, uintptr_t part) {
        // Answering the notice for part 10 with 0 cancels the download; other notices get 6 and
        // let it go on.
        return message == SessionNotice::kClientProgress && part == 10 ? 0 : 6;
    };
    Run(25, 25);
    // The header and ten parts. The eleventh part is not requested, and no box appears for a
    // cancel.
    EXPECT_EQ(directory_.connection.sentObjectGuids.size(), 11u);
    EXPECT_TRUE(directory_.connection.pending.empty());
    EXPECT_TRUE(FolderIsEmpty());
    EXPECT_TRUE(Boxes().empty());
    window_.Pump();
    EXPECT_TRUE(window_.Has(SessionNotice::kClose, 0));
}

TEST_F(ClientDownloadTest, APartRefusedWithoutDetailsIsShownAndRemovesTheFiles) {
    Run(25, 4);
    // The header and four parts have succeeded, so this refuses the fifth. The reply has no text,
    // and "No Error Details" takes its place above the general line.
    ASSERT_TRUE(Answer(TransactionResult::Failed, {}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{"No Error Details\nError loading client."});
    EXPECT_TRUE(FolderIsEmpty());
    EXPECT_TRUE(directory_.connection.pending.empty());
    window_.Pump();
    EXPECT_TRUE(window_.Has(SessionNotice::kClose, 0));
}

TEST_F(ClientDownloadTest, APartCountOverTheLimitIsRefused) {
    // One over the limit, none at all, and a value that would be -1 if read as a signed number.
    // All three are refused before a part is requested.
    for (uint32_t count : {uint32_t{ClientDownload::kMaxParts + 1}, uint32_t{0}, uint32_t{0xFFFFFFFF}}) {
        SCOPED_TRACE(count);
        window_.sent.clear();
        // A download serves one run, so each count gets its own.
        download_ = std::make_shared<ClientDownload>(&window_, kInstaller, base_);
        ASSERT_TRUE(ClientDownload::Start(download_, ServerKey(1, 0)));
        ASSERT_TRUE(Answer(TransactionResult::Succeeded, CountBytes(count)));
        EXPECT_TRUE(directory_.connection.pending.empty());
        EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(ClientDownload::kTooManyPartsText) + "\n" +
                                                    ClientDownload::kErrorLoadingText});
    }
}

TEST_F(ClientDownloadTest, AFolderThatIsALinkIsNotWrittenThrough) {
    const std::string elsewhere = base_ + "/elsewhere";
    std::filesystem::create_directory(elsewhere);
    // The link takes the folder's name before the download starts. The download must not accept it
    // as its folder: the target stays empty and the error is shown.
    std::filesystem::create_directory_symlink(elsewhere, download_->GetFolder());
    Run(3, 3);
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(ClientDownload::kNoFileText) + "\n" +
                                                ClientDownload::kErrorLoadingText});
}

TEST(ProgressCtlDlgTest, AnOwnerGoneWhileTheProgressShowsIsLeftAlone) {
    auto owner = std::make_unique<platform::Window>();
    ASSERT_TRUE(owner->Create(nullptr, platform::RECT{0, 0, 300, 200}, "owner", true));
    bool proceed = true;
    auto progress = std::make_unique<ProgressCtlDlg>(owner.get(), "Downloading", &proceed);
    // Showing the progress disables its owner, so closing it normally has an owner to deal with.
    EXPECT_FALSE(owner->IsWindowEnabled());
    owner.reset();
    // The owner is already destroyed. Nothing is compared afterwards; the test is that this ends
    // without touching it.
    progress.reset();
}

} // namespace
} // namespace TheTovrik::testing

/*
 * Tests the requests sent for image views and the table that files those views, with a fake
 * connection in place of a server. A command or host call sends a request, the connection keeps
 * its bytes and files the command as pending, and the fixture's Reply hands an answer to the
 * newest one. Results are read from the sent commands and bodies, the view's counters and state,
 * and the journal that the recording views write to. The later fixture works on a table of used
 * images directly, with no connection at all.
 */
#include "CommandTestSupport.h"

#include "../platform/SettingsTestFolder.h"
#include "interface/KQInterfaceList.h"
#include "net/ImageStatusMessage.h"
#include "session/CreateImageCommand.h"
#include "session/ImageCommandChains.h"
#include "session/TovrikImageHost.h"
#include "session/ManualUpdateCommand.h"
#include "session/SimpleImageCommand.h"
#include "session/UsedImages.h"
#include "util/NetworkStream.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

// A GUID takes 16 bytes in a message, so in the bodies below the flags start at offset 16.
std::vector<uint8_t> GuidBytes(const GuidString& guid) {
    NetworkStream stream;
    guid.Write(stream);
    return Bytes(stream);
}

const GuidString kImage = GuidOf("6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21");
// Two images whose GUID texts share their key: "1f" and "2a" weigh the same.
const GuidString kSameKeyA = GuidOf("00000000-0000-0000-0000-00000000001f");
const GuidString kSameKeyB = GuidOf("00000000-0000-0000-0000-00000000002a");

// The directory of the tests with an image host of the server as well.
class HostDirectory final : public ServerConnectionDirectory {
public:
    // Installing in the constructor body means the cache, connection and host already exist when
    // the directory becomes reachable. The destructor body uninstalls it before those members are
    // destroyed.
    HostDirectory() { Install(this); }
    ~HostDirectory() override { Install(nullptr); }
    CommandConnection* GetServerConnection(const ServerKey&) override {
        return available ? &connection : nullptr;
    }
    ImageHost* GetImageHost(const ServerKey&) override { return &host; }
    KQInterfaceList& GetInterfaceCache() override { return cache; }

    platform::testing::SettingsTestFolder folder;
    // Built from the folder's path, so the folder must stay declared above it; it then also
    // outlives the cache.
    KQInterfaceList cache{folder.Folder() + "/cache", false};
    FakeServerConnection connection;
    TovrikImageHost host;
    bool available = true;
};

class ImageRequestsTest : public ::testing::Test {
protected:
    // Requests still waiting go with their chains.
    ~ImageRequestsTest() override {
        // A pending command may be a step inside a chain, so the delete goes through the outermost
        // command. The destructor body runs before the members go, so the view and the connection
        // still exist here.
        for (auto& [number, command] : directory.connection.pending)
            command->DeleteOutermost();
    }

    // Answers the request filed last.
    void Reply(int32_t cmd, const std::string& text = {}, const GuidString& imageGuid = GuidString(0)) {
        ImageClientRequestMessage reply(cmd, imageGuid, 0, 0);
        reply.SetText1(text);
        ASSERT_FALSE(directory.connection.pending.empty());
        AsyncCommand* command = directory.connection.pending.rbegin()->second;
        // Taken out before the command runs, because the response may send a follow-up request
        // that files itself as pending. Erasing the last entry afterwards could remove that new
        // one instead.
        directory.connection.pending.erase(std::prev(directory.connection.pending.end()));
        command->OnResponse(&reply);
    }

    HostDirectory directory;
    Journal journal;
    RecordingImageUI view{journal, "view"};
    ImageParameters parameters{42, 7, 3, 9, "Swaps", "values"};
};

// All five requests stay unanswered, so the commands remain alive while their bytes are compared,
// and the fixture deletes them at the end.
TEST_F(ImageRequestsTest, RequestBytesForScreen42Version3) {
    view.SetRequestFlags(ImageUI::kWantsInterfaceFile);
    journal.lines.clear();
    const std::vector<uint8_t> image = GuidBytes(kImage);
    // The record shared by create and restore: 7 and 9 from the parameters as two-byte numbers,
    // screen 42 (2A) and version 3 as four-byte numbers, then the name after its two-byte length
    // of 5. That makes 14 + 5 = 19 bytes.
    const std::vector<uint8_t> record = Concat(
        {Hex("00 07 00 09 00 00 00 2A 00 00 00 03 00 05"), std::vector<uint8_t>{'S', 'w', 'a', 'p', 's'}});

    ASSERT_TRUE(
        (new SimpleImageCommand(&view, ImageRequestCode::OpenImage, kImage, 42, 3, nullptr, ServerKey(1, 0)))
            ->Execute());
    ASSERT_TRUE(
        (new SimpleImageCommand(&view, ImageRequestCode::CloseImage, kImage, 42, 3, nullptr, ServerKey(1, 0)))
            ->Execute());
    ASSERT_TRUE((new SimpleImageCommand(nullptr, ImageRequestCode::RequestInterfaceFile, kImage, 42, 3,
                                        nullptr, ServerKey(1, 0)))
                    ->Execute());
    auto* create = new CreateImageCommand(&view, parameters, ServerKey(1, 0));
    // The constructor has already given the view its new GUID. Reading it before the send lets the
    // later comparison show that Execute keeps it.
    const GuidString created = view.GetImageGuid();
    ASSERT_TRUE(create->Execute());
    // These three bytes come back in the restore body behind a four-byte count of 3. A create
    // without an image to restore does not carry them.
    view.SetChangedFields("\x01\x02\x03");
    ASSERT_TRUE((new CreateImageCommand(&view, parameters, ServerKey(1, 0), &kImage))->Execute());

    const FakeServerConnection& sent = directory.connection;
    // Fatal, because the checks below index the bodies from 0 to 4.
    ASSERT_EQ(sent.sentBodies.size(), 5u);
    // The codes follow the order of the calls above. The same command class sends 100 for a new
    // image and 106 when it is given the GUID of an image to restore.
    EXPECT_EQ(sent.sentCommands, (std::vector<int32_t>{102, 103, 1000, 100, 106}));
    // Open asks for the interface file; close never does.
    EXPECT_EQ(ToHex(sent.sentBodies[0]), ToHex(Concat({image, Hex("00 01 00 08")})));
    EXPECT_EQ(ToHex(sent.sentBodies[1]), ToHex(Concat({image, Hex("00 00 00 00")})));
    // This request adds the screen, 2A for 42, and the version after the flags. Open and close
    // were built with the same two numbers but leave them out.
    EXPECT_EQ(ToHex(sent.sentBodies[2]), ToHex(Concat({image, Hex("00 00 00 00 00 00 00 2A 00 00 00 03")})));
    // Create: a new image GUID of its own, the owner's flags, and the GUID the owner took.
    EXPECT_EQ(create->GetImageGuid(), created);
    // The expected size is 20 + 19 + 16 = 55 bytes: GUID and flags, the record, and the view's
    // GUID. The comparison starts at 16, so the leading GUID is left out of it.
    const std::vector<uint8_t> createBody = sent.sentBodies[3];
    ASSERT_EQ(createBody.size(), 20u + record.size() + 16u);
    EXPECT_EQ(ToHex(std::vector<uint8_t>(createBody.begin() + 16, createBody.end())),
              ToHex(Concat({Hex("00 00 00 08"), record, GuidBytes(created)})));
    // The parameters' values travel in the message text, behind a bar, and not in the body.
    EXPECT_EQ(sent.sentTexts[3], "|values");
    // Restore: the image to restore, then four zero words, the view's values and two zero words.
    EXPECT_EQ(ToHex(sent.sentBodies[4]),
              ToHex(Concat({image, Hex("00 00 00 08"), record, image,
                            Hex("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 01 02 03"),
                            Hex("00 00 00 00 00 00 00 00")})));
    // The highest transaction number belongs to the request sent last, here the restore.
    EXPECT_EQ(sent.transactions.rbegin()->second.timeout, 45);
}

// A code without a name of its own falls back to a text with its number, as 108 does. The commands
// are temporaries that are not executed, so nothing is sent.
TEST_F(ImageRequestsTest, NamesOfTheImageRequests) {
    const std::pair<int32_t, const char*> names[] = {{101, "Delete Application"},
                                                     {102, "Open Application"},
                                                     {103, "Close Application"},
                                                     {108, "Unknown Command 108"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(SimpleImageCommand(nullptr, code, kImage, 0, 0, nullptr, ServerKey(1, 0)).GetName(), name);
    EXPECT_EQ(CreateImageCommand(nullptr, parameters, ServerKey(1, 0)).GetName(), "Create Application");
}

// A pending result is an interim answer: the command shows the host's text and asks to be filed
// again, so it must survive OnResponse. The two interim answers go to it directly, since Reply
// would take it out of the pending requests. It is therefore still there for the final answer,
// which adds no line for the view.
TEST_F(ImageRequestsTest, ResultPendingRefilesAndShowsTheTextEachTime) {
    auto* open =
        new SimpleImageCommand(&view, ImageRequestCode::OpenImage, kImage, 42, 3, nullptr, ServerKey(1, 0));
    ASSERT_TRUE(open->Execute());
    for (const char* host : {"hostA", "hostB"}) {
        ImageClientRequestMessage pending(ImageRequestCode::ResultPending, kImage, 0, 0);
        pending.SeekToBody();
        pending.WriteNetString(host);
        open->OnResponse(&pending);
        EXPECT_TRUE(open->GetRefile());
    }
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"view: pending 0 hostA", "view: pending 0 hostB"}));
    Reply(TransactionResult::Failed);
    EXPECT_EQ(journal.lines.size(), 2u);
}

TEST_F(ImageRequestsTest, FailedCloseAsksForAMessageBoxOfItsSession) {
    // The fake session has no window: the box is the window's, and nothing else is told.
    auto* close =
        new SimpleImageCommand(&view, ImageRequestCode::CloseImage, kImage, 0, 0,
                               std::make_unique<RecordingNotification>(journal, "close"), ServerKey(1, 0));
    ASSERT_TRUE(close->Execute());
    Reply(TransactionResult::Failed);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"notify close 3 0 No Error Details"});
}

TEST_F(ImageRequestsTest, ManualUpdateCarriesTheValuesAndTellsTheView) {
    // The command is given no GUID and takes the image from the view, so this has to come first.
    view.SetImageGuid(&kImage.GetGuid());
    NetworkStream values;
    // The length is passed because the values begin with zero bytes, where a length found by
    // searching for the terminator would be 0. In the body they follow the GUID and four zero
    // bytes unchanged.
    values.Write("\x00\x00\x00\x05xyz", 7);
    ASSERT_TRUE((new ManualUpdateCommand(&view, values, ServerKey(1, 0)))->Execute());
    EXPECT_EQ(ToHex(directory.connection.sentBodies[0]),
              ToHex(Concat({GuidBytes(kImage), Hex("00 00 00 00 00 00 00 05 78 79 7A")})));
    Reply(TransactionResult::Failed, "locked");
    EXPECT_EQ(journal.lines, std::vector<std::string>{"view: update done 3 locked"});
}

// Releasing a view while its create is in flight cannot close the image yet, because the server
// has still to name it. Both releases return false and send nothing, and the view stays marked.
// When the create succeeds, the host closes the image under the GUID from the reply, here
// kSameKeyA and not the kImage passed to OpenImage, and drops the view without calling it.
TEST_F(ImageRequestsTest, ViewReleasedWhileItsCreateIsPendingIsNotCalledAndTheImageIsClosed) {
    UsedImages& used = directory.host.GetUsedImages();
    ASSERT_TRUE(directory.host.AddImageUI(&view));
    directory.host.OpenImage(&view, kImage, parameters);
    ASSERT_EQ(used.GetImageState(&view), UsedImages::kOpening);
    ASSERT_EQ(directory.connection.sentCommands, std::vector<int32_t>{100});
    EXPECT_FALSE(directory.host.ReleaseImage(&view));
    EXPECT_FALSE(directory.host.ReleaseImage(&view));
    journal.lines.clear();

    Reply(TransactionResult::Succeeded, {}, kSameKeyA);

    EXPECT_TRUE(journal.lines.empty());
    EXPECT_EQ(directory.connection.sentCommands, (std::vector<int32_t>{100, 103}));
    EXPECT_EQ(directory.connection.sentImageGuids.back(), kSameKeyA.GetText());
    // State 0 is what the table reports for a view it no longer holds.
    EXPECT_EQ(used.GetImageState(&view), 0);
    EXPECT_FALSE(used.IsReleasedWhileOpening(&view));
}

TEST_F(ImageRequestsTest, OpenChainSucceedsAndMakesTheViewActive) {
    UsedImages& used = directory.host.GetUsedImages();
    used.AddImageUI(&view);
    used.SetImageState(&view, UsedImages::kOpening);
    // The view is already marked as opening, so a second open is refused. The chain below is
    // therefore built directly and not through the host.
    EXPECT_FALSE(directory.host.OpenNewImage(&view, parameters));
    // The definition is the view's already.
    ASSERT_TRUE((new OpenImageCommandChain(false, &view, GuidString(), parameters, false, ServerKey(1, 0)))
                    ->Execute());
    // A single answer completes the chain. The view takes its GUID from this reply, and the table
    // files it under that GUID.
    Reply(TransactionResult::Succeeded, {}, kImage);
    EXPECT_EQ(directory.host.GetUsedImages().GetImageState(&view), UsedImages::kActive);
    EXPECT_EQ(view.GetImageGuid(), kImage);
    EXPECT_TRUE(directory.host.GetUsedImages().HasImageGuid(kImage));
    EXPECT_EQ(journal.lines.back(), "view: image 42 " + kImage.GetText());
}

// A create can succeed on the server and still fail here: the view asked for the interface file
// and the reply does not bring it. The request flags go back to 0 before the failure is shown, and
// the view returns to registered, not active. The failure appears in row 1, the create, while row
// 0, the load step, reports no error.
TEST_F(ImageRequestsTest, OpenReplyWithoutTheInterfaceFailsWithTheText) {
    directory.host.AddImageUI(&view);
    // Screen 4242 is neither cached nor in a screen folder.
    ImageParameters missing = parameters;
    missing.screenId = 4242;
    ASSERT_TRUE(directory.host.OpenNewImage(&view, missing));
    EXPECT_EQ(view.GetRequestFlags(), ImageUI::kInterfaceFileRequest);
    // The four bytes after the GUID are the view's flags: 00 01 00 08 is 65544, the number in the
    // journal below.
    ASSERT_EQ(ToHex(std::vector<uint8_t>(directory.connection.sentBodies[0].begin() + 16,
                                         directory.connection.sentBodies[0].begin() + 20)),
              "00 01 00 08");
    Reply(TransactionResult::Succeeded, {}, kImage);
    EXPECT_EQ(view.GetRequestFlags(), 0);
    EXPECT_EQ(directory.host.GetUsedImages().GetImageState(&view), UsedImages::kRegistered);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "view: show load",
                                 "view: flags 65544",
                                 "view: flags 0",
                                 "view: load succeeded",
                                 "view: show status 2",
                                 "view: name 0 Load Screen Definition",
                                 "view: name 1 Create Application",
                                 "view: row 1 3 Response did not contain the Interface File ",
                                 "view: end 3 Response did not contain the Interface File ",
                             }));
}

// The reply's text, not just its failed result, selects the question about a new screen. Without a
// yes, the chain shows its own message in place of the server's text, reports the failure and
// closes the view. The row is named "Create Application" because a restore is sent by the create
// command.
TEST_F(ImageRequestsTest, RestoreRefusedForAScreenConflictAsksAndEndsEitherWay) {
    // The fake session has no window: no one answers yes, and the restore fails.
    view.SetTitle("Swaps Blotter");
    directory.host.AddImageUI(&view);
    auto* chain = new RestoreImageCommandChain(&view, kImage, parameters, false, ServerKey(1, 0));
    ASSERT_TRUE(chain->Execute());
    EXPECT_EQ(directory.connection.transactions.rbegin()->second.timeout,
              RestoreImageCommandChain::kRestoreTimeout);
    Reply(TransactionResult::Failed, "KQ_SID_CONFLICT");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "view: show status 1",
                                 "view: name 0 Create Application",
                                 "view: row 0 3 Invalid Request Data. Create New Screen",
                                 "view: end 3 Invalid Request Data. Create New Screen",
                                 "view: failure Invalid Request Data. Create New Screen",
                                 "view: close",
                             }));
}

// The base host refuses with and without force, and does so before it sends a request or raises a
// counter.
TEST_F(ImageRequestsTest, OnlyTheApplicationsHostTogglesOwnership) {
    ImageHost plain;
    EXPECT_FALSE(plain.ToggleOwnership(&view, false));
    EXPECT_FALSE(plain.ToggleOwnership(&view, true));
    EXPECT_TRUE(directory.connection.sentCommands.empty());
    EXPECT_EQ(view.GetOwnershipRequestCount(), 0);
}

TEST_F(ImageRequestsTest, OwnershipTogglesKeepTheCountsBalanced) {
    // Two quick toggles: take, then release while the take is in flight.
    ASSERT_TRUE(directory.host.ToggleOwnership(&view, false));
    // The view is not locked and its take is still unanswered, so the second toggle counts as a
    // release: 110 is followed by 111, with one request of each kind outstanding.
    ASSERT_TRUE(directory.host.ToggleOwnership(&view, false));
    EXPECT_EQ(directory.connection.sentCommands, (std::vector<int32_t>{110, 111}));
    EXPECT_EQ(view.GetOwnershipRequestCount(), 1);
    EXPECT_EQ(view.GetReleaseRequestCount(), 1);
    // Reply answers the newest request first, so the release is confirmed before the take. The
    // counts must reach zero in that order too.
    Reply(TransactionResult::Succeeded);
    Reply(TransactionResult::Succeeded);
    EXPECT_EQ(view.GetOwnershipRequestCount(), 0);
    EXPECT_EQ(view.GetReleaseRequestCount(), 0);

    // A send that fails at once is counted up and down again.
    directory.connection.sendSucceeds = false;
    // With both counts at zero the next toggle is a take again, as the journal line shows. The
    // failed send must leave no count behind, or later toggles would choose their direction from a
    // request that is not in flight.
    EXPECT_FALSE(directory.host.ToggleOwnership(&view, false));
    EXPECT_EQ(view.GetOwnershipRequestCount(), 0);
    EXPECT_EQ(view.GetReleaseRequestCount(), 0);
    EXPECT_EQ(journal.lines.back(), "view: take done 3 Unable to send message to server");

    // Locked: only with force, and then it releases.
    directory.connection.sendSucceeds = true;
    view.SetLocked(true);
    EXPECT_FALSE(directory.host.ToggleOwnership(&view, false));
    // Force gets past the lock, but the request is a release, 111, although the view has no take
    // outstanding.
    EXPECT_TRUE(directory.host.ToggleOwnership(&view, true));
    EXPECT_EQ(directory.connection.sentCommands.back(), 111);
    EXPECT_EQ(view.GetReleaseRequestCount(), 1);
}

// Works on the table alone. It is declared after the views, so it is destroyed before them and
// does not outlive the pointers it holds.
class UsedImagesTest : public ::testing::Test {
protected:
    // The view must be added before its state can change, since setting a state on an unknown view
    // fails. The GUID is set first, so it is known when the view becomes active.
    void Activate(RecordingImageUI& view, const GuidString& guid) {
        view.SetImageGuid(&guid.GetGuid());
        ASSERT_TRUE(used.AddImageUI(&view));
        ASSERT_TRUE(used.SetImageState(&view, UsedImages::kActive));
    }
    static std::unique_ptr<ImageUpdateMessage> Update(int32_t cmd, const GuidString& guid, const char* body) {
        auto update = std::make_unique<ImageUpdateMessage>(cmd, guid);
        update->SeekToBody();
        update->Write(body, static_cast<int32_t>(std::strlen(body)));
        // Writing leaves the position at the end, so it is moved back to where a reader has to
        // start.
        update->SeekToBody();
        return update;
    }

    Journal journal;
    RecordingImageUI a1{journal, "a1"};
    RecordingImageUI a2{journal, "a2"};
    RecordingImageUI b{journal, "b"};
    UsedImages used;
};

TEST_F(UsedImagesTest, UpdatesReachOnlyTheViewsOfTheirImageEachFromTheStartOfTheBody) {
    // The precondition of this test: both GUIDs fall under one key, so the updates can only be
    // told apart by comparing the full GUIDs.
    ASSERT_EQ(UsedImages::KeyOf(kSameKeyA.GetText()), UsedImages::KeyOf(kSameKeyB.GetText()));
    Activate(a1, kSameKeyA);
    Activate(b, kSameKeyB);
    Activate(a2, kSameKeyA);

    // Two views read the same message. Both must see "abc", so the position has to return to the
    // body between them.
    used.OnImageUpdate(*Update(ImageUpdateMessage::kFullUpdate, kSameKeyA, "abc"));
    used.OnImageUpdate(*Update(ImageUpdateMessage::kIncrementalUpdate, kSameKeyB, "xy"));
    // A command that is neither a full nor an incremental update reaches no view, even though the
    // GUID is filed.
    used.OnImageUpdate(*Update(7, kSameKeyB, "ignored"));

    EXPECT_EQ(journal.lines, (std::vector<std::string>{"a1: full abc", "a2: full abc", "b: incremental xy"}));
}

TEST_F(UsedImagesTest, StatesFileAndUnfileTheViews) {
    Activate(a1, kImage);
    // Setting the state a view already has succeeds and does not file it twice: the collection
    // below holds it once.
    EXPECT_TRUE(used.SetImageState(&a1, UsedImages::kActive));
    std::vector<ImageUI*> active;
    used.CollectImages(active, UsedImages::kActive);
    EXPECT_EQ(active, std::vector<ImageUI*>{&a1});
    // Going back to registered takes the GUID out of the active images, so updates no longer
    // arrive. The view itself stays in the table, and FindImageUI finds it by its GUID until it is
    // removed.
    ASSERT_TRUE(used.SetImageState(&a1, UsedImages::kRegistered));
    EXPECT_FALSE(used.HasImageGuid(kImage));
    used.OnImageUpdate(*Update(ImageUpdateMessage::kFullUpdate, kImage, "abc"));
    EXPECT_TRUE(journal.lines.empty());
    EXPECT_FALSE(used.RemoveImageUI(&b));
    EXPECT_FALSE(used.SetImageState(&b, UsedImages::kActive));
    EXPECT_EQ(used.FindImageUI(kImage), &a1);
    EXPECT_TRUE(used.RemoveImageUI(&a1));
    EXPECT_EQ(used.FindImageUI(kImage), nullptr);
}

TEST_F(UsedImagesTest, StatusNoticesAndVanishedImages) {
    Activate(a1, kSameKeyA);
    Activate(a2, kSameKeyA);
    Activate(b, kSameKeyB);
    // A notice that the image moved causes no call that the views record.
    ImageStatusMessage moved(ImageStatusCode::ImageMoved, kSameKeyA);
    used.OnImageStatus(moved);
    EXPECT_TRUE(journal.lines.empty());
    ImageStatusMessage stale(ImageStatusCode::ImageStale, kSameKeyA);
    used.OnImageStatus(stale);
    // The stale notice reached both views of the image. Resetting one leaves a1 current and a2
    // stale, the difference that decides what happens when the image vanishes.
    a1.SetStale(false);
    journal.lines.clear();

    // The current view is closed and dropped from the table, while the stale one is kept for a
    // restore. The view b shares the key but not the GUID, so it stays filed.
    used.OnImageGone(kSameKeyA);
    EXPECT_EQ(journal.lines, std::vector<std::string>{"a1: close"});
    std::vector<ImageUI*> waiting;
    used.CollectWaitingForRestore(waiting);
    EXPECT_EQ(waiting, std::vector<ImageUI*>{&a2});
    EXPECT_EQ(used.GetImageState(&a1), 0);
    EXPECT_TRUE(used.HasImageGuid(kSameKeyB));
    // Forgetting a view must also end its wait for a restore, or the table would keep a pointer to
    // a view that may be gone.
    used.ForgetImageUI(&a2);
    waiting.clear();
    used.CollectWaitingForRestore(waiting);
    EXPECT_TRUE(waiting.empty());
}

} // namespace
} // namespace TheTovrik::testing

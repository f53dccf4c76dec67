/*
 * Runs a real TovrikView in an offscreen frame against a scripted server and checks what the user
 * would see and what the server was asked. A test logs on, opens an image and has the server send
 * updates, then pumps the session window until some visible state shows the step is done. Results
 * are read from the view's fields, the server's transcript, the recorded message boxes and
 * reference pictures. The message box handler and the view services are process-wide, so the
 * fixture installs them on construction and takes them out on destruction. An image must be open
 * before updates are sent, because the server calls name it by its GUID.
 */
#include "HostedSession.h"

#include "../common/ReferencePicture.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "net/ImageClientRequestMessage.h"
#include "net/MessageTypes.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/TimerManagerWindow.h"
#include "session/CreateImageCommand.h"
#include "session/ImageHostViewServices.h"
#include "support/FixtureScreens.h"
#include "views/CCopyPasteSettingsDlg.h"
#include "views/ModalDialog.h"
#include "views/TovrikView.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

using platform::RECT;

// The boxes the view showed, as "caption: text".
std::vector<std::string>& Boxes() {
    // Static because the box handlers are free functions with no fixture to reach. The list
    // outlives each test, so the fixture's constructor empties it.
    static std::vector<std::string> boxes;
    return boxes;
}

// Answers at once with IDOK, so a box never holds up the test thread waiting for a user.
int RecordBox(platform::Window*, std::string_view text, std::string_view caption, platform::UINT) {
    Boxes().push_back(std::string(caption) + ": " + std::string(text));
    return platform::IDOK;
}

// With the automatic update off, a test decides itself when the first values arrive and can look
// at the fields before that.
ScriptedServerOptions WithoutUpdateAfterOpen() {
    ScriptedServerOptions options;
    options.fullUpdateAfterOpen = false;
    return options;
}

// The image view against the scripted test server, through the real image host.
class TovrikViewScriptedServerTest : public ScriptedSessionTest {
protected:
    // The base is built first, so session_ is ready here, and the field list builder is registered
    // before a test opens a screen. Failures are reported with EXPECT because gtest's fatal
    // assertions return from the function, which a constructor does not allow.
    TovrikViewScriptedServerTest() : ScriptedSessionTest(WithoutUpdateAfterOpen()) {
        FieldPeerRegistration::RegisterFieldListBuilder(session_->cache);
        ImageViewServices::Install(&services_);
        Boxes().clear();
        platform::SetMessageBoxHandler(&RecordBox);
        EXPECT_TRUE(frame_.Create(nullptr, RECT{0, 0, 400, 300}, "frame", true));
        EXPECT_TRUE(view_->Create(&frame_, RECT{0, 0, 400, 300}, "view", true));
        frame_.SetActiveView(view_.get());
    }
    // The view goes first, while its services and the box handler are still installed. Left to the
    // member destructors, it would be destroyed only after both had been taken out. The reset does
    // nothing when a test has already closed the view.
    ~TovrikViewScriptedServerTest() override {
        view_.reset();
        platform::SetMessageBoxHandler(nullptr);
        ImageViewServices::Install(nullptr);
    }

    // Opens a quote image in the view and waits until its fields are built.
    void OpenQuote() {
        // A fatal assertion leaves only the function it stands in. The wrapper makes the caller
        // stop too; without it the test would go on without a logon.
        ASSERT_NO_FATAL_FAILURE(LogOn());
        ImageHost& host = session_->host;
        ASSERT_TRUE(host.AddImageUI(view_.get()));
        ASSERT_TRUE(host.OpenNewImage(view_.get(), quote_));
        ASSERT_TRUE(window_.PumpUntil([&] {
            return host.GetUsedImages().GetImageState(view_.get()) == UsedImages::kActive;
        }));
        // Read only after the image has become active; from here on the server calls use it to
        // name this image.
        guid_ = view_->GetImageGuid();
    }
    void FullUpdate() {
        // The sequence is taken before the send, and any change from it ends the wait, so the
        // helper works whatever number the view has reached.
        const int32_t before = view_->GetUpdateSequence();
        ASSERT_TRUE(server_.SendFullUpdate(guid_));
        ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetUpdateSequence() != before; }));
    }
    // Looks the field up afresh in the view's image fields, so it is for use once an image is
    // open.
    BaseField* Field(int32_t id) const { return view_->GetImageFields()->FindField(id); }
    // Counts from the start of the test, not from the last step, so the expected figures are
    // running totals.
    size_t Requests(int32_t code) {
        return server_.GetTranscript().Of(MessageType::kImageClientRequest, code).size();
    }
    // Counts updates handed to the session, whether or not the view applied them. This is how a
    // test can wait for an update that the view is expected to drop.
    size_t UpdatesDispatched() const {
        return static_cast<size_t>(
            std::count(window_.dispatchedTypes.begin(), window_.dispatchedTypes.end(), MessageType::kImageUpdate));
    }

    // Declared before the frame and the view, so it is destroyed after them.
    ImageHostViewServices services_;
    ViewFrame frame_;
    // Held by pointer so that a test can destroy the view early and watch what closing it does.
    std::unique_ptr<TovrikView> view_ = std::make_unique<TovrikView>();
    ImageParameters quote_{FixtureScreens::kQuoteScreen, 0, FixtureScreens::kVersion, 0, "Quotes", ""};
    // Set once an image is open; FullUpdate depends on it.
    GuidString guid_{0};
};

TEST_F(TovrikViewScriptedServerTest, BlankUntilTheFullUpdateThenUpdatesInSequenceAndOneRequestPerGap) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    FieldList* fields = view_->GetImageFields();
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(view_->GetDisplayFieldList(), fields);
    ASSERT_EQ(fields->GetFieldCount(), 6);
    // This relies on the fixture's option that turns off the update after opening; with it on,
    // values could already be here.
    for (int i = 0; i < fields->GetFieldCount(); ++i)
        EXPECT_EQ(fields->GetFieldAt(i)->GetState(), BaseField::kStateBlank) << i;

    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    EXPECT_FALSE(view_->IsFirstUpdatePending());
    // The image's row in the server's active list names it by its instance.
    ActiveImages& active = session_->host.GetActiveImages();
    // The row is waited for separately, since the full update being applied does not show that the
    // active list has arrived. The name is checked only after that.
    ASSERT_TRUE(window_.PumpUntil([&] { return active.FindRowByGuid(guid_) >= 0; }));
    EXPECT_EQ(view_->GetImageName(), "1");
    EXPECT_EQ(Field(FixtureScreens::kBidField)->GetState(), BaseField::kStateNormal);
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kBidField)->GetDoubleValue(), 99.25);
    EXPECT_EQ(Field(FixtureScreens::kVolumeField)->GetIntValue(), 2500);
    EXPECT_STREQ(Field(FixtureScreens::kCurrencyField)->GetStringValue(), "EUR");

    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kBidField, 100.5));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid_));
    // Reading the sequence after the send is sound: a posted update is applied only when the
    // window is pumped, so this is still the old number.
    const int32_t sequence = view_->GetUpdateSequence();
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetUpdateSequence() == sequence + 1; }));
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kBidField)->GetDoubleValue(), 100.5);

    // A lost update: the next two are not applied, and one full update is asked for.
    server_.HoldNext(MessageType::kImageClientRequest, ImageRequestCode::RequestFullUpdate);
    // The held request keeps the repair back, so the state between gap and repair can be examined.
    // The dispatch count is taken before the sends because dropped updates leave the sequence
    // unchanged and give nothing else to wait for.
    const size_t dispatched = UpdatesDispatched();
    ASSERT_TRUE(server_.SkipSequence(guid_));
    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kAskField, 101.0));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid_));
    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kLastField, 102.0));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid_));
    ASSERT_TRUE(window_.PumpUntil([&] { return UpdatesDispatched() == dispatched + 2; }));
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::RequestFullUpdate, 1));
    // With S as the sequence after the first full update, the view stays at S+1 through the gap.
    // Ask and last still show 99.5 and 99.375, although the server already holds 101 and 102.
    EXPECT_EQ(view_->GetUpdateSequence(), sequence + 1);
    EXPECT_TRUE(view_->IsFullUpdateRequested());
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kAskField)->GetDoubleValue(), 99.5);
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kLastField)->GetDoubleValue(), 99.375);

    // Letting the request through brings a full update with the server's current values, so both
    // dropped changes appear together.
    server_.ReleaseHeld();
    ASSERT_TRUE(window_.PumpUntil([&] { return !view_->IsFullUpdateRequested(); }));
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kAskField)->GetDoubleValue(), 101.0);
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kLastField)->GetDoubleValue(), 102.0);
    // Two updates arrived after the gap but only one request went out: the second found a full
    // update already asked for.
    EXPECT_EQ(Requests(ImageRequestCode::RequestFullUpdate), 1u) << server_.GetTranscript().Describe();
}

TEST_F(TovrikViewScriptedServerTest, TheLiveQuoteScreenAfterAFullAndAnIncrementalUpdate) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kBidField, 100.125));
    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kVolumeField, 3100));
    ASSERT_TRUE(server_.SetFieldValue(guid_, FixtureScreens::kCurrencyField, std::string("USD")));
    ASSERT_TRUE(server_.SendIncrementalUpdate(guid_));
    const int32_t sequence = view_->GetUpdateSequence();
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetUpdateSequence() == sequence + 1; }));
    // Lets posted window messages run before the picture is taken, so that it shows the updated
    // fields.
    platform::GuiApplication::ProcessPendingMessages();

    // The bitmap takes the size of the client area, so the frame size chosen in the fixture also
    // fixes the size of the reference picture.
    const RECT client = view_->GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(view_->PrintWindow(*picture));
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/quote-screen-live.png"));
}

TEST_F(TovrikViewScriptedServerTest, AnEditGoesOutWithTheStampAndAFailureWaitsForTheEditorToClose) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    // Built before the edit, because the update the server sends back may change the view's stamp.
    const std::string stamp = " stamp " + std::to_string(view_->GetUpdateStamp());

    BaseField* bid = Field(FixtureScreens::kBidField);
    // The test plays the editor: it changes the field and then reports the change through
    // OnFieldEvent, after which the request is expected.
    bid->SetDoubleValue(98.0);
    view_->OnFieldEvent(bid);
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::ManualUpdate, 1));
    const auto manual = server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate);
    EXPECT_NE(manual[0].body.find(stamp), std::string::npos) << manual[0].body;
    EXPECT_EQ(bid->GetManual(), BaseField::kManualLocal);
    // The server takes the value and sends it back as an update.
    const int32_t sequence = view_->GetUpdateSequence();
    // The server's update may already be queued, but this pump is what applies it, so the sequence
    // read just before is still the old one.
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetUpdateSequence() == sequence + 1; }));
    EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 98.0);
    EXPECT_TRUE(Boxes().empty());

    // Refused while a popup editor is open: the box waits until the editor has gone, then the
    // server's values come back with a full update.
    platform::Window editor;
    ASSERT_TRUE(editor.Create(nullptr, RECT{0, 0, 10, 10}, "editor", false));
    // A plain window is enough here, as the test only needs the field list to have an active
    // widget.
    view_->GetDisplayFieldList()->SetActiveWidget(&editor);
    server_.RefuseNext(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate, 1, "Price <b>limit</b>");
    BaseField* ask = Field(FixtureScreens::kAskField);
    ask->SetDoubleValue(1.0);
    view_->OnFieldEvent(ask);
    // No pending request means the refusal has been handled. The posted messages and a timer tick
    // then get their turn as well, so an empty box list shows that the box is waiting, not that
    // the answer is late.
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
    platform::GuiApplication::ProcessPendingMessages();
    TimerManagerWindow::Instance().OnTick();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Requests(ImageRequestCode::RequestFullUpdate), 0u);

    view_->GetDisplayFieldList()->SetActiveWidget(nullptr);
    // The tick is made by hand, so the test need not wait for real time; one tick after the editor
    // has gone is enough to show the box.
    TimerManagerWindow::Instance().OnTick();
    ASSERT_EQ(Boxes(), std::vector<std::string>{"Update Request: Price <b>limit</b>"});
    EXPECT_TRUE(view_->IsFullUpdateRequested());
    ASSERT_TRUE(window_.PumpUntil([&] { return !view_->IsFullUpdateRequested(); }));
    // The server refused 1.0 and still holds 99.5, which the full update puts back over the local
    // edit.
    EXPECT_DOUBLE_EQ(ask->GetDoubleValue(), 99.5);
    EXPECT_EQ(Requests(ImageRequestCode::RequestFullUpdate), 1u);
}

// An edit made while the image is not open at the server (a restore reopening it, or only
// registered) cannot go out: the user is told, and the server's values come back once the image
// is open again, instead of the edit vanishing without a word.
TEST_F(TovrikViewScriptedServerTest, AnEditWhileTheImageIsNotOpenAtTheServerSaysItWasNotSent) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    UsedImages& used = session_->host.GetUsedImages();
    BaseField* bid = Field(FixtureScreens::kBidField);
    for (const UsedImages::State state : {UsedImages::kOpening, UsedImages::kRegistered}) {
        SCOPED_TRACE(state);
        // Emptied on each pass, because the check below expects exactly one box per state.
        Boxes().clear();
        // Only the client's record of the image is changed. The server still has it open, which is
        // why it can send a full update later in the pass.
        ASSERT_TRUE(used.SetImageState(view_.get(), state));
        // Adding the state's number gives each pass a different edit.
        bid->SetDoubleValue(97.0 + static_cast<int>(state));
        view_->OnFieldEvent(bid);
        platform::GuiApplication::ProcessPendingMessages();
        EXPECT_EQ(Boxes(),
                  std::vector<std::string>{std::string("Update Request: ") + ImageHost::kImageNotOpenText});
        // The count covers both passes, so zero on the second also confirms that nothing from the
        // first went out late.
        EXPECT_EQ(Requests(ImageRequestCode::ManualUpdate), 0u) << server_.GetTranscript().Describe();
        EXPECT_TRUE(view_->IsFullUpdateRequested());

        // Open again, the view's retry brings the server's value back.
        ASSERT_TRUE(used.SetImageState(view_.get(), UsedImages::kActive));
        ASSERT_NO_FATAL_FAILURE(FullUpdate());
        // No edit reached the server, so its bid is still 99.25 and replaces the local value.
        EXPECT_DOUBLE_EQ(bid->GetDoubleValue(), 99.25);
    }
}

TEST_F(TovrikViewScriptedServerTest, ARefusedTakeLeavesTheViewUnownedWithABoxAndATakeMakesItOwned) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ImageHost& host = session_->host;
    server_.RefuseNext(MessageType::kImageClientRequest, ImageRequestCode::TakeOwnership, 1, "Owned elsewhere");
    ASSERT_TRUE(host.ToggleOwnership(view_.get(), false));
    // The count rises to 1 inside the call and returns to 0 only when the answer is pumped, so
    // this check cannot race with the server.
    EXPECT_EQ(view_->GetOwnershipRequestCount(), 1);
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetOwnershipRequestCount() == 0; }));
    EXPECT_FALSE(view_->IsOwned());
    // The box comes from the view's own message.
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Ownership Request: Owned elsewhere"});

    // The refusal was set up for one request only, so the same call now succeeds.
    ASSERT_TRUE(host.ToggleOwnership(view_.get(), false));
    ASSERT_TRUE(window_.PumpUntil([&] { return view_->GetOwnershipRequestCount() == 0 && view_->IsOwned(); }));
    ActiveImages& active = host.GetActiveImages();
    // The owner's name comes through the active list, separately from the view's own flag. The row
    // is looked up again on each try, because the list may change while pumping.
    ASSERT_TRUE(window_.PumpUntil([&] {
        const int row = active.FindRowByGuid(guid_);
        return row >= 0 && active.GetString(row, active.OwnerNameColumn()) == "trader";
    }));
    EXPECT_TRUE(view_->IsOwned());
    EXPECT_FALSE(view_->IsLocked());
    // Still the one box from the refusal; the successful take showed none.
    EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(TovrikViewScriptedServerTest, ClosingTheViewClosesItsImageOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    // Kept only as a key for the lookup after the view is destroyed; the test does not use the
    // object through it.
    ImageUI* gone = view_.get();
    view_.reset();
    // Checked without pumping: the view's destruction itself removes the record, before the server
    // has answered.
    EXPECT_EQ(session_->host.GetUsedImages().GetImageState(gone), 0);
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::CloseImage, 1));
    // The request reaching the transcript does not mean it is finished. The server is asked about
    // the image only once the answer is back.
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
    EXPECT_FALSE(server_.HasImage(guid_));
}

TEST_F(TovrikViewScriptedServerTest, TheChartScreenShowsEveryAxisLabelWhole) {
    ASSERT_NO_FATAL_FAILURE(LogOn());
    ImageHost& host = session_->host;
    const ImageParameters chart{FixtureScreens::kChartScreen, 0, FixtureScreens::kVersion, 0, "Chart", ""};
    ASSERT_TRUE(host.AddImageUI(view_.get()));
    // Repeats the steps of OpenQuote, which is tied to the quote screen, and sets guid_ below so
    // that FullUpdate can be used.
    ASSERT_TRUE(host.OpenNewImage(view_.get(), chart));
    ASSERT_TRUE(window_.PumpUntil([&] {
        return host.GetUsedImages().GetImageState(view_.get()) == UsedImages::kActive;
    })) << "the chart image to open";
    guid_ = view_->GetImageGuid();
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    platform::GuiApplication::ProcessPendingMessages();

    const RECT client = view_->GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(view_->PrintWindow(*picture));
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/chart-screen-live.png"));
}

// Gives an empty string for a null field or one that is not a ListField, since the cast yields
// null in both cases.
std::string ListTextOf(BaseField* field) {
    std::string text;
    if (auto* list = dynamic_cast<ListField*>(field))
        list->GetListText(text);
    return text;
}

TEST_F(TovrikViewScriptedServerTest, TwoImagesOfOneScreenKeepTheirOwnListsThroughALiveUpdate) {
    ASSERT_NO_FATAL_FAILURE(LogOn());
    ImageHost& host = session_->host;
    const ImageParameters buttons{FixtureScreens::kButtonsScreen, 0, FixtureScreens::kVersion, 0, "Buttons", ""};
    // The frames are declared before the views, so if the test stops early the views are destroyed
    // first. The fixture's own view_ plays no part in this test.
    ViewFrame frames[3];
    std::unique_ptr<TovrikView> views[3];
    GuidString guids[3];
    // Each image starts from the screen's cached fields; the server has sent nothing yet.
    const auto open = [&](int i) {
        // A fatal assertion in here ends only the lambda, so each call is wrapped to stop the test
        // as well.
        views[i] = std::make_unique<TovrikView>();
        ASSERT_TRUE(frames[i].Create(nullptr, RECT{0, 0, 400, 300}, "frame", true));
        ASSERT_TRUE(views[i]->Create(&frames[i], RECT{0, 0, 400, 300}, "view", true));
        frames[i].SetActiveView(views[i].get());
        ASSERT_TRUE(host.AddImageUI(views[i].get()));
        ASSERT_TRUE(host.OpenNewImage(views[i].get(), buttons));
        ASSERT_TRUE(window_.PumpUntil([&] {
            return host.GetUsedImages().GetImageState(views[i].get()) == UsedImages::kActive;
        })) << "image " << i << " to open";
        guids[i] = views[i]->GetImageGuid();
    };
    const auto field = [&](int i, int32_t id) { return views[i]->GetImageFields()->FindField(id); };
    ASSERT_NO_FATAL_FAILURE(open(0));
    ASSERT_NO_FATAL_FAILURE(open(1));
    const std::string tenors = ListTextOf(field(1, FixtureScreens::kTenorListField));
    const std::string send = ListTextOf(field(1, FixtureScreens::kSendButtonField));
    // Pins the starting text, so that later comparisons with it cannot pass merely because both
    // sides are empty.
    ASSERT_EQ(tenors, "1W=7|1M=30|3M=90");

    // New items for the list, which the cycle button of the same image shares, and a new caption
    // for the push button, in the first image only.
    ASSERT_TRUE(server_.SetFieldListText(guids[0], FixtureScreens::kTenorListField, "1W=7|2W=14|1M=30"));
    ASSERT_TRUE(server_.SetFieldTitle(guids[0], FixtureScreens::kSendButtonField, "Send Now"));
    const int32_t before = views[0]->GetUpdateSequence();
    ASSERT_TRUE(server_.SendIncrementalUpdate(guids[0]));
    ASSERT_TRUE(window_.PumpUntil([&] { return views[0]->GetUpdateSequence() != before; }))
        << "the update of the first image";
    EXPECT_EQ(ListTextOf(field(0, FixtureScreens::kTenorListField)), "1W=7|2W=14|1M=30");
    // Only the list field was set at the server; the cycle button changes too because the two
    // share their items.
    EXPECT_EQ(ListTextOf(field(0, FixtureScreens::kTenorCycleField)), "1W=7|2W=14|1M=30");
    EXPECT_EQ(field(0, FixtureScreens::kSendButtonField)->GetTitle(), "Send Now");

    EXPECT_EQ(ListTextOf(field(1, FixtureScreens::kTenorListField)), tenors);
    EXPECT_EQ(ListTextOf(field(1, FixtureScreens::kTenorCycleField)), tenors);
    EXPECT_EQ(ListTextOf(field(1, FixtureScreens::kSendButtonField)), send);
    // The second image's lists are still shared within it.
    EXPECT_EQ(dynamic_cast<ListField*>(field(1, FixtureScreens::kTenorListField))->GetStringMapping(),
              dynamic_cast<ListField*>(field(1, FixtureScreens::kTenorCycleField))->GetStringMapping());
    // An image opened afterwards starts from the screen's own lists.
    ASSERT_NO_FATAL_FAILURE(open(2));
    EXPECT_EQ(ListTextOf(field(2, FixtureScreens::kTenorListField)), tenors);
    EXPECT_EQ(ListTextOf(field(2, FixtureScreens::kSendButtonField)), send);

    // The views are closed while the host is still there, and the answers are awaited so that no
    // request is left pending at the end.
    for (auto& view : views)
        view.reset();
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
}

// Pasting the value a field already holds changes, at most, its manual-entry code: the first such
// paste into a field that shows the server's value sends that code alone, and a second has nothing
// to send; a new value goes with it.
TEST_F(TovrikViewScriptedServerTest, PastingTheValueAFieldHoldsSendsOnlyItsManualCodeAndOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    BaseField* bid = Field(FixtureScreens::kBidField);
    ASSERT_EQ(bid->GetManual(), 0);
    const RECT& rect = bid->GetRect();
    // The paste goes to the field under the context point, here a spot 5 units inside the bid's
    // top left corner.
    view_->SetContextPoint(platform::POINT{rect.left + 5, rect.top + 5});
    const auto bodies = [&] {
        // Keeps each body only from " values" on, leaving out parts such as the stamp. The text
        // must be present, as substr throws when find returns npos.
        std::vector<std::string> texts;
        for (const auto& entry :
             server_.GetTranscript().Of(MessageType::kImageClientRequest, ImageRequestCode::ManualUpdate))
            texts.push_back(entry.body.substr(entry.body.find(" values")));
        return texts;
    };
    const std::string bidId = std::to_string(FixtureScreens::kBidField);
    // The sent argument is the total for the test, not for this paste: 1, 1 and 2. In the second
    // call that total is already reached, so the pending count and the size check after it show
    // that nothing more went out.
    const auto paste = [&](const std::string& text, size_t sent) {
        platform::Clipboard::SetText(text);
        view_->OnPasteField();
        ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                            ImageRequestCode::ManualUpdate, sent));
        ASSERT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
    };

    ASSERT_NO_FATAL_FAILURE(paste("99.25", 1));
    EXPECT_EQ(bodies(), std::vector<std::string>{" values manual " + bidId});
    EXPECT_EQ(bid->GetManual(), BaseField::kManualLocal);
    ASSERT_NO_FATAL_FAILURE(paste("99.25", 1));
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(bodies().size(), 1u);
    ASSERT_NO_FATAL_FAILURE(paste("98.5", 2));
    // A new value goes out as id=value, without the word "manual" that the first paste produced.
    EXPECT_EQ(bodies().back(), " values " + bidId + "=98.5");
    EXPECT_TRUE(Boxes().empty());
}

// The view as it looked while the last question was up.
std::unique_ptr<platform::Bitmap>& QuestionPicture() {
    // Static for the same reason as the box list: the handler is a free function and the test
    // reads the picture afterwards.
    static std::unique_ptr<platform::Bitmap> picture;
    return picture;
}

// A test must set this before a box can appear, because AnswerYesAndLook uses the pointer
// unchecked. It does not own the view.
TovrikView*& QuestionView() {
    static TovrikView* view = nullptr;
    return view;
}

// Prints the view before returning, while the paste is still waiting for its answer, so marks
// shown only during the question are caught. A further question would replace the picture. IDYES
// tells the paste to skip the field and go on.
int AnswerYesAndLook(platform::Window*, std::string_view text, std::string_view caption, platform::UINT) {
    Boxes().push_back(std::string(caption) + ": " + std::string(text));
    const RECT client = QuestionView()->GetClientRect();
    QuestionPicture() = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    QuestionView()->PrintWindow(*QuestionPicture());
    return platform::IDYES;
}

TEST_F(TovrikViewScriptedServerTest, AVerticalPasteSendsEachFieldAndMarksTheOneItSkips) {
    ASSERT_NO_FATAL_FAILURE(OpenQuote());
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    // Disabling the volume, fourth of the six fields, is what provokes the question.
    Field(FixtureScreens::kVolumeField)->SetEnabled(false);
    QuestionView() = view_.get();
    platform::SetMessageBoxHandler(&AnswerYesAndLook);
    // Any modal dialog is cancelled at once, as nobody is there to close it.
    ModalDialog::SetRunner([](ModalDialog&) { return ModalDialog::IDCANCEL; });
    CCopyPasteSettingsDlg::SetCopyPasteCount(6);
    // Six lines for the count of six: 98.5 for bid, 99 for ask, an empty one for last, 2600 for
    // volume, a date for the trade date and GBP for currency.
    platform::Clipboard::SetText("98.5\r\n99\r\n\r\n2600\r\n1/1/2020\r\nGBP");

    // The right click selects the field where the paste starts. The menu it opens is closed and
    // its command sent directly, so no menu item has to be clicked.
    view_->SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(150, 15));
    platform::CloseOpenPopupMenu();
    view_->SendMessage(platform::WM_COMMAND, TovrikView::ID_EDIT_PASTE_VERTICAL, 0);
    // The runner and the count are process-wide, so both are put back for the tests that follow.
    ModalDialog::SetRunner(nullptr);
    CCopyPasteSettingsDlg::SetCopyPasteCount(0);

    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "Warning: Destination field is not Enabled/Visible!.\n Do you want to skip the field and continue?"});
    ASSERT_TRUE(QuestionPicture());
    EXPECT_TRUE(MatchesReferencePicture(*QuestionPicture(), "gui/quote-paste-skip-question.png"));
    // Bid, ask, last, the trade date (which takes no value) and the currency each went out.
    ASSERT_TRUE(server_.GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::ManualUpdate, 5));
    ASSERT_TRUE(window_.PumpUntil([&] { return window_.session->GetPendingCount() == 0; }));
    // The full update replaces what the paste left in the fields, so the checks below show what
    // the server accepted.
    ASSERT_NO_FATAL_FAILURE(FullUpdate());
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kBidField)->GetDoubleValue(), 98.5);
    EXPECT_DOUBLE_EQ(Field(FixtureScreens::kAskField)->GetDoubleValue(), 99.0);
    EXPECT_STREQ(Field(FixtureScreens::kCurrencyField)->GetStringValue(), "GBP");
    // The 2600 meant for the disabled field was dropped and not moved on to the next one.
    EXPECT_EQ(Field(FixtureScreens::kVolumeField)->GetIntValue(), 2500);
    // Six lines less the skipped volume make five requests; the empty line for last still counts
    // as one.
    EXPECT_EQ(Requests(ImageRequestCode::ManualUpdate), 5u);
}

} // namespace
} // namespace TheTovrik::testing

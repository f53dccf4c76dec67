/*
 * Drives a TovrikView inside a frame with window messages, server updates and direct calls, and
 * checks what it shows, what it asks of its services and how it ends. A ServerImage turns its own
 * field list into a definition and into packed update messages; a FakeServices answers the view
 * and notes its requests, in order, in a journal that the tests compare. The usual order is to add
 * fields to the server's list, call Describe, then Define to give the view its fields, then Full
 * before Incremental. Boxes, closes and retries come by the message queue or by timer ticks, so
 * tests run ProcessPendingMessages or Tick before they look. Derived fixtures build clipboard,
 * edit copy, scrolling, designer and geometry set-ups on the same members.
 */
#include "ViewsTestSupport.h"

#include "../common/ReferencePicture.h"

#include "controls/GridField.h"
#include "controls/GridFieldRegistration.h"
#include "controls/KQFieldControlFactory.h"
#include "fields/BaseField.h"
#include "fields/ChartField.h"
#include "fields/ControlFactory.h"
#include "fields/DynamicPopupButtonField.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldSelection.h"
#include "fields/FieldType.h"
#include "fields/PopupButtonField.h"
#include "interface/InterfaceLoader.h"
#include "interface/KQInterface.h"
#include "lists/StringMapping.h"
#include "net/GuidString.h"
#include "net/ImageUpdateMessage.h"
#include "peers/FieldIOPeer.h"
#include "peers/FieldInterfaceIOPeerList.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/FieldPeerRegistration.h"
#include "peers/FieldViewActionPeerList.h"
#include "peers/ViewActionKind.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/DC.h"
#include "platform/gui/FrameWnd.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/Menu.h"
#include "platform/gui/MessageBox.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/TimerManagerWindow.h"
#include "platform/gui/ToolTip.h"
#include "platform/gui/WindowStacking.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"
#include "util/NetworkStream.h"
#include "views/BaseDoc.h"
#include "views/BaseFrame.h"
#include "views/CCopyPasteSettingsDlg.h"
#include "views/DesignerCommand.h"
#include "views/ImageViewFrame.h"
#include "views/ImageViewServices.h"
#include "views/ModalDialog.h"
#include "views/TovrikView.h"

#include "../util/RecordingLogSink.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

using platform::RECT;

constexpr int32_t kPriceField = 10;
constexpr int32_t kNoteField = 11;
// The two outcome codes the tests hand to the view, through FakeServices::outcome for a finished
// command and directly to EndRequestStatus.
constexpr int32_t kSucceeded = 2;
constexpr int32_t kFailed = 3;

// The server side as the view sees it: rows and outcomes the test sets, requests and boxes it
// records.
class FakeServices final : public ImageViewServices {
public:
    // With no row set, the caller's row is left as it was and the answer is false. Tests that
    // check a title or an owner fill the row first.
    bool FindActiveImage(const GuidString&, ActiveImageRow& row) override {
        if (!active)
            return false;
        row = *active;
        return true;
    }
    bool FindStockImage(int32_t, int32_t, StockImageRow& row) override {
        row.screenName = "Quotes";
        row.userRights = userRights;
        return true;
    }
    // An empty host name gives an empty abbreviation, since substr accepts a start equal to the
    // length.
    std::string GetHostAbbreviation(const std::string& hostName) override { return hostName.substr(0, 1); }
    std::string GetUserName() override { return "trader"; }
    bool RequestFullUpdate(ImageUI*, const GuidString&) override {
        journal.push_back("full update");
        return true;
    }
    // The stream is rewound and its first integer read, which is the stamp the view puts before
    // its changes. The journal line therefore tells which stamp was sent, not which fields
    // followed it.
    bool ManualUpdate(ImageUI*, NetworkStream& values) override {
        values.Seek(0);
        MemberwiseUnpack unpack(&values);
        journal.push_back("manual stamp " + std::to_string(unpack.ReadInt()));
        return true;
    }
    // The command is ignored, so tests set the outcome and then pass nullptr to the view's Done
    // handlers.
    CommandOutcome GetOutcome(AsyncCommand*) override { return outcome; }
    bool OpenImageWithValues(int32_t screenId, int32_t version, const std::string& values) override {
        journal.push_back("open " + std::to_string(screenId) + ":" + std::to_string(version) + " " + values);
        // The journal line is written before the result is given, so a refused open leaves its
        // "open" line too, followed by the view's error box.
        return opens;
    }
    bool OpenStockImage(int32_t screenId, int32_t version, const std::string& values) override {
        journal.push_back("create " + std::to_string(screenId) + ":" + std::to_string(version) + " " + values);
        return opens;
    }
    void ShowMessage(const std::string& text, const std::string& caption, platform::Window*) override {
        journal.push_back("box " + caption + ": " + text);
        // What may happen while the box's own loop runs.
        if (whileBoxIsUp)
            std::exchange(whileBoxIsUp, nullptr)();
    }
    bool AskYesNo(const std::string& text, const std::string& caption, platform::Window*) override {
        journal.push_back("question " + caption + ": " + text);
        if (whileBoxIsUp)
            std::exchange(whileBoxIsUp, nullptr)();
        return answerYes;
    }
    // These lines tell how a view ended: "forget" then "release" for an image that was open,
    // "forget" then "drop" for one that still showed its request status.
    void ForgetImageUI(ImageUI*) override { journal.push_back("forget"); }
    void DropImageUI(ImageUI*) override { journal.push_back("drop"); }
    void ReleaseImage(ImageUI*) override { journal.push_back("release"); }
    void AddFailedImage(ImageUI*) override { journal.push_back("failed"); }

    std::optional<ActiveImageRow> active;
    bool answerYes = true;
    // Runs inside the next box or question and only there: std::exchange empties the member before
    // the call, so a box opened from within the callback does not run it a second time.
    std::function<void()> whileBoxIsUp;
    CommandOutcome outcome;
    // The result of both opening and creating an application.
    bool opens = true;
    int32_t userRights = 0;
    // Tests often compare the whole vector, so order and extra lines count. Those with several
    // steps clear it between them.
    std::vector<std::string> journal;
};

// An image frame that records what the view asks of it and counts its closes.
class ClosingFrame final : public platform::FrameWnd, public ImageViewFrame {
public:
    // Ends the window while this class's members and overrides still exist. Once the base
    // destructor runs, virtual calls no longer reach them.
    ~ClosingFrame() override { DestroyWindow(); }
    // The active view gets the whole client area. Without a SetActiveView call beforehand a
    // resized frame moves no view, which is why the fixture makes that call right after creating
    // the view.
    void RecalcLayout() override {
        if (platform::Window* view = GetActiveView())
            view->MoveWindow(GetClientRect());
    }
    // The base handler is not called, so frame and view outlive the close and the test can go on
    // to count closes and look at the view.
    void OnClose() override { ++closes; }

    bool GetDisplayFlag() const override { return displayFlag; }
    void SetDisplayFlag(bool display) override { displayFlag = display; }
    bool GetStaleMark() const override { return staleMark; }
    void SetStaleMark(bool stale) override { staleMark = stale; }
    void SetImageTitle(std::string_view text) override { title = text; }
    void BringToAttention() override { ++attention; }
    void CreateCaptionManager(uintptr_t key) override { captionKey = key; }
    void SetCaptionButtonValue(uintptr_t, int value) override { captionValue = value; }

    int closes = 0;
    // True scales the image to the frame, false keeps the image's zoom and lets the view scroll.
    // Tests preset the opposite of what they expect, so that the change must come from the view.
    bool displayFlag = true;
    bool staleMark = false;
    std::string title;
    int attention = 0;
    uintptr_t captionKey = 0;
    int captionValue = -1;
};

// The server's copy of a small image: a price and a note, whose changes go out as updates.
class ServerImage {
public:
    ServerImage() {
        BaseField::Create(FT_DOUBLE, kPriceField, &fields)->SetRect(10, 10, 100, 16);
        // SetRect takes left, top, width and height, so the note covers 10,30 to 110,46. The edit
        // tests compare with that rectangle to see whether the field was put back.
        BaseField::Create(FT_STRING, kNoteField, &fields)->SetRect(10, 30, 100, 16);
        fields.FindField(kPriceField)->SetDoubleValue(1.5);
        fields.FindField(kNoteField)->SetStringValue("open");
        // Comes last because the definition is taken from the fields as they stand at that moment.
        Describe();
    }
    // The peers are built over the field list, so they go before it. The member order gives the
    // same result, with the list declared first and the peers last.
    ~ServerImage() { peers.reset(); }

    // The definition of the fields as they are, and their network peers.
    void Describe() {
        // The old peers go before new ones are built over the changed list. A test that adds a
        // field or changes the root must call this again, or the definition knows nothing of the
        // change.
        peers.reset();
        InterfaceIOPeerCreator creator;
        std::unique_ptr<FieldInterfaceIOPeerList> interfacePeers = creator.CreateInterfacePeerList(&fields, false);
        // The definition is made in two steps: the peers build the object, then store the fields
        // into it. Tests may still add properties to it afterwards, before they call Define.
        definition = interfacePeers->BuildInterface(false);
        interfacePeers->StoreAllTo(definition.get(), nullptr);
        // The creator returns the general list type; the cast is right only because a network
        // creator makes a network list. The release hands its ownership to peers in the same
        // expression.
        peers.reset(static_cast<FieldNetworkIOPeerList*>(NetworkIOPeerCreator().CreatePeerList(&fields).release()));
    }

    // Builds a message as the view reads it: the sequence, the stamp, then the field records. An
    // incremental update carries what changed on the server's fields since the last store; a full
    // one has its flags set by hand first.
    std::unique_ptr<ImageUpdateMessage> Update(int32_t command, int32_t sequence, int32_t stamp) {
        auto message = std::make_unique<ImageUpdateMessage>(command, GuidString(0));
        {
            // The packer lives in a scope of its own, so that it is done with the message before
            // the peers write their records to it.
            MemberwisePack pack(message.get());
            pack.WriteInt(sequence);
            pack.WriteInt(stamp);
        }
        // A full update carries every field's value and state.
        if (command == ImageUpdateMessage::kFullUpdate) {
            for (int i = 0; i < fields.GetFieldCount(); ++i)
                fields.GetFieldAt(i)->GetChangeFlags().Set(FieldFlags::F_VALUE).Set(FieldFlags::F_STATE);
            peers->SetFullImage(true);
        }
        peers->StoreAll(message.get(), nullptr);
        // Taken back after the store, or the next incremental update would be written as a full
        // one as well.
        peers->SetFullImage(false);
        message->Pack();
        return message;
    }
    // Changes the server's copy alone; the view learns of it with the next update. Prices from
    // refused updates thus reappear with the full update that follows.
    void SetPrice(double price) { fields.FindField(kPriceField)->SetDoubleValue(price); }

    // Declared first and so destroyed last, after the definition and the peers made from it.
    FieldList fields{1};
    std::unique_ptr<KQInterface> definition;
    std::unique_ptr<FieldNetworkIOPeerList> peers;
};

class TovrikViewTest : public ::testing::Test {
protected:
    // The property peers are registered and the services installed before the view gets its
    // window, so that both are in place for whatever the view does from its creation on.
    TovrikViewTest() {
        FieldPeerRegistration::RegisterPropertyPeers();
        ImageViewServices::Install(&services_);
        EXPECT_TRUE(frame_.Create(nullptr, RECT{0, 0, 500, 300}, "frame", false));
        EXPECT_TRUE(view_->Create(&frame_, RECT{0, 0, 500, 300}, "view", true));
        // Lets the frame size the view and route commands to it.
        frame_.SetActiveView(view_.get());
    }
    ~TovrikViewTest() override {
        // The view goes while the services are still installed, because its end reports to them.
        // If the test has already dropped the view, this does nothing.
        view_.reset();
        ImageViewServices::Install(nullptr);
    }

    // Gives the view new fields made from the definition. Field pointers taken from the view
    // before a second call must be looked up again.
    void Define() { view_->SetScreenDefinition(server_.definition.get(), nullptr); }
    // The default stamp is what the journal lines "manual stamp 77" come from. The message is a
    // temporary that dies at the end of the statement, so the view has to take over what it needs
    // during the call.
    void Full(int32_t sequence, int32_t stamp = 77) {
        view_->OnFullUpdate(server_.Update(ImageUpdateMessage::kFullUpdate, sequence, stamp).get());
    }
    // The price is changed first so that the update has something to carry. The sequence must be
    // one above the view's last one to be applied.
    void Incremental(int32_t sequence, double price) {
        server_.SetPrice(price);
        view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, sequence, 77).get());
    }
    // Reads the view's copy of the price, not the server's.
    double Price() const { return view_->GetImageFields()->FindField(kPriceField)->GetDoubleValue(); }
    // Looks in the list on display, which is the request status list while that is up and the
    // image's own fields otherwise.
    BaseField* Shown(int32_t id) const { return view_->GetDisplayFieldList()->FindField(id); }
    // Counts lines that are equal as a whole, so "full update" does not match a longer line
    // containing it.
    size_t Count(const std::string& line) const {
        return static_cast<size_t>(std::count(services_.journal.begin(), services_.journal.end(), line));
    }
    // A frame-mode field on an image of the given height, as the server describes it.
    BaseField* DescribeFrameMode(int height) {
        BaseField* mode = BaseField::Create(FT_STRING, TovrikView::kFrameModeField, &server_.fields);
        mode->SetRect(10, 50, 100, 16);
        // The root's rectangle gives the image its size, and its height decides what the view does
        // with the frame mode: 900 leads to scrolling, 800 to scaling.
        server_.fields.GetRootField().SetRect(0, 0, 300, height);
        server_.Describe();
        return mode;
    }
    // The server signals the frame mode anew.
    void SignalFrameMode(BaseField& mode, const char* value) {
        // The error state is the signal that makes the view act on the field; the view sets its
        // own copy back to normal afterwards. The sequence is fixed at 2, so a Full(1) has to come
        // before.
        mode.SetStringValue(value);
        mode.SetState(BaseField::kStateError);
        view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 2, 77).get());
    }
    // Calls the timer manager directly, so delays pass without waiting for the clock. The manager
    // is one shared instance, and its ticks reach the timers of whatever views exist.
    static void Tick(int ticks) {
        for (int i = 0; i < ticks; ++i)
            TimerManagerWindow::Instance().OnTick();
    }

    FakeServices services_;
    ServerImage server_;
    ClosingFrame frame_;
    // Built before the constructor's body runs, and so before the services are installed; its
    // window is created only afterwards. Being declared last, it would also go before the frame
    // that holds it.
    std::unique_ptr<TovrikView> view_ = std::make_unique<TovrikView>();
};

// Tab and Shift+Tab move a live screen's focus mark through its fields, as the window system hands
// them over (Shift read from the key being handled), and leave the keyboard on the screen.
TEST_F(TovrikViewTest, TabAndShiftTabMoveTheFocusMarkAndKeepTheKeyboard) {
    using platform::ScriptedInput;
    Define();
    Full(0);
    for (int32_t id : {kPriceField, kNoteField})
        Shown(id)->SetEnabled(true);
    frame_.ShowWindow(true);
    frame_.SetActiveWindow();
    view_->SetFocus();
    // Activation and focus may still be in the queue, so it is run before the check. If the view
    // did not get the keyboard, the key presses below would prove nothing.
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(platform::Window::GetFocus(), view_.get()) << "the screen took no keyboard";
    FieldList& list = *view_->GetDisplayFieldList();
    list.BeginFocusMode(nullptr);
    // The mark is placed by hand so that the first Tab starts from a known field: price to note
    // with Tab, note back to price with Shift+Tab.
    ASSERT_TRUE(list.SetFocusField(Shown(kPriceField)));

    ScriptedInput::PressKeyAsWindowSystem(*view_, platform::VK_TAB, 0);
    EXPECT_EQ(list.GetFocusField(), Shown(kNoteField));
    // The focus mark belongs to the field list and the keyboard to the window, so both are checked
    // after each key. Moving the first must not give away the second.
    EXPECT_EQ(platform::Window::GetFocus(), view_.get());
    ScriptedInput::PressKeyAsWindowSystem(*view_, platform::VK_TAB, ScriptedInput::kShift);
    EXPECT_EQ(list.GetFocusField(), Shown(kPriceField));
    EXPECT_EQ(platform::Window::GetFocus(), view_.get());
}

// The server already holds 1.5 and "open" when the definition is made, yet the view must show
// blanks until a full update has really arrived.
TEST_F(TovrikViewTest, FieldsAreBlankUntilTheFirstFullUpdate) {
    Define();
    FieldList* fields = view_->GetImageFields();
    ASSERT_NE(fields, nullptr);
    // With no request status showing, the list on display is the image's own list and not a copy,
    // hence the comparison of pointers.
    EXPECT_EQ(view_->GetDisplayFieldList(), fields);
    ASSERT_EQ(fields->GetFieldCount(), 2);
    EXPECT_EQ(fields->GetFieldAt(0)->GetState(), BaseField::kStateBlank);
    EXPECT_EQ(fields->GetFieldAt(1)->GetState(), BaseField::kStateBlank);
    Full(0);
    EXPECT_EQ(fields->FindField(kPriceField)->GetState(), BaseField::kStateNormal);
    EXPECT_DOUBLE_EQ(Price(), 1.5);
    EXPECT_STREQ(fields->FindField(kNoteField)->GetStringValue(), "open");
    EXPECT_FALSE(view_->IsFirstUpdatePending());
}

// A view counting the field rectangles it is asked to repaint.
class CountingView final : public TovrikView {
public:
    // A null rectangle stands for the whole view and is not counted. The base is called in both
    // cases, so repainting goes on as usual.
    void InvalidateArea(const RECT* rect) override {
        if (rect)
            ++fieldAreas;
        TovrikView::InvalidateArea(rect);
    }
    int fieldAreas = 0;
};

// Every field of a full update may change: the view is repainted once as a whole, not field by
// field, while an incremental update repaints the fields it changed.
TEST_F(TovrikViewTest, AFullUpdateInvalidatesTheViewOnceNotFieldByField) {
    // The fixture's plain view is destroyed before its replacement is created in the same frame.
    view_.reset();
    auto counting = std::make_unique<CountingView>();
    // The reference stays good when the pointer moves into view_, since the object itself does not
    // move.
    CountingView& view = *counting;
    view_ = std::move(counting);
    ASSERT_TRUE(view_->Create(&frame_, RECT{0, 0, 500, 300}, "view", true));
    frame_.SetActiveView(view_.get());
    Define();
    Full(0);
    // The definition and the first full update may have repainted fields already; counting starts
    // here.
    view.fieldAreas = 0;
    server_.SetPrice(2.5);
    server_.fields.FindField(kNoteField)->SetStringValue("closed");
    Full(1);
    EXPECT_DOUBLE_EQ(Price(), 2.5);
    EXPECT_EQ(view.fieldAreas, 0);
    Incremental(2, 3.5);
    EXPECT_DOUBLE_EQ(Price(), 3.5);
    // At least one and not exactly one, as a changed field may be repainted in more than one
    // piece.
    EXPECT_GE(view.fieldAreas, 1);
}

// A trace of the sequence: the view stands at 6, takes 7 and 8, then gets 10 where 9 was due. That
// update and 11 after it are left out, and the request made at 10 is not repeated at 11.
TEST_F(TovrikViewTest, AGapAsksForOneFullUpdateAndNothingLoadsUntilItArrives) {
    Define();
    Full(6);
    Incremental(7, 2.0);
    Incremental(8, 3.0);
    EXPECT_DOUBLE_EQ(Price(), 3.0);
    Incremental(10, 4.0);
    Incremental(11, 5.0);
    EXPECT_DOUBLE_EQ(Price(), 3.0);
    EXPECT_EQ(view_->GetUpdateSequence(), 8);
    EXPECT_EQ(Count("full update"), 1u);
    EXPECT_TRUE(view_->IsFullUpdateRequested());

    // The full update resumes at any sequence; the next in order applies again.
    Full(40, 90);
    // The 5.0 went out with the refused update 11. It shows now because the full update carries
    // the server's present values.
    EXPECT_DOUBLE_EQ(Price(), 5.0);
    EXPECT_FALSE(view_->IsFullUpdateRequested());
    Incremental(41, 6.0);
    EXPECT_DOUBLE_EQ(Price(), 6.0);
    // The full update brought stamp 90 and the incremental one after it 77, so the view keeps the
    // stamp of the last update applied, whichever kind it was.
    EXPECT_EQ(view_->GetUpdateStamp(), 77);
    EXPECT_EQ(Count("full update"), 1u);
}

// An update whose records are not whole (here the end mark is missing) is refused as a whole: no
// field takes a value of it, the sequence stays, a full update is asked for and the log says which
// image it was.
TEST_F(TovrikViewTest, AMalformedIncrementalUpdateIsRefusedWholeAndAFullUpdateAskedFor) {
    Define();
    Full(6);
    testing::RecordingLogSink log;
    server_.SetPrice(2.0);
    server_.fields.FindField(kNoteField)->SetStringValue("closed");
    // The records are written to a buffer of their own first, so that their end can be looked at
    // and cut off before they go into a message.
    BufferStream records(0, true);
    server_.peers->StoreAll(&records, nullptr);
    ASSERT_GE(records.GetSize(), 2);
    // The last two bytes are checked before they are cut. If the record format changes its ending,
    // the test stops here and does not cut off something else.
    ASSERT_EQ(records.GetBuffer()[records.GetSize() - 2], 0xF8);
    ASSERT_EQ(records.GetBuffer()[records.GetSize() - 1], 0xFF);
    ImageUpdateMessage update(ImageUpdateMessage::kIncrementalUpdate, GuidString(0));
    {
        MemberwisePack pack(&update);
        pack.WriteInt(7);
        pack.WriteInt(77);
    }
    // The sequence 7 in the header is the one due, so the refusal can only come from the shortened
    // records.
    update.Write(records.GetBuffer(), records.GetSize() - 2);
    update.Pack();

    view_->OnIncrementalUpdate(&update);

    // The price record comes whole and in front of the cut, and still must not be applied.
    EXPECT_DOUBLE_EQ(Price(), 1.5);
    EXPECT_STREQ(view_->GetImageFields()->FindField(kNoteField)->GetStringValue(), "open");
    EXPECT_EQ(view_->GetUpdateSequence(), 6);
    EXPECT_EQ(Count("full update"), 1u);
    EXPECT_TRUE(view_->IsFullUpdateRequested());
    EXPECT_EQ(log.Count("Image update refused: a malformed incremental update of image"), 1u);

    // The full update brings the image back, and the sequence goes on from it.
    Full(20);
    // The server's price has been 2.0 since before the refused update, so the full update now
    // brings it.
    EXPECT_DOUBLE_EQ(Price(), 2.0);
    Incremental(21, 3.0);
    EXPECT_DOUBLE_EQ(Price(), 3.0);
}

// An update from a server whose note is a number where its text belongs: the note's record is
// left out and the price is applied, the sequence moves on, the frame shows the image stale, a full
// update is asked for and the log says which field it was.
std::unique_ptr<ImageUpdateMessage> MistypedUpdate(int32_t command, int32_t sequence, double price) {
    FieldList wrong{1};
    // The ids are those of the view's fields and only the note's type differs, so the price record
    // can still be applied.
    BaseField::Create(FT_DOUBLE, kPriceField, &wrong)->SetDoubleValue(price);
    BaseField::Create(FT_DOUBLE, kNoteField, &wrong)->SetDoubleValue(9.5);
    // Declared after the list it is built over and therefore destroyed before it.
    std::unique_ptr<FieldIOPeerList> peers = NetworkIOPeerCreator().CreatePeerList(&wrong);
    auto update = std::make_unique<ImageUpdateMessage>(command, GuidString(0));
    {
        MemberwisePack pack(update.get());
        pack.WriteInt(sequence);
        pack.WriteInt(77);
    }
    // Both kinds are built the same way apart from this mark, so the test can run the same checks
    // on either.
    peers->SetFullImage(command == ImageUpdateMessage::kFullUpdate);
    EXPECT_TRUE(peers->StoreAll(update.get(), nullptr));
    update->Pack();
    return update;
}

TEST_F(TovrikViewTest, AValueOfTheWrongTypeLeavesOutItsFieldAppliesTheRestAndMarksTheImageStale) {
    for (const int32_t command : {ImageUpdateMessage::kIncrementalUpdate, ImageUpdateMessage::kFullUpdate}) {
        SCOPED_TRACE(command);
        // The new view is made before the assignment destroys the old one, whose end writes to the
        // journal. That is why the journal is cleared after this line and not before.
        view_ = std::make_unique<TovrikView>();
        services_.journal.clear();
        ASSERT_TRUE(view_->Create(&frame_, RECT{0, 0, 500, 300}, "view", true));
        frame_.SetActiveView(view_.get());
        // The frame is shared by both rounds, so its mark is set back by hand.
        frame_.staleMark = false;
        Define();
        Full(6);
        testing::RecordingLogSink log;

        if (command == ImageUpdateMessage::kFullUpdate)
            view_->OnFullUpdate(MistypedUpdate(command, 7, 2.0).get());
        else
            view_->OnIncrementalUpdate(MistypedUpdate(command, 7, 2.0).get());

        // Both records came in one message: the price of 2.0 is taken and the note of 9.5 left
        // out, so the note keeps its text.
        EXPECT_DOUBLE_EQ(Price(), 2.0);
        EXPECT_STREQ(view_->GetImageFields()->FindField(kNoteField)->GetStringValue(), "open");
        EXPECT_EQ(view_->GetUpdateSequence(), 7);
        EXPECT_TRUE(frame_.staleMark);
        EXPECT_TRUE(view_->IsRefusedUpdateShown());
        // After a refused incremental update the request goes out at once. After a refused full
        // update none goes out yet: asking again waits for the timer, which this test does not
        // tick.
        EXPECT_EQ(Count("full update"), command == ImageUpdateMessage::kFullUpdate ? 0u : 1u);
        EXPECT_EQ(log.Count(std::string("Image update refused: a malformed ") +
                            (command == ImageUpdateMessage::kFullUpdate ? "full" : "incremental") +
                            " update of image"),
                  1u);
        EXPECT_EQ(log.Count("at field 11; 1 record was left out and the others applied, the sequence is 7"), 1u);

        // The updates that follow apply; a full update that applies whole takes the mark away.
        Incremental(8, 3.0);
        EXPECT_DOUBLE_EQ(Price(), 3.0);
        EXPECT_TRUE(frame_.staleMark);
        Full(20);
        EXPECT_FALSE(frame_.staleMark);
        EXPECT_FALSE(view_->IsRefusedUpdateShown());
        Incremental(21, 4.0);
        EXPECT_DOUBLE_EQ(Price(), 4.0);
    }
}

// Full updates that keep failing are asked for one at a time, again after a delay that doubles:
// gaps meanwhile ask nothing more, and the image stays marked stale.
TEST_F(TovrikViewTest, AFullUpdateThatKeepsFailingIsAskedForAgainAfterAGrowingDelay) {
    Define();
    Full(6);
    // The first failure asks for nothing at once. It marks the image stale and starts the first
    // wait, of 10 ticks.
    view_->OnFullUpdate(MistypedUpdate(ImageUpdateMessage::kFullUpdate, 7, 2.0).get());
    EXPECT_TRUE(frame_.staleMark);
    EXPECT_EQ(Count("full update"), 0u);
    // Ten gaps ask nothing while the retry waits.
    for (int32_t sequence = 20; sequence < 30; ++sequence)
        Incremental(sequence, 3.0);
    EXPECT_EQ(Count("full update"), 0u);
    const int waits[] = {10, 20, 40, 80};
    size_t asked = 0;
    // For the first wait, 9 ticks ask nothing and the tenth asks once. The failing answer then
    // starts a wait of 20, and so on to 80, which makes four requests in 150 ticks.
    for (const int wait : waits) {
        Tick(wait - 1);
        EXPECT_EQ(Count("full update"), asked) << wait;
        Tick(1);
        EXPECT_EQ(Count("full update"), ++asked) << wait;
        EXPECT_TRUE(view_->IsFullUpdateRequested());
        // The answers carry the sequences 31 to 34, so none of them can be taken for a repeat of
        // an earlier one.
        view_->OnFullUpdate(MistypedUpdate(ImageUpdateMessage::kFullUpdate, 30 + static_cast<int32_t>(asked), 2.0).get());
        EXPECT_TRUE(frame_.staleMark);
    }
    // Applied whole, the asking ends, and the next gap asks at once.
    Full(50);
    EXPECT_FALSE(frame_.staleMark);
    // Longer than the 160 ticks the next doubled wait would have been, so a retry still running
    // would show up here.
    Tick(200);
    EXPECT_EQ(Count("full update"), asked);
    // Sequence 51 was due, so this is a gap. It asks without any wait because the delay ended with
    // the full update that applied whole.
    Incremental(52, 4.0);
    EXPECT_EQ(Count("full update"), asked + 1);
}

TEST_F(TovrikViewTest, ARepeatedFullUpdateIsIgnoredUnlessOneWasAskedFor) {
    Define();
    Full(5);
    // The new price makes the difference visible: had the repeat with sequence 5 been applied, the
    // view would show 9.0.
    server_.SetPrice(9.0);
    Full(5);
    EXPECT_DOUBLE_EQ(Price(), 1.5);
    // Sequence 0 always applies.
    Full(0);
    EXPECT_DOUBLE_EQ(Price(), 9.0);
    // A short body is dropped.
    ImageUpdateMessage empty(ImageUpdateMessage::kFullUpdate, GuidString(0));
    empty.Pack();
    view_->OnFullUpdate(&empty);
    view_->OnIncrementalUpdate(&empty);
    EXPECT_EQ(view_->GetUpdateSequence(), 0);
    EXPECT_TRUE(services_.journal.empty());
}

TEST_F(TovrikViewTest, AnEditSendsItsChangesAfterTheStampUnlessTheImageIsLocked) {
    Define();
    Full(3, 1234);
    BaseField* price = view_->GetImageFields()->FindField(kPriceField);
    price->SetDoubleValue(2.25);
    // Called directly, as if a control had reported the user's edit.
    view_->OnFieldEvent(price);
    EXPECT_EQ(services_.journal, std::vector<std::string>{"manual stamp 1234"});
    // The field is marked as changed here by hand, in addition to the request having gone out.
    EXPECT_EQ(price->GetManual(), BaseField::kManualLocal);

    services_.journal.clear();
    // The same edit on a locked image must not reach the services; the empty journal proves that
    // nothing was sent.
    view_->SetLocked(true);
    price->SetDoubleValue(2.5);
    view_->OnFieldEvent(price);
    EXPECT_TRUE(services_.journal.empty());
}

TEST_F(TovrikViewTest, AFailedTakeCountsBackAndShowsTheBox) {
    Define();
    // Stands for the request being sent. The failed reply below has to take the count from 1 back
    // to 0, or the view would go on waiting for an answer.
    view_->CountOwnershipRequest(true);
    services_.outcome = {kFailed, "Image owned by ops"};
    view_->OnTakeOwnershipDone(nullptr);
    EXPECT_EQ(view_->GetOwnershipRequestCount(), 0);
    EXPECT_FALSE(view_->IsOwned());
    // The box is checked after the queue has run, since the reply handler need not show it itself.
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(services_.journal, std::vector<std::string>{"box Ownership Request: Image owned by ops"});
}

TEST_F(TovrikViewTest, AListUpdateNamingTheUserDuringATakeWaitsForTheReply) {
    Define();
    view_->CountOwnershipRequest(true);
    // The row's owner is "TRADER" and the user's name "trader": the view still takes them for the
    // same person, so it is not locked.
    services_.active = ImageViewServices::ActiveImageRow{"TRADER", 1, "info", 7, "t"};
    view_->OnOwnerChanged(view_->GetImageGuid());
    EXPECT_FALSE(view_->IsOwned());
    EXPECT_FALSE(view_->IsLocked());
    // While the take is counted as under way, the title carries no owner mark at all. The "(+)"
    // appears only with the successful reply.
    EXPECT_EQ(view_->GetTitle(), "Quotes t:7");

    services_.outcome = {kSucceeded, ""};
    view_->OnTakeOwnershipDone(nullptr);
    EXPECT_TRUE(view_->IsOwned());
    EXPECT_EQ(view_->GetTitle(), "(+) Quotes t:7");

    // A release that did not fail gives the ownership up; another owner locks the view.
    view_->CountReleaseRequest(true);
    view_->OnReleaseOwnershipDone(nullptr);
    EXPECT_FALSE(view_->IsOwned());
    // An owner other than the user locks the view, and the name goes into the title in the place
    // of the user's own mark.
    services_.active->ownerName = "ops";
    view_->OnOwnerChanged(view_->GetImageGuid());
    EXPECT_TRUE(view_->IsLocked());
    EXPECT_EQ(view_->GetTitle(), "(ops) Quotes t:7");
}

TEST_F(TovrikViewTest, RequestStatusRowsAndFooterStandWhereTheyShould) {
    Define();
    // Asks for a list of three rows: two headings, a name and a state for each request, and a
    // footer with a message and a button, ten fields in all.
    view_->ShowRequestStatus(3);
    ASSERT_TRUE(view_->IsStatusShown());
    FieldList* status = view_->GetDisplayFieldList();
    // The status has a field list of its own, which takes the place of the image's list on display
    // while it is up.
    ASSERT_NE(status, view_->GetImageFields());
    struct Place {
        int32_t id;
        int32_t type;
        RECT rect;
    };
    // Row n stands at 10 + 20n, so row 3 starts at 70, and the footer follows at 100. The ids are
    // 100 plus the row for names, 200 plus the row for states, and 300 and 400 for the footer.
    const Place places[] = {
        {100, FT_CAPTION, {10, 10, 315, 26}},   {200, FT_CAPTION, {320, 10, 420, 26}},
        {101, FT_STRING, {10, 30, 315, 46}},    {201, FT_LIST, {320, 30, 420, 46}},
        {102, FT_STRING, {10, 50, 315, 66}},    {202, FT_LIST, {320, 50, 420, 66}},
        {103, FT_STRING, {10, 70, 315, 86}},    {203, FT_LIST, {320, 70, 420, 86}},
        {300, FT_CAPTION, {10, 100, 315, 122}}, {400, FT_PUSHBUTTON, {320, 100, 420, 122}},
    };
    EXPECT_EQ(status->GetFieldCount(), static_cast<int>(std::size(places)));
    for (const Place& place : places) {
        SCOPED_TRACE(place.id);
        BaseField* field = status->FindField(place.id);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetType(), place.type);
        EXPECT_EQ(field->GetRect(), place.rect);
    }
    EXPECT_EQ(Shown(100)->GetTitle(), "Request");
    EXPECT_EQ(Shown(400)->GetTitle(), "Cancel");

    // Requests are counted from 0 but their fields from row 1, so request 0 shows in the fields
    // 101 and 201.
    view_->SetRequestName(0, "Load Screen Definition");
    view_->SetRequestStatus(0, 2, nullptr);
    view_->SetRequestName(1, "Create Application");
    view_->SetRequestStatus(1, 3, "Screen not available");
    EXPECT_STREQ(Shown(101)->GetStringValue(), "Load Screen Definition");
    EXPECT_EQ(Shown(201)->GetIntValue(), 2);
    EXPECT_EQ(Shown(202)->GetIntValue(), 3);
    EXPECT_EQ(Shown(300)->GetTitle(), "Screen not available");
    // A successful end leaves both the message of the failed row and the button as they are; only
    // a failed end replaces the text and turns Cancel into Close.
    view_->EndRequestStatus(kSucceeded, "ignored");
    EXPECT_EQ(Shown(300)->GetTitle(), "Screen not available");
    EXPECT_EQ(Shown(400)->GetTitle(), "Cancel");
    view_->EndRequestStatus(kFailed, "Create Application failed");
    EXPECT_EQ(Shown(300)->GetTitle(), "Create Application failed");
    EXPECT_EQ(Shown(400)->GetTitle(), "Close");
    EXPECT_TRUE(view_->IsStatusShown());

    // Closing waits until the list has been readable for 200 ticks.
    view_->CloseView();
    // One tick short of the delay the frame must not have been asked to close, even with the queue
    // run. The next tick makes the difference.
    Tick(TovrikView::kCloseDelayTicks - 1);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(frame_.closes, 0);
    Tick(1);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(frame_.closes, 1);

    // The view goes with its open unfinished: its requests are dropped, not the image released.
    view_.reset();
    EXPECT_EQ(services_.journal, (std::vector<std::string>{"forget", "drop"}));
}

TEST_F(TovrikViewTest, StatusRowsChangeNothingOnceTheListIsDown) {
    Define();
    view_->ShowInterfaceLoadStatus();
    EXPECT_EQ(Shown(100)->GetTitle(), "Loading Interface File Status");
    // The list's fields can still be read after the end, as the state value 1 shows, although the
    // status no longer counts as shown.
    view_->EndInterfaceLoadStatus(true);
    EXPECT_EQ(Shown(200)->GetIntValue(), 1);
    EXPECT_FALSE(view_->IsStatusShown());
    // A late report finds no status being shown and must change nothing; in particular no footer
    // field 300 may turn up in the list on display.
    view_->SetRequestStatus(0, 3, "late");
    EXPECT_EQ(view_->GetDisplayFieldList()->FindField(300), nullptr);

    // The definition that follows shows the image again.
    Define();
    EXPECT_EQ(view_->GetDisplayFieldList(), view_->GetImageFields());
    // No status list is up any more, so the close needs no ticks, just the queue.
    view_->CloseView();
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(frame_.closes, 1);
    view_.reset();
    EXPECT_EQ(services_.journal, (std::vector<std::string>{"forget", "release"}));
}

TEST_F(TovrikViewTest, AFailedEditWaitsForThePopupEditorThenAsksForTheServersValues) {
    Define();
    Full(1);
    // A plain window plays the popup editor. It is a local and goes before the view does, so it is
    // taken out of the field list again below.
    platform::Window editor;
    ASSERT_TRUE(editor.Create(nullptr, RECT{0, 0, 10, 10}, "editor", false));
    view_->GetDisplayFieldList()->SetActiveWidget(&editor);
    services_.outcome = {kFailed, "Price <b>limit</b>"};
    view_->OnUpdateRequestDone(nullptr);
    platform::GuiApplication::ProcessPendingMessages();
    // Neither the queue nor the ticks may bring up the box while an editor is active, as it would
    // interrupt the user's typing.
    Tick(3);
    EXPECT_TRUE(services_.journal.empty());

    view_->GetDisplayFieldList()->SetActiveWidget(nullptr);
    // One tick after the editor is gone the box appears with its markup as plain characters, and
    // the request for the server's values comes after the box.
    Tick(1);
    EXPECT_EQ(services_.journal,
              (std::vector<std::string>{"box Update Request: Price <b>limit</b>", "full update"}));
    EXPECT_TRUE(view_->IsFullUpdateRequested());
}

// The user quits, or the server ends the image, while the box of a failed edit is up: the view
// goes in the box's loop, and neither the edit's call chain nor the box's end reaches it again.
TEST_F(TovrikViewTest, AViewThatGoesWhileTheBoxOfAFailedEditIsUpIsNotReachedAgain) {
    Define();
    Full(1);
    services_.outcome = {kFailed, "Market closed"};
    // The view is destroyed from inside its own box. Whatever the box returns to must not use the
    // view's members again.
    services_.whileBoxIsUp = [this] { view_.reset(); };
    view_->OnUpdateRequestDone(nullptr);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(view_, nullptr);
    // No "full update" line follows the box here, unlike in the test before: the request that
    // comes after a box is not made for a view that has gone.
    EXPECT_EQ(services_.journal, (std::vector<std::string>{"box Update Request: Market closed", "forget", "release"}));
}

TEST_F(TovrikViewTest, TheMessageFieldOfAnUpdateShowsItsTextCaptionedWithTheTitle) {
    BaseField* message = BaseField::Create(FT_STRING, TovrikView::kMessageField, &server_.fields);
    message->SetRect(10, 50, 100, 16);
    server_.Describe();
    Define();
    services_.active = ImageViewServices::ActiveImageRow{"", 1, "info", 7, "t"};
    // Takes the row just set into the title, which then serves as the caption of the box.
    view_->RefreshCaption();
    Full(1);
    message->SetStringValue("Market closed");
    message->SetState(BaseField::kStateError);
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 2, 77).get());
    // The view takes the signal back on its own copy as soon as it has acted on it, before the box
    // is even shown.
    EXPECT_EQ(view_->GetImageFields()->FindField(TovrikView::kMessageField)->GetState(), BaseField::kStateNormal);
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(services_.journal, std::vector<std::string>{"box Quotes t:7: Market closed"});
}

// A server repeating the same message in update after update gets one box, not a stack of them;
// what was dropped is logged. Another text still gets its own box.
TEST_F(TovrikViewTest, AFloodOfTheSameMessageShowsOneBox) {
    BaseField* message = BaseField::Create(FT_STRING, TovrikView::kMessageField, &server_.fields);
    message->SetRect(10, 50, 100, 16);
    server_.Describe();
    Define();
    services_.active = ImageViewServices::ActiveImageRow{"", 1, "info", 7, "t"};
    view_->RefreshCaption();
    Full(1);
    testing::RecordingLogSink log;
    // 300 updates, with the sequences 2 to 301, all arrive before the queue is run. The first box
    // is still waiting while the other 299 come in, and those are the ones dropped.
    for (int32_t sequence = 2; sequence < 302; ++sequence) {
        message->SetStringValue("Market closed");
        message->SetState(BaseField::kStateError);
        view_->OnIncrementalUpdate(
            server_.Update(ImageUpdateMessage::kIncrementalUpdate, sequence, 77).get());
    }
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(services_.journal, std::vector<std::string>{"box Quotes t:7: Market closed"});
    EXPECT_EQ(log.Count("Message box dropped: the same text is about to be shown"), 299u);

    message->SetStringValue("Market open");
    message->SetState(BaseField::kStateError);
    // Another text in sequence 302, sent after the first box was shown, has to bring the second
    // journal line.
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 302, 77).get());
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_EQ(services_.journal.size(), 2u);
}

TEST_F(TovrikViewTest, CommandListsOpenAndCreateApplicationsOrSayWhatWentWrong) {
    // The rows hold the command, the screen id, the version and then the values. The journal is
    // the full list of lines expected, so an empty one means that the command quietly does
    // nothing.
    struct Case {
        const char* rows;
        bool opens;
        std::vector<std::string> journal;
    };
    // An open without values or with id 0 is passed over silently, whereas a create with id 0
    // brings a box. From "OpenApp|42|1|Desk=5|Book=7" the services get 42, 1 and "Desk=5|Book=7",
    // with the separator between the values kept.
    const Case cases[] = {
        {"OpenApp|42|1", true, {}},
        {"OpenApp|42|1|Desk=5|Book=7", true, {"open 42:1 Desk=5|Book=7"}},
        {"OpenApp|0|1|Desk=5", true, {}},
        {"OpenApp|42|1|Desk=5", false,
         {"open 42:1 Desk=5", "box Command Error: Failed to Open or Create Application. sid: 42, version: 1"}},
        {"CreateApp|42|2|Desk=5", true, {"create 42:2 Desk=5"}},
        {"CreateApp|0|3|Desk=5", true, {"box Command Error: Invalid sid or version. sid: 0, version: 3"}},
        {"CreateApp|42|2|Desk=5", false,
         {"create 42:2 Desk=5", "box Command Error: Failed to Create Application. sid: 42, version: 2"}},
        {"Bogus|42|2|Desk=5", true, {"box Command Error: Invalid Command: Bogus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        services_.journal.clear();
        services_.opens = c.opens;
        // No definition has been given to the view, so commands run without an image.
        view_->ExecuteCommand(StringMapping(c.rows));
        EXPECT_EQ(services_.journal, c.journal);
    }
}

TEST_F(TovrikViewTest, TheFrameModeFieldScrollsATallImageInACappedFrame) {
    BaseField* mode = DescribeFrameMode(900);
    // Lower than both the image and the cap, so the height checked below must come from the view
    // making the frame taller.
    frame_.MoveWindow(RECT{0, 0, 300, 400});
    Define();
    Full(1);
    frame_.displayFlag = true;
    SignalFrameMode(*mode, "scroll");
    EXPECT_FALSE(frame_.displayFlag);
    EXPECT_EQ(frame_.GetWindowRect().Height(), TovrikView::kMaxFittedHeight);
    EXPECT_EQ(view_->GetImageFields()->FindField(TovrikView::kFrameModeField)->GetState(), BaseField::kStateNormal);
}

// Capped while maximised, the frame keeps its own place and width to be restored to, not the screen's.
TEST_F(TovrikViewTest, AMaximisedFrameIsCappedAtThePlaceItIsRestoredTo) {
    BaseField* mode = DescribeFrameMode(900);
    frame_.MoveWindow(RECT{40, 60, 340, 460});
    // The frame must be placed before it is maximized, since that place is the one it is restored
    // to.
    frame_.ShowWindow(true);
    platform::ShowMaximized(frame_);
    // The window system gives the frame the screen's size.
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_TRUE(frame_.IsZoomed());
    Define();
    Full(1);
    frame_.displayFlag = true;
    SignalFrameMode(*mode, "scroll");
    EXPECT_TRUE(frame_.IsZoomed());
    // Left, top and width stay those of the earlier placement, and only the height goes from 400
    // to the cap.
    EXPECT_EQ(frame_.GetNormalWindowRect(), (RECT{40, 60, 340, 60 + TovrikView::kMaxFittedHeight}));
}

TEST_F(TovrikViewTest, TheFrameModeFieldScalesAnImageOfOrdinaryHeight) {
    BaseField* mode = DescribeFrameMode(800);
    Define();
    frame_.displayFlag = false;
    // Here the full update itself carries the signal, so the view must act on it there as well as
    // in an incremental update.
    mode->SetState(BaseField::kStateError);
    Full(1);
    EXPECT_TRUE(frame_.displayFlag);

    // The user's own choice of mode stays.
    view_->MarkFrameModeChanged();
    frame_.displayFlag = false;
    SignalFrameMode(*mode, "again");
    EXPECT_FALSE(frame_.displayFlag);
}

TEST_F(TovrikViewTest, TheTitleFieldRetitlesTheImageAndAsksForAttention) {
    BaseField* title = BaseField::Create(FT_STRING, TovrikView::kTitleField, &server_.fields);
    title->SetRect(10, 50, 100, 16);
    server_.Describe();
    Define();
    Full(1);
    title->SetStringValue("Fill received");
    title->SetState(BaseField::kStateError);
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 2, 77).get());
    EXPECT_EQ(frame_.title, "Fill received");
    EXPECT_EQ(view_->GetTitle(), "Fill received");
    // Counted and not just noted, so that asking for attention twice for one update would fail.
    EXPECT_EQ(frame_.attention, 1);
}

TEST_F(TovrikViewTest, OnlyValuesThatDifferFromTheDefinitionAreWrittenForARestore) {
    NetworkStream none;
    // Without a definition there is nothing to compare with, and the call says so by returning
    // false.
    EXPECT_FALSE(view_->WriteChangedFields(none));
    Define();
    NetworkStream unchanged;
    // Gives the size of a stream without changed values, against which the one written later is
    // measured.
    ASSERT_TRUE(view_->WriteChangedFields(unchanged));
    // The definition was made with 1.5, so a price of 8.5 differs from it and has to be written.
    server_.SetPrice(8.5);
    Full(1);
    NetworkStream changed;
    ASSERT_TRUE(view_->WriteChangedFields(changed));
    EXPECT_GT(changed.GetSize(), unchanged.GetSize());
    EXPECT_EQ(view_->GetImageName(), view_->GetImageGuid().GetText());
}

TEST_F(TovrikViewTest, AFieldNeedingARightTheUserLacksIsDisabled) {
    // The price needs right 1 (bits 3 to 5), the note right 2.
    server_.definition->SetInt(kPriceField, TovrikView::kRightsProperty, 1 << 3);
    server_.definition->SetInt(kNoteField, TovrikView::kRightsProperty, 2 << 3);
    // With 8 and 16 in the rights property, bits 3 to 5 hold 1 for the price and 2 for the note.
    // Bit 14 in the user's rights grants the first and not the second.
    services_.userRights = 1 << 14;
    Define();
    BaseField* price = view_->GetImageFields()->FindField(kPriceField);
    BaseField* note = view_->GetImageFields()->FindField(kNoteField);
    EXPECT_TRUE(price->IsEnabled());
    EXPECT_FALSE(note->IsEnabled());
    // The view changes its own definition as well as the field. The fallback of 1 differs from the
    // expected 0, so an absent property could not pass for a disabled field.
    EXPECT_EQ(view_->GetDefinition()->GetIntOr(kNoteField, TovrikView::kEnabledProperty, 1), 0);
    EXPECT_EQ(view_->GetDefinition()->GetIntOr(kNoteField, TovrikView::kHeightProperty, 0), note->GetHeight() - 2);
    EXPECT_EQ(view_->GetDefinition()->GetIntOr(kPriceField, TovrikView::kEnabledProperty, 1), 1);
}

TEST_F(TovrikViewTest, StaleImagesAreMarkedUntilTheNextFullUpdate) {
    Define();
    Full(4);
    view_->SetStale(true);
    EXPECT_TRUE(frame_.staleMark);
    EXPECT_TRUE(view_->IsStale());
    // Sets the sequence back to 0, after which the next full update applies and clears the mark.
    view_->MarkStaleAndResetSequence();
    EXPECT_EQ(view_->GetUpdateSequence(), 0);
    Full(1);
    EXPECT_FALSE(frame_.staleMark);
}

TEST_F(TovrikViewTest, AKeyGoesToTheKeyFieldAsOneManualUpdateWhenTheImageHasOne) {
    Define();
    Full(1);
    // Without a key code field in the image the key is simply not sent to the server.
    view_->SendMessage(platform::WM_KEYDOWN, 'A', 0);
    EXPECT_TRUE(services_.journal.empty());

    BaseField::Create(FT_INTEGER, TovrikView::kKeyCodeField, &server_.fields)->SetRect(10, 50, 40, 16);
    server_.Describe();
    // The image needs the new field in its definition too, so it is defined and filled again
    // before the second key press.
    Define();
    Full(2);
    view_->SendMessage(platform::WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(view_->GetImageFields()->FindField(TovrikView::kKeyCodeField)->GetIntValue(), 'A');
    EXPECT_EQ(services_.journal, std::vector<std::string>{"manual stamp 77"});
}

TEST_F(TovrikViewTest, ADoubleClickOnALockedImageReachesNoField) {
    Define();
    Full(1);
    view_->SetLocked(true);
    // The point lies inside the price, which covers 10,10 to 110,26. On an unlocked image an
    // editor could open there, so the lock is what the two checks below depend on.
    view_->SendMessage(platform::WM_LBUTTONDBLCLK, platform::MK_LBUTTON, platform::MakeLParam(20, 15));
    EXPECT_EQ(view_->GetDisplayFieldList()->GetActiveWidget(), nullptr);
    EXPECT_TRUE(services_.journal.empty());
}

TEST_F(TovrikViewTest, ARowsClientCommandRunsOnADoubleClickOfTheRowOrItsHeading) {
    Define();
    Full(1);
    constexpr int32_t kGridId = 70;
    // Placed straight into the view's list: the test needs no server for it, and the image's
    // fields are not defined again afterwards.
    auto* grid = new GridField(kGridId, view_->GetImageFields(), FT_GRIDCONTROL);
    grid->SetNumberCols(2);
    grid->SetNumberRows(2);
    // Makes the view the one to which the grid passes its double clicks.
    grid->Grid().SetGridContainer(view_.get());
    grid->Grid().SetColumnHeadingHeight(20);
    grid->SetColHeadings("Bid|_CLIENT_command_Action");
    grid->SetCellText(1, 1, "OpenApp|42|1|Desk=5");
    // The click is in column 0 of row 1 while the command stands in column 1. The view finds the
    // command by its column's heading and not by the cell that was clicked.
    grid->Grid().OnDClicked(0, 1, nullptr, nullptr, false);
    EXPECT_EQ(services_.journal, std::vector<std::string>{"open 42:1 Desk=5"});
    // A click on the row's heading names no column, hence -1. The grid's id is passed so that the
    // view can find the grid.
    view_->OnSideHeadingDoubleClick(-1, 1, nullptr, nullptr, false, kGridId);
    EXPECT_EQ(Count("open 42:1 Desk=5"), 2u);
    // Without the column nothing runs.
    grid->SetColHeadings("Bid|Ask");
    grid->Grid().OnDClicked(0, 1, nullptr, nullptr, false);
    EXPECT_EQ(services_.journal.size(), 2u);
}

TEST_F(TovrikViewTest, TheRightButtonOpensTheCopyAndPasteMenuAtThePoint) {
    Define();
    Full(1);
    view_->SendMessage(platform::WM_RBUTTONDOWN, 0, platform::MakeLParam(30, 40));
    EXPECT_EQ(view_->GetContextPoint(), (platform::POINT{30, 40}));
    EXPECT_EQ(platform::OpenPopupMenuTexts(),
              (std::vector<std::string>{"Copy", "Paste", "Copy As Image", "Copy Vertical Array",
                                        "Copy Horrizontal  Array", "Paste Vertical Array", "Paste Horizontal Array"}));
    // The menu is closed by hand, so it does not stay open into the next test.
    platform::CloseOpenPopupMenu();
}

// An image with a row of integers, a date and a column of doubles, whose copy and paste
// commands the test runs with its own answers to the boxes.
class TovrikViewClipboardTest : public TovrikViewTest {
protected:
    static constexpr int32_t kFirst = 20;
    static constexpr int32_t kSecond = 21;
    static constexpr int32_t kBlank = 22;
    static constexpr int32_t kDate = 23;
    static constexpr int32_t kColumn = 30;
    TovrikViewClipboardTest() {
        const auto add = [this](int32_t type, int32_t id, int x, int y) {
            BaseField::Create(type, id, &server_.fields)->SetRect(x, y, 100, 16);
        };
        // The integers stand side by side at 60, 110 apart, and the doubles below each other at
        // 150, 180 and 210. This gives horizontal and vertical commands a neighbour to go to.
        add(FT_INTEGER, kFirst, 10, 60);
        add(FT_INTEGER, kSecond, 120, 60);
        add(FT_INTEGER, kBlank, 230, 60);
        add(FT_DATE, kDate, 10, 90);
        for (int i = 0; i < 3; ++i)
            add(FT_DOUBLE, kColumn + i, 360, 150 + 30 * i);
        server_.fields.FindField(kFirst)->SetIntValue(1);
        server_.fields.FindField(kSecond)->SetIntValue(2);
        // The month counts from 0, so this is the fifth of March, which is copied as "5/3/2018".
        server_.fields.FindField(kDate)->SetDateValue(KQDate(2018, 2, 5));
        server_.Describe();
        Define();
        Full(1);
        // Blanked on the view's own field after the full update, which would otherwise write the
        // field's state over it.
        Field(kBlank)->SetState(BaseField::kStateBlank);
        platformBoxes().clear();
        // Installed to catch boxes that do not go through the view's services. The list it fills
        // is expected to stay empty.
        platform::SetMessageBoxHandler([](platform::Window*, std::string_view text, std::string_view caption,
                                          platform::UINT) {
            platformBoxes().push_back(std::string(caption) + ": " + std::string(text));
            return platform::IDYES;
        });
        // The count dialog is cancelled: the count set here stays.
        ModalDialog::SetRunner([](ModalDialog&) { return ModalDialog::IDCANCEL; });
    }
    ~TovrikViewClipboardTest() override {
        // The handler, the runner and the count are shared by the whole program, so they are set
        // back for the tests that follow.
        platform::SetMessageBoxHandler(nullptr);
        ModalDialog::SetRunner(nullptr);
        CCopyPasteSettingsDlg::SetCopyPasteCount(0);
    }

    // The program's boxes the view showed, as "caption: text"; questions are answered Yes.
    std::vector<std::string> boxes() const {
        std::vector<std::string> shown;
        for (const std::string& line : services_.journal)
            for (const std::string prefix : {"box ", "question "})
                if (line.rfind(prefix, 0) == 0)
                    shown.push_back(line.substr(prefix.size()));
        return shown;
    }
    // Boxes of the platform, which the view must not use.
    static std::vector<std::string>& platformBoxes() {
        // Static because the message box handler captures nothing and still has to reach it. For
        // the same reason the fixture clears it at the start of each test.
        static std::vector<std::string> shown;
        return shown;
    }
    BaseField* Field(int32_t id) const { return view_->GetImageFields()->FindField(id); }
    // The context menu opened over the field.
    void PointAt(int32_t id) const {
        // Five units inside the top left corner, which is within all the fields these tests point
        // at.
        const RECT& rect = Field(id)->GetRect();
        view_->SetContextPoint(platform::POINT{rect.left + 5, rect.top + 5});
    }
};

TEST_F(TovrikViewClipboardTest, CopiesGiveTheTextOfTheFieldsClass) {
    PointAt(kBlank);
    view_->OnCopyField();
    // A blank field is copied as an empty text, not refused.
    EXPECT_EQ(platform::Clipboard::GetText(), "");
    PointAt(kDate);
    view_->OnCopyField();
    EXPECT_EQ(platform::Clipboard::GetText(), "5/3/2018");
    PointAt(kColumn);
    Field(kColumn)->SetDoubleValue(1.25);
    view_->OnCopyField();
    EXPECT_EQ(platform::Clipboard::GetText(), "1.250000");

    CCopyPasteSettingsDlg::SetCopyPasteCount(3);
    PointAt(kFirst);
    view_->OnCopyArray(false);
    // Each field is followed by a tab, the last one too: 1, 2 and the blank third give "1", tab,
    // "2", tab, nothing, tab.
    EXPECT_EQ(platform::Clipboard::GetText(), "1\t2\t\t");
    EXPECT_TRUE(boxes().empty());

    // An empty area copies nothing and says so as the words stand, in the program's own box.
    platform::Clipboard::SetText("kept");
    view_->SetContextPoint(platform::POINT{480, 280});
    view_->OnCopyField();
    EXPECT_EQ(platform::Clipboard::GetText(), "kept");
    EXPECT_EQ(boxes(), std::vector<std::string>{"Warning: Please select valid area.\nCopy operation doesn not support!"});
    EXPECT_TRUE(platformBoxes().empty());
}

// A raised or dropped frame is as much a frame as a flat one: copying it put its caption's
// placeholder on the clipboard.
TEST_F(TovrikViewClipboardTest, EveryKindOfFrameRefusesACopy) {
    constexpr int32_t kFrame = 40;
    for (const int32_t type : {FT_FRAME, FT_RAISEDFRAME, FT_DROPPEDFRAME}) {
        SCOPED_TRACE(type);
        // The frame alone below the other fields of the image, gone again at the end of the case.
        FieldList& fields = *view_->GetImageFields();
        // Both the image's list and this pointer know the field for the length of a round, which
        // is why it is taken out of the list before the round ends.
        const std::unique_ptr<BaseField> placed(BaseField::Create(type, kFrame, &fields));
        placed->SetRect(10, 400, 100, 40);
        services_.journal.clear();
        platform::Clipboard::SetText("kept");
        PointAt(kFrame);
        view_->OnCopyField();
        EXPECT_EQ(platform::Clipboard::GetText(), "kept");
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{"Warning: FrameField is found on the top.\n Copy operation does not support!"});
        services_.journal.clear();
        CCopyPasteSettingsDlg::SetCopyPasteCount(1);
        // The array copy has a refusal of its own, so it is tried as well as the single copy. A
        // count of 1 keeps it to the frame itself.
        view_->OnCopyArray(true);
        EXPECT_EQ(platform::Clipboard::GetText(), "kept");
        EXPECT_EQ(boxes(),
                  std::vector<std::string>{"Warning: FrameField is found on the top.\nCopy operation does not support!"});
        // Removed from the list before the pointer deletes it, so that the list is not left with a
        // field that has gone.
        fields.RemoveField(placed.get());
    }
}

TEST_F(TovrikViewClipboardTest, AnArrayCopyThatRunsOutOfFieldsPutsWhatItBuilt) {
    CCopyPasteSettingsDlg::SetCopyPasteCount(5);
    Field(kColumn + 1)->SetDoubleValue(1.5);
    Field(kColumn + 2)->SetState(BaseField::kStateBlank);
    PointAt(kColumn + 1);
    // Nothing stands to the right of the second double, so the horizontal copy goes on with the
    // third below it, which is blank. After these two of five it runs out, yet what it has built
    // is put on the clipboard.
    view_->OnCopyArray(false);
    EXPECT_EQ(platform::Clipboard::GetText(), "1.500000\t\t");
    EXPECT_EQ(boxes(), std::vector<std::string>{
                           "Warning: There are no more fields to copy.\nOnly 2 fields are copied! "});
}

TEST_F(TovrikViewClipboardTest, PastesSetTheValueAndSendItOrRefuseTextThatIsNoNumber) {
    PointAt(kColumn);
    // An empty line blanks the field, and that counts as an edit: it is sent to the server like a
    // value.
    platform::Clipboard::SetText("\r\n");
    view_->OnPasteField();
    EXPECT_EQ(Field(kColumn)->GetState(), BaseField::kStateBlank);
    EXPECT_EQ(Count("manual stamp 77"), 1u);

    PointAt(kFirst);
    // The leading digits are taken and the rest ignored, so "12abc" pastes 12. A text that starts
    // with no digit at all, as below, is refused and leaves the 12 in place.
    platform::Clipboard::SetText("12abc");
    view_->OnPasteField();
    EXPECT_EQ(Field(kFirst)->GetIntValue(), 12);
    EXPECT_EQ(Count("manual stamp 77"), 2u);

    platform::Clipboard::SetText("abc");
    view_->OnPasteField();
    EXPECT_EQ(Field(kFirst)->GetIntValue(), 12);
    // The count stays at 2, so the refused paste sent nothing.
    EXPECT_EQ(Count("manual stamp 77"), 2u);
    EXPECT_EQ(boxes(), std::vector<std::string>{"Warning: Destination field does not support paste operation!"});

    // A date takes no single paste.
    services_.journal.clear();
    PointAt(kDate);
    view_->OnPasteField();
    EXPECT_EQ(boxes(), std::vector<std::string>{"Warning: Destination field does not support paste operation!"});
}

TEST_F(TovrikViewClipboardTest, AVerticalPasteOfTwoLinesFillsTwoOfThreeFields) {
    CCopyPasteSettingsDlg::SetCopyPasteCount(3);
    // The third field gets a value of its own first, to show that a paste with two lines for a
    // count of three does not blank what it has no text for.
    Field(kColumn + 2)->SetDoubleValue(9.0);
    platform::Clipboard::SetText("1\r\n2");
    PointAt(kColumn);
    view_->OnPasteArray(true);
    EXPECT_DOUBLE_EQ(Field(kColumn)->GetDoubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(Field(kColumn + 1)->GetDoubleValue(), 2.0);
    EXPECT_DOUBLE_EQ(Field(kColumn + 2)->GetDoubleValue(), 9.0);
    // One manual update goes out for each field filled, not one for the whole paste.
    EXPECT_EQ(Count("manual stamp 77"), 2u);
    EXPECT_TRUE(boxes().empty());
}

// The count dialog and the boxes run loops in which the server may close the screen or give it new
// fields: the command then ends there and touches nothing of what went.
TEST_F(TovrikViewClipboardTest, AnArrayCommandEndsQuietlyWhenTheScreenOrItsFieldsGoWhileItAsks) {
    enum class Asking { Count, Box };
    // The two moments at which the command gives control away: while the dialog asks for the
    // count, and while one of its boxes is up.
    const struct {
        const char* name;
        bool paste;
        bool vertical;
        Asking asking;
        bool viewGoes;
    } kCases[] = {
        {"copy vertical, the screen closes under the count", false, true, Asking::Count, true},
        {"copy horizontal, new fields under the count", false, false, Asking::Count, false},
        {"paste vertical, the screen closes under the count", true, true, Asking::Count, true},
        {"paste horizontal, new fields under the count", true, false, Asking::Count, false},
        {"copy out of fields, the screen closes under the box", false, false, Asking::Box, true},
        {"paste over a disabled field, new fields under its box", true, true, Asking::Box, false},
        {"paste over a disabled field, the screen closes under its box", true, true, Asking::Box, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A round that ended with the screen closed leaves no view, so the next one makes its own.
        if (!view_) {
            view_ = std::make_unique<TovrikView>();
            ASSERT_TRUE(view_->Create(&frame_, RECT{0, 0, 500, 300}, "view", true));
            frame_.SetActiveView(view_.get());
        }
        // New fields also undo the disabling an earlier round may have done.
        Define();
        Full(1);
        services_.journal.clear();
        CCopyPasteSettingsDlg::SetCopyPasteCount(5);
        platform::Clipboard::SetText("1\r\n2\r\n3");
        // What the server does in the meantime: it either closes the screen or replaces its
        // definition and sends a full update, after which the fields the command had found no
        // longer exist.
        const auto goes = [this, &c] {
            if (c.viewGoes) {
                view_.reset();
            } else {
                Define();
                Full(2);
            }
        };
        if (c.asking == Asking::Count) {
            // Holds a reference to a local of this round, so the runner is replaced again before
            // the round ends.
            ModalDialog::SetRunner([&goes](ModalDialog&) {
                goes();
                return ModalDialog::IDCANCEL;
            });
        } else {
            services_.whileBoxIsUp = goes;
            // The paste fills the first field, then meets this one, and its refusal box is the
            // moment at which the screen changes.
            if (c.paste)
                Field(kColumn + 1)->SetEnabled(false);
        }
        // Copied horizontally from the second of the column, the copy runs out of fields and says so.
        PointAt(c.paste || c.asking == Asking::Count ? kColumn : kColumn + 1);
        // Taken beforehand because view_ may be empty by the time the command returns. The pointer
        // is not used after the call.
        TovrikView* const view = view_.get();
        if (c.paste)
            view->OnPasteArray(c.vertical);
        else
            view->OnCopyArray(c.vertical);
        // Puts the plain runner back and drops a callback that was not used, so neither refers to
        // this round's locals later on.
        ModalDialog::SetRunner([](ModalDialog&) { return ModalDialog::IDCANCEL; });
        services_.whileBoxIsUp = nullptr;
        // Also holds for the copy that runs out of fields: its text would go to the clipboard
        // after the box, and by then the screen is gone.
        EXPECT_EQ(platform::Clipboard::GetText(), "1\r\n2\r\n3");
        // A paste sends what it put into the fields before it asked.
        EXPECT_EQ(Count("manual stamp 77"), c.paste && c.asking == Asking::Box ? 1u : 0u);
    }
}

TEST_F(TovrikViewClipboardTest, CopyAsImageTakesTheFieldAsItIsSeenZoomedAndScrolled) {
    view_->SetZoom(2.0);
    // The sizes are larger than the view in both directions; otherwise the position asked for next
    // would be held back.
    view_->SetScrollSizes(platform::MM_TEXT, platform::SIZE{1200, 800});
    view_->ScrollToPosition(platform::POINT{100, 50});
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(view_->GetScrollPosition(), (platform::POINT{100, 50}));
    // The second integer lies at 240,120 .. 440,152 at this zoom, so at 140,70 in the window.
    view_->SetContextPoint(platform::POINT{150, 80});
    view_->OnCopyAsImage();
    std::unique_ptr<platform::Bitmap> copied = platform::Clipboard::GetBitmap();
    ASSERT_TRUE(copied);

    const RECT client = view_->GetClientRect();
    // The expected picture is cut from a print of the whole view, so zoom, scroll position and
    // painting are the view's own. A field of 100 by 16 takes 200 by 32 at zoom 2.
    auto seen = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(view_->PrintWindow(*seen));
    auto expected = platform::Bitmap::CreateCompatible(200, 32);
    auto source = platform::DC::CreateCompatibleDC();
    auto target = platform::DC::CreateCompatibleDC();
    source->SelectBitmap(seen.get());
    target->SelectBitmap(expected.get());
    target->BitBlt(0, 0, 200, 32, *source, 140, 70);
    // The bitmaps are taken out of their contexts before the pixels are compared.
    target->SelectBitmap(nullptr);
    source->SelectBitmap(nullptr);
    EXPECT_TRUE(copied->SamePixels(*expected));
    EXPECT_EQ(expected->GetPixel(0, 0), copied->GetPixel(0, 0));
}

// Edit copies go to an interface cache folder of the test's own.
class TovrikViewEditTest : public TovrikViewTest {
protected:
    TovrikViewEditTest() {
        const char* previous = std::getenv("XDG_CACHE_HOME");
        // Copied into a string at once, because the pointer from getenv may no longer be good
        // after setenv. Whether the variable existed is kept apart, since an empty value is not
        // the same as none.
        previousCacheHome_ = previous ? previous : "";
        hadCacheHome_ = previous != nullptr;
        // An array and not a literal, because mkdtemp writes the chosen name over the six X's.
        char pattern[] = "/tmp/tovrik-edit-XXXXXX";
        cacheHome_ = mkdtemp(pattern);
        setenv("XDG_CACHE_HOME", cacheHome_.c_str(), 1);
        // Done after the variable is set, so that the view works with the test's own folder from
        // its first definition on.
        Define();
        Full(1);
    }
    ~TovrikViewEditTest() override {
        std::filesystem::remove_all(cacheHome_);
        // Puts the environment back as it was found: the old value, or no variable at all.
        if (hadCacheHome_)
            setenv("XDG_CACHE_HOME", previousCacheHome_.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
    BaseField* Note() const { return view_->GetImageFields()->FindField(kNoteField); }

    std::string cacheHome_;
    std::string previousCacheHome_;
    bool hadCacheHome_ = false;
};

TEST_F(TovrikViewEditTest, LeavingWithYesKeepsMovedFieldsOverLaterFullUpdates) {
    // The first argument switches the mode; the second matters on leaving, where true keeps the
    // changes and false takes them back.
    view_->SetEditMode(true, false);
    EXPECT_TRUE(view_->IsEditMode());
    Note()->SetRect(200, 120, 100, 16);
    // Updates wait until edit mode ends.
    server_.SetPrice(7.0);
    // Sequence 0 would always apply, so the old price can only come from edit mode holding the
    // update back.
    Full(0);
    EXPECT_DOUBLE_EQ(Price(), 1.5);
    view_->SetEditMode(false, true);
    EXPECT_FALSE(view_->IsEditMode());
    const std::string path = view_->GetEditCopyPath();
    // The file name is 12 characters long, so this compares the end of the path whatever folder it
    // lies in.
    EXPECT_EQ(path.substr(path.size() - 12), "Edit0001.sif");
    EXPECT_TRUE(std::filesystem::exists(path));

    // A new definition puts the field back until the full update lays the edit copy over it.
    Define();
    EXPECT_EQ(Note()->GetRect(), (RECT{10, 30, 110, 46}));
    Full(0);
    EXPECT_DOUBLE_EQ(Price(), 7.0);
    EXPECT_EQ(Note()->GetRect(), (RECT{200, 120, 300, 136}));
}

// The saved edit copy is read once: a later full update lays it over the fields again without
// reading the file (gone here), and a copy saved again is read again.
TEST_F(TovrikViewEditTest, FullUpdatesLayTheEditCopyOverWithoutReadingItAgain) {
    view_->SetEditMode(true, false);
    Note()->SetRect(200, 120, 100, 16);
    view_->SetEditMode(false, true);
    Define();
    Full(0);
    EXPECT_EQ(Note()->GetRect(), (RECT{200, 120, 300, 136}));
    const std::string path = view_->GetEditCopyPath();
    // With the file removed, the next placement can only come from what the view still remembers.
    ASSERT_TRUE(std::filesystem::remove(path));
    Define();
    Full(0);
    EXPECT_EQ(Note()->GetRect(), (RECT{200, 120, 300, 136}));

    // A second save makes the remembered copy out of date. The new place 150,100 proves that the
    // saved one is used and not the old 200,120.
    view_->SetEditMode(true, false);
    Note()->SetRect(150, 100, 100, 16);
    view_->SetEditMode(false, true);
    Define();
    Full(0);
    EXPECT_EQ(Note()->GetRect(), (RECT{150, 100, 250, 116}));
}

TEST_F(TovrikViewEditTest, LeavingWithNoPutsTheFieldsBack) {
    view_->SetEditMode(true, false);
    Note()->SetRect(200, 120, 100, 16);
    view_->SetEditMode(false, false);
    EXPECT_EQ(Note()->GetRect(), (RECT{10, 30, 110, 46}));
    // Leaving without saving also writes no file, so a later full update has nothing to lay over
    // the fields.
    EXPECT_FALSE(std::filesystem::exists(view_->GetEditCopyPath()));
}

TEST_F(TovrikViewEditTest, AnEditCopyChangesOnlyUnlockedPropertiesThatDiffer) {
    EXPECT_FALSE(view_->IsPropertyLocked(FieldFlags::F_LEFT));
    EXPECT_FALSE(view_->IsPropertyLocked(FieldFlags::F_FONTNAME));
    EXPECT_TRUE(view_->IsPropertyLocked(FieldFlags::F_FORMAT));
    EXPECT_TRUE(view_->IsPropertyLocked(TovrikView::LayoutPropertyBit(5)));

    // A copy of the view's definition with two properties changed. Both differ from the original,
    // so only the lock can keep the second one out.
    KQInterface copy(*view_->GetDefinition());
    copy.SetInt(kNoteField, 2, 99);
    copy.SetInt(kNoteField, 5, 12345);
    Note()->SetRect(10, 60, 100, 16);
    // The definition serves as the base of the comparison: what differs from it in the copy counts
    // as edited, whatever the field's rectangle is at the moment.
    view_->ApplyEditCopy(*view_->GetDefinition(), copy);
    // The top differs and is unlocked; the format is locked.
    EXPECT_EQ(Note()->GetRect().top, 99);
    EXPECT_NE(Note()->GetFormat(), 12345);
}

// A screen far taller than its frame, shown in Normal sizing: the view scrolls it.
class TovrikViewScrollTest : public TovrikViewTest {
protected:
    using POINT = platform::POINT;

    static constexpr int32_t kBottomField = 12;
    // Well below the capped frame's height of 850, so the last field cannot be seen without
    // scrolling.
    static constexpr int kBottomTop = 1000;

    // In SetUp and not in a constructor, so that a derived fixture can add its own fields to the
    // server's list first and then have them described here.
    void SetUp() override {
        BaseField::Create(FT_STRING, kBottomField, &server_.fields)->SetRect(10, kBottomTop, 100, 16);
        server_.fields.FindField(kBottomField)->SetStringValue("bottom");
        server_.Describe();
        // Set before the definition arrives, so that the view scrolls from the start and does not
        // scale the image.
        frame_.displayFlag = false;
        frame_.ShowWindow(true);
        Define();
        Full(0);
        view_->FitFrameToImage(1);
        platform::GuiApplication::ProcessPendingMessages();
        // At a zoom of 1 the fields' units are pixels, which the tests below rely on when they
        // compare scroll positions with field edges.
        ASSERT_DOUBLE_EQ(view_->GetZoom(), 1.0);
    }
    int ScrollY() const { return view_->GetScrollPosition().y; }
    // The field the list takes a press at that client point for.
    BaseField* PressedAt(POINT point) {
        // The message carries client coordinates, so the field found depends on how far the view
        // is scrolled.
        view_->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(point.x, point.y));
        BaseField* pressed = view_->GetDisplayFieldList()->GetPressedField();
        // Gives the mouse back without sending a button-up, so the press is not completed as a
        // click.
        view_->ReleaseMouse();
        return pressed;
    }
};

TEST_F(TovrikViewScrollTest, ACappedFrameShowsABarOverTheWholeImage) {
    EXPECT_EQ(frame_.GetWindowRect().Height(), 850);
    const platform::ScrollBarState bar = view_->GetScrollBar(platform::SB_VERT);
    EXPECT_TRUE(bar.visible);
    // The bar covers the whole image and its thumb one client height, so the furthest position is
    // the range less the page.
    EXPECT_EQ(bar.range, view_->GetDisplayFieldList()->GetExtent().cy);
    EXPECT_EQ(bar.page, view_->GetClientRect().Height());
    EXPECT_FALSE(view_->GetScrollBar(platform::SB_HORZ).visible);
    // Sizing the frame keeps the zoom: only the bars follow.
    frame_.MoveWindow(RECT{0, 0, 400, 500});
    platform::GuiApplication::ProcessPendingMessages();
    EXPECT_DOUBLE_EQ(view_->GetZoom(), 1.0);
    EXPECT_EQ(view_->GetScrollBar(platform::SB_VERT).page, view_->GetClientRect().Height());
}

TEST_F(TovrikViewScrollTest, TheWheelMovesTheOriginAndNeverPastTheImage) {
    platform::ScriptedInput::Wheel(*view_, POINT{50, 50}, -1);
    // How far one notch goes is the view's affair; the test takes the distance as it comes and
    // only asks that it is downwards.
    const int step = ScrollY();
    EXPECT_GT(step, 0);
    EXPECT_EQ(view_->GetScrollBar(platform::SB_VERT).position, step);
    auto dc = view_->CreateClientDC();
    ASSERT_TRUE(dc);
    // Painting has to follow the bar: the logical point at the scroll position must land on the
    // top edge of the window.
    EXPECT_EQ(dc->LPtoDP(POINT{0, step}), (POINT{0, 0}));
    view_->ReleaseClientDC(std::move(dc));
    platform::ScriptedInput::Wheel(*view_, POINT{50, 50}, 1);
    EXPECT_EQ(ScrollY(), 0);
    // Enough notches to run into the end, so the result is the furthest position and not just a
    // large one.
    for (int i = 0; i < 100; ++i)
        platform::ScriptedInput::Wheel(*view_, POINT{50, 50}, -1);
    const int last = view_->GetDisplayFieldList()->GetExtent().cy - view_->GetClientRect().Height();
    EXPECT_EQ(ScrollY(), last);
}

TEST_F(TovrikViewScrollTest, MovingTheFocusBringsTheFieldIntoView) {
    FieldList* shown = view_->GetDisplayFieldList();
    shown->BeginFocusMode(nullptr);
    ASSERT_TRUE(shown->SetFocusField(shown->FindField(kNoteField)));
    view_->SendMessage(platform::WM_KEYDOWN, platform::VK_TAB, 1);
    ASSERT_EQ(shown->GetFocusField(), shown->FindField(kBottomField));
    const RECT client = view_->GetClientRect();
    // The view scrolls no further than it must: the field's bottom edge, 1000 + 16, comes to the
    // lower edge of the window.
    EXPECT_EQ(ScrollY(), kBottomTop + 16 - client.Height());
    view_->SendMessage(platform::WM_KEYDOWN, platform::VK_HOME, 1);
    ASSERT_EQ(shown->GetFocusField(), shown->FindField(kPriceField));
    // Going up, the field's top edge is what counts. The price starts at 10, so the view stops
    // there and not at 0.
    EXPECT_EQ(ScrollY(), 10);
    shown->EndFocusMode();
}

// The server hides the field that holds the focus mark: the mark moves on, and the view with it.
TEST_F(TovrikViewScrollTest, TheFocusMovedByAnUpdateIsBroughtIntoView) {
    FieldList* shown = view_->GetDisplayFieldList();
    shown->BeginFocusMode(nullptr);
    ASSERT_TRUE(shown->SetFocusField(shown->FindField(kNoteField)));
    ASSERT_EQ(ScrollY(), 0);
    server_.fields.FindField(kNoteField)->SetVisible(false);
    // The note was on display at scroll position 0, so the scrolling checked below comes from the
    // mark moving on and not from the update as such.
    Full(1);
    ASSERT_FALSE(Shown(kNoteField)->IsVisible());
    ASSERT_EQ(shown->GetFocusField(), Shown(kBottomField));
    EXPECT_EQ(ScrollY(), kBottomTop + 16 - view_->GetClientRect().Height());
    shown->EndFocusMode();
}

TEST_F(TovrikViewScrollTest, WhenScrolledClicksAndPaintingFindTheFieldsWhereTheyShow) {
    const RECT client = view_->GetClientRect();
    // The furthest position the view may take, which is less than the 1000 the thumb asks for
    // below.
    const int last = view_->GetDisplayFieldList()->GetExtent().cy - client.Height();
    // What the bar sends while its thumb is dragged; it cannot go past the image.
    view_->SendMessage(platform::WM_VSCROLL,
                       platform::SB_THUMBTRACK | (static_cast<platform::WPARAM>(kBottomTop) << 16), 0);
    ASSERT_EQ(ScrollY(), last);
    const platform::ScrollBarState bar = view_->GetScrollBar(platform::SB_VERT);
    EXPECT_EQ(bar.position, last);
    // View and bar must agree on the end, or the thumb would stop before the image does.
    EXPECT_EQ(bar.range - bar.page, last);
    // The field shows at 1000 less the scroll position, and the press is 5 below that edge.
    // Without the scroll position in the view's sums it would hit another place in the image.
    EXPECT_EQ(PressedAt(POINT{20, kBottomTop - last + 5}), Shown(kBottomField));
    EXPECT_EQ(Shown(kBottomField)->GetScreenRect().top, view_->ClientToScreen(POINT{0, kBottomTop - last}).y);
    view_->Invalidate(true);
    platform::GuiApplication::ProcessPendingMessages();
    // The width takes in the scroll bar, so the reference picture shows the bar together with the
    // fields.
    auto picture = platform::Bitmap::CreateCompatible(client.Width() + platform::Window::GetScrollBarSize(),
                                                      client.Height());
    ASSERT_TRUE(view_->PrintWindow(*picture));
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/image-view-scrolled-to-the-bottom.png"));

    view_->SendMessage(platform::WM_VSCROLL, platform::SB_THUMBTRACK, 0);
    EXPECT_EQ(ScrollY(), 0);
    EXPECT_EQ(PressedAt(POINT{20, 15}), Shown(kPriceField));
}

// Edit boxes at the top and the bottom of the tall screen. A box takes Tab itself and hands the
// focus to the next box: the view shows wherever the focus lands.
class TovrikViewControlScrollTest : public TovrikViewScrollTest {
protected:
    static constexpr int32_t kTopEdit = 13;
    static constexpr int32_t kBottomEdit = 14;
    static constexpr int kBottomEditTop = 1040;

    void SetUp() override {
        // Comes before the fields are described and defined, because the view's edit fields need
        // the factory to get their windows.
        SetControlFactory(&controls_);
        BaseField::Create(FT_EDIT, kTopEdit, &server_.fields)->SetRect(10, 60, 100, 23);
        BaseField::Create(FT_EDIT, kBottomEdit, &server_.fields)->SetRect(10, kBottomEditTop, 100, 23);
        for (int32_t id : {kTopEdit, kBottomEdit})
            server_.fields.FindField(id)->SetEnabled(true);
        // Describes and defines the image with the two boxes already in the server's list.
        TovrikViewScrollTest::SetUp();
        frame_.SetActiveWindow();
        platform::GuiApplication::ProcessPendingMessages();
    }
    void TearDown() override { SetControlFactory(nullptr); }

    // Null when there is no such field or it has no window; the first test below checks for that
    // before it uses the boxes.
    platform::Window* Box(int32_t id) const { return Shown(id) ? Shown(id)->GetControlWindow() : nullptr; }
    // The box's place as the user sees it lies inside the view's client area.
    ::testing::AssertionResult ShownWhole(int32_t id) const {
        // The rectangle does not count the scrolling, so the scroll position is taken off: a box
        // at 1040 in a view scrolled by 500 shows at 540.
        const RECT box = Box(id)->GetWindowRect();
        const POINT scroll = view_->GetScrollPosition();
        const RECT client = view_->GetClientRect();
        const RECT seen{box.left - scroll.x, box.top - scroll.y, box.right - scroll.x, box.bottom - scroll.y};
        if (seen.left >= 0 && seen.top >= 0 && seen.right <= client.right && seen.bottom <= client.bottom)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "box " << id << " shows at top " << seen.top << ", bottom "
                                             << seen.bottom << " of a client " << client.Height() << " high";
    }

    KQFieldControlFactory controls_;
};

TEST_F(TovrikViewControlScrollTest, TabInABoxBringsTheNextBoxIntoView) {
    ASSERT_NE(Box(kTopEdit), nullptr);
    ASSERT_NE(Box(kBottomEdit), nullptr);
    Box(kTopEdit)->SetFocus();
    ASSERT_EQ(platform::Window::GetFocus(), Box(kTopEdit)) << "the frame took no focus";
    ASSERT_EQ(ScrollY(), 0);

    // The key goes to the box and not to the view, as it would with the box holding the keyboard.
    platform::ScriptedInput::PressKey(*Box(kTopEdit), platform::VK_TAB);
    ASSERT_EQ(platform::Window::GetFocus(), Box(kBottomEdit));
    EXPECT_TRUE(ShownWhole(kBottomEdit));
    EXPECT_EQ(ScrollY(), kBottomEditTop + 23 - view_->GetClientRect().Height());

    // Round to the first box again.
    platform::ScriptedInput::PressKey(*Box(kBottomEdit), platform::VK_TAB);
    ASSERT_EQ(platform::Window::GetFocus(), Box(kTopEdit));
    EXPECT_TRUE(ShownWhole(kTopEdit));
    // The first box lies above what is showing, so the view goes back until the box's top edge, at
    // 60, is the first line.
    EXPECT_EQ(ScrollY(), 60);
}

TEST_F(TovrikViewControlScrollTest, FocusComingBackToItsBoxKeepsWhereTheUserScrolled) {
    Box(kTopEdit)->SetFocus();
    platform::ScriptedInput::PressKey(*Box(kTopEdit), platform::VK_TAB);
    ASSERT_EQ(platform::Window::GetFocus(), Box(kBottomEdit));
    // The user scrolls to the top while the box at the bottom keeps the keyboard. Scrolling by
    // itself must not move the focus, nor the focus pull the view back.
    view_->SendMessage(platform::WM_VSCROLL, platform::SB_THUMBTRACK, 0);
    ASSERT_EQ(ScrollY(), 0);
    // Another window takes the keyboard and gives it back: the focus returns to the bottom box.
    platform::FrameWnd other;
    ASSERT_TRUE(other.Create(nullptr, RECT{600, 0, 800, 100}, "other", true));
    other.SetActiveWindow();
    other.SetFocus();
    platform::GuiApplication::ProcessPendingMessages();
    // Confirms that the focus really left, as otherwise giving it back would test nothing.
    ASSERT_NE(platform::Window::GetFocus(), Box(kBottomEdit));
    frame_.SetActiveWindow();
    platform::GuiApplication::ProcessPendingMessages();
    ASSERT_EQ(platform::Window::GetFocus(), Box(kBottomEdit));
    // The focus returned to the same box, so there was no move for the view to follow.
    EXPECT_EQ(ScrollY(), 0);
}

// The designer works on the view's own fields, as the image document gives them in edit mode.
class EditDocument final : public BaseDoc {
public:
    explicit EditDocument(TovrikView& view) : view_(view) {}
    // Outside edit mode the document has no fields to offer. The document keeps a reference to the
    // view and so must not outlive it.
    FieldList* GetFieldList() override { return view_.IsEditMode() ? view_.GetDisplayFieldList() : nullptr; }

private:
    TovrikView& view_;
};

TEST_F(TovrikViewEditTest, InEditModeTheSelectedFieldShowsItsHandles) {
    EditDocument document(*view_);
    view_->SetDocument(&document);
    view_->SetEditMode(true, false);
    // The selection is emptied before and after use, so that it holds no field of an earlier or
    // later state.
    document.GetSelection()->Clear();
    document.GetSelection()->Add(Note());
    view_->Invalidate(true);
    platform::GuiApplication::ProcessPendingMessages();
    const RECT client = view_->GetClientRect();
    auto picture = platform::Bitmap::CreateCompatible(client.Width(), client.Height());
    ASSERT_TRUE(view_->PrintWindow(*picture));
    EXPECT_TRUE(MatchesReferencePicture(*picture, "gui/image-view-edit-mode.png"));
    document.GetSelection()->Clear();
    view_->SetEditMode(false, false);
    // The document is a local that goes before the view does, so the view must let go of it first.
    view_->SetDocument(nullptr);
}

// A document that hands the designer the view's fields in and out of edit mode alike: keeping
// the layout out of the designer's reach outside edit mode is the view's own part.
class OpenDocument final : public BaseDoc {
public:
    explicit OpenDocument(TovrikView& view) : view_(view) {}
    FieldList* GetFieldList() override { return view_.GetDisplayFieldList(); }

private:
    TovrikView& view_;
};

class TovrikViewDesignTest : public TovrikViewEditTest {
protected:
    TovrikViewDesignTest() {
        view_->SetDocument(&document_);
        document_.GetSelection()->Clear();
    }
    // The selection is emptied while its fields exist, edit mode is left without saving, and the
    // view lets go of the document, which is destroyed right after this.
    ~TovrikViewDesignTest() override {
        document_.GetSelection()->Clear();
        view_->SetEditMode(false, false);
        view_->SetDocument(nullptr);
    }
    // The order of the list is the order of Tab, so this is what moving a field up or down and
    // numbering it change.
    std::vector<int32_t> ListOrder() const {
        std::vector<int32_t> ids;
        FieldList* fields = view_->GetImageFields();
        for (int i = 0; i < fields->GetFieldCount(); ++i)
            ids.push_back(fields->GetFieldAt(i)->GetId());
        return ids;
    }
    // The command as the frame routes a menu's command to its active view.
    platform::LRESULT Command(int id) { return frame_.SendMessage(platform::WM_COMMAND, static_cast<platform::WPARAM>(id), 0); }
    // The modifiers are not part of the key message but are held as keyboard state while it is
    // handled. They are released again, or the next key would count as combined with them.
    void Key(platform::UINT key, bool control, bool alt) {
        HoldKey(platform::VK_CONTROL, control);
        HoldKey(platform::VK_MENU, alt);
        view_->SendMessage(platform::WM_KEYDOWN, key, 1);
        HoldKey(platform::VK_CONTROL, false);
        HoldKey(platform::VK_MENU, false);
    }
    BaseField* PriceField() const { return view_->GetImageFields()->FindField(kPriceField); }

    OpenDocument document_{*view_};
};

TEST_F(TovrikViewDesignTest, TheDesignersCommandsAndKeysReachTheLayoutOnlyInEditMode) {
    namespace cmd = DesignerCommand;
    const std::vector<int32_t> listed{kPriceField, kNoteField};
    const std::vector<int32_t> swapped{kNoteField, kPriceField};
    ASSERT_EQ(ListOrder(), listed);
    document_.GetSelection()->Add(Note());
    // A live image keeps its layout and the keys for its fields.
    EXPECT_EQ(Command(cmd::ID_MOVE_SELECTION_UP), 0);
    Key(platform::VK_UP, true, true);
    EXPECT_EQ(ListOrder(), listed);

    view_->SetEditMode(true, false);
    EXPECT_NE(Command(cmd::ID_MOVE_SELECTION_UP), 0);
    EXPECT_EQ(ListOrder(), swapped);
    Key(platform::VK_DOWN, true, true);
    EXPECT_EQ(ListOrder(), listed);
    Key(platform::VK_UP, true, true);
    EXPECT_EQ(ListOrder(), swapped);

    // Alt+O switches tab-order mode on, and in it off again.
    Key('O', false, true);
    EXPECT_TRUE(view_->IsTabOrderMode());
    Key('O', false, true);
    EXPECT_FALSE(view_->IsTabOrderMode());

    // Ctrl+Right puts the selection's right edges on the current field's; a plain arrow still
    // moves the selection.
    Note()->SetRect(40, 60, 60, 16);
    document_.GetSelection()->Clear();
    document_.GetSelection()->Add(PriceField());
    document_.GetSelection()->Add(Note());
    Key(platform::VK_RIGHT, true, false);
    EXPECT_EQ(PriceField()->GetRect().right, 100);
    EXPECT_EQ(Note()->GetRect(), (RECT{40, 60, 100, 76}));
    Key(platform::VK_LEFT, false, false);
    EXPECT_EQ(Note()->GetRect(), (RECT{39, 60, 99, 76}));
}

TEST_F(TovrikViewDesignTest, InTabOrderModeAClickNumbersAFieldAndNeitherPressNorKeysMoveIt) {
    view_->SetEditMode(true, false);
    Key('O', false, true);
    ASSERT_TRUE(view_->IsTabOrderMode());
    // A copy of the rectangle, since the field itself is read again later and must still match it.
    const RECT note = Note()->GetRect();
    const platform::LPARAM onNote = platform::MakeLParam(note.left + 20, note.top + 5);
    view_->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, onNote);
    // A drag between press and release. In ordinary edit mode it would move the field, here it
    // must not.
    view_->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(note.left + 60, note.top + 40));
    view_->SendMessage(platform::WM_LBUTTONUP, 0, onNote);
    // The click gives the note the first number, which puts it in front of the price; nothing
    // becomes selected by it.
    EXPECT_EQ(ListOrder(), (std::vector<int32_t>{kNoteField, kPriceField}));
    EXPECT_EQ(document_.GetSelection()->GetCount(), 0);
    document_.GetSelection()->Add(Note());
    Key(platform::VK_LEFT, false, false);
    EXPECT_EQ(Note()->GetRect(), note);
    Key('O', false, true);
    EXPECT_FALSE(view_->IsTabOrderMode());
    // The same arrow key moves the note by one unit once the mode is off, so it was the mode that
    // held it before.
    Key(platform::VK_LEFT, false, false);
    EXPECT_EQ(Note()->GetRect().left, note.left - 1);
}

// A view whose workspace record still waits for the definition when it closes with its request
// status showing is an image the load could not restore; once the definition came it is not.
class WaitingView final : public TovrikView {
public:
    // Puts the view into the waiting state without a real workspace record.
    void WaitForConfiguration() { SetConfigurationWaiting(true); }
};

TEST_F(TovrikViewTest, AViewClosedBeforeItsWorkspaceRecordWasAppliedIsReportedAsFailed) {
    for (const bool defined : {false, true}) {
        services_.journal.clear();
        // A view of the round's own beside the fixture's, so its end can be journalled without
        // touching view_.
        auto view = std::make_unique<WaitingView>();
        ASSERT_TRUE(view->Create(&frame_, RECT{0, 0, 500, 300}, "view", true));
        view->WaitForConfiguration();
        if (defined)
            view->SetScreenDefinition(server_.definition.get(), nullptr);
        EXPECT_EQ(view->IsConfigurationApplied(), defined);
        // Shown after the definition, so both views end with the status up and are dropped. Only
        // the one whose record is still waiting is reported as failed too.
        view->ShowRequestStatus(1);
        view.reset();
        EXPECT_EQ(Count("failed"), defined ? 0u : 1u) << (defined ? "defined" : "waiting");
        EXPECT_EQ(Count("drop"), 1u);
    }
}

} // namespace
} // namespace TheTovrik::testing

namespace TheTovrik::testing {
namespace {

constexpr int32_t kPopupField = 60;
constexpr int32_t kDynamicField = 61;

TEST_F(TovrikViewTest, ADynamicPopupButtonOpensItsPopupWhenTheServersAnswerArrives) {
    BaseField::Create(FT_POPUPBUTTON, kPopupField, &server_.fields)->SetRect(10, 50, 80, 20);
    auto* serverButton =
        static_cast<DynamicPopupButtonField*>(BaseField::Create(FT_DYNAMICPOPUPBUTTON, kDynamicField, &server_.fields));
    serverButton->SetRect(100, 50, 80, 20);
    // The button names its popup by id. The popup is a field of its own, which the view must find
    // when the answer arrives.
    serverButton->SetPopupButtonFieldId(kPopupField);
    server_.Describe();
    Define();
    Full(1);
    // The view's fields were made from the definition, so their classes are checked here before
    // the test goes on with them.
    auto* button = dynamic_cast<DynamicPopupButtonField*>(Shown(kDynamicField));
    auto* popup = dynamic_cast<PopupButtonField*>(Shown(kPopupField));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(popup, nullptr);

    // The user asks for the list: the request goes out, nothing opens yet.
    button->SetPopupState(DynamicPopupButtonField::kRequested);
    view_->OnFieldEvent(button);
    EXPECT_EQ(Count("manual stamp 77"), 1u);
    // The owner shows whether the popup is open: there is none until it opens, and then it is the
    // button that asked for it.
    EXPECT_EQ(popup->GetOwnerField(), nullptr);

    // An update that leaves the button cancelled keeps it waiting; the prepared answer opens it.
    serverButton->SetPopupState(DynamicPopupButtonField::kCancelled);
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 2, 77).get());
    EXPECT_EQ(popup->GetOwnerField(), nullptr);
    serverButton->SetPopupState(DynamicPopupButtonField::kPrepared);
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 3, 77).get());
    EXPECT_EQ(button->GetPopupState(), DynamicPopupButtonField::kPrepared);
    EXPECT_EQ(popup->GetOwnerField(), button);
}

// A workspace keeps the values of the fields that drive the view's actions and lays them over the
// image when it comes back, running the actions; other fields keep the server's values.
TEST_F(TovrikViewTest, TheActionFieldsValuesGoIntoAStreamAndComeBackRunningTheirActions) {
    constexpr int32_t kSwitch = 5;
    constexpr int32_t kShown = 6;
    BaseField::Create(FT_INTEGER, kSwitch, &server_.fields)->SetRect(10, 50, 100, 16);
    BaseField::Create(FT_INTEGER, kShown, &server_.fields)->SetRect(10, 70, 100, 16);
    server_.Describe();
    KQInterface& definition = *server_.definition;
    // Makes field 5 show or hide the fields from id 6 to id 6, which is just the one below it. The
    // properties go into the definition after Describe, which would build it anew without them.
    definition.SetInt(kSwitch, FieldViewActionPeerList::kPropActionType, VAK_SHOWHIDEFIELDS);
    definition.SetInt(kSwitch, FieldViewActionPeerList::kPropActionLink, -1);
    definition.SetInt(kSwitch, FieldViewActionPeerList::kPropActionIdLower, kShown);
    definition.SetInt(kSwitch, FieldViewActionPeerList::kPropActionIdUpper, kShown);
    Define();
    Full(1);
    BaseField* switchField = view_->GetImageFields()->FindField(kSwitch);
    BaseField* shown = view_->GetImageFields()->FindField(kShown);
    switchField->SetIntValue(1);
    BufferStream on(0, true);
    ASSERT_TRUE(view_->WriteInterface(on));
    // The text lists ids with their values, and each must match: field 5 holds 1, so "5=2" fails,
    // and "5=1|99=1" fails because the image has no field 99.
    EXPECT_TRUE(view_->MatchesFieldValues(StringMapping("5=1")));
    EXPECT_FALSE(view_->MatchesFieldValues(StringMapping("5=2")));
    EXPECT_FALSE(view_->MatchesFieldValues(StringMapping("5=1|99=1")));
    switchField->SetIntValue(0);
    BufferStream off(0, true);
    ASSERT_TRUE(view_->WriteInterface(off));

    // Changed after both streams were written. If they held the price, applying them would bring
    // back 1.5.
    view_->GetImageFields()->FindField(kPriceField)->SetDoubleValue(7.25);
    on.Seek(0);
    EXPECT_TRUE(view_->ApplyStoredFieldValues(on));
    // The stream is left at its start, so that the caller can read it again.
    EXPECT_EQ(on.Tell(), 0);
    EXPECT_EQ(switchField->GetIntValue(), 1);
    // Applying the value also ran the action: 1 shows field 6, and the other stream's 0 hides it.
    EXPECT_TRUE(shown->IsVisible());
    off.Seek(0);
    EXPECT_TRUE(view_->ApplyStoredFieldValues(off));
    EXPECT_EQ(switchField->GetIntValue(), 0);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_DOUBLE_EQ(Price(), 7.25);

    BufferStream empty(0, true);
    EXPECT_FALSE(view_->ApplyStoredFieldValues(empty));
}

} // namespace
} // namespace TheTovrik::testing

namespace TheTovrik::testing {
namespace {

constexpr int32_t kChartField = 80;

platform::POINT CentreOf(const FieldList& list, const BaseField& field) {
    // Field rectangles are in image units and the mouse in pixels, so the rectangle is converted
    // before its middle is taken.
    const RECT device = list.LogicalToDeviceRect(field.GetRect());
    return platform::POINT{(device.left + device.right) / 2, (device.top + device.bottom) / 2};
}

TEST_F(TovrikViewTest, AFieldsToolTipShowsItsTextAsItStandsWrappedAt300Pixels) {
    Define();
    Full(1);
    FieldList& shown = *view_->GetDisplayFieldList();
    BaseField& note = *Shown(kNoteField);
    note.SetToolTip("<i>Closing</i> price & \"size\"\r\nfrom the desk");
    ASSERT_TRUE(view_->AreToolTipsEnabled());

    platform::ScriptedInput::Hover(*view_, CentreOf(shown, note));
    // The markup and the quotation marks stand as written, and the line end becomes a single line
    // feed.
    EXPECT_EQ(platform::ToolTip::GetShownText(), "<i>Closing</i> price & \"size\"\nfrom the desk");
    std::unique_ptr<platform::Bitmap> tip = platform::ToolTip::GrabShown();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(MatchesReferencePicture(*tip, "gui/image-view-tool-tip.png"));

    // A field without a tip, a hidden field and the empty background show none.
    platform::ScriptedInput::Hover(*view_, CentreOf(shown, *Shown(kPriceField)));
    EXPECT_EQ(platform::ToolTip::GetShownText(), "");
    // The same point gave a tip a moment ago, so only the field being hidden can explain the empty
    // text.
    note.SetVisible(false);
    platform::ScriptedInput::Hover(*view_, CentreOf(shown, note));
    EXPECT_EQ(platform::ToolTip::GetShownText(), "");
    note.SetVisible(true);
    platform::ScriptedInput::Hover(*view_, platform::POINT{400, 250});
    EXPECT_EQ(platform::ToolTip::GetShownText(), "");

    const std::string longTip = "Indicative only: the dealer confirms the price, the size and the settlement date "
                                "before the trade is booked, and may decline it";
    note.SetToolTip(longTip.c_str());
    platform::ScriptedInput::Hover(*view_, CentreOf(shown, note));
    const std::string wrapped = platform::ToolTip::GetShownText();
    // The expected text is wrapped by the tool tip's own function at the view's width. The check
    // for a line break makes sure the text was long enough to be wrapped at all.
    EXPECT_EQ(wrapped, platform::ToolTip::WrapToWidth(longTip, TovrikView::kToolTipMaxWidth));
    EXPECT_NE(wrapped.find('\n'), std::string::npos);
    // Taken down by hand, so that no tip stays up after the test.
    platform::ToolTip::Hide();
}

// A real chart field that notes the moves it is given.
class RecordingChart final : public ChartField {
public:
    RecordingChart(int32_t id, FieldList* list) : ChartField(id, list) {}
    void OnMouseMove(platform::DC& dc, platform::POINT point) override {
        moves.push_back(point);
        // The move is passed on after it is noted, so the chart behaves like any other.
        ChartField::OnMouseMove(dc, point);
    }
    std::vector<platform::POINT> moves;
};

TEST_F(TovrikViewTest, MouseMovesReachOnlyAHighlightedChart) {
    Define();
    Full(1);
    FieldList& shown = *view_->GetDisplayFieldList();
    // Put into the list on display by hand. The image is not defined again in this test, so the
    // chart stays.
    auto* chart = new RecordingChart(kChartField, &shown);
    chart->SetRect(150, 10, 200, 100);
    const platform::POINT overChart = CentreOf(shown, *chart);
    const platform::LPARAM at = platform::MakeLParam(overChart.x, overChart.y);

    view_->SendMessage(platform::WM_MOUSEMOVE, 0, at);
    EXPECT_TRUE(chart->moves.empty());
    chart->SetHighlighted(true, nullptr);
    // Only the highlight has changed since the move before, so it decides whether the chart is
    // told.
    view_->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, at);
    ASSERT_EQ(chart->moves.size(), 1u);
    EXPECT_EQ(chart->moves[0], overChart);
    chart->SetHighlighted(false, nullptr);

    // A pressed price keeps its highlight when the mouse leaves it: no other field follows moves.
    const platform::POINT overPrice = CentreOf(shown, *Shown(kPriceField));
    view_->SendMessage(platform::WM_LBUTTONDOWN, platform::MK_LBUTTON, platform::MakeLParam(overPrice.x, overPrice.y));
    ASSERT_TRUE(Shown(kPriceField)->IsHighlighted());
    // The move is over the empty background. The chart, no longer highlighted, is told nothing,
    // and the price neither follows the mouse nor loses its highlight.
    view_->SendMessage(platform::WM_MOUSEMOVE, platform::MK_LBUTTON, platform::MakeLParam(400, 250));
    EXPECT_TRUE(Shown(kPriceField)->IsHighlighted());
    EXPECT_EQ(chart->moves.size(), 1u);
    // Released away from the field: the highlight goes, and the empty journal shows that no edit
    // was sent.
    view_->SendMessage(platform::WM_LBUTTONUP, 0, platform::MakeLParam(400, 250));
    EXPECT_FALSE(Shown(kPriceField)->IsHighlighted());
    EXPECT_TRUE(services_.journal.empty());
}

// The main frame as the image view sees it: it notes the bar's state.
class RecordingMainFrame final : public BaseFrame {
public:
    void ShowPropertiesBar(bool show) override { bar.push_back(show); }
    std::vector<bool> bar;
};

TEST_F(TovrikViewTest, FocusAfterTheInitialUpdateTellsTheMainFrameNoImageViewHasIt) {
    RecordingMainFrame main;
    ASSERT_TRUE(main.Create(nullptr, RECT{0, 0, 800, 600}, "main", false));
    ClosingFrame frame;
    ASSERT_TRUE(frame.Create(&main, RECT{0, 0, 400, 300}, "frame", false));
    TovrikView view;
    ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 400, 300}, "view", true));
    view.SetScreenDefinition(server_.definition.get(), nullptr);
    platform::Window other;
    ASSERT_TRUE(other.Create(&main, RECT{0, 0, 10, 10}, "other", false));
    // Another window is made the active view, so that the test can tell whether focus on the image
    // view clears it.
    main.SetActiveView(&other);

    // Before the initial update the focus hides the properties bar but leaves the main frame's
    // active view as it is.
    view.SendMessage(platform::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(main.GetActiveView(), &other);
    EXPECT_EQ(main.bar, std::vector<bool>{false});
    view.OnInitialUpdate();
    EXPECT_TRUE(view.IsInitialUpdateDone());
    view.SendMessage(platform::WM_SETFOCUS, 0, 0);
    // After the initial update the main frame is left with no active view, and in particular not
    // with this image view.
    EXPECT_EQ(main.GetActiveView(), nullptr);
    EXPECT_EQ(main.bar, (std::vector<bool>{false, false}));

    // In edit mode focus brings the bar up and leaves the main frame's view alone.
    main.SetActiveView(&other);
    view.SetEditMode(true, false);
    view.SendMessage(platform::WM_SETFOCUS, 0, 0);
    EXPECT_EQ(main.bar, (std::vector<bool>{false, false, true}));
    EXPECT_EQ(main.GetActiveView(), &other);
    view.SetEditMode(false, false);
}

// An image view whose presets are a zoom of 1, a maximized frame and a zoom of 2, and that
// notes what it asks of its frame.
class PresetView final : public TovrikView {
public:
    std::vector<std::string> shows;

protected:
    // The maximizing preset is a mark and not a zoom factor. The table has three entries, so the
    // index must be from 0 to 2.
    double GetZoomPresetValue(int preset) const override {
        static constexpr double kPresets[] = {1.0, kMaximizePreset, 2.0};
        return kPresets[preset];
    }
    void ShowFrame(FrameShow show) override {
        // The request is noted and not carried out, which is why the frame keeps its rectangle
        // when the preset asks for a maximized one.
        shows.push_back(show == FrameShow::Maximized ? "max" : show == FrameShow::Minimized ? "min" : "restore");
    }
};

TEST_F(TovrikViewTest, ToggleZoomStepsThroughThreePresetsButNotInEditMode) {
    // A scrolled image: the zoom is the preset's, not the window's.
    ClosingFrame frame;
    // Set before the view is created and defined, so the zoom is never worked out from the
    // window's size.
    frame.displayFlag = false;
    ASSERT_TRUE(frame.Create(nullptr, RECT{0, 0, 400, 300}, "frame", false));
    PresetView view;
    ASSERT_TRUE(view.Create(&frame, RECT{0, 0, 400, 300}, "view", true));
    frame.SetActiveView(&view);
    view.SetScreenDefinition(server_.definition.get(), nullptr);
    const platform::SIZE extent = view.GetDisplayFieldList()->GetExtent();
    const platform::SIZE fitted = view.GetTotalSize();
    const RECT before = frame.GetWindowRect();

    // Sent to the frame, which hands the command to its active view; the SetActiveView call above
    // is needed for that.
    auto toggle = [&] { frame.SendMessage(platform::WM_COMMAND, TovrikView::ID_TOGGLE_ZOOM, 0); };
    toggle();
    EXPECT_EQ(view.GetZoomPreset(), 1);
    EXPECT_EQ(view.shows, std::vector<std::string>{"max"});
    // The maximizing preset changes the frame and leaves the zoom at 1.
    EXPECT_DOUBLE_EQ(view.GetZoom(), 1.0);
    EXPECT_EQ(frame.GetWindowRect(), before);

    toggle();
    EXPECT_EQ(view.GetZoomPreset(), 2);
    EXPECT_EQ(view.shows, (std::vector<std::string>{"max", "restore"}));
    EXPECT_DOUBLE_EQ(view.GetZoom(), 2.0);
    // Fitted to the doubled image.
    EXPECT_EQ(view.GetTotalSize().cx, fitted.cx + extent.cx);
    // From zoom 1 to 2 the total grows by exactly one extent, so whatever is added around the
    // image does not grow with it.
    EXPECT_EQ(view.GetTotalSize().cy, fitted.cy + extent.cy);

    toggle();
    EXPECT_EQ(view.GetZoomPreset(), 0);
    EXPECT_DOUBLE_EQ(view.GetZoom(), 1.0);

    view.SetEditMode(true, false);
    toggle();
    EXPECT_EQ(view.GetZoomPreset(), 0);
    // The third request was the step back to preset 0; the toggle in edit mode added none.
    EXPECT_EQ(view.shows.size(), 3u);
    view.SetEditMode(false, false);
}

} // namespace
} // namespace TheTovrik::testing

namespace TheTovrik::testing {
namespace {

// A screen whose definition, as a server sends it, places every element, the root too, at one
// rectangle: fields of the classes that derive rectangles of their own from it (title areas,
// frames, lines, arrows, buttons, page cells and scroll buttons, an edit box's window).
class TovrikViewGeometryTest : public TovrikViewTest {
protected:
    static constexpr int32_t kCaption = 20;
    static constexpr int32_t kFirstOther = 21;
    // The other fields take the ids 21 to 28 in the order of the list in SetUp. The edit box is
    // the eighth of them, so its id is 21 + 7; a change in that order has to be followed here.
    static constexpr int32_t kEdit = kFirstOther + 7;

    void SetUp() override {
        SetControlFactory(&controls_);
        BaseField::Create(FT_CAPTION, kCaption, &server_.fields)->SetTitle("Edge");
        int32_t id = kFirstOther;
        for (int32_t type : {FT_RAISEDFRAME, FT_VERTLINE, FT_HORZLINE, FT_SELECTBOX, FT_ARROW, FT_PUSHBUTTON,
                             FT_PAGE, FT_EDIT})
            BaseField::Create(type, id++, &server_.fields)->SetTitle("Edge");
        // Enabled so that the focus can be moved through them at the end of each case.
        for (int i = 0; i < server_.fields.GetFieldCount(); ++i)
            server_.fields.GetFieldAt(i)->SetEnabled(true);
        server_.Describe();
        frame_.ShowWindow(true);
    }
    void TearDown() override { SetControlFactory(nullptr); }

    // The definition placing everything at the rectangle, saved as a file and read back as the
    // program reads a screen definition from the server.
    std::unique_ptr<KQInterface> PlacedDefinition(int32_t left, int32_t top, int32_t width, int32_t height) {
        // Id 0 is the root, which is placed like the fields. The list also takes in the price and
        // the note from the server's image.
        std::vector<int32_t> ids{0};
        for (int i = 0; i < server_.fields.GetFieldCount(); ++i)
            ids.push_back(server_.fields.GetFieldAt(i)->GetId());
        for (int32_t id : ids) {
            server_.definition->SetInt(id, kLeftProperty, left);
            server_.definition->SetInt(id, kTopProperty, top);
            server_.definition->SetInt(id, kWidthProperty, width);
            server_.definition->SetInt(id, kHeightProperty, height);
            // The title is as wide as the field, so the title area is pushed to the same extremes.
            server_.definition->SetInt(id, kTitleWidthProperty, width);
        }
        BufferStream file(0, true);
        if (!server_.definition->SaveToStream(&file, -1))
            return nullptr;
        file.Seek(0);
        // Goes through the saved form and the loader, so the extreme numbers have to survive being
        // written and read before a field is given them.
        return InterfaceLoader(InterfaceSource::Files, 2).Load(&file);
    }

    static constexpr int32_t kLeftProperty = 1;
    static constexpr int32_t kTopProperty = 2;
    static constexpr int32_t kWidthProperty = 3;
    static constexpr int32_t kHeightProperty = 4;
    static constexpr int32_t kTitleWidthProperty = 6;
    KQFieldControlFactory controls_;
};

// Whatever the definition says, a field's edges and extents stay within the range the setters
// hold them to, an ordinary placement is kept as it is, and showing, zooming, scrolling, painting
// and moving the focus through such a screen derive no rectangle outside an int.
TEST_F(TovrikViewGeometryTest, PlacementsAtTheEdgesOfTheRangeAreHeldWithinItAndShow) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    // An edge and an extent are each held to this limit, so an opposite edge can reach twice the
    // limit, and that still has to fit an int.
    constexpr int32_t kLimit = BaseField::kGeometryLimit;
    struct Case {
        const char* name;
        int32_t left, top, width, height;
        RECT held;
    };
    // The right edge is the held left plus the held width. With left 50 and width -40 it is 10,
    // kept as it is; with the largest left and the smallest width it is the limit less the limit,
    // 0.
    const Case cases[] = {
        {"ordinary", 10, 20, 30, 40, RECT{10, 20, 40, 60}},
        {"negative extents", 50, 60, -40, -30, RECT{50, 60, 10, 30}},
        {"left at the top of the range", kMax, 0, 131, 14, RECT{kLimit, 0, kLimit + 131, 14}},
        {"top at the top of the range", 0, kMax, 131, 14, RECT{0, kLimit, 131, kLimit + 14}},
        {"everything at the top", kMax, kMax, kMax, kMax, RECT{kLimit, kLimit, 2 * kLimit, 2 * kLimit}},
        {"edges at the bottom", kMin, kMin, 131, 14, RECT{-kLimit, -kLimit, 131 - kLimit, 14 - kLimit}},
        {"everything at the bottom", kMin, kMin, kMin, kMin,
         RECT{-kLimit, -kLimit, -2 * kLimit, -2 * kLimit}},
        {"top edges, bottom extents", kMax, kMax, kMin, kMin, RECT{kLimit, kLimit, 0, 0}},
        {"bottom edges, top extents", kMin, kMin, kMax, kMax, RECT{-kLimit, -kLimit, 0, 0}},
        {"just past the limit", kLimit + 1, -kLimit - 1, kLimit + 1, -kLimit - 1,
         RECT{kLimit, -kLimit, 2 * kLimit, -2 * kLimit}},
    };
    // Kept for the whole test: the view is handed plain pointers, and an earlier definition should
    // still exist while the next one takes its place.
    std::vector<std::unique_ptr<KQInterface>> definitions;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        definitions.push_back(PlacedDefinition(c.left, c.top, c.width, c.height));
        ASSERT_NE(definitions.back(), nullptr);
        view_->SetScreenDefinition(definitions.back().get(), nullptr);
        // Sequence 0 applies whatever came before, so each case can use it.
        Full(0);
        const BaseField* caption = Shown(kCaption);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->GetRect(), c.held);
        // The title width is held by the same limit as the width, and it keeps its sign.
        EXPECT_EQ(caption->GetTitleWidth(), c.held.right - c.held.left);
        EXPECT_EQ(view_->GetDisplayFieldList()->GetRootField().GetRect(), c.held);
        ASSERT_NE(Shown(kEdit)->GetControlWindow(), nullptr) << "the edit box has no window to place";

        for (double zoom : {0.5, 3.0})
            view_->SetZoom(zoom);
        view_->FitFrameToImage(0);
        frame_.MoveWindow(RECT{0, 0, 640, 480});
        // As far as the bars go: the view keeps the origin inside the image.
        const platform::WPARAM farThumb = platform::SB_THUMBTRACK | (platform::WPARAM{0x7FFF} << 16);
        view_->SendMessage(platform::WM_VSCROLL, farThumb, 0);
        view_->SendMessage(platform::WM_HSCROLL, farThumb, 0);
        view_->Invalidate(true);
        platform::GuiApplication::ProcessPendingMessages();
        const RECT client = view_->GetClientRect();
        auto picture =
            platform::Bitmap::CreateCompatible(std::max(client.Width(), 1), std::max(client.Height(), 1));
        EXPECT_TRUE(view_->PrintWindow(*picture));

        FieldList& list = *view_->GetDisplayFieldList();
        list.BeginFocusMode(nullptr);
        // One Tab for each field, so the mark has the chance to come by all of them and the view
        // to scroll to each.
        for (int key = 0; key < server_.fields.GetFieldCount(); ++key)
            view_->SendMessage(platform::WM_KEYDOWN, platform::VK_TAB, 1);
        list.EndFocusMode();
    }
}

} // namespace
} // namespace TheTovrik::testing

namespace TheTovrik::testing {
namespace {

constexpr int32_t kActionGrid = 90;

// A grid whose value drives a view action of the screen is locally owned: the actions take its
// value group out of what the server's updates are asked for. Its cells come from the server all
// the same, in the full update and in every update after it.
TEST_F(TovrikViewTest, AGridThatDrivesAViewActionShowsTheServersCells) {
    // Has to come before the definition is used, so that the view can make a grid field from it.
    RegisterGridField();
    auto* served = new GridField(kActionGrid, &server_.fields, FT_GRIDCONTROL);
    served->SetRect(10, 50, 200, 80);
    ASSERT_TRUE(served->SetNumberCols(2));
    ASSERT_TRUE(served->SetNumberRows(2));
    ASSERT_TRUE(served->SetColDataType(1, GridField::kTypeDouble));
    server_.Describe();
    KQInterface& definition = *server_.definition;
    definition.SetInt(kActionGrid, FieldViewActionPeerList::kPropActionType, VAK_SHOWHIDEFIELDS);
    definition.SetInt(kActionGrid, FieldViewActionPeerList::kPropActionLink, -1);
    // The image has no field 500, so the action hides nothing; it is there to make the grid one of
    // the fields that drive actions.
    definition.SetInt(kActionGrid, FieldViewActionPeerList::kPropActionIdLower, 500);
    definition.SetInt(kActionGrid, FieldViewActionPeerList::kPropActionIdUpper, 500);
    Define();
    FieldIOPeer* peer = view_->GetNetworkPeers()->FindPeer(kActionGrid);
    ASSERT_NE(peer, nullptr);
    // The condition the test depends on: the action has taken the value group out of the peer's
    // mask. Without this the cells would prove nothing.
    ASSERT_FALSE(peer->GetMask().Test(FieldFlags::F_VALUE));

    // Set after the definition was made, so the cell can only reach the view with an update. The
    // column comes first: column 1, row 0.
    ASSERT_TRUE(served->SetCellDouble(1, 0, 1.0875));
    Full(1);
    auto* grid = dynamic_cast<GridField*>(view_->GetImageFields()->FindField(kActionGrid));
    ASSERT_NE(grid, nullptr);
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 0), 1.0875);

    ASSERT_TRUE(served->SetCellDouble(1, 1, 1.0912));
    // A layout change in the same update as a cell, so that both kinds of grid change are seen to
    // arrive.
    ASSERT_TRUE(served->SetColWidth(1, 64));
    view_->OnIncrementalUpdate(server_.Update(ImageUpdateMessage::kIncrementalUpdate, 2, 77).get());
    EXPECT_DOUBLE_EQ(grid->GetCellDouble(1, 1), 1.0912);
    EXPECT_EQ(grid->GetColWidth(1), 64);
    EXPECT_EQ(view_->GetUpdateSequence(), 2);
}

} // namespace
} // namespace TheTovrik::testing

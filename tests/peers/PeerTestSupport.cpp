/*
 * Sets up the process that the peer tests share and implements their helpers. A global
 * environment, registered while static objects are initialised, prepares settings, clock, GUI
 * application and property peers once before the first test. The helpers build fields, streams and
 * name lists, and JournalPeer records the calls it gets so that tests can check their order.
 */
#include "PeerTestSupport.h"

#include "../common/GuiTestApplication.h"
#include "../platform/SettingsTestFolder.h"
#include "peers/BaseFieldPropertyPeer.h"
#include "peers/FieldPeerRegistration.h"
#include "platform/Clock.h"
#include "platform/gui/TimerManagerWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace TheTovrik::testing {

namespace {

platform::ManualClock& TestClock() {
    // A local static is created on first use and lives until the program ends, so the pointer
    // handed to SetClock stays valid through all tests.
    static platform::ManualClock clock{1000};
    return clock;
}

// One GUI application with a manual clock, settings in a temporary folder, and the peers
// registered with the field model.
class PeersTestEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        settings_ = std::make_unique<platform::testing::SettingsTestFolder>();
        // The clock is replaced before the application and the timer window start, so whatever
        // reads the time from then on gets the manual clock.
        platform::SetClock(&TestClock());
        ::TheTovrik::testing::StartTestGuiApplication();
        TimerManagerWindow::Instance();
        FieldPeerRegistration::RegisterPropertyPeers();
    }
    void TearDown() override { settings_.reset(); }

private:
    std::unique_ptr<platform::testing::SettingsTestFolder> settings_;
};

// The initialiser does the registration before main runs. GoogleTest takes ownership of the
// environment, so it must not be deleted here.
[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new PeersTestEnvironment());

} // namespace

BaseField* AddCaption(FieldList& list, int32_t id) {
    auto* field = new BaseField(id, &list, FT_CAPTION);
    // Drops the marks left by construction, so that a test sees only the changes it makes itself.
    field->GetChangeFlags().Clear();
    return field;
}

std::vector<std::string> NamesOf(const BaseFieldPropertyPeer& peer) {
    std::vector<std::string> names;
    for (int i = 0; i < peer.GetPropertyCount(); ++i)
        names.push_back(peer.GetPropertyAt(i)->name);
    return names;
}

// Takes the first list by value and appends to that copy, so the caller's vector is unchanged.
// Order and duplicates are kept.
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

const std::vector<std::string>& CommonPropertyNames() {
    static const std::vector<std::string> names = {"Left",
                                                   "Top",
                                                   "Title Justification",
                                                   "Visible",
                                                   "Enable",
                                                   "Paint Frame",
                                                   "Alignment",
                                                   "Width",
                                                   "Height",
                                                   "Tool Tip",
                                                   "Blink Interval",
                                                   "Title",
                                                   "Title Fore Color",
                                                   "Title Back Color",
                                                   "Font Type",
                                                   "Font Size",
                                                   "Font Name",
                                                   "Font Style"};
    return names;
}

// Copies the bytes, so the result outlives the stream it was taken from.
std::vector<uint8_t> BytesOf(BufferStream& stream) {
    const uint8_t* data = stream.GetBuffer();
    return std::vector<uint8_t>(data, data + stream.GetSize());
}

// The base class wants a pointer to non-const bytes, hence the cast.
ByteStream::ByteStream(const std::vector<uint8_t>& bytes)
    : BufferStream(const_cast<uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), true, false) {}

bool IdFilter::Accept(const BaseField& field) const {
    return std::find(ids_.begin(), ids_.end(), field.GetId()) != ids_.end();
}

bool JournalPeer::LoadFlags(FieldFlags& groups) {
    lastGroups = groups;
    trackedDuringLoad = GetField()->IsTrackingAllChanges();
    // Only F_LEFT has an effect. Adding 1 makes sure that the setter gets a value different from
    // the current one.
    if (changeOnLoad == FieldFlags::F_LEFT)
        GetField()->SetLeft(GetField()->GetLeft() + 1);
    // The entry, such as "load 5" for field 5, is written even when the peer is told to answer
    // false.
    journal_.push_back("load " + std::to_string(GetField()->GetId()));
    return result;
}

bool JournalPeer::StoreFlags(FieldFlags& groups) {
    lastGroups = groups;
    journal_.push_back("store " + std::to_string(GetField()->GetId()));
    return result;
}

} // namespace TheTovrik::testing

/*
 * Checks how a workspace configuration is turned into stored elements, saved as bytes and read
 * back. Write fills the workspace's interface from the configuration, Store stamps the id and
 * hands the serialised bytes to the links, and Load parses a stream into a configuration and
 * passes it to the links to be applied. A fake set of links records those calls and supplies their
 * answers. Element 0 is the header, tabs sit at multiples of 1000 and a tab's images follow it
 * directly. The later tests build such elements by hand to cover data that the writer does not
 * produce.
 */
#include "app/PersistentWorkspace.h"

#include "../util/RecordingLogSink.h"
#include "app/PersistentWorkspaceLinks.h"
#include "app/clsWorkspaceConfiguration.h"
#include "util/BufferStream.h"
#include "util/KQDate.h"
#include "util/NetworkStream.h"
#include "util/SystemClock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// The GUIDs differ only in the last digit, so A sorts before B and B before C; the test of the
// shared image map relies on that order.
constexpr const char* kGuidA = "0a1b2c3d-0001-4002-8003-000000000001";
constexpr const char* kGuidB = "0a1b2c3d-0001-4002-8003-000000000002";
constexpr const char* kGuidC = "0a1b2c3d-0001-4002-8003-000000000003";
// Stands for a window without a server image, as in a local document. Duplicates of it are kept.
constexpr const char* kZeroGuid = "00000000-0000-0000-0000-000000000000";

// Records what the workspace passes out and answers with chainStarts and applyResult, which a test
// sets beforehand to play a failure.
class FakeLinks : public PersistentWorkspaceLinks {
public:
    bool ExecuteSaveChain(clsWorkspaceConfiguration& configuration, const GuidString& id,
                          std::unique_ptr<NetworkStream> data) override {
        savedConfiguration = &configuration;
        savedId = id.GetText();
        // The stream is owned by this call and destroyed when it returns, so its bytes are copied
        // for the test to read later.
        savedBytes.assign(data->GetBuffer(), data->GetBuffer() + data->GetSize());
        ++saves;
        return chainStarts;
    }
    bool ApplyConfiguration(clsWorkspaceConfiguration& configuration) override {
        applied = &configuration;
        ++applies;
        return applyResult;
    }
    void MarkSharedImageUsed() override { ++sharedMarks; }

    bool chainStarts = true;
    bool applyResult = true;
    clsWorkspaceConfiguration* savedConfiguration = nullptr;
    std::string savedId;
    std::vector<uint8_t> savedBytes;
    int saves = 0;
    clsWorkspaceConfiguration* applied = nullptr;
    int applies = 0;
    int sharedMarks = 0;
};

// Starts from a zero GUID and then reads the text.
GuidString PersistedGuid(const char* text) {
    GuidString guid(0);
    guid.SetFromString(text);
    return guid;
}

// Returns a stream holding the bytes, positioned at the start. An empty input skips the write and
// gives an empty stream, which the corrupt data test uses.
std::unique_ptr<BufferStream> StreamOf(const std::vector<uint8_t>& bytes) {
    auto stream = std::make_unique<BufferStream>(0, true);
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->Seek(0);
    return stream;
}

// Serialises a hand-built interface. EXPECT is used because ASSERT cannot leave a function that
// returns a value.
std::vector<uint8_t> BytesOf(KQInterface& stored) {
    BufferStream stream(0, true);
    EXPECT_TRUE(stored.SaveToStream(&stream));
    return std::vector<uint8_t>(stream.GetBuffer(), stream.GetBuffer() + stream.GetSize());
}

// A missing property gives "<absent>", which keeps it distinct from one stored as an empty string.
std::string StringOf(const KQInterface& stored, int32_t element, int32_t property) {
    const char* text = nullptr;
    return stored.GetString(element, property, &text) ? text : "<absent>";
}

double DoubleOf(const KQInterface& stored, int32_t element, int32_t property) {
    // If the property is missing, -1 stays in place and the failed EXPECT names the element and
    // property.
    double value = -1;
    EXPECT_TRUE(stored.GetDouble(element, property, &value)) << element << "/" << property;
    return value;
}

std::string BinaryOf(const KQInterface& stored, int32_t element, int32_t property) {
    const void* data = nullptr;
    int32_t length = 0;
    if (!stored.GetBinary(element, property, &data, &length))
        return "<absent>";
    // Built with the stored length, so zero bytes inside the data are kept rather than ending the
    // string.
    return std::string(static_cast<const char*>(data), length);
}

// Reads the whole stream from its beginning whatever its position, and leaves it at the end. A
// test that checks Tell must do so before calling this.
std::string ContentOf(KQStream& stream) {
    std::string text(static_cast<size_t>(stream.GetSize()), '\0');
    stream.Seek(0);
    if (!text.empty())
        stream.Read(text.data(), static_cast<int32_t>(text.size()));
    return text;
}

// Leaves the position at the end of the written text. The expected stored bytes are still
// complete, so Write has to read a view state from its start and not from where the stream stands.
std::unique_ptr<KQStream> ViewStateOf(const std::string& text) {
    auto stream = std::make_unique<BufferStream>(0, true);
    stream->Write(text.data(), static_cast<int32_t>(text.size()));
    return stream;
}

// Probes the ids from 0 to 11999, so the result is ascending and can be compared with a sorted
// list. Comparing whole lists also catches properties that should not have been written.
std::vector<int32_t> PropertiesOf(const KQInterface& stored, int32_t element) {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < 12000; ++id) {
        if (stored.HasProperty(element, id))
            ids.push_back(id);
    }
    return ids;
}

class PersistentWorkspaceTest : public ::testing::Test {
protected:
    // A server image on tab 0 with everything set, a local document and a default image on tab 1.
    void FillSample(clsWorkspaceConfiguration& configuration) {
        configuration.ZoomDefault = 1.25;
        configuration.ZoomMax = 3.0;
        configuration.ZoomMin = 0.5;
        configuration.ActiveTab = 1;
        clsWorkspaceSheetConfiguration* first = configuration.AddSheet();
        first->Name = "Rates";
        first->TabIndex = 0;
        clsWorkspaceImageConfiguration* rates = first->AddImage();
        rates->ImageId = PersistedGuid(kGuidA);
        rates->ScreenId = 1201;
        rates->Left = -4;
        rates->Top = 17;
        rates->Width = 640;
        rates->Height = 480;
        rates->Minimized = true;
        rates->MinimizedX = 3;
        rates->MinimizedY = 700;
        rates->Information = "EUR swaps";
        rates->Zoom = 0.75;
        rates->DataNormalColor = 12;
        rates->DataBackgroundColor = 13;
        rates->ScreenForegroundColor = 80;
        rates->ScreenBackgroundColor = 72;
        rates->Version = 3;
        // The length 10 is given because the text contains a zero byte: 4 letters, the zero and 5
        // letters. Without it the string would end after "view".
        rates->SetViewState(ViewStateOf(std::string("view\0state", 10)));

        clsWorkspaceSheetConfiguration* second = configuration.AddSheet();
        second->Name = "Local";
        second->TabIndex = 1;
        clsWorkspaceImageConfiguration* document = second->AddImage();
        document->DocumentName = "/home/trader/curves.qmox";
        document->Left = 10;
        document->Top = 20;
        document->Width = 300;
        document->Height = 200;
        // Left entirely at its defaults, to show which properties are omitted when nothing is set.
        second->AddImage();
    }

    // Declared in the fixture so that it outlives the workspaces, which the test bodies build on
    // it.
    FakeLinks links_;
};

// Pins the stored layout by element and property number. Saved workspaces depend on these numbers,
// so changing one here means that existing data reads differently.
TEST_F(PersistentWorkspaceTest, WriteLaysOutTheHeaderTabsAndImages) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace workspace(links_);
    // The date is taken before and after the write because it may change between the two calls;
    // the saved one must match either.
    const KQDate before = SystemClock::Today(true);
    workspace.Write(*configuration);
    const KQDate after = SystemClock::Today(true);
    KQInterface& stored = workspace.GetInterface();

    std::vector<int32_t> elements;
    for (int32_t i = 0; i < stored.GetElementCount(); ++i)
        elements.push_back(stored.GetElementIdAt(i));
    // Tab n, counted from 0, is element (n + 1) * 1000 and its images are numbered from the next
    // element on: the second tab is 2000 with its two images at 2001 and 2002.
    EXPECT_EQ(elements, (std::vector<int32_t>{0, 1000, 1001, 2000, 2001, 2002}));

    // Property 9 has two uses: in the header it holds the active tab, in a tab element that tab's
    // index.
    EXPECT_EQ(PropertiesOf(stored, 0), (std::vector<int32_t>{9, 2000, 2001, 2002, 4000, 8000}));
    // Write already puts the workspace's current id into the header; Store puts it there again.
    EXPECT_EQ(StringOf(stored, 0, 8000), workspace.GetId().GetText());
    EXPECT_EQ(DoubleOf(stored, 0, 2000), 1.25);
    EXPECT_EQ(DoubleOf(stored, 0, 2001), 3.0);
    EXPECT_EQ(DoubleOf(stored, 0, 2002), 0.5);
    EXPECT_EQ(stored.GetIntOr(0, 9, -1), 1);
    KQDate savedOn;
    ASSERT_TRUE(stored.GetDate(0, 4000, &savedOn));
    EXPECT_TRUE(savedOn == before || savedOn == after);

    EXPECT_EQ(PropertiesOf(stored, 1000), (std::vector<int32_t>{9, 8001}));
    EXPECT_EQ(StringOf(stored, 1000, 8001), "Rates");
    EXPECT_EQ(stored.GetIntOr(2000, 9, -1), 1);
    EXPECT_EQ(StringOf(stored, 2000, 8001), "Local");

    // The fullest image. Its minimized marker and position (13 to 15) and its size (11 and 12)
    // appear only because they are set; it has no 8002, as it has no document name.
    EXPECT_EQ(PropertiesOf(stored, 1001),
              (std::vector<int32_t>{0,  1,  2,  3,  4,    5,    7,    8,    10,   11,
                                    12, 13, 14, 15, 2000, 2001, 2002, 8000, 8003, 10000}));
    // Pairs of property and expected value. Property 7 is the key of a shared image entry and is
    // written as 0. The fallback -99 occurs in none of the pairs, so a missing property fails.
    const std::vector<std::pair<int32_t, int32_t>> ints = {{7, 0},    {10, 3}, {8, 1201}, {0, -4},  {1, 17},
                                                           {2, 12},   {3, 13}, {4, 80},   {5, 72},  {11, 640},
                                                           {12, 480}, {13, 1}, {14, 3},   {15, 700}};
    for (auto [property, value] : ints)
        EXPECT_EQ(stored.GetIntOr(1001, property, -99), value) << property;
    EXPECT_EQ(DoubleOf(stored, 1001, 2000), 0.75);
    EXPECT_EQ(DoubleOf(stored, 1001, 2001), 1.0);
    EXPECT_EQ(DoubleOf(stored, 1001, 2002), 1.0);
    EXPECT_EQ(StringOf(stored, 1001, 8003), "EUR swaps");
    EXPECT_EQ(StringOf(stored, 1001, 8000), kGuidA);
    EXPECT_EQ(BinaryOf(stored, 1001, 10000), std::string("view\0state", 10));

    // A local document: its size and name, no minimized marker.
    EXPECT_EQ(PropertiesOf(stored, 2001), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 10, 11, 12, 2000,
                                                                2001, 2002, 8000, 8002, 8003, 10000}));
    EXPECT_EQ(StringOf(stored, 2001, 8002), "/home/trader/curves.qmox");
    EXPECT_EQ(StringOf(stored, 2001, 8000), kZeroGuid);

    // Defaults only: no size, no document name, no minimized marker; an empty view state.
    EXPECT_EQ(PropertiesOf(stored, 2002),
              (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 7, 8, 10, 2000, 2001, 2002, 8000, 8003, 10000}));
    EXPECT_EQ(BinaryOf(stored, 2002, 10000), "");
    EXPECT_EQ(StringOf(stored, 2002, 8003), "");
}

// The header alone is enough to load. The active tab 3 comes back unchanged although there is no
// tab it could refer to, so the reader does not limit it to the sheets present.
TEST_F(PersistentWorkspaceTest, AWorkspaceWithoutTabsIsItsHeaderOnlyAndReadsBackWithoutSheets) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Empty"));
    configuration->ZoomMax = 2.0;
    configuration->ActiveTab = 3;
    PersistentWorkspace writer(links_);
    writer.Write(*configuration);
    ASSERT_TRUE(writer.Store(*configuration));
    EXPECT_EQ(writer.GetInterface().GetElementCount(), 1);

    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration("Empty"));
    PersistentWorkspace reader(links_);
    auto stream = StreamOf(links_.savedBytes);
    ASSERT_TRUE(reader.Load(*loaded, *stream));
    EXPECT_TRUE(loaded->Sheets.empty());
    EXPECT_EQ(loaded->ZoomMax, 2.0);
    // Never set by the test: this is the default, carried through the write and the load.
    EXPECT_EQ(loaded->ZoomDefault, 1.0);
    EXPECT_EQ(loaded->ActiveTab, 3);
    EXPECT_EQ(links_.applied, loaded.Raw());
}

TEST_F(PersistentWorkspaceTest, StoreStampsTheIdSavesMemberwiseAndStartsTheChain) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace workspace(links_);
    workspace.Write(*configuration);
    // The id changes after Write has stored the old one, so the saved header shows kGuidC only if
    // Store stamps the current id before serialising.
    workspace.SetId(PersistedGuid(kGuidC));
    ASSERT_TRUE(workspace.Store(*configuration));

    EXPECT_EQ(links_.saves, 1);
    EXPECT_EQ(links_.savedConfiguration, configuration.Raw());
    EXPECT_EQ(links_.savedId, kGuidC);
    // Guards the indexing below, which would otherwise run past the end of a short result.
    ASSERT_GE(links_.savedBytes.size(), 24u);
    // "QWMT", version 2, kind 7, member-wise layout.
    EXPECT_EQ(std::string(links_.savedBytes.begin(), links_.savedBytes.begin() + 4), "QWMT");
    EXPECT_EQ(links_.savedBytes[4], 2);
    // Kind 7 is the first constructor argument of the interface, which is why the tests that read
    // or build stored data use KQInterface(7, 0).
    EXPECT_EQ(links_.savedBytes[6], 7);
    EXPECT_EQ(links_.savedBytes[7], 0);
    EXPECT_EQ(links_.savedBytes[10], 1);
    EXPECT_EQ(links_.savedBytes[11], 0);

    // Reads the bytes back without PersistentWorkspace, so an error shared by its writer and
    // reader cannot hide.
    KQInterface stored(7, 0);
    auto stream = StreamOf(links_.savedBytes);
    ASSERT_TRUE(stored.LoadFromStream(stream.get()));
    EXPECT_EQ(StringOf(stored, 0, 8000), kGuidC);
    EXPECT_TRUE(stored.HasProperty(0, 4000));
}

TEST_F(PersistentWorkspaceTest, StoreAnswersWhetherTheChainStarted) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    PersistentWorkspace workspace(links_);
    workspace.Write(*configuration);
    links_.chainStarts = false;
    EXPECT_FALSE(workspace.Store(*configuration));
    // The save was attempted once: false here comes from the links' answer and not from a failure
    // to serialise, where the count stays 0.
    EXPECT_EQ(links_.saves, 1);
}

TEST_F(PersistentWorkspaceTest, AnInterfaceThatCannotBeSavedSendsNothing) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    PersistentWorkspace workspace(links_);
    workspace.Write(*configuration);
    // A property id without a value type has no member-wise form.
    ASSERT_TRUE(workspace.GetInterface().SetString(0, 12000, "untyped"));
    // Setting the property succeeds; it is the serialising inside Store that fails, and it must do
    // so before the links are called.
    EXPECT_FALSE(workspace.Store(*configuration));
    EXPECT_EQ(links_.saves, 0);
}

TEST_F(PersistentWorkspaceTest, AViewStateThatCannotBeReadIsSavedEmpty) {
    testing::RecordingLogSink log;
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    clsWorkspaceImageConfiguration* image = configuration->AddSheet()->AddImage();
    image->ScreenId = 77;
    // Makes a stream that has lost its data: DetachBuffer hands the buffer to the caller, who has
    // to free it, and the stream goes on without one.
    auto detached = std::make_unique<BufferStream>(0, true);
    detached->Write("gone", 4);
    std::free(detached->DetachBuffer());
    image->SetViewState(std::move(detached));

    PersistentWorkspace workspace(links_);
    workspace.Write(*configuration);
    // The unreadable state costs only itself. The image is still written, with property 10000
    // present but empty, and the log names the screen.
    EXPECT_EQ(BinaryOf(workspace.GetInterface(), 1001, 10000), "");
    EXPECT_TRUE(log.Contains("The view state of screen 77 cannot be read; it is saved empty."));
}

TEST_F(PersistentWorkspaceTest, ARoundTripRestoresEveryImageAndTab) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace writer(links_);
    writer.Write(*configuration);
    ASSERT_TRUE(writer.Store(*configuration));

    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration("Desk"));
    PersistentWorkspace reader(links_);
    auto stream = StreamOf(links_.savedBytes);
    // The links refuse to apply the configuration. Load must then return false, yet with an empty
    // error text, which sets this case apart from corrupt data; the loaded values below are
    // complete all the same.
    links_.applyResult = false;
    EXPECT_FALSE(reader.Load(*loaded, *stream));
    EXPECT_EQ(links_.applies, 1);
    EXPECT_EQ(links_.applied, loaded.Raw());
    EXPECT_EQ(reader.GetErrorText(), "");
    // No image in this data refers to a shared entry, since the writer stores key 0.
    EXPECT_EQ(links_.sharedMarks, 0);

    EXPECT_EQ(loaded->ZoomDefault, 1.25);
    EXPECT_EQ(loaded->ZoomMax, 3.0);
    EXPECT_EQ(loaded->ZoomMin, 0.5);
    EXPECT_EQ(loaded->ActiveTab, 1);
    ASSERT_EQ(loaded->Sheets.size(), 2u);
    EXPECT_EQ(loaded->Sheets[0]->Name, "Rates");
    EXPECT_EQ(loaded->Sheets[0]->TabIndex, 0);
    EXPECT_EQ(loaded->Sheets[1]->Name, "Local");
    EXPECT_EQ(loaded->Sheets[1]->TabIndex, 1);
    ASSERT_EQ(loaded->Sheets[0]->Images.size(), 1u);
    ASSERT_EQ(loaded->Sheets[1]->Images.size(), 2u);

    const clsWorkspaceImageConfiguration& rates = *loaded->Sheets[0]->Images[0];
    EXPECT_EQ(rates.ImageId.GetText(), kGuidA);
    EXPECT_EQ(rates.ScreenId, 1201);
    EXPECT_EQ(rates.Left, -4);
    EXPECT_EQ(rates.Top, 17);
    EXPECT_EQ(rates.Width, 640);
    EXPECT_EQ(rates.Height, 480);
    EXPECT_EQ(rates.DocumentName, "");
    EXPECT_TRUE(rates.Minimized);
    EXPECT_EQ(rates.MinimizedX, 3);
    EXPECT_EQ(rates.MinimizedY, 700);
    EXPECT_EQ(rates.Information, "EUR swaps");
    EXPECT_EQ(rates.Zoom, 0.75);
    EXPECT_EQ(rates.Scale2, 1.0);
    EXPECT_EQ(rates.Scale3, 1.0);
    EXPECT_EQ(rates.DataNormalColor, 12);
    EXPECT_EQ(rates.DataBackgroundColor, 13);
    EXPECT_EQ(rates.ScreenForegroundColor, 80);
    EXPECT_EQ(rates.ScreenBackgroundColor, 72);
    EXPECT_EQ(rates.Version, 3);
    // The restored view state is handed over rewound, ready for its consumer. This is checked
    // before ContentOf, which moves the position.
    EXPECT_EQ(rates.ViewState->Tell(), 0);
    EXPECT_EQ(ContentOf(*rates.ViewState), std::string("view\0state", 10));

    const clsWorkspaceImageConfiguration& document = *loaded->Sheets[1]->Images[0];
    EXPECT_EQ(document.ImageId.GetText(), kZeroGuid);
    EXPECT_EQ(document.DocumentName, "/home/trader/curves.qmox");
    EXPECT_EQ(document.Width, 300);
    EXPECT_EQ(document.Height, 200);
    EXPECT_FALSE(document.Minimized);
    // A size of 0 is left out when writing and comes back as the default 0.
    EXPECT_EQ(loaded->Sheets[1]->Images[1]->Width, 0);
}

TEST_F(PersistentWorkspaceTest, ReadingKeepsTheStreamPositionAndStartsAtItsBeginning) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace writer(links_);
    writer.Write(*configuration);
    ASSERT_TRUE(writer.Store(*configuration));

    auto stream = StreamOf(links_.savedBytes);
    // Position 9 lies inside the data. Loading must start at the beginning regardless and
    // afterwards put the position back, so a caller in the middle of the stream is not disturbed.
    stream->Seek(9);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration);
    PersistentWorkspace reader(links_);
    ASSERT_TRUE(reader.Load(*loaded, *stream));
    EXPECT_EQ(stream->Tell(), 9);
    EXPECT_EQ(loaded->Sheets.size(), 2u);
}

TEST_F(PersistentWorkspaceTest, DataThatIsNoInterfaceFailsWithTheCorruptText) {
    // Three ways to fail in the header: no bytes at all, the signature with nothing after it, and
    // a full 24 bytes whose signature starts with the wrong letter.
    const std::vector<std::vector<uint8_t>> inputs = {
        {},
        {'Q', 'W', 'M', 'T'},
        {'X', 'W', 'M', 'T', 2, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const std::vector<uint8_t>& input : inputs) {
        KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration("Broken"));
        PersistentWorkspace reader(links_);
        auto stream = StreamOf(input);
        EXPECT_FALSE(reader.Load(*loaded, *stream));
        EXPECT_EQ(reader.GetErrorTextId(), 177);
        EXPECT_EQ(reader.GetErrorText(), "load workspace data appears to be corrupt.");
        // A failed load leaves the configuration without sheets.
        EXPECT_TRUE(loaded->Sheets.empty());
    }
    // A cut copy of a good workspace fails the same way.
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace writer(links_);
    writer.Write(*configuration);
    ASSERT_TRUE(writer.Store(*configuration));
    // Dropping the last 7 bytes leaves a valid header, so the reader has to notice the missing
    // data further on.
    std::vector<uint8_t> cut(links_.savedBytes.begin(), links_.savedBytes.end() - 7);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration);
    PersistentWorkspace reader(links_);
    auto stream = StreamOf(cut);
    EXPECT_FALSE(reader.Load(*loaded, *stream));
    EXPECT_EQ(reader.GetErrorTextId(), 177);
    // Covers all the loads in this test: corrupt data never reaches the links.
    EXPECT_EQ(links_.applies, 0);
}

// Builds stored data by hand, as older writers left it.
class StoredWorkspaceTest : public PersistentWorkspaceTest {
protected:
    // Adds a minimal image element. A null guid leaves property 8000 out altogether, which differs
    // from storing the zero GUID.
    void AddImage(int32_t element, const char* guid, int32_t screen) {
        stored_.AddField(element);
        if (guid)
            stored_.SetString(element, 8000, guid);
        stored_.SetInt(element, 8, screen);
    }

    // Passes the elements through their serialised form before reading, so the hand-built data
    // takes the same way as a saved workspace. It expects success and is therefore no use for
    // failing input.
    KQRef_Ptr<clsWorkspaceConfiguration> Load() {
        KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration("Old"));
        auto stream = StreamOf(BytesOf(stored_));
        EXPECT_TRUE(reader_.Load(*loaded, *stream));
        return loaded;
    }

    KQInterface stored_{7, 0};
    // Built on the base fixture's links_, which is constructed before this member. Being a member,
    // it can still be asked for the shared images after Load.
    PersistentWorkspace reader_{links_};
};

// The first image with a GUID wins and later ones in the same tab are dropped: of the screens 1,
// 2, 3 and 4 only 1 and 2 remain. The check starts afresh with the next tab, so kGuidA is accepted
// there again.
TEST_F(StoredWorkspaceTest, TheSecondImageOfATabWithTheSameGuidIsDropped) {
    stored_.AddField(1000);
    AddImage(1001, kGuidA, 1);
    AddImage(1002, kGuidB, 2);
    AddImage(1003, kGuidA, 3);
    AddImage(1004, kGuidB, 4);
    stored_.AddField(2000);
    AddImage(2001, kGuidA, 5);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded = Load();
    ASSERT_EQ(loaded->Sheets.size(), 2u);
    ASSERT_EQ(loaded->Sheets[0]->Images.size(), 2u);
    EXPECT_EQ(loaded->Sheets[0]->Images[0]->ScreenId, 1);
    EXPECT_EQ(loaded->Sheets[0]->Images[1]->ScreenId, 2);
    ASSERT_EQ(loaded->Sheets[1]->Images.size(), 1u);
    EXPECT_EQ(loaded->Sheets[1]->Images[0]->ScreenId, 5);
}

TEST_F(StoredWorkspaceTest, WindowsWithoutAServerImageAreAllKept) {
    stored_.AddField(1000);
    AddImage(1001, kZeroGuid, 1);
    AddImage(1002, kZeroGuid, 2);
    AddImage(1003, "not a guid", 3);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded = Load();
    ASSERT_EQ(loaded->Sheets.size(), 1u);
    ASSERT_EQ(loaded->Sheets[0]->Images.size(), 3u);
    EXPECT_EQ(loaded->Sheets[0]->Images[2]->ImageId.GetText(), "InvalidGUID");
    // Text that is no GUID shows as "InvalidGUID" but compares equal to the zero GUID, so such an
    // image is also exempt from the duplicate check.
    EXPECT_TRUE(loaded->Sheets[0]->Images[2]->ImageId == GuidString(0));
}

TEST_F(StoredWorkspaceTest, AbsentValuesKeepTheirDefaultsAndAHeightNeedsAWidth) {
    stored_.AddField(1000);
    AddImage(1001, kGuidA, 7);
    // A height with no width stored beside it is ignored, so Height stays 0.
    stored_.SetInt(1001, 12, 99);
    // Without property 13 the minimized position is not read either.
    stored_.SetInt(1001, 14, 5);
    AddImage(1002, kGuidB, 8);
    // Here the marker is present but 0: its presence is what lets the position be read, while its
    // value decides Minimized.
    stored_.SetInt(1002, 13, 0);
    stored_.SetInt(1002, 14, 6);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded = Load();
    EXPECT_EQ(loaded->ZoomDefault, 1.0);
    EXPECT_EQ(loaded->ActiveTab, 0);
    ASSERT_EQ(loaded->Sheets.size(), 1u);
    EXPECT_EQ(loaded->Sheets[0]->Name, "");
    const clsWorkspaceImageConfiguration& first = *loaded->Sheets[0]->Images[0];
    EXPECT_EQ(first.Height, 0);
    EXPECT_EQ(first.MinimizedX, 0);
    EXPECT_EQ(first.Zoom, 1.0);
    EXPECT_EQ(first.ViewState->GetSize(), 0);
    const clsWorkspaceImageConfiguration& second = *loaded->Sheets[0]->Images[1];
    EXPECT_FALSE(second.Minimized);
    EXPECT_EQ(second.MinimizedX, 6);
}

// Elements from 1 up to the first gap are shared image entries, found by their key in property 7.
// An image with no GUID of its own names such a key and takes the entry's GUID and view state.
// With key 5, image 1001 gets kGuidB and "shared" from element 2.
TEST_F(StoredWorkspaceTest, SharedImageEntriesSupplyGuidAndViewStateByKey) {
    stored_.AddField(0);
    stored_.SetInt(0, 9, 0);
    stored_.AddField(1); // no GUID: skipped, the walk goes on
    stored_.SetInt(1, 7, 5);
    stored_.AddField(2);
    stored_.SetString(2, 8000, kGuidB);
    stored_.SetInt(2, 7, 5);
    stored_.SetBinary(2, 10000, "shared", 6);
    // An entry without binary data: it supplies its GUID, and the image's view state stays empty.
    stored_.AddField(3);
    stored_.SetString(3, 8000, kGuidA);
    stored_.SetInt(3, 7, 6);
    stored_.AddField(5); // beyond the gap: never read
    stored_.SetString(5, 8000, kGuidC);
    stored_.AddField(1000);
    stored_.AddField(1001);
    stored_.SetInt(1001, 7, 5);
    stored_.SetInt(1001, 8, 11);
    stored_.AddField(1002);
    stored_.SetInt(1002, 7, 6);
    stored_.AddField(1003);
    stored_.SetInt(1003, 7, 42); // no such entry
    KQRef_Ptr<clsWorkspaceConfiguration> loaded = Load();

    const PersistentWorkspace::SharedImageMap& shared = reader_.GetSharedImages();
    ASSERT_EQ(shared.size(), 2u);
    // The map is ordered by GUID, so kGuidA from element 3 comes before kGuidB from element 2.
    EXPECT_EQ(shared.begin()->first.GetText(), kGuidA);
    EXPECT_EQ(shared.begin()->second.Data, nullptr);
    EXPECT_EQ(std::next(shared.begin())->second.Key, 5);

    ASSERT_EQ(loaded->Sheets.size(), 1u);
    ASSERT_EQ(loaded->Sheets[0]->Images.size(), 3u);
    const clsWorkspaceImageConfiguration& first = *loaded->Sheets[0]->Images[0];
    EXPECT_EQ(first.ImageId.GetText(), kGuidB);
    EXPECT_EQ(first.ScreenId, 11);
    EXPECT_EQ(ContentOf(*first.ViewState), "shared");
    EXPECT_EQ(loaded->Sheets[0]->Images[1]->ImageId.GetText(), kGuidA);
    EXPECT_EQ(loaded->Sheets[0]->Images[1]->ViewState->GetSize(), 0);
    // Key 42 matches no entry. The image is kept, with the zero GUID and its other values.
    EXPECT_EQ(loaded->Sheets[0]->Images[2]->ImageId.GetText(), kZeroGuid);
    EXPECT_EQ(links_.sharedMarks, 2);
}

TEST_F(StoredWorkspaceTest, TabsEndAtTheFirstMissingTabElementAndImagesAtTheNextTab) {
    stored_.AddField(1000);
    // Fills elements 1001 to 1999, the whole room of the first tab, so that the next element
    // number is already the second tab's 2000. The walk over the images has to stop there and not
    // take the tab for an image.
    for (int32_t i = 1; i <= 999; ++i)
        AddImage(1000 + i, nullptr, i);
    stored_.AddField(2000);
    AddImage(2001, kGuidA, 1);
    // Element 3000 is missing, so the walk over the tabs ends before reaching this one.
    stored_.AddField(4000);
    KQRef_Ptr<clsWorkspaceConfiguration> loaded = Load();
    ASSERT_EQ(loaded->Sheets.size(), 2u);
    EXPECT_EQ(loaded->Sheets[0]->Images.size(), 999u);
    EXPECT_EQ(loaded->Sheets[0]->Images.back()->ScreenId, 999);
    EXPECT_EQ(loaded->Sheets[1]->Images.size(), 1u);
}

// Tab elements are 1000 apart, which leaves room for 999 images. A thousandth would get number
// 1000 + 1000 = 2000 and overwrite the next tab.
TEST_F(PersistentWorkspaceTest, ATabHoldsAtMost999ImagesAndTheNextTabStaysIntact) {
    testing::RecordingLogSink log;
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Big"));
    clsWorkspaceSheetConfiguration* big = configuration->AddSheet();
    big->Name = "Big";
    for (int32_t i = 0; i < 1000; ++i)
        big->AddImage()->ScreenId = i + 1;
    clsWorkspaceSheetConfiguration* next = configuration->AddSheet();
    next->Name = "Next";
    next->TabIndex = 1;
    next->AddImage()->ScreenId = 5000;

    PersistentWorkspace writer(links_);
    writer.Write(*configuration);
    ASSERT_TRUE(writer.Store(*configuration));
    // Header, first tab, its 999 images, second tab and its one image: 1003 elements.
    EXPECT_EQ(writer.GetInterface().GetElementCount(), 1 + 1 + 999 + 1 + 1);
    EXPECT_TRUE(log.Contains("Workspace tab \"Big\" has 1000 images; only the first 999 are saved."));

    KQRef_Ptr<clsWorkspaceConfiguration> loaded(new clsWorkspaceConfiguration);
    PersistentWorkspace reader(links_);
    auto stream = StreamOf(links_.savedBytes);
    ASSERT_TRUE(reader.Load(*loaded, *stream));
    ASSERT_EQ(loaded->Sheets.size(), 2u);
    // All share the zero GUID, which never counts as a duplicate.
    ASSERT_EQ(loaded->Sheets[0]->Images.size(), 999u);
    // The images are cut off at the end, so the last one kept is the 999th and its number shows
    // that none before it was lost.
    EXPECT_EQ(loaded->Sheets[0]->Images.back()->ScreenId, 999);
    EXPECT_EQ(loaded->Sheets[1]->Name, "Next");
    ASSERT_EQ(loaded->Sheets[1]->Images.size(), 1u);
    EXPECT_EQ(loaded->Sheets[1]->Images[0]->ScreenId, 5000);
}

// Write clears the interface first. Otherwise the elements of the six-element sample would stay
// behind and be saved along with the empty workspace's header.
TEST_F(PersistentWorkspaceTest, WritingAgainReplacesWhatWasWritten) {
    KQRef_Ptr<clsWorkspaceConfiguration> configuration(new clsWorkspaceConfiguration("Desk"));
    FillSample(*configuration);
    PersistentWorkspace workspace(links_);
    workspace.Write(*configuration);
    KQRef_Ptr<clsWorkspaceConfiguration> empty(new clsWorkspaceConfiguration("Empty"));
    workspace.Write(*empty);
    EXPECT_EQ(workspace.GetInterface().GetElementCount(), 1);
}

} // namespace
} // namespace TheTovrik

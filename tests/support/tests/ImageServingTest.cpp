/*
 * Each test gets its own scripted server and a logged-on client from the fixture, sends image
 * requests over the connection and reads the answers with calls that name a message type and a
 * command. In a reply, command 0 means done and command 1 means refused. Reply bodies go through
 * the loading classes themselves: the interface file is loaded, fields are built from it, and
 * later updates are read into those same fields. The results are compared with the fixture
 * screens, with the server's own image list, or with its transcript of what arrived.
 */
#include "ServerSession.h"
#include "TestClient.h"

#include "chart/Chart.h"
#include "fields/BaseField.h"
#include "fields/ButtonField.h"
#include "fields/ChartField.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "fields/ListField.h"
#include "interface/InterfaceLoader.h"
#include "interface/InterfaceTypes.h"
#include "interface/KQInterface.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/MessageTypes.h"
#include "peers/ChartImage.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/InterfaceIOPeerCreator.h"
#include "peers/NetworkIOPeerCreator.h"
#include "support/FixtureScreens.h"
#include "support/ScriptedServer.h"
#include "util/MemberwiseUnpack.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace TheTovrik::testing {
namespace {

namespace Screens = FixtureScreens;

class ImageServingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedServerOptions options;
        // With this off, a full update that a test takes comes from its own SendFullUpdate or
        // RequestFullUpdate, not from the opening of the image.
        options.fullUpdateAfterOpen = false;
        server = std::make_unique<ScriptedServer>(options);
        // The screens are added before Start, so they are in place before a client can ask for
        // one.
        server->Screens().AddFixtureScreens();
        ASSERT_TRUE(server->Start());
        client = std::make_unique<TestClient>(server->ClientUrl());
        ASSERT_TRUE(client->ConnectBlocking(nullptr));
        // A zero GUID from LogOn counts as a failed logon. The fatal assertions in SetUp keep the
        // test body from running, so tests may use server and client without checking them.
        ASSERT_NE(LogOn(*client), GuidString(0));
    }
    void TearDown() override {
        // The client goes first, so its connection is closed while the server it talks to still
        // exists.
        client.reset();
        server.reset();
    }

    // Creates a quote image and returns the reply.
    std::unique_ptr<ImageClientRequestMessage> CreateQuotes(bool withInterface) {
        auto request = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "My Quotes", withInterface);
        // Checks in this helper are EXPECT, because the fatal ASSERT macros can only be used in
        // functions that return void. A missing reply is recorded as a failure and comes back as
        // null, which callers must test before use.
        EXPECT_TRUE(client->Send(*request));
        auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
        EXPECT_TRUE(reply);
        if (reply) {
            // The reply repeats the request's transaction ID, which is what ties it to this
            // request and not to another of the same type.
            EXPECT_EQ(reply->GetTransactionId(), request->GetTransactionId());
        }
        return reply;
    }

    // Creates an image of the screen and builds the fields of the reply's interface file; checks
    // that they are the fixture's fields by id, type, title and place.
    std::unique_ptr<FieldList> CreateAndBuild(int32_t screenId, const FieldList& fixture) {
        auto request = CreateRequest(screenId, Screens::kVersion, "Mine", true);
        EXPECT_TRUE(client->Send(*request));
        auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
        if (!reply) {
            // The failure is recorded by hand and null returned, since ASSERT would not compile in
            // a function with a return value. The two later checks for null do the same.
            ADD_FAILURE() << "no reply";
            return nullptr;
        }
        EXPECT_NE(reply->GetImageGuid(), GuidString(0));
        // The loader reads the message as a stream, so the position has to be at the start of the
        // body first.
        reply->SeekToBody();
        InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
        // The interface goes into the fixture member, not a local, so it outlives this call and is
        // still there while the test uses the returned fields. A second call in the same test
        // would replace it.
        iface = loader.Load(reply.get());
        if (!iface) {
            ADD_FAILURE() << "no interface file";
            return nullptr;
        }
        EXPECT_EQ(iface->GetNumber(), screenId);
        std::unique_ptr<FieldList> fields = InterfaceIOPeerCreator().BuildImage(iface.get(), false);
        if (!fields) {
            ADD_FAILURE() << "no fields";
            return nullptr;
        }
        // This is not fatal, so with a wrong count the loop still runs and names the fields that
        // are missing.
        EXPECT_EQ(fields->GetFieldCount(), fixture.GetFieldCount());
        for (int i = 0; i < fixture.GetFieldCount(); ++i) {
            const BaseField* expected = fixture.GetFieldAt(i);
            // Fields are matched by ID, so the order in which the file builds them does not
            // matter.
            const BaseField* got = fields->FindField(expected->GetId());
            if (!got) {
                ADD_FAILURE() << "field " << expected->GetId() << " missing";
                // One missing field does not end the comparison; the rest are still checked and
                // reported.
                continue;
            }
            // Adds the field's ID to every failure below in this pass, since the compared values
            // alone would not tell which field differs.
            SCOPED_TRACE(expected->GetId());
            EXPECT_EQ(got->GetType(), expected->GetType());
            EXPECT_EQ(got->GetTitle(), expected->GetTitle());
            EXPECT_EQ(got->GetRect(), expected->GetRect());
            EXPECT_EQ(got->GetIntValue(), expected->GetIntValue());
        }
        return fields;
    }

    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<TestClient> client;
    std::unique_ptr<KQInterface> iface;
};

// Follows one image from its creation through a full and an incremental update. The fields built
// from the reply's file are kept throughout, so each update is loaded over what the step before
// left in them.
TEST_F(ImageServingTest, CreateCarriesANewImageGuidAndTheInterfaceFileWhoseFieldsTakeTheFullUpdate) {
    auto reply = CreateQuotes(true);
    ASSERT_TRUE(reply);
    const GuidString image = reply->GetImageGuid();
    EXPECT_NE(image, GuidString(0));
    EXPECT_TRUE(server->HasImage(image));

    // The interface file in the reply loads into the fields of the fixture screen.
    reply->SeekToBody();
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    // This local hides the fixture member of the same name. It stays in scope to the end of the
    // test, together with the fields built from it.
    std::unique_ptr<KQInterface> iface = loader.Load(reply.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->GetNumber(), Screens::kQuoteScreen);
    InterfaceIOPeerCreator interfacePeers;
    std::unique_ptr<FieldList> fields = interfacePeers.BuildImage(iface.get(), false);
    ASSERT_TRUE(fields);
    std::unique_ptr<FieldList> fixture = Screens::BuildQuoteScreen();
    ASSERT_EQ(fields->GetFieldCount(), fixture->GetFieldCount());
    for (int i = 0; i < fixture->GetFieldCount(); ++i) {
        const BaseField* expected = fixture->GetFieldAt(i);
        const BaseField* got = fields->FindField(expected->GetId());
        // Fatal here, because the lines below read through the pointer.
        ASSERT_TRUE(got) << expected->GetId();
        EXPECT_EQ(got->GetType(), expected->GetType());
        EXPECT_EQ(got->GetTitle(), expected->GetTitle());
        EXPECT_EQ(got->GetFormat(), expected->GetFormat());
        EXPECT_EQ(got->GetRect(), expected->GetRect());
    }

    // These calls change the server's image, and nothing is taken by the client until the update
    // is sent. They cover a number, a title, a string and a state on four different fields, so a
    // kind of change that fails to travel shows up on its own.
    ASSERT_TRUE(server->SetFieldValue(image, Screens::kBidField, 101.5));
    ASSERT_TRUE(server->SetFieldTitle(image, Screens::kLastField, "Last Trade"));
    ASSERT_TRUE(server->SetFieldValue(image, Screens::kCurrencyField, std::string("USD")));
    ASSERT_TRUE(server->SetFieldState(image, Screens::kAskField, BaseField::kStateError));
    ASSERT_TRUE(server->SendFullUpdate(image));

    auto update = client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kFullUpdate);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->GetImageGuid(), image);
    update->SeekToBody();
    MemberwiseUnpack header(update.get());
    // The body starts with two integers ahead of the field data. The first is the sequence number,
    // 1 for the image's first update; the second is read only to move past it. Both reads advance
    // the message itself, so LoadAll below starts at the fields.
    EXPECT_EQ(header.ReadInt(), 1);
    header.ReadInt();
    NetworkIOPeerCreator networkPeers;
    // The peers are tied to these fields, and LoadAll writes what it reads straight into them. The
    // same list serves the incremental update later.
    std::unique_ptr<FieldIOPeerList> peers = networkPeers.CreatePeerList(fields.get());
    ASSERT_TRUE(peers->LoadAll(update.get(), nullptr));
    EXPECT_DOUBLE_EQ(fields->FindField(Screens::kBidField)->GetDoubleValue(), 101.5);
    EXPECT_STREQ(fields->FindField(Screens::kCurrencyField)->GetStringValue(), "USD");
    // The test never sets the volume, so 2500 is the fixture screen's own value.
    EXPECT_EQ(fields->FindField(Screens::kVolumeField)->GetIntValue(), 2500);
    EXPECT_EQ(fields->FindField(Screens::kAskField)->GetState(), BaseField::kStateError);
    // The error state was set on the ask field alone; the bid shows that states are kept apart by
    // field.
    EXPECT_EQ(fields->FindField(Screens::kBidField)->GetState(), BaseField::kStateNormal);
    EXPECT_EQ(fields->FindField(Screens::kLastField)->GetTitle(), "Last Trade");
    EXPECT_EQ(fields->FindField(Screens::kBidField)->GetTitle(), "Bid");

    // The next change goes out alone, under the next sequence number.
    ASSERT_TRUE(server->SetFieldValue(image, Screens::kLastField, 100.25));
    ASSERT_TRUE(server->SendIncrementalUpdate(image));
    auto incremental =
        client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kIncrementalUpdate);
    ASSERT_TRUE(incremental);
    incremental->SeekToBody();
    MemberwiseUnpack next(incremental.get());
    EXPECT_EQ(next.ReadInt(), 2);
    next.ReadInt();
    // A marker to show what the update leaves out. The server still holds 101.5 for the bid, so if
    // the incremental update carried that field, loading it would put 101.5 back. The 1.0 that
    // survives shows the bid was not sent.
    fields->FindField(Screens::kBidField)->SetDoubleValue(1.0);
    ASSERT_TRUE(peers->LoadAll(incremental.get(), nullptr));
    EXPECT_DOUBLE_EQ(fields->FindField(Screens::kLastField)->GetDoubleValue(), 100.25);
    EXPECT_DOUBLE_EQ(fields->FindField(Screens::kBidField)->GetDoubleValue(), 1.0);
}

TEST_F(ImageServingTest, CreateWithoutTheInterfaceWishCarriesNoFile) {
    auto reply = CreateQuotes(false);
    ASSERT_TRUE(reply);
    // The interface file is the body of a create reply, so a request without that wish gets a body
    // of length 0.
    EXPECT_EQ(reply->GetBodyLength(), 0);
}

TEST_F(ImageServingTest, OpeningARunningImageBringsTheInterfaceFileAndAFullUpdateComesOnRequest) {
    // Created without the file, so the interface loaded further down can only have come with the
    // answer to the open.
    auto created = CreateQuotes(false);
    ASSERT_TRUE(created);
    ImageClientRequestMessage open(ImageRequestCode::OpenImage, created->GetImageGuid());
    open.SetFlags(0x10008);
    ASSERT_TRUE(client->Send(open));
    auto opened = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->GetImageGuid(), created->GetImageGuid());
    opened->SeekToBody();
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    std::unique_ptr<KQInterface> iface = loader.Load(opened.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->GetNumber(), Screens::kQuoteScreen);

    ImageClientRequestMessage full(ImageRequestCode::RequestFullUpdate, created->GetImageGuid());
    ASSERT_TRUE(client->Send(full));
    // A full update request is answered by two messages: a reply with command 0 and the update
    // itself. Both are waited for.
    ASSERT_TRUE(client->Take(MessageType::kImageClientRequest, 0));
    auto update = client->TakeAs<ImageUpdateMessage>(MessageType::kImageUpdate, ImageUpdateMessage::kFullUpdate);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->GetImageGuid(), created->GetImageGuid());

    // No image was created under this GUID, so the open is refused with command 1 and the text for
    // an unknown image.
    ImageClientRequestMessage gone(ImageRequestCode::OpenImage, GuidString());
    ASSERT_TRUE(client->Send(gone));
    auto refused = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), ServerText::kUnknownImage);
}

TEST_F(ImageServingTest, AnUnknownScreenIsRefusedWithTheServersText) {
    // No fixture screen has the number 77. The refused request must also leave no image behind,
    // which the last check confirms.
    auto request = CreateRequest(77, 1, "Nothing", false);
    ASSERT_TRUE(client->Send(*request));
    auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->GetText1(), ServerText::kUnknownScreen);
    EXPECT_TRUE(server->GetImageGuids().empty());
}

TEST_F(ImageServingTest, AResultPendingReplyCarriesTheRequestsIdAndTextBeforeTheFinalReply) {
    // Set before the request is sent, as it applies to the next create that arrives.
    server->PendNext(ImageRequestCode::CreateImage, "Starting image");
    auto request = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Q", false);
    ASSERT_TRUE(client->Send(*request));
    // The interim reply has a command of its own, so it cannot be mistaken for the final reply
    // with command 0 taken at the end.
    auto pending = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest,
                                                             ImageRequestCode::ResultPending);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->GetTransactionId(), request->GetTransactionId());
    pending->SeekToBody();
    // The body holds the request's transaction ID and then the text, and must be read in that
    // order. The ID thus arrives twice, once as the reply's own and once in the body.
    ObjectId original;
    original.Read(*pending);
    EXPECT_EQ(original, request->GetTransactionId());
    std::string text;
    pending->ReadNetString(text);
    EXPECT_EQ(text, "Starting image");
    EXPECT_TRUE(client->Take(MessageType::kImageClientRequest, 0));
}

TEST_F(ImageServingTest, AHeldReplyComesOnlyWhenReleased) {
    server->HoldNext(MessageType::kImageClientRequest, ImageRequestCode::CreateImage);
    auto request = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Q", false);
    ASSERT_TRUE(client->Send(*request));
    // With the reply held there is nothing for the client to wait for, so the transcript tells
    // when the request has reached the server.
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::CreateImage, 1));
    // Held: the image exists on the server, the client has heard nothing of it.
    EXPECT_EQ(server->GetImageGuids().size(), 1u);
    EXPECT_EQ(server->ReleaseHeld(), 2); // the reply and the active-list row
    EXPECT_TRUE(client->Take(MessageType::kImageClientRequest, 0));
}

TEST_F(ImageServingTest, AHeldRefusalComesOnlyWhenReleased) {
    // The last argument holds the refusal back as HoldNext does a normal reply. The 1 before the
    // text is the command the refusal will carry.
    server->RefuseNext(MessageType::kImageClientRequest, ImageRequestCode::CreateImage, 1, "Refused later", true);
    auto request = CreateRequest(Screens::kQuoteScreen, Screens::kVersion, "Q", false);
    ASSERT_TRUE(client->Send(*request));
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::CreateImage, 1));
    // A held refusal creates nothing, unlike a held success, where the image is there before the
    // release.
    EXPECT_TRUE(server->GetImageGuids().empty());
    // Just the refusal is released. With no image there is no active-list row to go with it, so
    // the count is 1 where a held create gives 2.
    EXPECT_EQ(server->ReleaseHeld(), 1);
    auto refused = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->GetText1(), "Refused later");
}

TEST_F(ImageServingTest, TheInterfaceFileRequestNamesScreenAndVersion) {
    // The request is about a screen and not a running image, so it carries the zero GUID. The body
    // is the screen number followed by the version.
    auto request =
        std::make_unique<ImageClientRequestMessage>(ImageRequestCode::RequestInterfaceFile, GuidString(0));
    request->WriteU32(Screens::kBlotterScreen);
    request->WriteU32(Screens::kVersion);
    ASSERT_TRUE(client->Send(*request));
    auto reply = client->TakeAs<ImageClientRequestMessage>(MessageType::kImageClientRequest, 0);
    ASSERT_TRUE(reply);
    reply->SeekToBody();
    InterfaceLoader loader(InterfaceSource::Files, InterfaceKindScreen);
    std::unique_ptr<KQInterface> iface = loader.Load(reply.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->GetNumber(), Screens::kBlotterScreen);
    EXPECT_TRUE(iface->HasField(Screens::kTicketField));
    ASSERT_TRUE(server->GetTranscript().WaitForMessages(MessageType::kImageClientRequest,
                                                        ImageRequestCode::RequestInterfaceFile, 1));
    // The transcript spells out the request's body in the order it was written: the screen becomes
    // sid 43 and the version becomes 1. No flags were set, hence 0x0.
    EXPECT_EQ(server->GetTranscript().Of(MessageType::kImageClientRequest).back().body,
              "Request InterfaceFile image " + GuidString(0).GetText() + " flags 0x0 sid 43 version 1");
}

TEST_F(ImageServingTest, TheChartScreensFileBuildsItsChartFieldWithTheChartsSeries) {
    std::unique_ptr<FieldList> fixture = Screens::BuildChartScreen();
    std::unique_ptr<FieldList> fields = CreateAndBuild(Screens::kChartScreen, *fixture);
    ASSERT_TRUE(fields);
    // The cast gives null if the field came back as another class, so the assertion catches that
    // before the chart is used.
    auto* chart = dynamic_cast<ChartField*>(fields->FindField(Screens::kChartField));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->GetType(), FT_CHART);
    auto* built = static_cast<ChartField*>(fixture->FindField(Screens::kChartField));
    // Comparing the saved bytes covers all that Save writes without a check for each property.
    EXPECT_EQ(ChartImage::Save(chart->GetChart(), true), ChartImage::Save(built->GetChart(), true));
    // The series themselves travel, not only the chart's definition.
    EXPECT_EQ(chart->GetChart().GetValueCount(0), static_cast<int32_t>(Screens::ChartPrices().size()));
    double last = 0.0;
    // Both indexes count from 0: series 0 holds the prices and series 1 the volumes, so this is
    // the sixth volume.
    ASSERT_TRUE(chart->GetChart().GetValue(1, 5, &last));
    EXPECT_DOUBLE_EQ(last, Screens::ChartVolumes()[5]);
}

TEST_F(ImageServingTest, TheButtonsScreensFileBuildsItsButtonsAndTheListTheCycleButtonShares) {
    std::unique_ptr<FieldList> fixture = Screens::BuildButtonsScreen();
    std::unique_ptr<FieldList> fields = CreateAndBuild(Screens::kButtonsScreen, *fixture);
    ASSERT_TRUE(fields);
    auto* tenors = dynamic_cast<ListField*>(fields->FindField(Screens::kTenorListField));
    auto* cycle = dynamic_cast<ButtonField*>(fields->FindField(Screens::kTenorCycleField));
    ASSERT_TRUE(tenors);
    ASSERT_TRUE(cycle);
    EXPECT_EQ(cycle->GetType(), FT_CYCLEBUTTON);
    EXPECT_EQ(fields->FindField(Screens::kSendButtonField)->GetType(), FT_PUSHBUTTON);
    EXPECT_EQ(fields->FindField(Screens::kAutoToggleField)->GetType(), FT_TOGGLEBUTTON);
    // The entry paired with 30 in the list text checked at the end of the test.
    EXPECT_EQ(tenors->GetText(), "1M");
    EXPECT_EQ(fields->FindField(Screens::kSendButtonField)->GetTitle(), "Send");
    // The cycle button holds the list field's items, not a copy of them.
    EXPECT_TRUE(tenors->IsListShared());
    // Checked first, because two missing mappings would also compare equal below.
    ASSERT_TRUE(cycle->GetStringMapping());
    EXPECT_EQ(cycle->GetStringMapping(), tenors->GetStringMapping());
    std::string listText;
    cycle->GetListText(listText);
    // Each item is its text, an equals sign and its number, with bars between items.
    EXPECT_EQ(listText, "1W=7|1M=30|3M=90");
}

} // namespace
} // namespace TheTovrik::testing

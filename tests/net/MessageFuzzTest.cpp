/*
 * Feeds arbitrary frames to the message classes and checks that nothing but StreamException comes
 * out. Every input goes through LLVMFuzzerTestOneInput, which a fuzzer can call directly and which
 * the tests below call with corpus files, mutated corpus files and random frames. From there
 * FeedOnce creates messages through the registry list and from each prototype, and Exercise calls
 * their readers. The prototypes are built once and shared by all inputs.
 */
#include "net/ChangePasswordMessage.h"
#include "net/ImageClientRequestMessage.h"
#include "net/ImageStatusMessage.h"
#include "net/ImageUpdateMessage.h"
#include "net/ListTransportMessage.h"
#include "net/LogonMessage.h"
#include "net/MessageTypeRegistry.h"
#include "net/PersistentObjectRequestMessage.h"

#include "../common/FuzzCorpus.h"
#include "../common/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <vector>

namespace TheTovrik {
namespace {

// Returns a new set on each call, since the registry takes ownership of one set and FeedOnce needs
// another to call directly.
std::vector<std::unique_ptr<MessageObject>> MakePrototypes() {
    std::vector<std::unique_ptr<MessageObject>> all;
    all.push_back(std::make_unique<MessageObject>(108, 0, 0, true));
    all.push_back(std::make_unique<TransactionalMessageBase>(3000, 0, 0, 0));
    all.push_back(std::make_unique<ImageUpdateMessage>(0, GuidString(0)));
    all.push_back(std::make_unique<ImageClientRequestMessage>(0, GuidString(0)));
    all.push_back(std::make_unique<ImageStatusMessage>(0, GuidString(0)));
    all.push_back(std::make_unique<LogonMessage>(3));
    all.push_back(std::make_unique<ListTransportMessage>(0));
    all.push_back(std::make_unique<ListTransportMessage>(0, MessageType::kListRequestNotice));
    all.push_back(std::make_unique<PersistentObjectRequestMessage>(GuidString(0), 0, 0, 0));
    all.push_back(std::make_unique<ChangePasswordMessage>(0));
    return all;
}

// The list is given the registry's address, so the registry is declared before it and outlives it
// on destruction.
struct Prototypes {
    Prototypes() {
        for (auto& prototype : MakePrototypes())
            registry.Register(std::move(prototype));
        list.Add(&registry);
        list.SetCreatePlainForUnknown(true);
    }

    std::vector<std::unique_ptr<MessageObject>> all = MakePrototypes();
    MessageTypeRegistry registry;
    MessageTypeRegistryList list;
};

// Everything a handler might do with a received message.
void Exercise(MessageObject& message) {
    // The results are dropped on purpose: what counts is that each call copes with a body of any
    // content or length.
    message.SeekToBody();
    message.GetBodyLength();
    message.GetTransactionId();
    message.Describe();
    if (auto* request = dynamic_cast<ImageClientRequestMessage*>(&message)) {
        ImageCreateRecord record;
        request->ReadImageRecord(record);
        request->ReadImageCreateRecord(record);
        request->GetCommandName();
    }
    if (auto* persistent = dynamic_cast<PersistentObjectRequestMessage*>(&message)) {
        persistent->GetOperationName();
        persistent->ReadResultList([](ListTransportMessage& list) { list.Describe(); });
        NetworkStream& data = persistent->GetData();
        // Starts from the beginning of the data, wherever the reads above left the cursor.
        data.Rewind();
        // Caught here and not in FeedOnce, so that data which is no list still lets the packing
        // and copying below run.
        try {
            ListTransportMessage::CreateFromStream(data);
        } catch (const StreamException&) {
        }
    }
    message.Pack();
    MessageObject copy(message);
    copy.Pack();
}

// Each attempt has its own try block, so a refusal by the list or by one prototype does not keep
// the others from seeing the frame.
void FeedOnce(const uint8_t* data, int32_t size) {
    static Prototypes prototypes;
    try {
        if (auto message = prototypes.list.CreateMessage(data, size))
            Exercise(*message);
    } catch (const StreamException&) {
    }
    // Each prototype gets the frame whatever type its header names, so bodies also reach classes
    // they were not meant for.
    for (const auto& prototype : prototypes.all) {
        try {
            if (auto message = prototype->Create(data, size))
                Exercise(*message);
        } catch (const StreamException&) {
        }
    }
}

} // namespace
} // namespace TheTovrik

// Any exception but StreamException escapes and fails the run. The frame is tried as given and
// with its size field set to its length, so that mutations reach the bodies.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs above 1 MiB are skipped, which also keeps the size well within int32_t.
    if (size > (1u << 20))
        return 0;
    // The size field is overwritten below, and a fuzz target must not change the input it is
    // given.
    std::vector<uint8_t> frame(data, data + size);
    const auto length = static_cast<int32_t>(size);
    TheTovrik::FeedOnce(frame.data(), length);
    // Shorter input has no room for the size field. A size of 300 is 0x12C and is stored as 00 00
    // 01 2C, high byte first.
    if (size >= 4) {
        frame[0] = static_cast<uint8_t>(size >> 24);
        frame[1] = static_cast<uint8_t>(size >> 16);
        frame[2] = static_cast<uint8_t>(size >> 8);
        frame[3] = static_cast<uint8_t>(size);
        TheTovrik::FeedOnce(frame.data(), length);
    }
    return 0;
}

namespace TheTovrik {
namespace {

std::vector<std::vector<uint8_t>> LoadCorpus() {
    return testing::LoadFuzzCorpus(std::filesystem::path(TOVRIK_FIXTURES_DIR) / "net" / "message_corpus");
}

TEST(MessageFuzzTest, CorpusReplays) {
    const auto corpus = LoadCorpus();
    // Without a minimum, an empty or misplaced corpus directory would let the replay pass without
    // testing anything.
    ASSERT_GE(corpus.size(), 10u);
    for (const auto& input : corpus)
        LLVMFuzzerTestOneInput(input.data(), input.size());
}

TEST(MessageFuzzTest, MutatedCorpusOnlyEverThrowsStreamExceptions) {
    // A fixed seed repeats the same choices on each run, so a failure can be reproduced.
    std::mt19937 random(20261212);
    const auto corpus = LoadCorpus();
    for (const auto& seed : corpus) {
        for (int round = 0; round < 300; ++round) {
            // Each round mutates a new copy of the seed, so changes do not pile up over the 300
            // rounds and the input stays near a real message.
            std::vector<uint8_t> input = seed;
            testing::MutateFuzzInput(input, random);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
    }
}

TEST(MessageFuzzTest, RandomFramesOnlyEverThrowStreamExceptions) {
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 95, so some frames are shorter than a header.
        std::vector<uint8_t> input(random() % 96);
        for (auto& b : input)
            b = static_cast<uint8_t>(random());
        // The type sits in bytes 6 and 7, so at least 8 bytes are needed. 1001 is 0x03E9 and is
        // stored as 03 E9. Left random, those two bytes would name one of these 11 types only
        // about once in 6000 frames.
        if (input.size() >= 8) {
            static constexpr uint16_t kTypes[] = {108,  109,  1001, 1002, 1003, 1004,
                                                  1005, 1007, 1017, 1040, 3000};
            const uint16_t type = kTypes[random() % std::size(kTypes)];
            input[6] = static_cast<uint8_t>(type >> 8);
            input[7] = static_cast<uint8_t>(type);
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
}

} // namespace
} // namespace TheTovrik

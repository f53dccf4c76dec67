/*
 * Checks a logger that takes records from many threads, queues them and hands them to its
 * registered destinations on a thread of its own. Tests register sinks, report records, wait for a
 * count or an event and only then compare, since a report returns before its record is written.
 * Holding a sink stops the logger's thread at a known point. Ending the notifier's scope before
 * comparing makes sure that its last messages are out and nothing more arrives. What the logger
 * says about broken sinks is read from captured standard output.
 */
#include "util/ErrorNotifier.h"

#include "RecordingDestination.h"
#include "StdoutCapture.h"
#include "../common/BoundedWait.h"
#include "util/Logger.h"

#include <gtest/gtest.h>

#include "platform/WaitableEvent.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

using testing::RecordingDestination;
using testing::StdoutCapture;

// The second switch is the one BacksTheLogFacadeWhileAlive turns on; with it off, these notifiers
// do not take over the log facade.
constexpr ErrorNotifier::Options kQuiet{false, false};

// The line end after the last message does not add an empty line, so back() is the last message
// and size() the number of messages.
std::vector<std::string> OutputLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

struct CategoryCase {
    uint32_t id;
    int severity;
    int facility;
    int group;
};

TEST(ErrorInfoTest, CategoryFieldsComeFromTheMessageIdWithTheirDefaults) {
    // The fields can be read off the id: severity is the top two bits, facility the low twelve
    // bits of the upper half, group the facility's top digit. 0x63FF0004 starts with binary 01, so
    // severity 1, then facility 0x3FF and group 3. Zero fields get defaults: id 5 has neither,
    // which gives severity 3 and facility 0x1FF, hence group 1.
    const CategoryCase cases[] = {
        {5, 3, 0x1FF, 1},           // a plain system error code
        {0x63FF0004, 1, 0x3FF, 3},  // messaging trace
        {0xE7FF0002, 3, 0x7FF, 7},  // errors
        {0x67FF0001, 1, 0x7FF, 7},  // information
        {0x27FF000D, 3, 0x7FF, 7},  // detailed traces: severity 0 counts as 3
        {0x62FF0001, 1, 0x2FF, 2},  // interface-file cache
        {0x6BFF0011, 1, 0xBFF, 11}, // open-image chain
        {0xACFF0001, 2, 0xCFF, 12}, // a group without switches
    };
    for (const CategoryCase& c : cases) {
        ErrorInfo record(c.id, "a.cpp", 1, "x");
        EXPECT_EQ(record.id, c.id);
        EXPECT_EQ(record.severity, c.severity) << std::hex << c.id;
        EXPECT_EQ(record.facility, c.facility) << std::hex << c.id;
        EXPECT_EQ(record.Group(), c.group) << std::hex << c.id;
    }
}

TEST(ErrorInfoTest, TextsAreCutToTheirLimits) {
    ErrorInfo record(LogId::Information, std::string(100, 'f'), 42, std::string(3000, 't'), "origin-host");
    // 3000 characters are cut to 2047 and the file name's 100 to 79. A text already at its limit
    // refuses an addition and stays as it was.
    EXPECT_EQ(record.text, std::string(2047, 't'));
    EXPECT_EQ(record.sourceFile, std::string(79, 'f'));
    EXPECT_EQ(record.line, 42);
    EXPECT_EQ(record.host, "origin-host");
    EXPECT_FALSE(record.AppendText("more"));
    EXPECT_EQ(record.text.size(), 2047u);
}

TEST(ErrorInfoTest, AppendTextJoinsWithABlankAndStopsAtTheLimit) {
    ErrorInfo record(LogId::Information, "a.cpp", 1, "first");
    EXPECT_TRUE(record.AppendText("second"));
    EXPECT_EQ(record.text, "first second");

    ErrorInfo nearlyFull(LogId::Information, "a.cpp", 1, std::string(2040, 'x'));
    // Still true although the addition is cut: 2040 characters, the blank and the first six digits
    // make 2047. Only a text with no room left gives false.
    EXPECT_TRUE(nearlyFull.AppendText("0123456789"));
    EXPECT_EQ(nearlyFull.text, std::string(2040, 'x') + " 012345");
}

TEST(ErrorInfoTest, HeaderNamesTheThreadAndTheProgram) {
    ErrorInfo record(LogId::Information, "a.cpp", 1, "x");
    EXPECT_FALSE(record.module.empty());
    EXPECT_LE(record.module.size(), 79u);
    EXPECT_LE(record.commandLine.size(), 149u);
    EXPECT_NE(record.threadId, 0u);
    // Only the length is checked, since the time itself changes with every run.
    EXPECT_EQ(record.timeText.size(), std::string("07/20/18 21:05:07.123").size());
}

TEST(ErrorNotifierTest, DestinationsReceiveWhatTheirSwitchesAccept) {
    RecordingDestination all;
    RecordingDestination noGroups;
    RecordingDestination noSeverities;
    {
        // The notifier's end comes before the two zero counts are read. Waiting for the first sink
        // alone would not do: the others might be served after it.
        ErrorNotifier notifier(kQuiet);
        ASSERT_TRUE(notifier.AddDestination(all, true, true));
        ASSERT_TRUE(notifier.AddDestination(noGroups, false, true));
        ASSERT_TRUE(notifier.AddDestination(noSeverities, true, false));
        // A record is accepted by Report even where a sink's switches refuse it; the switches act
        // on delivery. The ids appear in decimal in the texts, so 0x63FF0004 becomes "id
        // 1677656068".
        for (uint32_t id : {5u, 0x63FF0004u, 0xE7FF0002u, 0x62FF0001u, 0xACFF0001u})
            EXPECT_TRUE(notifier.Report(id, "a.cpp", 1, "id " + std::to_string(id)));
        all.WaitForCount(5);
    }
    EXPECT_EQ(all.Texts(), (std::vector<std::string>{"id 5", "id 1677656068", "id 3892248578",
                                                     "id 1660878849", "id 2902392833"}));
    EXPECT_EQ(noGroups.Count(), 0u);
    EXPECT_EQ(noSeverities.Count(), 0u);
}

// The records of the process's first moments, before any log is open (its start, a damaged
// settings file read), reach the first destination registered, in order and ahead of later ones;
// a destination registered after it gets only what comes after it.
TEST(ErrorNotifierTest, RecordsFromBeforeTheFirstDestinationReachIt) {
    RecordingDestination first;
    RecordingDestination later;
    ErrorNotifier notifier(kQuiet);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(notifier.Report(LogId::Error, "a.cpp", i, "early " + std::to_string(i)));
    // The logger's thread takes them while it has nowhere to write them.
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    // Without this wait the records might still be queued when the sink is registered, and the
    // test would pass without the logger ever having had to keep any.
    while (notifier.GetDeliveredCount() < 3u) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the logger's thread never took the early records";
        std::this_thread::yield();
    }
    ASSERT_TRUE(notifier.AddDestination(first, true, true));
    ASSERT_TRUE(notifier.Report(LogId::Error, "a.cpp", 9, "after"));
    // The second sink is registered only once "after" has reached the first. Were it still on its
    // way, the later sink could be handed it too and would not start with "last".
    first.WaitForCount(4);
    ASSERT_TRUE(notifier.AddDestination(later, true, true));
    ASSERT_TRUE(notifier.Report(LogId::Error, "a.cpp", 10, "last"));
    first.WaitForCount(5);
    later.WaitForCount(1);
    EXPECT_EQ(first.Texts(), (std::vector<std::string>{"early 0", "early 1", "early 2", "after", "last"}));
    EXPECT_EQ(later.Texts(), std::vector<std::string>{"last"});
}

TEST(ErrorNotifierTest, ASinkRegisteredTwiceKeepsItsFirstRegistration) {
    RecordingDestination sink;
    ErrorNotifier notifier(kQuiet);
    ASSERT_TRUE(notifier.AddDestination(sink, false, false));
    // Answers true although it changes nothing: the sink is registered, but with the switches of
    // the first call, which accept no record.
    ASSERT_TRUE(notifier.AddDestination(sink, true, true));
    RecordingDestination witness;
    ASSERT_TRUE(notifier.AddDestination(witness, true, true));
    notifier.Report(LogId::Information, "a.cpp", 1, "x");
    // The zero below says something only after the record has gone through the logger, which the
    // witness shows by receiving it.
    witness.WaitForCount(1);
    EXPECT_EQ(sink.Count(), 0u);
}

TEST(ErrorNotifierTest, OwnedDestinationsGoWithTheNotifier) {
    // Counts its living instances, so that the test can see when the notifier destroys a
    // destination handed over to it.
    class Counted final : public ErrorDestination {
    public:
        explicit Counted(int& alive) : alive_(alive) { ++alive_; }
        ~Counted() override { --alive_; }
        bool Write(const ErrorInfo&) override { return true; }
        bool Truncate() override { return true; }

    private:
        int& alive_;
    };
    int alive = 0;
    {
        ErrorNotifier notifier(kQuiet);
        ASSERT_TRUE(notifier.AddDestination(std::make_unique<Counted>(alive), true, true));
        // Still alive after the hand-over: the notifier keeps the object for as long as it lives
        // itself.
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(ErrorNotifierTest, NothingIsAcceptedAfterShutdownButEverythingQueuedIsDelivered) {
    RecordingDestination sink;
    // Keeps the logger's thread from emptying the queue while the 50 records are reported, so that
    // there is something left to deliver at shutdown.
    sink.Hold();
    ErrorNotifier notifier(kQuiet);
    ASSERT_TRUE(notifier.AddDestination(sink, true, true));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(notifier.Report(LogId::Information, "a.cpp", i, "queued " + std::to_string(i)));
    // Has to come before the shutdown: a sink still held would keep the queue from draining.
    sink.Release();
    notifier.Shutdown(true, ErrorNotifier::kShutdownMs);
    EXPECT_EQ(sink.Count(), 50u);
    // After shutdown each way in gives false: Report, Post and the registration of a new
    // destination.
    EXPECT_FALSE(notifier.Report(LogId::Information, "a.cpp", 1, "late"));
    EXPECT_FALSE(notifier.Post(std::make_unique<ErrorInfo>(LogId::Information, "a.cpp", 1, "late")));
    RecordingDestination lateSink;
    EXPECT_FALSE(notifier.AddDestination(lateSink, true, true));
}

TEST(ErrorNotifierTest, RecordsFromManyThreadsArriveWholeAndInEachThreadsOrder) {
    // Each record says where it belongs: the line field holds the thread's number and the text its
    // position in that thread's sequence. Threads may interleave freely in the 100000 records, but
    // each one's numbers must rise by one without a gap.
    constexpr int kThreads = 8;
    constexpr int kPerThread = 12500;
    RecordingDestination sink;
    ErrorNotifier notifier(kQuiet);
    ASSERT_TRUE(notifier.AddDestination(sink, true, true));
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&notifier, t] {
            for (int i = 0; i < kPerThread; ++i)
                notifier.Report(LogId::MessagingTrace, "a.cpp", t, std::to_string(i));
        });
    }
    for (std::thread& poster : posters)
        poster.join();
    sink.WaitForCount(kThreads * kPerThread);

    // next[t] is the number expected from thread t. The range checks come first because the line
    // field is used as an index; at the end each entry must have reached 12500, so none is
    // missing.
    std::vector<int> next(kThreads, 0);
    for (const ErrorInfo& record : sink.Records()) {
        ASSERT_GE(record.line, 0);
        ASSERT_LT(record.line, kThreads);
        ASSERT_EQ(record.text, std::to_string(next[record.line])) << "thread " << record.line;
        ++next[record.line];
    }
    EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
}

TEST(ErrorNotifierTest, PostingDoesNotWaitForASlowSink) {
    RecordingDestination slow;
    // Held before the first report. If posting waited for the sink, the loop below could not
    // finish, because the release comes only after it.
    slow.Hold();
    ErrorNotifier notifier(kQuiet);
    ASSERT_TRUE(notifier.AddDestination(slow, true, true));
    // The sink holds the first record; every later post must still return at once.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(notifier.Report(LogId::Information, "a.cpp", i, "r"));
    // The logger's thread is stuck inside its first write, so at most that one record can have
    // been counted while all 2000 were accepted.
    EXPECT_LE(slow.Count(), 1u);
    slow.Release();
    slow.WaitForCount(2000);
}

// A sink may hold the logger's thread past the logger's end. The end must neither wait for it
// without a bound nor free what the thread still uses: the thread finishes delivering on its own.
TEST(ErrorNotifierTest, ItsEndDoesNotWaitForAHeldSinkNorFreeWhatItsThreadStillUses) {
    // Blocks inside Write until the test releases it and tells through entered that it has got
    // there. The counter is atomic because the logger's thread raises it while the test's thread
    // reads it.
    class Held final : public ErrorDestination {
    public:
        Held() { SetReady(true); }
        bool Write(const ErrorInfo&) override {
            entered.Set();
            WaitForEvent(release, "the test to release the held sink");
            ++written;
            return true;
        }
        bool Truncate() override { return true; }
        platform::WaitableEvent entered{true, false};
        platform::WaitableEvent release{true, false};
        std::atomic<int> written{0};
    };
    // Its destruction is the sign that the logger's thread has finished and let go of the
    // destinations it owned.
    class Owned final : public ErrorDestination {
    public:
        explicit Owned(platform::WaitableEvent& gone) : gone_(gone) { SetReady(true); }
        ~Owned() override { gone_.Set(); }
        bool Write(const ErrorInfo&) override { return true; }
        bool Truncate() override { return true; }

    private:
        platform::WaitableEvent& gone_;
    };
    // The logger gets 100 ms to stop its thread. The test allows the whole end 20 seconds, far
    // more than needed, so that a busy machine does not look like an end that waits for the sink.
    constexpr int64_t kStopMs = 100;
    constexpr int64_t kEndMs = 20000;
    Held held;
    platform::WaitableEvent ownedGone(true, false);
    auto notifier = std::make_unique<ErrorNotifier>(ErrorNotifier::Options{false, false, kStopMs});
    ASSERT_TRUE(notifier->AddDestination(held, true, true));
    ASSERT_TRUE(notifier->AddDestination(std::make_unique<Owned>(ownedGone), true, true));
    ASSERT_TRUE(notifier->Report(LogId::Information, "a.cpp", 1, "first"));
    ASSERT_TRUE(notifier->Report(LogId::Information, "a.cpp", 2, "second"));
    // Fixes the state before the end begins: the first record is inside the sink and the second
    // waits behind it, which makes the two unwritten records of the message.
    WaitForEvent(held.entered, "the held sink to be given the first record");

    platform::WaitableEvent ended(true, false);
    StdoutCapture out;
    // The end runs on a thread of its own, so that the test can put a limit on it and go on to
    // release the sink.
    std::thread ender([&] {
        notifier.reset();
        ended.Set();
    });
    const bool endedInTime = ended.Wait(kEndMs);
    // The release comes before the join. Should the end be waiting for the sink after all, the
    // join would otherwise never return and the failure could not be told.
    held.release.Set();
    ender.join();
    const std::string said = out.Text();
    EXPECT_TRUE(endedInTime) << "the logger's end waited for its held sink";
    // Also needed before the test returns: until then the logger's thread may still be using held
    // and the events, which live on this stack.
    WaitForEvent(ownedGone, "the logger's thread to finish and let its destinations go");
    EXPECT_EQ(held.written.load(), 2);
    // Both records: the one in the sink's hands and the one behind it.
    EXPECT_NE(said.find("did not end within 100 ms, with 2 log records not yet written"), std::string::npos) << said;
}

TEST(ErrorNotifierTest, AFailingOrThrowingSinkIsReportedOnStandardOutputAndOthersAreServed) {
    // Sets errno as a failed system call would, since the message quotes its text. It has no
    // Describe of its own, so the messages call it by the default "Log destination".
    class Failing final : public ErrorDestination {
    public:
        bool Write(const ErrorInfo&) override {
            errno = ENOSPC;
            return false;
        }
        bool Truncate() override { return false; }
    };
    class Throwing final : public ErrorDestination {
    public:
        bool Write(const ErrorInfo&) override { throw std::runtime_error("sink broke"); }
        bool Truncate() override { return false; }
    };
    StdoutCapture out;
    Failing failing;
    Throwing throwing;
    RecordingDestination after;
    {
        ErrorNotifier notifier(kQuiet);
        // Map order is by address; the recording sink must be served whatever comes first.
        ASSERT_TRUE(notifier.AddDestination(failing, true, true));
        ASSERT_TRUE(notifier.AddDestination(throwing, true, true));
        ASSERT_TRUE(notifier.AddDestination(after, true, true));
        notifier.Report(LogId::Error, "a.cpp", 1, "first");
        notifier.Report(LogId::Error, "a.cpp", 2, "second");
        after.WaitForCount(2);
    }
    // Read after the notifier's end, because the line with the number of lost records is written
    // only then.
    const std::vector<std::string> said = OutputLines(out.Text());
    const std::string threw = "ERROR: **ERROR** Error Notifier::CallbackFunc Threw an Unhandled Exception****";
    // A throw is told each time, once for each of the two records, while the failing writes give
    // one line at their start and one at the end: four lines altogether.
    EXPECT_EQ(std::count(said.begin(), said.end(), threw), 2) << out.Text();
    EXPECT_EQ(std::count(said.begin(), said.end(),
                         "Log destination: writing failed (No space left on device); log records are lost until "
                         "it works again"),
              1)
        << out.Text();
    EXPECT_EQ(said.back(), "Log destination: writing failed to the end; log records lost: 2") << out.Text();
    EXPECT_EQ(said.size(), 4u) << out.Text();
}

// A sink whose writes fail while its disk is full, through Write or in batches.
class FillingDestination final : public ErrorDestination {
public:
    explicit FillingDestination(bool batches) : batches_(batches) { SetReady(true); }
    // A refused record is not kept, so the texts hold exactly what got through.
    bool Write(const ErrorInfo& record) override {
        if (full_)
            errno = ENOSPC;
        else
            texts_.push_back(record.text);
        return !full_;
    }
    bool Truncate() override { return true; }
    bool WritesInBatches() const override { return batches_; }
    std::string Describe() const override { return "Filling sink"; }

    void SetFull(bool full) { full_ = full; }
    // Only for after the logger's end.
    const std::vector<std::string>& Texts() const { return texts_; }

private:
    const bool batches_;
    // Atomic because the test flips it while the logger's thread may be writing. The texts have no
    // such protection, hence the rule for reading them.
    std::atomic<bool> full_{false};
    std::vector<std::string> texts_;
};

// Reports the texts and waits until the logger has handed them to its destinations.
void ReportAndWait(ErrorNotifier& notifier, const std::vector<std::string>& texts) {
    // Taken before reporting, so nothing may be outstanding and nobody else may report meanwhile.
    // With one record delivered and two texts to come, it waits for a count of 3.
    const uint32_t expected = notifier.GetDeliveredCount() + static_cast<uint32_t>(texts.size());
    for (const std::string& text : texts)
        ASSERT_TRUE(notifier.Report(LogId::Error, "a.cpp", 1, text));
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    while (notifier.GetDeliveredCount() < expected) {
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the logger never delivered " << expected << " records";
        std::this_thread::yield();
    }
}

// A full disk fails every write for as long as it is full: the failure is told once as it begins,
// and once as writing works again, with the number of records lost meanwhile.
TEST(ErrorNotifierTest, AFailingSinkIsToldOnceAndOnceMoreWithTheRecordsLostWhenItWritesAgain) {
    for (const bool batches : {false, true}) {
        SCOPED_TRACE(batches ? "in batches" : "one by one");
        StdoutCapture out;
        FillingDestination sink(batches);
        {
            ErrorNotifier notifier(kQuiet);
            ASSERT_TRUE(notifier.AddDestination(sink, true, true));
            // A failed ASSERT inside the helper only leaves the helper; this wrapper makes it end
            // the test as well.
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"kept"}));
            // The sink changes state only between calls that have waited for delivery, so it is
            // certain which records met a full disk.
            sink.SetFull(true);
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"lost 1"}));
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"lost 2", "lost 3"}));
            sink.SetFull(false);
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"written again"}));
            sink.SetFull(true);
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"lost 4"}));
            sink.SetFull(false);
            ASSERT_NO_FATAL_FAILURE(ReportAndWait(notifier, {"last"}));
        }
        EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"kept", "written again", "last"}));
        const std::string failed =
            "Filling sink: writing failed (No space left on device); log records are lost until it works again\n";
        // Two failures, each told as it begins and as it ends. The first spans two calls and loses
        // three records without a second warning; the count then starts afresh, so the next one
        // reports 1.
        EXPECT_EQ(out.Text(), failed + "Filling sink: writing works again; log records lost: 3\n" + failed +
                                  "Filling sink: writing works again; log records lost: 1\n");
    }
}

// Still failing as the logger ends, the sink's lost records are told then: nothing later would.
TEST(ErrorNotifierTest, ASinkStillFailingAtTheLoggersEndIsToldWithTheRecordsLost) {
    StdoutCapture out;
    FillingDestination sink(true);
    {
        ErrorNotifier notifier(kQuiet);
        ASSERT_TRUE(notifier.AddDestination(sink, true, true));
        sink.SetFull(true);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(notifier.Report(LogId::Error, "a.cpp", i, "lost"));
    }
    // Failure begins with the first record and never ends, so all five count as lost, and the
    // message for working again never appears.
    EXPECT_EQ(out.Text(),
              "Filling sink: writing failed (No space left on device); log records are lost until it works again\n"
              "Filling sink: writing failed to the end; log records lost: 5\n");
}

// The count a caller waits on (to time the writing of records, or to know that the logger has
// taken the early ones) moves only once a record is through the destinations, not as it is held
// for them.
TEST(ErrorNotifierTest, ARecordCountsDeliveredOnlyOnceTheDestinationsAreThroughWithIt) {
    RecordingDestination sink;
    sink.Hold();
    ErrorNotifier notifier(kQuiet);
    ASSERT_TRUE(notifier.AddDestination(sink, true, true));
    ASSERT_TRUE(notifier.Report(LogId::Information, "a.cpp", 1, "held"));
    // Without this the zero below could simply mean that the logger had not yet got to the record.
    sink.WaitUntilEntered();
    EXPECT_EQ(notifier.GetDeliveredCount(), 0u);
    sink.Release();
    sink.WaitForCount(1);
    const auto end = std::chrono::steady_clock::now() + kTestWaitLimit;
    // The sink counts the record inside its write, the logger only after that, so the logger's
    // count may lag for a moment and has to be awaited.
    while (notifier.GetDeliveredCount() < 1u)
        ASSERT_LT(std::chrono::steady_clock::now(), end) << "the record was written but never counted";
}

TEST(ErrorNotifierTest, DetailedTracesNeedTheAllOnesSwitch) {
    ErrorNotifier notifier(kQuiet);
    // Asking with kAllCategories asks for the switch itself, which is off at first. The single ids
    // in the loop are enabled without it, 0x27FF000D among them.
    EXPECT_FALSE(notifier.IsCategoryEnabled(ErrorNotifier::kAllCategories));
    for (uint32_t id : {5u, 0x27FF000Du, 0x63FF0004u, 0xA7FF0001u, 0xE7FF0002u})
        EXPECT_TRUE(notifier.IsCategoryEnabled(id)) << std::hex << id;
    notifier.SetAllCategories(true);
    EXPECT_TRUE(notifier.IsCategoryEnabled(ErrorNotifier::kAllCategories));
}

TEST(ErrorNotifierTest, BacksTheLogFacadeWhileAlive) {
    RecordingDestination sink;
    {
        // The second option puts this notifier behind KQ_LOG, so the macro's records arrive at its
        // sink.
        ErrorNotifier notifier(ErrorNotifier::Options{false, true});
        ASSERT_TRUE(notifier.AddDestination(sink, true, true));
        EXPECT_FALSE(IsLogCategoryEnabled(LogId::DetailedTrace));
        // Logged while the switch is off, so it must not turn up even after the switch is turned
        // on: exactly two records are expected.
        KQ_LOG(LogId::DetailedTrace, "hidden");
        KQ_LOG(LogId::Information, "TIMER: shown");
        notifier.SetAllCategories(true);
        KQ_LOG(LogId::DetailedTrace, "now shown");
        sink.WaitForCount(2);
    }
    std::vector<ErrorInfo> records = sink.Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "TIMER: shown");
    EXPECT_EQ(records[0].id, LogId::Information);
    // The folders are gone from the path: only the file's own name is stored.
    EXPECT_EQ(records[0].sourceFile, "ErrorNotifierTest.cpp");
    EXPECT_EQ(records[1].text, "now shown");
    // Gone with the notifier: the facade is back on standard error, which accepts everything.
    EXPECT_TRUE(IsLogCategoryEnabled(LogId::DetailedTrace));
}

TEST(ErrorNotifierTest, SystemMessagesHaveTextsAndOtherIdsNone) {
    EXPECT_EQ(FormatSystemMessage(2), "No such file or directory");
    EXPECT_EQ(FormatSystemMessage(0x63FF0004), "");
    // An id that is no system error gives an empty text, not a phrase such as "Unknown error
    // 100000", so a caller can tell that there is nothing to add.
    EXPECT_EQ(FormatSystemMessage(100000), "");
}

// Writes one line to standard error when destroyed, which for a static object is during exit.
struct ExitWriter {
    const char* line;
    ~ExitWriter() {
        // Flushed at once, so the line leaves the process at the moment of destruction, which is
        // what the test is about.
        std::fputs(line, stderr);
        std::fflush(stderr);
    }
};

// The process logger reads standard error through a pipe. At exit its reader is stopped before
// static objects go and standard error is given back: a line written while statics are destroyed
// (a sanitizer's report, say) reaches the real standard error and no reader runs into what is gone.
TEST(ErrorNotifierDeathTest, StandardErrorIsGivenBackAtExit) {
    // This style starts the test program anew for the child instead of going on from a bare fork,
    // which suits code that runs threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Exit runs static destructors and exit handlers in the reverse order of their registration.
    // The static made before Instance() is called therefore writes last, after the logger has let
    // go, and the one made after it writes first. Exit code 3 marks a logger that did not capture
    // standard error; the test would then prove nothing, so it fails.
    EXPECT_EXIT(
        {
            static ExitWriter afterTheLogger{"late line, after the logger let go\n"};
            ErrorNotifier& logger = ErrorNotifier::Instance();
            if (!logger.IsCapturingStderr())
                std::_Exit(3);
            static ExitWriter beforeTheLogger{"line while the logger still reads\n"};
            std::fputs("line while running\n", stderr);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "late line, after the logger let go");
}

} // namespace
} // namespace TheTovrik

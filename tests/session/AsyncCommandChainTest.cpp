/*
 * Runs chains of commands by feeding replies to their steps by hand and comparing the journal of
 * executions, notifications and owner reports. A chain owns its steps and runs them in order: a
 * successful reply starts the next step, a failed one ends the chain with that step's error. A
 * finished chain deletes itself together with its steps, so the raw pointers held by a test are
 * good only until then, and flags in the fixture record the deletions. Tests that stop while a
 * chain is still waiting delete it themselves.
 */
#include "CommandTestSupport.h"

#include <gtest/gtest.h>

namespace TheTovrik::testing {
namespace {

class AsyncCommandChainTest : public ::testing::Test {
protected:
    // A chain of two image requests for the given owner.
    TestChain* MakeChain(ImageUI* owner) {
        // Allocated with plain new because the chain deletes itself on completion. The flag
        // belongs to the fixture and can still be read afterwards.
        auto* chain = new TestChain(owner, journal, &chainDeleted);
        auto first = std::make_unique<TestCommand>(owner, journal, "first", &firstDeleted);
        auto second = std::make_unique<TestCommand>(owner, journal, "second", &secondDeleted);
        // The raw pointers are taken before the moves, so that tests can answer steps the chain
        // now owns.
        first_ = first.get();
        second_ = second.get();
        EXPECT_EQ(chain->AddCommand(std::move(first)), 0);
        EXPECT_EQ(chain->AddCommand(std::move(second)), 1);
        return chain;
    }

    // Hands the step a reply of the type it waits for, directly and without a session. When this
    // reply finishes the chain, the step and the chain are gone on return.
    void Reply(AsyncCommand* step, int32_t cmd, uint32_t status = 0, const char* text = "") {
        auto reply = MakeReply(MessageType::kImageClientRequest, cmd, status, text);
        step->OnResponse(reply.get());
    }

    FakeDirectory directory;
    Journal journal;
    RecordingImage image{journal};
    TestCommand* first_ = nullptr;
    TestCommand* second_ = nullptr;
    bool chainDeleted = false;
    bool firstDeleted = false;
    bool secondDeleted = false;
};

// The second step is not executed, yet it is deleted with its chain. The step's own notification
// comes first, then the owner's reports for row 0 and for the end, then the chain's notification.
// Status 9 and the text pass unchanged from the reply to the chain.
TEST_F(AsyncCommandChainTest, FirstStepFailsEndsTheChain) {
    TestChain* chain = MakeChain(&image);
    EXPECT_TRUE(chain->Execute());
    EXPECT_EQ(chain->GetState(), AsyncCommandState::InProgress);

    Reply(first_, TransactionResult::Failed, 9, "Permission denied");

    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "execute first",
                                 "notify first 3 9 Permission denied",
                                 "row 0 3 Permission denied",
                                 "end 3 Permission denied",
                                 "notify chain 3 9 Permission denied",
                             }));
    EXPECT_TRUE(chainDeleted);
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
}

TEST_F(AsyncCommandChainTest, AllStepsSucceed) {
    TestChain* chain = MakeChain(&image);
    EXPECT_TRUE(chain->Execute());
    Reply(first_, TransactionResult::Succeeded);
    EXPECT_FALSE(chainDeleted);
    // Steps are counted from 0. The first reply has already moved the chain to step 1 and executed
    // it before returning.
    EXPECT_EQ(chain->GetCurrentStep(), 1);
    Reply(second_, TransactionResult::Succeeded);

    EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                 "execute first",
                                 "notify first 2 0 ",
                                 "execute second",
                                 "notify second 2 0 ",
                                 "end 2 ",
                                 "notify chain 2 0 ",
                             }));
    EXPECT_TRUE(chainDeleted);
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(secondDeleted);
}

TEST_F(AsyncCommandChainTest, LaterStepFailureIsTheChainsError) {
    TestChain* chain = MakeChain(nullptr);
    EXPECT_TRUE(chain->Execute());
    Reply(first_, TransactionResult::Succeeded);
    journal.lines.clear();

    // The chain takes over status 4 and "Busy" from its second step. Without an owner, two
    // notifications are the whole output.
    Reply(second_, TransactionResult::Failed, 4, "Busy");

    EXPECT_EQ(journal.lines, (std::vector<std::string>{"notify second 3 4 Busy", "notify chain 3 4 Busy"}));
    EXPECT_TRUE(chainDeleted);
}

TEST_F(AsyncCommandChainTest, ChainWithoutOwnerMakesNoReports) {
    TestChain* chain = MakeChain(nullptr);
    EXPECT_TRUE(chain->Execute());
    Reply(first_, TransactionResult::Succeeded);
    Reply(second_, TransactionResult::Succeeded);

    for (const std::string& line : journal.lines) {
        // Searching backwards from position 0 can match only at the start of the line, so a result
        // of 0 means that the line begins with that prefix.
        EXPECT_NE(line.rfind("row", 0), 0u) << line;
        EXPECT_NE(line.rfind("end", 0), 0u) << line;
    }
    EXPECT_TRUE(chainDeleted);
}

// Without a session for the server, as when the send itself is refused.
TEST_F(AsyncCommandChainTest, StepThatCannotBeSentFailsTheChainBeforeExecuteReturns) {
    for (bool noSession : {false, true}) {
        SCOPED_TRACE(noSession);
        journal.lines.clear();
        chainDeleted = firstDeleted = secondDeleted = false;
        // The first pass has a session whose send fails; the second has a connection willing to
        // send but no session to reach it through. Both must look the same to the owner.
        directory.connection.sendSucceeds = noSession;
        directory.available = !noSession;
        // A new chain is needed in each pass, because the previous one deleted itself.
        TestChain* chain = MakeChain(&image);

        // The failure runs through the whole chain inside this call, so the pointer is no longer
        // valid once it returns.
        EXPECT_FALSE(chain->Execute());

        EXPECT_EQ(journal.lines, (std::vector<std::string>{
                                     "execute first",
                                     "notify first 3 -1 Unable to send message to server",
                                     "row 0 3 Unable to send message to server",
                                     "end 3 Unable to send message to server",
                                     "notify chain 3 -1 Unable to send message to server",
                                 }));
        EXPECT_TRUE(chainDeleted);
        EXPECT_TRUE(firstDeleted);
        EXPECT_TRUE(secondDeleted);
    }
}

TEST_F(AsyncCommandChainTest, EmptyChainSucceedsAtOnce) {
    auto* chain = new TestChain(&image, journal, &chainDeleted);
    // With no step to wait for, the chain reports success and deletes itself inside the call. A
    // true result therefore does not mean that the chain still exists.
    EXPECT_TRUE(chain->Execute());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"end 2 ", "notify chain 2 0 "}));
    EXPECT_TRUE(chainDeleted);
}

TEST_F(AsyncCommandChainTest, StartedChainRefusesStepsAndASecondStart) {
    TestChain* chain = MakeChain(nullptr);
    EXPECT_TRUE(chain->Execute());
    auto late = std::make_unique<TestCommand>(nullptr, journal, "late");

    EXPECT_EQ(chain->AddCommand(std::move(late)), -1);
    // A refused command stays with the caller: the pointer is left filled in spite of the move,
    // and the command has not been tied to the chain.
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetChain(), nullptr);
    EXPECT_EQ(chain->GetStepCount(), 2);
    EXPECT_FALSE(chain->Execute());
    // The chain still waits for its first reply and would not delete itself.
    delete chain;
}

TEST_F(AsyncCommandChainTest, InsertBeforeAStepOrAppend) {
    TestChain* chain = MakeChain(nullptr);
    auto inserted = std::make_unique<TestCommand>(nullptr, journal, "inserted");
    AsyncCommand* insertedStep = inserted.get();
    // The result is the index the step received. Inserting before the second step gives 1 and
    // pushes that step on to 2.
    EXPECT_EQ(chain->AddCommand(std::move(inserted), second_), 1);
    EXPECT_EQ(chain->GetStep(0), first_);
    EXPECT_EQ(chain->GetStep(1), insertedStep);
    EXPECT_EQ(chain->GetStep(2), second_);
    EXPECT_EQ(insertedStep->GetChain(), chain);

    TestCommand stranger(nullptr, journal, "stranger");
    auto appended = std::make_unique<TestCommand>(nullptr, journal, "appended");
    AsyncCommand* appendedStep = appended.get();
    // The given position is not a step of this chain, so the command is appended: after three
    // steps its index is 3.
    EXPECT_EQ(chain->AddCommand(std::move(appended), &stranger), 3);
    EXPECT_EQ(chain->GetStep(3), appendedStep);
    delete chain;
}

TEST_F(AsyncCommandChainTest, DeleteOutermostFromANestedStepDeletesEverything) {
    auto* outer = new TestChain(nullptr, journal, &chainDeleted);
    bool innerDeleted = false;
    auto inner = std::make_unique<TestChain>(nullptr, journal, &innerDeleted);
    auto step = std::make_unique<TestCommand>(nullptr, journal, "step", &firstDeleted);
    TestCommand* stepPtr = step.get();
    inner->AddCommand(std::move(step));
    outer->AddCommand(std::move(inner));
    EXPECT_TRUE(outer->Execute());
    journal.lines.clear();

    // The call climbs from the step through the inner chain to the outer one and deletes from
    // there. Deletion is not completion, so nobody is notified and the journal stays empty.
    stepPtr->DeleteOutermost();

    EXPECT_TRUE(chainDeleted);
    EXPECT_TRUE(innerDeleted);
    EXPECT_TRUE(firstDeleted);
    EXPECT_TRUE(journal.lines.empty());
}

TEST_F(AsyncCommandChainTest, NestedChainMovesItsOuterChainOn) {
    auto* outer = new TestChain(nullptr, journal, &chainDeleted);
    auto inner = std::make_unique<TestChain>(nullptr, journal);
    auto step = std::make_unique<TestCommand>(nullptr, journal, "inner step");
    TestCommand* innerStep = step.get();
    inner->AddCommand(std::move(step));
    outer->AddCommand(std::move(inner));
    auto last = std::make_unique<TestCommand>(nullptr, journal, "outer step");
    TestCommand* outerStep = last.get();
    outer->AddCommand(std::move(last));
    EXPECT_TRUE(outer->Execute());

    // This one reply finishes the inner chain, which counts as a finished step of the outer chain
    // and starts that chain's next step. The first "notify chain" line therefore comes from the
    // inner chain and the last from the outer one.
    Reply(innerStep, TransactionResult::Succeeded);
    EXPECT_FALSE(chainDeleted);
    Reply(outerStep, TransactionResult::Succeeded);

    EXPECT_EQ(journal.lines, (std::vector<std::string>{"execute inner step", "notify inner step 2 0 ",
                                                       "notify chain 2 0 ", "execute outer step",
                                                       "notify outer step 2 0 ", "notify chain 2 0 "}));
    EXPECT_TRUE(chainDeleted);
}

} // namespace
} // namespace TheTovrik::testing

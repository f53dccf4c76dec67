/*
 * Builds chains of three stack elements over one cookie jar and checks who owns whom, how
 * neighbours are linked, and how calls travel between them. Each element owns the one above it and
 * the top one owns the jar, so the bottom holds the whole chain. The probes append to one shared
 * log, whose order shows the path a notice or a deletion took.
 */
#include "net/StackElement.h"
#include "net/TransportState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace TheTovrik {
namespace {

// Notes its destruction and the notices that reach it.
class ProbeElement : public StackElement {
public:
    // Makes the top of a chain, which holds the jar; the other constructor puts an element beneath
    // an existing one and takes ownership of it.
    ProbeElement(std::vector<std::string>& log, std::string name, std::unique_ptr<StackCookieJar> jar)
        : StackElement(std::move(jar)), log_(log), name_(std::move(name)) {}
    ProbeElement(std::vector<std::string>& log, std::string name, std::unique_ptr<StackElement> upper)
        : StackElement(std::move(upper)), log_(log), name_(std::move(name)) {}
    // Runs before the base class lets go of the element above, so a chain's log reads from the
    // bottom up.
    ~ProbeElement() override { log_.push_back("~" + name_); }

    void WriteCompleted(StreamPtr stream, int code) override {
        log_.push_back(name_ + " write " + std::to_string(code));
        // The base version passes the notice to the element above; without this call the log would
        // stop at the first probe.
        StackElement::WriteCompleted(std::move(stream), code);
    }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

// A jar that notes its own destruction.
class ProbeJar : public StackCookieJar {
public:
    explicit ProbeJar(std::vector<std::string>& log) : log_(log) {}
    ~ProbeJar() override { log_.push_back("~jar"); }

private:
    std::vector<std::string>& log_;
};

struct Chain {
    // Declared before bottom, so it is destroyed after it: the probes still write here from their
    // destructors.
    std::vector<std::string> log;
    // This and middle only observe: both dangle once bottom is reset.
    ProbeElement* top = nullptr;
    ProbeElement* middle = nullptr;
    std::unique_ptr<ProbeElement> bottom;

    // Goes from the top down, as each element takes the one above it by move; the raw pointers are
    // taken before that move empties the local.
    Chain() {
        auto t = std::make_unique<ProbeElement>(log, "top", std::make_unique<ProbeJar>(log));
        top = t.get();
        auto m = std::make_unique<ProbeElement>(log, "middle", std::move(t));
        middle = m.get();
        bottom = std::make_unique<ProbeElement>(log, "bottom", std::move(m));
    }
};

// Each received block has a number of its own, on every thread; an inner scope gives the outer
// one's number back when it ends.
TEST(StackElementTest, ReceivedBlocksAreNumberedApartOnEveryThread) {
    EXPECT_EQ(ReceivedBlockScope::Current(), 0u);
    std::vector<uint64_t> numbers;
    {
        const ReceivedBlockScope outer;
        numbers.push_back(ReceivedBlockScope::Current());
        {
            const ReceivedBlockScope inner;
            numbers.push_back(ReceivedBlockScope::Current());
        }
        EXPECT_EQ(ReceivedBlockScope::Current(), numbers[0]);
    }
    EXPECT_EQ(ReceivedBlockScope::Current(), 0u);
    // Joined at once, so the vector needs no lock.
    std::thread([&numbers] {
        const ReceivedBlockScope scope;
        numbers.push_back(ReceivedBlockScope::Current());
    }).join();
    {
        const ReceivedBlockScope again;
        numbers.push_back(ReceivedBlockScope::Current());
    }
    // Compares every pair of the four numbers: outer, inner, the other thread's, and the one taken
    // after the earlier scopes ended, which must not repeat theirs.
    for (size_t i = 0; i < numbers.size(); ++i) {
        EXPECT_NE(numbers[i], 0u);
        for (size_t j = 0; j < i; ++j)
            EXPECT_NE(numbers[i], numbers[j]) << i << " " << j;
    }
}

TEST(StackElementTest, DeletingTheBottomDeletesEveryElementThenTheJarOnce) {
    Chain chain;
    chain.bottom.reset();
    EXPECT_EQ(chain.log, (std::vector<std::string>{"~bottom", "~middle", "~top", "~jar"}));
}

TEST(StackElementTest, BuildingFromTheTopLinksBothWays) {
    Chain chain;
    EXPECT_EQ(chain.bottom->GetFront(), chain.middle);
    EXPECT_EQ(chain.middle->GetFront(), chain.top);
    EXPECT_EQ(chain.top->GetFront(), nullptr);
    EXPECT_EQ(chain.top->GetBack(), chain.middle);
    EXPECT_EQ(chain.middle->GetBack(), chain.bottom.get());
    EXPECT_EQ(chain.bottom->GetBack(), nullptr);
    EXPECT_EQ(&chain.top->GetCookieJar(), &chain.bottom->GetCookieJar());
}

TEST(StackElementTest, WithoutATransportTheAnswersAreThoseOfNoTransport) {
    Chain chain;
    EXPECT_EQ(chain.top->GetState(), NoTransport);
    EXPECT_EQ(chain.top->GetName(), "INVALID_STACK_ELEMENT");
    EXPECT_FALSE(chain.top->IsValid());
    EXPECT_FALSE(chain.top->Start());
    EXPECT_FALSE(chain.top->Destroy(1));
    // Starts at a value other than 0, so the check below proves that the call wrote it.
    int32_t bytes = 5;
    EXPECT_EQ(chain.top->GetWriteBacklog(bytes), 0);
    EXPECT_EQ(bytes, 0);
    EXPECT_FALSE(chain.top->DataBack(StreamPtr(new NetworkStream()), true));
    EXPECT_FALSE(chain.top->DataBack(std::make_unique<NetworkStream>(), true));
    EXPECT_FALSE(chain.top->DataForward(std::make_unique<NetworkStream>(), true));
    EXPECT_FALSE(chain.top->OnDisconnect());
    EXPECT_FALSE(chain.top->OnSessionFailed(ConnectionId(1)));
}

TEST(StackElementTest, OnConnectRecordsTheIdInTheElementAndEveryOneAbove) {
    Chain chain;
    EXPECT_FALSE(chain.middle->OnConnect(ConnectionId(42, 1)));
    EXPECT_EQ(chain.middle->GetConnectionId(), ConnectionId(42, 1));
    EXPECT_EQ(chain.top->GetConnectionId(), ConnectionId(42, 1));
    // The id travels upward only: the element below the one called keeps none.
    EXPECT_TRUE(chain.bottom->GetConnectionId().IsNone());
}

TEST(StackElementTest, WriteCompletedReachesTheTopOnceThroughEveryElement) {
    Chain chain;
    // Starts at the element above the bottom, so the bottom itself logs nothing.
    chain.bottom->GetFront()->WriteCompleted(StreamPtr(new NetworkStream()), 102);
    EXPECT_EQ(chain.log, (std::vector<std::string>{"middle write 102", "top write 102"}));
}

} // namespace
} // namespace TheTovrik

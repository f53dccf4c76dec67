/*
 * Checks that class id, exception id, file and line survive throwing, copying and formatting. The
 * exceptions are raised through the macros or built directly, then read through the KQException
 * base or turned into text.
 */
#include "util/KQException.h"
#include "util/Locks.h"

#include <gtest/gtest.h>

#include <functional>

namespace TheTovrik {
namespace {

struct ThrowCase {
    std::function<void()> thrower;
    int32_t classId;
    int32_t exceptionId;
};

TEST(KQExceptionTest, EachClassReportsItsIdsAndThrowSiteThroughTheBase) {
    const ThrowCase cases[] = {
        {[] { KQ_THROW(ValueException, 3); }, 1, 3},
        {[] { KQ_THROW_STREAM(kStreamBadFormat); }, 4, 7},
        {[] { KQ_THROW_OS(13); }, 5, 13},
        {[] { KQ_THROW(HandlerException, 9); }, 12, 9},
        {[] { throw TimeoutException(KQLockInfo("L"), 100, __FILE_NAME__, __LINE__); }, 13, 100},
    };
    for (const auto& c : cases) {
        try {
            c.thrower();
            // FAIL returns from the test, so the cases after one that throws nothing are not run.
            FAIL() << "nothing thrown";
        } catch (const KQException& e) {
            EXPECT_EQ(e.GetClassId(), c.classId);
            EXPECT_EQ(e.GetExceptionId(), c.exceptionId);
            // The throw site holds the bare file name without folders, so renaming the file breaks
            // this check.
            EXPECT_STREQ(e.GetFile(), "KQExceptionTest.cpp");
            // The exact line is left open, since edits above the table move it.
            EXPECT_GT(e.GetLine(), 0);
        }
    }
}

TEST(KQExceptionTest, PlainExceptionHasEmptyFileAndLineZero) {
    KQException e(42);
    EXPECT_EQ(e.GetClassId(), 0);
    EXPECT_EQ(e.GetExceptionId(), 42);
    EXPECT_STREQ(e.GetFile(), "");
    EXPECT_EQ(e.GetLine(), 0);
}

TEST(KQExceptionTest, UniformTextFormat) {
    StreamException e(1, "BufferStream.cpp", 120);
    EXPECT_EQ(FormatException(e), "ClassID: 4, ExceptionID: 1, FILE: BufferStream.cpp, LINE: 120. ");
    EXPECT_EQ(
        FormatCaughtException(e),
        "KQException Exception caught. ClassID: 4, ExceptionID: 1, FILE: BufferStream.cpp, LINE: 120. ");
}

TEST(KQExceptionTest, CopiesKeepAllFields) {
    ValueException original(7, "KQDate.cpp", 33);
    ValueException copy = original;
    const KQException& base = copy;
    EXPECT_EQ(base.GetClassId(), 1);
    EXPECT_EQ(base.GetExceptionId(), 7);
    EXPECT_STREQ(base.GetFile(), "KQDate.cpp");
    EXPECT_EQ(base.GetLine(), 33);
}

TEST(KQExceptionTest, TimeoutTextIsLockTimedOutFollowedByTheOwnerDescription) {
    TimeoutException e(KQLockInfo("Registry"), 250, "x.cpp", 1);
    std::string text = e.what();
    // Searching from position 0 accepts a match only at the start; what follows the parenthesis is
    // not checked.
    EXPECT_EQ(text.rfind("Lock timed out:Lock: Registry, pid: 0 (", 0), 0u) << text;
    EXPECT_EQ(e.GetExceptionId(), 250);
}

} // namespace
} // namespace TheTovrik

/*
 * Checks MD5 against known digests and PasswordDigest against its policy, wiping and copying
 * rules. The two helpers turn raw digest bytes into lowercase hex so that results can be compared
 * with readable strings. Md5Hex also supplies the expected value for the password digest, so that
 * test relies on the MD5 tests holding. The MD5 calls must run in order: update, finalize, then
 * raw_digest.
 */
#include "util/PasswordDigest.h"
#include "util/MD5.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

namespace TheTovrik {
namespace {

std::string Hex(const uint8_t* bytes, size_t length) {
    std::string out;
    // Room for two hex digits and the terminating null; the zero padding in the format keeps a
    // byte such as 0x0a at two characters.
    char two[3];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[i]);
        out += two;
    }
    return out;
}

std::string Md5Hex(const std::string& text) {
    MD5 md5;
    md5.update(text.data(), text.size());
    // Without this step raw_digest returns null, and Hex would read through it.
    md5.finalize();
    std::unique_ptr<uint8_t[]> digest = md5.raw_digest();
    return Hex(digest.get(), MD5::kDigestSize);
}

TEST(MD5Test, GivesTheDigestsOfTheRfc1321TestSuite) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [text, digest] : suite)
        EXPECT_EQ(Md5Hex(text), digest) << text;
}

// The pieces of 8 and 6 bytes join to "message digest", so the expected value is the one the suite
// lists for that text.
TEST(MD5Test, PiecewiseUpdatesGiveTheSameDigest) {
    MD5 md5;
    md5.update("message ", 8);
    md5.update("digest", 6);
    md5.finalize();
    EXPECT_EQ(Hex(md5.raw_digest().get(), 16), "f96b697d7cb7938d525a2f31aaf161d0");
}

TEST(MD5Test, MisuseIsReportedOnStandardErrorAndChangesNothing) {
    MD5 md5;
    md5.update("abc", 3);
    ::testing::internal::CaptureStderr();
    // Asking too early yields null but leaves the object usable: the finalize that follows still
    // succeeds and prints nothing.
    EXPECT_EQ(md5.raw_digest(), nullptr);
    md5.finalize();
    md5.update("more", 4);
    md5.finalize();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "MD5::raw_digest:  Can't get digest if you haven't finalized the digest!\n"
              "MD5::update:  Can't update a finalized digest!\n"
              "MD5::finalize:  Already finalized this digest!\n");
    // Still the digest of "abc": the refused update added nothing and the second finalize did not
    // alter the result.
    EXPECT_EQ(Hex(md5.raw_digest().get(), 16), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(PasswordDigestTest, HoldsTheSixteenDigestBytesAndWipesTheText) {
    std::string text = "secret";
    PasswordDigest digest(text, 0);
    EXPECT_TRUE(digest.IsPassed());
    ASSERT_EQ(digest.GetLength(), 16u);
    // Hashes a fresh literal because the constructor has already overwritten text.
    EXPECT_EQ(Hex(digest.GetDigest(), 16), Md5Hex("secret"));
    // The wipe keeps the length: six characters become six bars.
    EXPECT_EQ(text, "||||||");
}

TEST(PasswordDigestTest, WipeForgetsTheBytesAndLeavesCopiesAlone) {
    std::string text = "secret";
    PasswordDigest digest(text, 0);
    const PasswordDigest copy = digest;
    digest.Wipe();
    EXPECT_EQ(digest.GetDigest(), nullptr);
    EXPECT_EQ(digest.GetLength(), 0u);
    // The copy must own its bytes, or wiping the source would empty it too.
    EXPECT_NE(digest, copy);
    EXPECT_EQ(copy.GetLength(), 16u);
    digest = copy;
    EXPECT_EQ(digest, copy);
}

TEST(PasswordDigestTest, PolicyZeroPassesTheEmptyTextWithoutADigest) {
    std::string empty;
    PasswordDigest digest(empty, 0);
    EXPECT_TRUE(digest.IsPassed());
    EXPECT_EQ(digest.GetLength(), 0u);
    EXPECT_EQ(digest.GetDigest(), nullptr);
    EXPECT_TRUE(empty.empty());
}

TEST(PasswordDigestTest, PoliciesAreCheckedAndAFailedTextIsKept) {
    // The minimum length shares the policy word with the character flags, so it is shifted into
    // place and combined with them by OR.
    const uint32_t minSix = 6u << PasswordDigest::kMinLengthShift;
    struct Case {
        const char* text;
        uint32_t policy;
        bool passes;
    };
    // "aBCDEF" has a single lowercase letter, so it meets kLowerOne but not kLowerTwo, even when
    // its six characters satisfy the length. Likewise "a1!" falls one punctuation mark short of
    // kPunctTwo, and "a1!?" meets it.
    const Case cases[] = {
        {"abcde", minSix | PasswordDigest::kLowerOne | PasswordDigest::kLowerTwo, false},
        {"abcdef", minSix | PasswordDigest::kLowerOne | PasswordDigest::kLowerTwo, true},
        {"aBCDEF", minSix | PasswordDigest::kLowerOne | PasswordDigest::kLowerTwo, false},
        {"aBCDEF", minSix | PasswordDigest::kLowerOne, true},
        {"aBCDEF", PasswordDigest::kLowerTwo, false},
        {"ABc", PasswordDigest::kUpperTwo, true},
        {"Abc", PasswordDigest::kUpperTwo, false},
        {"a1", PasswordDigest::kDigitOne, true},
        {"ab", PasswordDigest::kDigitOne, false},
        {"a1!", PasswordDigest::kDigitOne | PasswordDigest::kPunctTwo, false},
        {"a1!?", PasswordDigest::kDigitOne | PasswordDigest::kPunctTwo, true},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        PasswordDigest digest(text, c.policy);
        EXPECT_EQ(digest.IsPassed(), c.passes) << c.text << " " << c.policy;
        EXPECT_EQ(digest.GetPolicy(), c.policy);
        EXPECT_EQ(digest.GetLength(), c.passes ? 16u : 0u) << c.text;
        // A rejected text stays readable to the caller; only an accepted one is overwritten with
        // bars.
        EXPECT_EQ(text, c.passes ? std::string(text.size(), '|') : std::string(c.text));
    }
}

TEST(PasswordDigestTest, CopiesCompareByTheirBytes) {
    std::string first = "pw", second = "pw";
    PasswordDigest a(first, 0), b(second, 0), empty;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a != empty);
    // Building from stored bytes involves no text to check, so the result counts as passed with
    // policy zero.
    PasswordDigest stored(a.GetDigest(), a.GetLength());
    EXPECT_TRUE(stored.IsPassed());
    EXPECT_EQ(stored.GetPolicy(), 0u);
    EXPECT_TRUE(stored == a);
    PasswordDigest copy(stored);
    EXPECT_TRUE(copy == a);
    // Equal contents at different addresses: each object holds its own buffer.
    EXPECT_NE(copy.GetDigest(), stored.GetDigest());
    empty = a;
    EXPECT_TRUE(empty == a);
    // Self-assignment must not release the bytes before copying them.
    empty = empty;
    EXPECT_TRUE(empty == a);
    // A length of zero gives an empty digest even when the pointer is valid.
    EXPECT_EQ(PasswordDigest(a.GetDigest(), 0).GetLength(), 0u);
    // A default object has not passed, unlike one built from an empty text under policy zero,
    // though neither holds a digest.
    EXPECT_FALSE(PasswordDigest().IsPassed());
}

} // namespace
} // namespace TheTovrik

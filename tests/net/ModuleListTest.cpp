/*
 * Checks how a connection URL is split into modules at each '|' and a module into its name and
 * arguments at each ':'. Tables of good and bad URLs run through two parameterised tests, the good
 * ones compared as plain structs and the bad ones refused by both ways of parsing. The remaining
 * cases pin the length limits, name matching, port numbers and the Tokenizer's handling of empty
 * and oversized tokens.
 */
#include "net/ModuleList.h"
#include "net/ModuleToken.h"
#include "net/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

struct Module {
    std::string name;
    std::vector<std::string> arguments;
};

// Copies names and arguments into plain structs, so that a result can be compared with a table
// row.
std::vector<Module> Modules(const ModuleList& list) {
    std::vector<Module> out;
    for (const auto& module : list.GetModules()) {
        Module m{module->GetModuleName(), {}};
        for (size_t i = 0; i < module->GetArgumentCount(); ++i)
            m.arguments.push_back(module->GetArgument(i));
        out.push_back(m);
    }
    return out;
}

struct ValidCase {
    std::string url;
    std::vector<Module> expected;
};

class ValidUrlTest : public ::testing::TestWithParam<ValidCase> {};

TEST_P(ValidUrlTest, SplitsIntoModulesAndArguments) {
    const ValidCase& c = GetParam();
    ModuleList list(c.url.c_str());
    std::vector<Module> got = Modules(list);
    // Stops the test on a wrong count, because the loop indexes the expected modules by the number
    // found.
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, c.expected[i].name);
        EXPECT_EQ(got[i].arguments, c.expected[i].arguments);
    }
}

// A delimiter at the end adds nothing: "TCP:HOST:" has one argument and "TCP:HOST:5000|" two
// modules. An empty argument between delimiters is kept, so "TCP::5000" gives "" and "5000".
INSTANTIATE_TEST_SUITE_P(
    Urls, ValidUrlTest,
    ::testing::Values(ValidCase{"TCP:HOST:5000|S_SECURE_C", {{"TCP", {"HOST", "5000"}}, {"S_SECURE_C", {}}}},
                      ValidCase{"TCP:0|RAW", {{"TCP", {"0"}}, {"RAW", {}}}},
                      ValidCase{"TCP:HOST:", {{"TCP", {"HOST"}}}},
                      ValidCase{"TCP::5000", {{"TCP", {"", "5000"}}}},
                      ValidCase{"TCP:HOST:5000|", {{"TCP", {"HOST", "5000"}}}},
                      ValidCase{"S_COMPRESS:", {{"S_COMPRESS", {}}}},
                      ValidCase{"S_COMPRESS:1", {{"S_COMPRESS", {"1"}}}},
                      ValidCase{"TCP:A:1|S_SECURE_C|S_COMPRESS",
                                {{"TCP", {"A", "1"}}, {"S_SECURE_C", {}}, {"S_COMPRESS", {}}}},
                      ValidCase{"", {}}));

class InvalidUrlTest : public ::testing::TestWithParam<std::string> {};

// The constructor reports a bad URL by throwing, while Parse turns the same refusal into a null
// pointer.
TEST_P(InvalidUrlTest, IsRefusedWithoutEscapingException) {
    const std::string& url = GetParam();
    EXPECT_THROW(ModuleList list(url.c_str()), Token::InvalidToken);
    EXPECT_EQ(ModuleList::Parse(url.c_str()), nullptr);
}

// An empty module name is refused at the start and in the middle, though a trailing '|' is
// accepted above. The long texts pass the limits of 200 for a module and 255 for an argument or
// name, once at the end of the text and once with a delimiter after them.
INSTANTIATE_TEST_SUITE_P(Urls, InvalidUrlTest,
                         ::testing::Values(":TCP:5000", "TCP:1|:5000", "|TCP:1", "TCP:1||RAW", ":",
                                           std::string(201, 'M'), std::string(201, 'M') + "|RAW",
                                           "TCP:" + std::string(256, 'A'),
                                           "TCP:" + std::string(256, 'A') + ":1",
                                           std::string(256, 'N') + ":1"));

TEST(ModuleListTest, AcceptsTheLongestModuleAndArgument) {
    // "TCP:" takes 4 characters and the host 196, which makes exactly 200.
    const std::string module = "TCP:" + std::string(196, 'H');
    ASSERT_EQ(module.size(), 200u);
    ModuleList list((module + "|RAW").c_str());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetArgument(0), std::string(196, 'H'));

    // An argument of 255 characters fits its buffer but not a module's, so it is checked alone.
    const std::string argument(255, 'A');
    ModuleToken token(("X:" + argument).c_str());
    EXPECT_EQ(token.GetArgument(0), argument);
    // One more character makes 256, refused both when the argument ends the text and when another
    // argument follows.
    EXPECT_THROW(ModuleToken(("X:" + argument + "A").c_str()), Token::InvalidToken);
    EXPECT_THROW(ModuleToken(("X:" + argument + "A:1").c_str()), Token::InvalidToken);
}

TEST(ModuleListTest, NullUrlHasNoModules) {
    ModuleList list(nullptr);
    EXPECT_EQ(list.size(), 0u);
}

TEST(ModuleListTest, ModuleNamesMatchWithoutRegardToCase) {
    ModuleList list("TCP:H:1|s_secure_c");
    EXPECT_TRUE(list[1].IsNamed("S_SECURE_C"));
    EXPECT_TRUE(list[1].IsNamed("s_Secure_C"));
    // A name that is only a prefix of the module's name is no match.
    EXPECT_FALSE(list[1].IsNamed("S_SECURE"));
    // Matching ignores case, but the text keeps the case of the URL.
    EXPECT_EQ(list[1].GetText(), "s_secure_c");
    EXPECT_EQ(list[0].GetText(), "TCP:H:1");
}

TEST(ModuleListTest, APortArgumentIsADecimalOfSixteenBitsAndNothingElse) {
    const struct {
        const char* text;
        bool parsed;
        uint16_t port;
    } cases[] = {
        {"0", true, 0},    {"8080", true, 8080},      {"65535", true, 65535}, {"65536", false, 7},
        {"", false, 7},    {"-1", false, 7},          {"80x", false, 7},      {" 80", false, 7},
        {"+80", false, 7}, {"99999999999", false, 7},
    };
    for (const auto& c : cases) {
        // Starts at 7 so that a refused text can be seen to leave the caller's value untouched.
        uint16_t port = 7;
        EXPECT_EQ(ParsePortArgument(c.text, port), c.parsed) << '"' << c.text << '"';
        EXPECT_EQ(port, c.port) << '"' << c.text << '"';
    }
}

TEST(TokenizerTest, ReturnsEmptyTokensAndCountsTheTerminator) {
    Tokenizer tokenizer("A::B:", ":", false);
    char buffer[8];
    // Starts at a value no call here returns, so that each length checked was surely written.
    size_t length = 99;
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "A");
    // One character plus the terminator gives 2, while an empty token reports 0 and not 1. The ':'
    // after B starts no further token.
    EXPECT_EQ(length, 2u);
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_EQ(length, 0u);
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "B");
    EXPECT_FALSE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_EQ(length, 0u);
    EXPECT_FALSE(tokenizer.TokenTooLong());
}

TEST(TokenizerTest, SkipsEmptyTokensWhenAsked) {
    Tokenizer tokenizer("::A::B", ":", true);
    char buffer[8];
    size_t length = 0;
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "A");
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "B");
    EXPECT_FALSE(tokenizer.NextToken(buffer, sizeof buffer, length));
}

TEST(TokenizerTest, ATokenThatDoesNotFitIsReportedAndPassed) {
    Tokenizer tokenizer("ABCD:E", ":", false);
    // Room for three characters and the terminator, so "ABCD" does not fit.
    char buffer[4];
    size_t length = 0;
    EXPECT_FALSE(tokenizer.NextToken(buffer, sizeof buffer, length));
    // NextToken also returns false at the end of the text; this flag tells the two apart. The long
    // token has been passed over, so the next call gives "E".
    EXPECT_TRUE(tokenizer.TokenTooLong());
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "E");
    tokenizer.Reset();
    EXPECT_FALSE(tokenizer.TokenTooLong());
}

TEST(TokenizerTest, DelimiterTableTakesBytesAbove127) {
    // The literal is split because B is a hex digit and would otherwise be read as part of the
    // escape.
    const char text[] = "A\xE9"
                        "B";
    Tokenizer tokenizer(text, "\xE9", false);
    char buffer[8];
    size_t length = 0;
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "A");
    ASSERT_TRUE(tokenizer.NextToken(buffer, sizeof buffer, length));
    EXPECT_STREQ(buffer, "B");
}

} // namespace
} // namespace TheTovrik

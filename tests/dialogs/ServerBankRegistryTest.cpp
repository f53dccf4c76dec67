/*
 * Checks how server banks, their servers and logon data are read from and written to a registry
 * with a machine part and a user part. Tests fill either part with registry text through folder_,
 * call the static functions of ServerBankRegistry and compare the values read or the user's text
 * as a whole. Writes go to the user's part. The rules for combining the parts differ: bank names
 * and logon names fall back value by value, while servers and password digests come from one part
 * alone.
 */
#include "dialogs/ServerBankRegistry.h"

#include "ServerBankTestFolder.h"
#include "util/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik {
namespace {

// Starts with a line break because a blank line stands before each section in the stored text. The
// same strings serve as input and as expected output.
constexpr const char* kApp = "\n[Software\\TheTOVRIK\\MorvelantDesktop]\n";

// The number follows "Server Bank" without a blank, and numbering starts at 0.
std::string RegistryBank(int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(n) + "]\n";
}

// Servers are subkeys of their bank, numbered from 0 within it.
std::string Server(int bank, int n) {
    return "\n[Software\\TheTOVRIK\\MorvelantDesktop\\Server Bank" + std::to_string(bank) + "\\Server" +
           std::to_string(n) + "]\n";
}

PasswordDigest DigestOf(std::string password) {
    return PasswordDigest(password, 0);
}

// Built with an explicit length, so a zero byte inside a digest does not cut it short.
std::string Bytes(const PasswordDigest& digest) {
    return std::string(reinterpret_cast<const char*>(digest.GetDigest()), digest.GetLength());
}

class ServerBankRegistryTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so every test starts with a registry
    // folder of its own.
    testing::ServerBankTestFolder folder_;
};

TEST_F(ServerBankRegistryTest, NoBankUnderEitherRootListsNothing) {
    EXPECT_TRUE(ServerBankRegistry::EnumerateBanks().empty());
    ServerBank bank;
    // A marker: a failed read must leave the caller's bank as it was.
    bank.Name = "untouched";
    EXPECT_FALSE(ServerBankRegistry::ReadBank(0, bank));
    EXPECT_EQ(bank.Name, "untouched");
    EXPECT_FALSE(ServerBankRegistry::FindBankRoot(0));
}

TEST_F(ServerBankRegistryTest, TheListStopsAtTheFirstMissingNumber) {
    // Number 2 is missing, so bank 3 is never reached although its key exists.
    folder_.WriteMachine(RegistryBank(0) + "\"Name\"=\"London\"\n" + RegistryBank(1) + "\"Name\"=\"Tokyo\"\n" + RegistryBank(3) +
                         "\"Name\"=\"Lost\"\n");
    EXPECT_EQ(ServerBankRegistry::EnumerateBanks(), (std::vector<std::string>{"London", "Tokyo"}));
}

TEST_F(ServerBankRegistryTest, TheUsersBankZeroHidesEveryMachineBank) {
    folder_.WriteMachine(RegistryBank(0) + "\"Name\"=\"London\"\n" + RegistryBank(1) + "\"Name\"=\"Tokyo\"\n" + RegistryBank(2) +
                         "\"Name\"=\"Zurich\"\n");
    // A machine-wide installation: saving bank 1 writes only the user's copy of bank 1.
    ASSERT_TRUE(ServerBankRegistry::WriteBankName(1, "Tokyo (mine)"));
    ASSERT_TRUE(ServerBankRegistry::WriteServers(1, {{"tk1", 8300, 2}}));
    // Only what was saved is copied to the user: bank 1 and its one server, without banks 0 and 2.
    // Port and retry are stored as strings, not as dwords.
    EXPECT_EQ(folder_.UserText(), "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n" + std::string(kApp) +
                                      RegistryBank(1) + "\"Name\"=\"Tokyo (mine)\"\n" + Server(1, 0) +
                                      "\"Name\"=\"tk1\"\n\"Port\"=\"8300\"\n\"Retry\"=\"2\"\n");
    // The user has no bank 0 yet, so the machine's banks are still listed, with the user's name
    // replacing the machine's for bank 1.
    EXPECT_EQ(ServerBankRegistry::EnumerateBanks(),
              (std::vector<std::string>{"London", "Tokyo (mine)", "Zurich"}));
    // The root is decided for each bank by itself: the user's for the saved bank 1, the machine's
    // for bank 2.
    EXPECT_EQ(ServerBankRegistry::FindBankRoot(1), platform::kHKeyCurrentUser);
    EXPECT_EQ(ServerBankRegistry::FindBankRoot(2), platform::kHKeyLocalMachine);

    // Saving bank 0 makes the user's banks the only ones listed.
    ASSERT_TRUE(ServerBankRegistry::WriteBankName(0, "London (mine)"));
    // Zurich drops out, because the user has no bank 2 and the list no longer looks at the
    // machine.
    EXPECT_EQ(ServerBankRegistry::EnumerateBanks(),
              (std::vector<std::string>{"London (mine)", "Tokyo (mine)"}));
}

TEST_F(ServerBankRegistryTest, NamesFallBackValueByValueToTheMachine) {
    folder_.WriteMachine(RegistryBank(0) +
                         "\"Name\"=\"London\"\n\"LogonName\"=\"ops\"\n\"Use HTTP Tunnel\"=dword:00000001\n");
    folder_.WriteUser(RegistryBank(0) + "\"LogonName\"=\"jane\"\n");
    ServerBank bank;
    // The user's key exists but has only a logon name, so "jane" hides "ops" while the bank's name
    // and the tunnel flag still come from the machine.
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    EXPECT_EQ(bank.Name, "London");
    EXPECT_EQ(bank.LogonName, "jane");
    EXPECT_TRUE(bank.UseHttpTunnel);
    EXPECT_FALSE(bank.LogonPassword);
    EXPECT_TRUE(bank.Servers.empty());
}

TEST_F(ServerBankRegistryTest, ServersAreReadUpToTheFirstGapWithTheDialogsDefaults) {
    folder_.WriteMachine(RegistryBank(0) + "\"Name\"=\"London\"\n" + Server(0, 0) +
                         "\"Name\"=\"ln1\"\n\"Port\"=\"8201\"\n\"Retry\"=\"3\"\n" + Server(0, 1) +
                         "\"Name\"=\"ln2\"\n\"Port\"=\"\"\n\"Retry\"=\"\"\n" + Server(0, 2) +
                         "\"Name\"=\"ln3\"\n\"Port\"=\" 77x\"\n\"Retry\"=\"many\"\n" + Server(0, 4) +
                         "\"Name\"=\"beyond the gap\"\n");
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    // Servers 0 to 2 are read; number 3 is missing, so server 4 stays out.
    ASSERT_EQ(bank.Servers.size(), 3u);
    EXPECT_EQ(bank.Servers[0].Name, "ln1");
    EXPECT_EQ(bank.Servers[0].Port, 8201);
    EXPECT_EQ(bank.Servers[0].Retry, 3);
    EXPECT_EQ(bank.Servers[1].Name, "ln2");
    // An empty port is reported as no port, while an empty retry count becomes 1.
    EXPECT_FALSE(bank.Servers[1].Port);
    EXPECT_EQ(bank.Servers[1].Retry, 1);
    // Blanks in front and letters after the digits are ignored, so " 77x" reads as 77. "many" has
    // no digits and falls back to 1.
    EXPECT_EQ(bank.Servers[2].Port, 77);
    EXPECT_EQ(bank.Servers[2].Retry, 1);
}

TEST_F(ServerBankRegistryTest, TheUsersBankKeyHidesTheMachinesServers) {
    folder_.WriteMachine(RegistryBank(0) + Server(0, 0) + "\"Name\"=\"ln1\"\n" + Server(0, 1) + "\"Name\"=\"ln2\"\n");
    folder_.WriteUser(RegistryBank(0) + Server(0, 0) + "\"Name\"=\"mine\"\n");
    ServerBank bank;
    // Unlike names, servers are not merged. The user's bank key alone decides, so neither ln1 nor
    // ln2 appears behind the user's single server.
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_EQ(bank.Servers.size(), 1u);
    EXPECT_EQ(bank.Servers[0].Name, "mine");
    EXPECT_EQ(bank.Servers[0].Retry, 1);
}

TEST_F(ServerBankRegistryTest, AnEmptiedMiddleRowLeavesServersZeroAndOne) {
    // Three servers are stored first, so that the second write has an old key to remove.
    ASSERT_TRUE(ServerBankRegistry::WriteServers(0, {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}}));
    ASSERT_TRUE(
        ServerBankRegistry::WriteServers(0, {{"a", 1, 1}, {"", std::nullopt, 1}, {"c", std::nullopt, 5}}));
    // Rows without a name are skipped and the rest move up: "c" becomes Server1 and the old
    // Server2 is gone. Its missing port is written as 8200.
    EXPECT_EQ(folder_.UserText(), "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n" + std::string(kApp) +
                                      RegistryBank(0) + Server(0, 0) +
                                      "\"Name\"=\"a\"\n\"Port\"=\"1\"\n\"Retry\"=\"1\"\n" + Server(0, 1) +
                                      "\"Name\"=\"c\"\n\"Port\"=\"8200\"\n\"Retry\"=\"5\"\n");
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_EQ(bank.Servers.size(), 2u);
    EXPECT_EQ(bank.Servers[1].Name, "c");
    EXPECT_EQ(bank.Servers[1].Port, 8200);
}

TEST_F(ServerBankRegistryTest, TrailingUnnamedRowsCutTheNumberingAfterTheLastServer) {
    // Four servers, so that a key numbered 3 exists before the shorter list is written.
    ASSERT_TRUE(ServerBankRegistry::WriteServers(0, {{"a", 1, 1}, {"b", 2, 2}, {"c", 3, 3}, {"d", 4, 4}}));
    // The remaining rows are default ones without a name. Row 2 is therefore the only server and
    // is stored as Server0.
    std::vector<ServerRow> rows(ServerBankRegistry::kMaxServers);
    rows[2] = {"x", 9, 9};
    ASSERT_TRUE(ServerBankRegistry::WriteServers(0, rows));
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    // The key after the last server must be removed. If the old Server1 stayed, "b" would still be
    // read after "x".
    ASSERT_EQ(bank.Servers.size(), 1u);
    EXPECT_EQ(bank.Servers[0].Name, "x");
    // A key beyond the gap may stay; no reader reaches it.
    EXPECT_NE(folder_.UserText().find(Server(0, 3)), std::string::npos);
}

// The dialog edits ten rows and readers stop at ten: more rows than that leave no key behind.
TEST_F(ServerBankRegistryTest, NoMoreServersAreWrittenThanTheDialogHasRows) {
    std::vector<ServerRow> rows;
    // With ten rows allowed this makes host0 to host12, of which host9 is the last to be stored.
    for (int n = 0; n < ServerBankRegistry::kMaxServers + 3; ++n)
        rows.push_back({"host" + std::to_string(n), 8000 + n, 1});
    ASSERT_TRUE(ServerBankRegistry::WriteServers(0, rows));
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_EQ(bank.Servers.size(), static_cast<size_t>(ServerBankRegistry::kMaxServers));
    EXPECT_EQ(bank.Servers.back().Name, "host9");
    const std::string text = folder_.UserText();
    EXPECT_NE(text.find(Server(0, ServerBankRegistry::kMaxServers - 1)), std::string::npos);
    // Checks the text itself, since reading the bank back stops at ten and would not reveal extra
    // keys.
    for (int n = ServerBankRegistry::kMaxServers; n < ServerBankRegistry::kMaxServers + 3; ++n)
        EXPECT_EQ(text.find(Server(0, n)), std::string::npos) << n;
}

TEST_F(ServerBankRegistryTest, DigestsAreSecretsOfTheUsersBankKey) {
    const PasswordDigest digest = DigestOf("s3cret");
    // Refused, because the user has no key for this bank yet. Writing the logon name below creates
    // it, and the same call then succeeds.
    EXPECT_FALSE(ServerBankRegistry::WritePasswordDigest(0, digest));
    ASSERT_TRUE(ServerBankRegistry::WriteLogonName(0, "jane"));
    // A key without a digest gives an empty result.
    EXPECT_FALSE(ServerBankRegistry::ReadPasswordDigest(0));
    ASSERT_TRUE(ServerBankRegistry::WritePasswordDigest(0, digest));

    std::optional<PasswordDigest> read = ServerBankRegistry::ReadPasswordDigest(0);
    ASSERT_TRUE(read);
    EXPECT_EQ(Bytes(*read), Bytes(digest));
    EXPECT_EQ(read->GetLength(), 16u);
    ServerBank bank;
    ASSERT_TRUE(ServerBankRegistry::ReadBank(0, bank));
    ASSERT_TRUE(bank.LogonPassword);
    EXPECT_TRUE(*bank.LogonPassword == digest);

    const std::string text = folder_.UserText();
    // The digest can be read back, yet neither its name nor its bytes may appear in the user's
    // registry text.
    EXPECT_EQ(text.find("LogonPassword"), std::string::npos);
    // Two hex digits and the terminating zero fit; the digest's first byte is enough to look for a
    // stored value.
    char firstByte[4];
    std::snprintf(firstByte, sizeof firstByte, "%02x", digest.GetDigest()[0]);
    EXPECT_EQ(text.find(std::string("hex:") + firstByte), std::string::npos);
    // The text is exactly what writing the logon name left, so storing the digest added nothing to
    // it.
    EXPECT_EQ(text, "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n" + std::string(kApp) + RegistryBank(0) +
                        "\"LogonName\"=\"jane\"\n");
}

TEST_F(ServerBankRegistryTest, TheMachinesDigestCountsOnlyWhileTheUserHasNoBankKey) {
    // Bank 1 has the value with no bytes in it, which reads as no digest.
    folder_.WriteMachine(RegistryBank(0) + "\"LogonPassword\"=hex:01,02,03\n" + RegistryBank(1) + "\"LogonPassword\"=hex:\n");
    std::optional<PasswordDigest> machine = ServerBankRegistry::ReadPasswordDigest(0);
    ASSERT_TRUE(machine);
    EXPECT_EQ(Bytes(*machine), "\x01\x02\x03");
    EXPECT_FALSE(ServerBankRegistry::ReadPasswordDigest(1));

    // Creating the user's key is enough to hide the machine's digest, even though that key holds
    // only a name. Names would still fall back here.
    ASSERT_TRUE(ServerBankRegistry::WriteBankName(0, "mine"));
    EXPECT_FALSE(ServerBankRegistry::ReadPasswordDigest(0));
}

TEST_F(ServerBankRegistryTest, OversizedDigestsAreNotTaken) {
    std::string value = "\"LogonPassword\"=hex:";
    // Builds 129 bytes with commas between them, a length that must be refused as a whole and not
    // cut down.
    for (int i = 0; i < 129; ++i)
        value += i ? ",aa" : "aa";
    folder_.WriteMachine(RegistryBank(0) + value + "\n");
    EXPECT_FALSE(ServerBankRegistry::ReadPasswordDigest(0));
}

TEST_F(ServerBankRegistryTest, AnEmptyBankUserNameTakesTheApplicationSectionsName) {
    // Bank 0 has no logon name of its own and so takes "desk" from the application section; bank 1
    // keeps "bob".
    folder_.WriteMachine(std::string(kApp) + "\"LogonName\"=\"desk\"\n" + RegistryBank(0) + "\"Name\"=\"London\"\n" +
                         RegistryBank(1) + "\"LogonName\"=\"bob\"\n");
    EXPECT_EQ(ServerBankRegistry::ReadLogonName(0), "desk");
    EXPECT_EQ(ServerBankRegistry::ReadLogonName(1), "bob");
    // Written to the user's application section, which goes before the machine's, so bank 0 now
    // follows the new name.
    ASSERT_TRUE(ServerBankRegistry::SetLogonName("jane"));
    EXPECT_EQ(ServerBankRegistry::ReadLogonName(0), "jane");
}

TEST_F(ServerBankRegistryTest, ApplicationValuesHaveTheirDefaultsAndAreWrittenForTheUser) {
    // With nothing stored, the values are bank 0, both switches off, an empty name and no
    // password.
    EXPECT_EQ(ServerBankRegistry::GetSelectedBank(), 0);
    EXPECT_FALSE(ServerBankRegistry::GetAutoLogon());
    EXPECT_FALSE(ServerBankRegistry::GetUseSecureConnection());
    EXPECT_EQ(ServerBankRegistry::GetLogonName(), "");
    EXPECT_FALSE(ServerBankRegistry::GetLogonPassword());

    folder_.WriteMachine(std::string(kApp) +
                         "\"Use Secure Connection\"=dword:00000001\n\"AutoLogon\"=dword:00000001\n"
                         "\"LogonPassword\"=hex:0a,0b\n");
    EXPECT_TRUE(ServerBankRegistry::GetUseSecureConnection());
    EXPECT_TRUE(ServerBankRegistry::GetAutoLogon());
    ASSERT_TRUE(ServerBankRegistry::GetLogonPassword());
    EXPECT_EQ(Bytes(*ServerBankRegistry::GetLogonPassword()), "\x0a\x0b");

    ASSERT_TRUE(ServerBankRegistry::SetSelectedBank(2));
    // An explicit false is stored as 0 and overrides the machine's 1; leaving the value out would
    // let the machine's setting show through.
    ASSERT_TRUE(ServerBankRegistry::SetAutoLogon(false));
    ASSERT_TRUE(ServerBankRegistry::WriteUseHttpTunnel(2, true));
    EXPECT_EQ(ServerBankRegistry::GetSelectedBank(), 2);
    EXPECT_FALSE(ServerBankRegistry::GetAutoLogon());
    // The user's part holds only the three values written here. Settings read from the machine,
    // such as the secure connection, are not copied into it.
    EXPECT_EQ(folder_.UserText(), "REGEDIT4\n\n[Software]\n\n[Software\\TheTOVRIK]\n" + std::string(kApp) +
                                      "\"Server Bank\"=dword:00000002\n\"AutoLogon\"=dword:00000000\n" +
                                      RegistryBank(2) + "\"Use HTTP Tunnel\"=dword:00000001\n");
}

} // namespace
} // namespace TheTovrik

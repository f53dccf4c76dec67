/*
 * Exercises registry-style keys and typed values that live in a settings store, and the exceptions
 * thrown when a key or value cannot be had. A test opens a KQ_Reg_Key below a root, builds a
 * KQ_Reg_Value on it with a default and a create flag, then reads the result back through a second
 * value object or from the settings file's text. The objects of a test meet only in the store
 * reached through SettingsStore::Instance(), so what one stores the next one finds. A test that
 * writes a settings file by hand calls Reopen() before it opens keys.
 */
#include "util/KQRegException.h"
#include "util/KQ_Reg_Key.h"
#include "util/KQ_Reg_Value.h"

#include "../platform/SettingsTestFolder.h"
#include "platform/SettingsStore.h"

#include <gtest/gtest.h>

namespace TheTovrik {
namespace {

using platform::SettingsStore;
using platform::testing::SettingsTestFolder;
using DwordValue = KQ_Reg_Value<KQ_DWORD_Reg_Value>;
using StringValue = KQ_Reg_Value<KQ_String_Reg_Value>;
namespace RegStatus = platform::RegStatus;
namespace RegType = platform::RegType;

class KQRegTest : public ::testing::Test {
protected:
    static KQRef_Ptr<KQ_Reg_Key> UserKey(const char* path) {
        return KQRef_Ptr<KQ_Reg_Key>(new KQ_Reg_Key(platform::kHKeyCurrentUser, path));
    }

    // Writes to the store directly instead of through KQ_Reg_Value, so a test can plant a value of
    // another type or of a length that a default could not have. The size handed over counts the
    // terminating null, hence the + 1. A failing ASSERT_EQ leaves only this helper, not the test
    // that called it.
    static void StoreText(const KQRef_Ptr<KQ_Reg_Key>& key, const char* name, const std::string& text) {
        ASSERT_EQ(SettingsStore::Instance().SetValue(key->get_key(), name, RegType::Sz, text.c_str(),
                                                     static_cast<uint32_t>(text.size() + 1)),
                  RegStatus::Success);
    }

    SettingsTestFolder folder_;
};

TEST_F(KQRegTest, AMissingDwordWithTheCreateFlagIsCreatedWithItsDefaultAndStays) {
    {
        KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\TheTOVRIK\\Debugging");
        DwordValue value(key, "Dump Stacks", 1, true);
        EXPECT_EQ(value.get_value(), 1u);
    }
    // The first key and value objects are gone by now, and reopening the store makes the next read
    // depend on what was kept outside them.
    SettingsStore::Instance().Reopen();
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("software\\thetovrik\\debugging");
    // The default 7 differs from the stored 1 and the create flag is off, so a 1 can only have
    // been read back. The other letter case shows that names match without regard to case, while
    // the file keeps the spelling used at creation.
    DwordValue value(key, "dump stacks", 7, false);
    EXPECT_EQ(value.get_value(), 1u);
    EXPECT_NE(SettingsTestFolder::Read(folder_.UserFile())
                  .find("[Software\\TheTOVRIK\\Debugging]\n\"Dump Stacks\"=dword:00000001\n"),
              std::string::npos);
}

TEST_F(KQRegTest, AMissingValueWithoutTheCreateFlagThrowsWithTheQueryStatus) {
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\TheTOVRIK\\TestCurr");
    try {
        DwordValue value(key, "Include", 0, false);
        FAIL() << "nothing thrown";
    } catch (const KQException& e) {
        EXPECT_EQ(e.GetClassId(), kOSExceptionClass);
        EXPECT_EQ(e.GetExceptionId(), RegStatus::FileNotFound);
        // A cast to a reference throws std::bad_cast when the object has another type, so the test
        // fails here instead of reading a wrong object.
        const auto& reg = dynamic_cast<const KQRegException&>(e);
        // The pointers are compared: the exception refers to the very key object the value was
        // built on.
        EXPECT_EQ(reg.GetKey(), key.Raw());
        EXPECT_EQ(std::string(reg.what()),
                  "KQ_Reg_Value::get_value(). RegQueryValueEx(). val_name_: Include. " + key->Dump());
        EXPECT_EQ(reg.GetText(), reg.what());
    }
}

TEST_F(KQRegTest, AValueOfAnotherTypeIsAMismatchThatOnlyTheCreateFlagRepairs) {
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\K");
    StoreText(key, "Number", "not a number");
    try {
        DwordValue value(key, "Number", 5, false);
        FAIL() << "nothing thrown";
    } catch (const KQRegException& e) {
        EXPECT_EQ(e.GetExceptionId(), RegStatus::DatatypeMismatch);
    }
    // With the create flag the text is replaced by the default 5. The next object offers 9 without
    // the flag and still reads 5, so the repair reached the store.
    DwordValue repaired(key, "Number", 5, true);
    EXPECT_EQ(repaired.get_value(), 5u);
    DwordValue again(key, "Number", 9, false);
    EXPECT_EQ(again.get_value(), 5u);

    // The opposite mismatch: a number is stored first and then asked for as text.
    DwordValue number(key, "Text", 3, true);
    EXPECT_THROW(StringValue(key, "Text", "x", false), KQRegException);
}

TEST_F(KQRegTest, TextsOfAnyLengthAreReadWholeAndDefaultsAreCutTo255) {
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\K");
    // 255 is the length at which defaults are cut. One text is longer and one exactly as long, and
    // both must come back whole because stored texts are not cut.
    const std::string long300(300, 'a'), exact255(255, 'b');
    StoreText(key, "Long", long300);
    StoreText(key, "Exact", exact255);
    EXPECT_EQ(StringValue(key, "Long", "default", true).get_value(), long300);
    EXPECT_EQ(StringValue(key, "Exact", "default", true).get_value(), exact255);
    // Read once more without the flag: had the read with the flag replaced the long text by its
    // default, "default" would show up here.
    EXPECT_EQ(StringValue(key, "Long", "default", false).get_value(), long300);
    // Of 400 letters given as default, the first 255 are kept.
    EXPECT_EQ(StringValue(key, "New", std::string(400, 'c'), true).get_value(), std::string(255, 'c'));
}

TEST_F(KQRegTest, AKeyDeletedBetweenReadsIsCreatedAgainWithTheDefault) {
    KQRef_Ptr<KQ_Reg_Key> parent = UserKey("Software\\TheTOVRIK");
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\TheTOVRIK\\Global");
    DwordValue value(key, "Level", 4, true);
    value.set_value(8);
    // set_value() alone is not relied on to reach the store; sync_reg() is the step that writes
    // the 8.
    value.sync_reg();
    EXPECT_EQ(value.get_value(), 8u);
    // The key is deleted by name through its parent, while the value above still holds its own key
    // object open on the deleted one.
    ASSERT_EQ(SettingsStore::Instance().DeleteKey(parent->get_key(), "Global"), RegStatus::Success);
    EXPECT_EQ(value.get_value(), 8u); // the value kept here is stored again
    // A new key object, with no create flag and default 1: reading 8 shows that the key was made
    // again and holds the value last kept in the object, not its first default 4.
    DwordValue fresh(UserKey("Software\\TheTOVRIK\\Global"), "Level", 1, false);
    EXPECT_EQ(fresh.get_value(), 8u);
}

TEST_F(KQRegTest, SyncRegWritesTheCurrentValue) {
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\TheTOVRIK\\Global");
    StringValue command(key, "CompressCmd", "", true);
    command.set_value("gzip -9");
    command.sync_reg();
    EXPECT_EQ(StringValue(key, "CompressCmd", "", false).get_value(), "gzip -9");
}

TEST_F(KQRegTest, DumpsDescribeTheKeyAndItsRootBelowEachRoot) {
    // The machine key has to be in the file beforehand: as the next test shows, opening one that
    // does not exist ends in AccessDenied, whereas user keys are created on demand.
    SettingsTestFolder::Write(folder_.MachineFile(), "REGEDIT4\n\n[Software\\TheTOVRIK\\Global]\n");
    SettingsStore::Instance().Reopen();
    KQRef_Ptr<KQ_Reg_Key> machine(new KQ_Reg_Key(platform::kHKeyLocalMachine, "Software\\TheTOVRIK\\Global"));
    KQRef_Ptr<KQ_Reg_Key> user = UserKey("Software\\TheTOVRIK\\Global");
    EXPECT_EQ(machine->Dump(), "Dump of KQ_Reg_Key: <  key_: " + std::to_string(machine->get_key()) +
                                   ". key_path_: Software\\TheTOVRIK\\Global. self_delete_: 0. volatile_: 0. "
                                   "parent_: Dump of KQ_Reg_Key: <  key_: -2147483646. key_path_: . "
                                   "self_delete_: 0. volatile_: 0. parent_: NULL >  > ");
    EXPECT_EQ(user->Dump(), "Dump of KQ_Reg_Key: <  key_: " + std::to_string(user->get_key()) +
                                ". key_path_: Software\\TheTOVRIK\\Global. self_delete_: 0. volatile_: 0. "
                                "parent_: Dump of KQ_Reg_Key: <  key_: -2147483647. key_path_: . "
                                "self_delete_: 0. volatile_: 0. parent_: NULL >  > ");
    // An opened key has a positive handle, while the roots in the dumps above print as negative
    // numbers.
    EXPECT_GT(machine->get_key(), 0);
}

TEST_F(KQRegTest, AKeyThatCannotBeCreatedThrowsTheCreateStatusWithItsDump) {
    try {
        KQ_Reg_Key key(platform::kHKeyLocalMachine, "Software\\TheTOVRIK\\Debugging");
        FAIL() << "nothing thrown";
    } catch (const KQException& e) {
        EXPECT_EQ(e.GetClassId(), 5);
        EXPECT_EQ(e.GetExceptionId(), RegStatus::AccessDenied);
        const auto& reg = dynamic_cast<const KQRegException&>(e);
        // The constructor failed, so there is no key object to hand out. The message still carries
        // the dump, with handle 0 since nothing was opened.
        EXPECT_EQ(reg.GetKey(), nullptr);
        EXPECT_EQ(
            std::string(reg.what()),
            "KQ_Reg_Key::create_key(). RegCreateKeyEx(). Dump of KQ_Reg_Key: <  key_: 0. key_path_: "
            "Software\\TheTOVRIK\\Debugging. self_delete_: 0. volatile_: 0. parent_: Dump of KQ_Reg_Key: <  "
            "key_: -2147483646. key_path_: . self_delete_: 0. volatile_: 0. parent_: NULL >  > ");
    }
}

TEST_F(KQRegTest, AKeyMadeFromAnOpenKeyDuplicatesItsHandle) {
    KQRef_Ptr<KQ_Reg_Key> key = UserKey("Software\\K");
    // A null path means no subkey is opened: the handle given is duplicated instead.
    KQRef_Ptr<KQ_Reg_Key> copy(new KQ_Reg_Key(key->get_key(), nullptr));
    EXPECT_NE(copy->get_key(), key->get_key());
    EXPECT_FALSE(copy->reopen_key());
    // Written through the copy and read through the original, so two different handles lead to one
    // key.
    DwordValue value(copy, "v", 2, true);
    EXPECT_EQ(DwordValue(key, "v", 0, false).get_value(), 2u);
    try {
        // No key was opened under this number, so duplicating it fails inside the constructor.
        KQ_Reg_Key bad(4242, nullptr);
        FAIL() << "nothing thrown";
    } catch (const KQRegException& e) {
        EXPECT_EQ(e.GetExceptionId(), RegStatus::InvalidHandle);
        EXPECT_TRUE(std::string(e.what()).starts_with("KQ_Reg_Key::create_key(). DuplicateHandle(). "));
    }
}

} // namespace
} // namespace TheTovrik

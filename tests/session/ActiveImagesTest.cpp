/*
 * Feeds the image host's active image list with batches of row edits and checks the host
 * abbreviations it derives and the notices it raises on the views. The fixture registers two
 * recording views as active, then appends rows between BeginUpdate and EndUpdate. Abbreviations
 * for newly seen hosts are worked out when the batch ends, so tests look at the column both before
 * and after that call. Views write what they hear into one shared journal, which tests clear just
 * before the step under test so that exact lines can be compared.
 */
#include "CommandTestSupport.h"
#include "RecordingImageUI.h"
#include "session/ActiveImages.h"
#include "session/ImageHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace TheTovrik::testing {
namespace {

const GuidString kFirst = GuidOf("6b2e0a11-42c4-4f5e-9d1a-0c3f5e7a9b21");
const GuidString kSecond = GuidOf("0d4c7e22-1a3b-4c5d-8e6f-7a8b9c0d1e2f");

// The image host's own active list and listener, fed as the list transport feeds them.
class ActiveImagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Show(first, kFirst);
        Show(second, kSecond);
    }
    void Show(RecordingImageUI& view, const GuidString& guid) {
        // The guid is set first, so the view already belongs to its image when it is registered
        // and made active; notices are matched to views by that guid.
        view.SetImageGuid(&guid.GetGuid());
        ASSERT_TRUE(host.GetUsedImages().AddImageUI(&view));
        ASSERT_TRUE(host.GetUsedImages().SetImageState(&view, UsedImages::kActive));
    }
    // One row appended inside the current batch.
    void Append(const GuidString& guid, const std::string& hostName) {
        // Position -1 appends and the result is the new row's index, so the second call in a fresh
        // list gets row 1.
        const int row = list().InsertRows(-1, 1);
        ASSERT_GE(row, 0);
        list().UpdateString(guid.GetText(), row, list().GlobalIdColumn());
        list().UpdateString(hostName, row, list().HostMachineColumn());
        list().EndInsertRow(row);
    }
    // One batch: the first image on host alpha, the second on beta.
    void FillAlphaAndBeta() {
        list().BeginUpdate();
        Append(kFirst, "alpha");
        Append(kSecond, "beta");
        list().EndUpdate();
    }
    std::vector<std::string> Abbreviations() {
        std::vector<std::string> texts;
        // Reads the column in row order, so one comparison checks the number of rows as well as
        // their texts.
        for (int row = 0; row < list().GetRowCount(); ++row)
            texts.push_back(list().GetString(row, list().HostAbbreviationColumn()));
        return texts;
    }
    ActiveImages& list() { return host.GetActiveImages(); }

    // Declaration order matters: the views refer to the journal, and the host, declared last, is
    // destroyed before the views whose addresses it was given.
    Journal journal;
    RecordingImageUI first{journal, "first"};
    RecordingImageUI second{journal, "second"};
    ImageHost host;
};

TEST(ActiveImagesHostNames, AbbreviationIsTheShortestPrefixNoOtherHostShares) {
    struct Case {
        std::vector<std::string> hosts;
        std::string host;
        std::string expected;
    };
    // For "alpha" and "alphabet" the first five letters are shared, so "alpha" keeps its whole
    // name and "alphabet" needs six, "alphab". A lone host gets by with one letter, and an empty
    // name gives an empty abbreviation.
    const std::vector<Case> cases = {
        {{"alpha1", "alpha2"}, "alpha1", "alpha1"},
        {{"alpha1", "alpha2"}, "alpha2", "alpha2"},
        {{"alpha", "beta"}, "alpha", "a"},
        {{"alpha", "beta"}, "beta", "b"},
        {{"gamma"}, "gamma", "g"},
        {{"alpha", "alphabet"}, "alpha", "alpha"},
        {{"alpha", "alphabet"}, "alphabet", "alphab"},
        {{"alpha"}, "", ""},
    };
    for (const Case& c : cases) {
        ActiveImages list;
        for (const std::string& name : c.hosts)
            EXPECT_GE(list.AddHostName(name), 0);
        // A host name added again is refused with -1. The lookup follows the duplicate, so it also
        // shows that a name does not compete with itself.
        EXPECT_EQ(list.AddHostName(c.hosts.front()), -1);
        EXPECT_EQ(list.GetHostAbbreviation(c.host), c.expected) << c.host;
    }
}

TEST_F(ActiveImagesTest, BatchEndWritesAbbreviationsAndRefreshesTheCaptionsOfEveryRow) {
    list().BeginUpdate();
    Append(kFirst, "alpha");
    Append(kSecond, "beta");
    // Both hosts are new to the list, so their column stays empty until the batch is closed.
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"", ""}));
    journal.lines.clear();
    list().EndUpdate();

    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"a", "b"}));
    // Each abbreviation written is a string change of its row, so the views hear of it too.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first: owner " + kFirst.GetText(), "first: caption",
                                                       "second: owner " + kSecond.GetText(), "second: caption"}));
    EXPECT_EQ(list().FindRowByGuid(kSecond), 1);
    EXPECT_EQ(list().GetRowGuid(1), kSecond);
}

TEST_F(ActiveImagesTest, OwnerChangesNotifyOnlyTheViewsOfTheirImageOnce) {
    FillAlphaAndBeta();
    journal.lines.clear();

    list().UpdateString("trader", 0, list().OwnerNameColumn());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first: owner " + kFirst.GetText()}));

    journal.lines.clear();
    // Process id and version are written one after the other to row 1, yet a single owner line
    // comes out, and just for the second image's view.
    list().UpdateInt(4711, 1, list().ProcessIdColumn());
    list().UpdateInt(9, 1, list().VersionColumn());
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"second: owner " + kSecond.GetText()}));
}

TEST_F(ActiveImagesTest, NewHostRecomputesEveryAbbreviationAtTheEndOfItsBatch) {
    FillAlphaAndBeta();

    list().BeginUpdate();
    // Inside the batch the old texts stay. At its end "alpha" is a prefix of "alpha2", so "a"
    // grows to the full "alpha", while the other row needs all six characters.
    list().UpdateString("alpha2", 1, list().HostMachineColumn());
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"a", "b"}));
    journal.lines.clear();
    list().EndUpdate();

    // The first row did not change, yet its abbreviation follows the new set of hosts.
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"alpha", "alpha2"}));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first: owner " + kFirst.GetText(), "first: caption",
                                                       "second: owner " + kSecond.GetText(), "second: caption"}));
}

TEST_F(ActiveImagesTest, RowOfAKnownHostTakesItsAbbreviationAtOnce) {
    list().BeginUpdate();
    Append(kFirst, "alpha");
    list().EndUpdate();
    journal.lines.clear();

    list().BeginUpdate();
    // The host set does not change here, so the row can take the existing "a" while the batch is
    // still open. EndUpdate then has nothing to recompute and adds no line to the journal.
    Append(kSecond, "alpha");
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"a", "a"}));
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"second: caption"}));
    list().EndUpdate();
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"second: caption"}));
}

TEST_F(ActiveImagesTest, DeletedRowsMakeTheNextBatchRecomputeFromTheRemainingHosts) {
    list().BeginUpdate();
    Append(kFirst, "alpha");
    Append(kSecond, "alpha2");
    list().EndUpdate();
    ASSERT_EQ(Abbreviations(), (std::vector<std::string>{"alpha", "alpha2"}));

    list().BeginUpdate();
    // With "alpha2" gone, "alpha" has no rival left and shrinks to "a", although its own row was
    // not edited.
    list().DeleteRows(1, 1);
    list().EndUpdate();
    EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"a"}));
}

TEST_F(ActiveImagesTest, RemovedRowsTellTheViewsOfTheirImagesThatItIsGone) {
    FillAlphaAndBeta();
    journal.lines.clear();

    // The return value is the number of rows removed. Deleting also resets the view's image state
    // to 0, and the second image's row moves up to index 0.
    EXPECT_EQ(list().DeleteRows(0, 1), 1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first: close"}));
    EXPECT_EQ(host.GetUsedImages().GetImageState(&first), 0);
    EXPECT_EQ(host.GetUsedImages().GetImageState(&second), UsedImages::kActive);
    EXPECT_EQ(list().FindRowByGuid(kSecond), 0);
    // Beyond the rows nothing is removed and nobody is told.
    EXPECT_EQ(list().DeleteRows(1, 5), 0);
    // The count is cut down to the rows that exist: a thousand million asked for, one removed.
    EXPECT_EQ(list().DeleteRows(0, 1000000000), 1);
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"first: close", "second: close"}));
}

// A list that stands alone, outside an image host, has no views to tell. DeleteRows then returns
// -1 and leaves the row in place.
TEST(ActiveImagesWithoutViews, RemoveNothing) {
    ActiveImages list;
    list.InsertRows(-1, 1);
    list.EndInsertRow(0);
    EXPECT_EQ(list.DeleteRows(0, 1), -1);
    EXPECT_EQ(list.GetRowCount(), 1);
}

} // namespace
} // namespace TheTovrik::testing

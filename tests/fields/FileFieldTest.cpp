/*
 * Drives the file fields through import, naming, clicking, opening and painting, and checks what
 * each step leaves behind. The fixture puts the fields into a list with a fake container and
 * replaces the desktop opener by a recorder, so a test can read which path would have been opened.
 * Most tests create a field, clear its change flags, act once and then look at the value, the
 * flags, the container's events or the recorded paths. Files are written to and read from the
 * private folder of FieldFileWriter.
 */
#include "fields/FileField.h"
#include "FieldTestSupport.h"
#include "WidgetTestSupport.h"
#include "fields/ExportImportFileField.h"
#include "fields/FieldFileWriter.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DesktopOpener.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, so a missing file fails the comparison in
// the test instead of throwing.
std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A null pointer becomes an empty string, so callers cannot tell a field without a value from one
// whose value has no bytes. The length builds the string, which keeps zero bytes inside the value.
std::string ValueOf(const BaseField& field) {
    int length = 0;
    const uint8_t* bytes = field.GetBinaryValue(length);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length)) : std::string();
}

class FileFieldTest : public ::testing::Test {
protected:
    FileFieldTest() {
        list.SetContainer(&container);
        // The recorder answers true, so the field under test sees a successful opening.
        platform::SetDesktopOpenerForTesting([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    // The opener holds a lambda that captures this fixture. It must be replaced here, or a later
    // test could call it on a destroyed object.
    ~FileFieldTest() override {
        platform::SetDesktopOpenerForTesting({});
        list.SetContainer(nullptr);
    }

    // Gives a field the state it has once bytes have arrived for an import. Ids come from nextId,
    // which begins at 10 and so keeps clear of the ids 2 and 3 used directly by tests; a test may
    // call this several times on one list.
    ExportImportFileField* Importing(const std::string& bytes) {
        auto* field = static_cast<ExportImportFileField*>(BaseField::Create(FT_FILEIMPORTEXPORT, nextId++, &list));
        field->SetFileActionType(FileField::kActionImport);
        field->SetBinaryValue(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        return field;
    }

    testing::FakeContainer container;
    FieldList list{1};
    std::vector<std::string> opened;
    int32_t nextId = 10;
};

TEST_F(FileFieldTest, ANewFileFieldIsAButtonWithTheOpenFilePicture) {
    auto* field = static_cast<FileField*>(BaseField::Create(FT_FILE, 2, &list));
    EXPECT_EQ(field->GetWidth(), 100);
    EXPECT_EQ(field->GetHeight(), 50);
    EXPECT_EQ(field->GetJustify(), -1);
    EXPECT_EQ(field->GetTitleJustify(), -1);
    // The percent sign belongs to the reference only: the tool tip keeps it, while the bitmap name
    // is plain "openfile".
    EXPECT_EQ(field->GetToolTip(), "%openfile");
    EXPECT_EQ(field->GetBitmapName(), "openfile");
    ASSERT_NE(field->GetBitmap(), nullptr);
    EXPECT_EQ(field->GetText(), "");

    auto* both = static_cast<ExportImportFileField*>(BaseField::Create(FT_FILEIMPORTEXPORT, 3, &list));
    EXPECT_EQ(both->GetType(), FT_FILEIMPORTEXPORT);
    // Here the title holds the picture reference and the file name stays empty. In a plain file
    // field an import makes the title the file name.
    EXPECT_EQ(both->GetTitle(), "%openfile");
    EXPECT_EQ(both->GetToolTip(), "%openfile");
    EXPECT_EQ(both->GetFileActionType(), FileField::kActionAll);
    EXPECT_TRUE(both->GetFileName().empty());
}

TEST_F(FileFieldTest, ImportingAFileTakesItsBytesAndName) {
    const fs::path path = fs::path(FieldFileWriter::PrivateFolder()) / "a.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before ImportFile reads it.
    std::ofstream(path, std::ios::binary) << "abc";
    auto* field = static_cast<FileField*>(BaseField::Create(FT_FILE, 2, &list));
    field->GetChangeFlags().Clear();
    field->ImportFile(path.string());
    EXPECT_EQ(ValueOf(*field), "abc");
    EXPECT_EQ(field->GetTitle(), "a.txt");
    EXPECT_EQ(field->GetFileName(), "a.txt");
    EXPECT_EQ(field->GetFilePath(), path.string());
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_TITLE));

    // A failed import keeps the old value and title but has already replaced the path. GetFilePath
    // therefore names the last file tried, not the one the bytes came from.
    field->ImportFile("/nonexistent/b.txt");
    EXPECT_EQ(ValueOf(*field), "abc");
    EXPECT_EQ(field->GetTitle(), "a.txt");
    EXPECT_EQ(field->GetFilePath(), "/nonexistent/b.txt");
}

TEST_F(FileFieldTest, ExportImportNamesCompareWithoutCase) {
    auto* field = static_cast<ExportImportFileField*>(BaseField::Create(FT_FILEIMPORTEXPORT, 3, &list));
    EXPECT_TRUE(field->SetFileName("data.xls"));
    field->GetChangeFlags().Clear();
    // A name that differs only in case counts as the same: the stored spelling stays and no flag
    // is raised. With all changes tracked the call still returns false, yet it raises F_CUSTOM1.
    EXPECT_FALSE(field->SetFileName("DATA.XLS"));
    EXPECT_EQ(field->GetFileName(), "data.xls");
    EXPECT_FALSE(field->GetChangeFlags().Test(FieldFlags::F_CUSTOM1));
    field->SetTrackAllChanges(true);
    EXPECT_FALSE(field->SetFileName("DATA.XLS"));
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_CUSTOM1));
    // The title names the picture only.
    field->SetTitle("%other");
    EXPECT_EQ(field->GetFileName(), "data.xls");
}

TEST_F(FileFieldTest, AReceivedNameLandsAsABaseNameInThePrivateFolder) {
    // Only the last component of a received name counts, so "../../x" is written as "x" and its
    // directories have no say in where the bytes go.
    const std::pair<const char*, const char*> names[] = {{"../../x", "x"}, {"/etc/passwd", "passwd"}};
    for (const auto& [name, base] : names) {
        opened.clear();
        ExportImportFileField* field = Importing("server bytes");
        field->SetFileName(name);
        field->OpenReceivedFile();
        const fs::path expected = fs::path(FieldFileWriter::PrivateFolder()) / base;
        ASSERT_EQ(opened, std::vector<std::string>{expected.string()}) << name;
        EXPECT_EQ(Contents(expected.string()), "server bytes");
    }
}

TEST_F(FileFieldTest, OnlyAnImportOpensAndNeverAProgram) {
    ExportImportFileField* field = Importing("bytes");
    // Each refusal breaks one condition: an empty name, the export action, then a program's
    // extension. The last call uses the same field and bytes with an acceptable name, which shows
    // that the bytes were not the reason for the refusals.
    field->SetFileName("");
    field->OpenReceivedFile();
    field->SetFileName("report.XLS");
    field->SetFileActionType(FileField::kActionExport);
    field->OpenReceivedFile();
    EXPECT_TRUE(opened.empty());
    field->SetFileActionType(FileField::kActionImport);
    field->SetFileName("setup.exe");
    field->OpenReceivedFile();
    EXPECT_TRUE(opened.empty());
    field->SetFileName("report.XLS");
    field->OpenReceivedFile();
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(FileFieldTest, AnImportClickSendsTheFieldInsteadOfOpeningTheEditor) {
    testing::FakeWidgetFactory factory;
    ExportImportFileField* field = Importing("");
    field->GetChangeFlags().Clear();
    field->Click();
    // The value is as empty as before; F_VALUE is raised all the same, and the container hears of
    // it once.
    EXPECT_TRUE(field->GetChangeFlags().Test(FieldFlags::F_VALUE));
    EXPECT_EQ(container.events.size(), 1u);
}

TEST_F(FileFieldTest, MailChoicesComeFromTheFontName) {
    auto* field = static_cast<FileField*>(BaseField::Create(FT_FILE, 2, &list));
    // The empty piece between the two bars is skipped and the sixth piece, "f", finds no place
    // among the five choices. A shorter name then clears the places it does not fill.
    field->SetFontName("a||b|c|d|e|f");
    EXPECT_EQ(field->GetFileChoices(), (std::array<std::string, 5>{"a", "b", "c", "d", "e"}));
    field->SetFontName("only");
    EXPECT_EQ(field->GetFileChoices(), (std::array<std::string, 5>{"only", "", "", "", ""}));
}

TEST_F(FileFieldTest, TheFaceColourFollowsTheClassesColours) {
    auto* field = static_cast<FileField*>(BaseField::Create(FT_FILE, 2, &list));
    field->SetRect(0, 0, 100, 50);
    field->SetBackColor(7);
    auto dc = container.CreateClientDC();
    field->Paint(*dc);
    container.ReleaseClientDC(std::move(dc));
    // The face shows the back colour beside the picture, at its right.
    EXPECT_EQ(container.At(90, 25), ColorManager::Instance().GetColor(7));
    // The picture is placed at the left of the face.
    EXPECT_EQ(field->GetBitmapRect().left, 3);

    auto copy = field->Clone();
    EXPECT_EQ(static_cast<FileField&>(*copy).GetBitmapName(), "openfile");
}

} // namespace
} // namespace TheTovrik

/*
 * Checks how a file held in a field reaches the disk, the desktop and the mail, and how one is
 * read back in. The first tests call the writer directly for its name rules and its folder. The
 * fixture then drives the editor through HandleField with a button's id and pumps messages so that
 * the action can finish. The desktop opener is replaced by one that records paths, so nothing is
 * really launched. The last test covers which editor a click opens.
 */
#include "controls/FileWidget.h"
#include "EditorTestSupport.h"
#include "fields/ExportImportFileField.h"
#include "fields/FieldFileWriter.h"
#include "fields/FileField.h"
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
using testing::EditorScreen;

// Binary mode keeps line ends as they are, so the result can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FieldFileWriterTest, OnlyThePlainBaseNameIsKept) {
    // Both kinds of slash separate folders on every platform. Names made only of a folder or of
    // ".." leave nothing, a line break inside a name is dropped, and trailing dots and spaces are
    // cut: "trailing. " becomes "trailing".
    const std::pair<const char*, const char*> names[] = {
        {"../../x", "x"},         {"..\\..\\x", "x"}, {"C:\\data\\report.xls", "report.xls"},
        {"/etc/passwd", "passwd"}, {"..", ""},         {"folder/", ""},
        {"a\nb.txt", "ab.txt"},   {"trailing. ", "trailing"}};
    for (const auto& [name, base] : names)
        EXPECT_EQ(FieldFileWriter::SafeBaseName(name), base) << name;
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("setup.EXE"));
    // Whatever the user's locale cases its own way (tr_TR: 'I' is not the capital of 'i').
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("install.MSI"));
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("run.sh"));
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("launcher.desktop"));
    // The type is judged by the extension, whatever its case. A document type and a name without
    // an extension are not programs.
    EXPECT_FALSE(FieldFileWriter::IsExecutableType("report.XLS"));
    EXPECT_FALSE(FieldFileWriter::IsExecutableType("notes"));
}

TEST(FieldFileWriterTest, FilesGoIntoThePrivateFolder) {
    const std::string bytes = "a,b\n1,2\n";
    // The name tries to climb out of the folder, but only its last part is used, so the file ends
    // up as "x" inside the private folder.
    const auto path = FieldFileWriter::Write("../../x", reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
    ASSERT_TRUE(path.has_value());
    const fs::path folder = FieldFileWriter::PrivateFolder();
    EXPECT_EQ(fs::path(*path), folder / "x");
    EXPECT_EQ(ReadFile(*path), bytes);
    // The permissions must be exactly the owner's read, write and search rights; one bit for the
    // group or for others fails the check.
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    // Three reasons to refuse, each reported as an empty result: a program type, no content, and a
    // name of which nothing is left.
    EXPECT_FALSE(FieldFileWriter::Write("tool.exe", reinterpret_cast<const uint8_t*>("MZ"), 2).has_value());
    EXPECT_FALSE(FieldFileWriter::Write("empty.txt", nullptr, 0).has_value());
    EXPECT_FALSE(FieldFileWriter::Write("..", reinterpret_cast<const uint8_t*>("x"), 1).has_value());
}

class FileWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The replacement captures the fixture, so TearDown has to remove it before opened_ is
        // destroyed. Returning true reports to the editor that the file was opened.
        platform::SetDesktopOpenerForTesting([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    void TearDown() override { platform::SetDesktopOpenerForTesting({}); }

    // The editor is built directly and not by a click, with the field on the screen's list. It is
    // not deleted by the test and should not be used once it has ended. The font name carries the
    // mail's parts separated by bars.
    FileWidget* Open(const std::string& name, const std::string& bytes) {
        field_ = new FileField(7, &screen_.List());
        field_->SetBinaryValue(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
        field_->SetFileName(name);
        field_->SetFilePath("/data/" + name);
        field_->SetFontName("desk@example.com||Daily report|body");
        return new FileWidget(field_, 0);
    }

    EditorScreen screen_{FT_STRING, false};
    FileField* field_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(FileWidgetTest, OpenWritesTheBaseNameAndOpensItThroughTheDesktop) {
    FileWidget* editor = Open("../../x", "payload");
    editor->HandleField(FileWidget::kOpen);
    testing::PumpMessages();
    ASSERT_EQ(opened_.size(), 1u);
    // The path that reaches the desktop has lost the folder steps of the field's name, and the
    // file there already holds the field's bytes.
    EXPECT_EQ(fs::path(opened_[0]), fs::path(FieldFileWriter::PrivateFolder()) / "x");
    EXPECT_EQ(ReadFile(opened_[0]), "payload");
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

TEST_F(FileWidgetTest, ProgramsAreNeverOpened) {
    FileWidget* editor = Open("install.sh", "#!/bin/sh\n");
    editor->HandleField(FileWidget::kOpen);
    testing::PumpMessages();
    // The button was pressed as in the test before, but the ".sh" type keeps the path from
    // reaching the desktop.
    EXPECT_TRUE(opened_.empty());
}

TEST_F(FileWidgetTest, EmailHandsTheFileToTheWorkerAndAttachReadsAFile) {
    FileWidget* editor = Open("report.xls", "sheet");
    // The path box shows the path the field holds.
    EXPECT_EQ(std::string(editor->GetFieldList()->FindField(FileWidget::kPath)->GetStringValue()),
              "/data/report.xls");
    editor->HandleField(FileWidget::kEmail);
    // Waits for the hand-off, so the file path is known before it is compared. This and the taken
    // choices are read before messages are pumped, because the editor may not outlive that.
    EXPECT_EQ(fs::path(editor->WaitForMailHandOff()), fs::path(FieldFileWriter::PrivateFolder()) / "report.xls");
    EXPECT_EQ(editor->GetTakenChoices(),
              (std::array<std::string, 5>{"desk@example.com", "Daily report", "body", "", ""}));
    testing::PumpMessages();

    const fs::path source = fs::path(FieldFileWriter::PrivateFolder()) / "attached.txt";
    // The stream is a temporary that ends with this statement, so the text is flushed and the file
    // closed before the editor reads it.
    std::ofstream(source) << "attached bytes";
    // A second editor on the same field, whose name and content still come from the first part.
    // Attach has to replace the name, title, path and bytes.
    FileWidget* second = new FileWidget(field_, 0);
    second->GetFieldList()->FindField(FileWidget::kPath)->SetStringValue(source.string().c_str());
    second->HandleField(FileWidget::kAttach);
    testing::PumpMessages();
    EXPECT_EQ(field_->GetFileName(), "attached.txt");
    EXPECT_EQ(field_->GetTitle(), "attached.txt");
    EXPECT_EQ(field_->GetFilePath(), source.string());
    int length = 0;
    const uint8_t* bytes = field_->GetBinaryValue(length);
    // The bytes carry no terminating zero, so the string is built with the length that
    // GetBinaryValue fills in.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), "attached bytes");
}

TEST(FileFieldEditorTest, AClickOpensTheFileEditorUnlessTheFieldImports) {
    testing::FieldScreen<FileField> screen;
    FileWidget* editor = screen.Open<FileWidget>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetMode(), FileField::kActionAll);
    // The first editor is ended before the second screen is set up, so only one is open at a time.
    editor->HandleField(FileWidget::kOk);
    testing::PumpMessages();

    testing::FieldScreen<ExportImportFileField> imports;
    imports.field->SetFileActionType(FileField::kActionExport);
    FileWidget* exportEditor = imports.Open<FileWidget>();
    ASSERT_NE(exportEditor, nullptr);
    EXPECT_EQ(exportEditor->GetMode(), FileField::kActionExport);
    exportEditor->HandleField(FileWidget::kCancel);
    testing::PumpMessages();

    imports.field->SetFileActionType(FileField::kActionImport);
    // Cleared first, so that the value flag found afterwards can come only from the click. An
    // importing field opens no editor and marks its value as changed instead.
    imports.field->GetChangeFlags().Clear();
    EXPECT_EQ(imports.Open<FileWidget>(), nullptr);
    EXPECT_TRUE(imports.field->GetChangeFlags().Test(FieldFlags::F_VALUE));
}

} // namespace
} // namespace TheTovrik

#include "controls/FileWidget.h"
#include "EditorTestSupport.h"
#include "controls/FieldFileWriter.h"
#include "platform/gui/DesktopOpener.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

namespace fs = std::filesystem;
using testing::EditorScreen;

// A field that holds a named file, as file fields do.
class NamedFileField : public BaseField {
public:
    NamedFileField(FieldList* list, std::string name, std::string bytes)
        : BaseField(7, list, FT_FILE), name_(std::move(name)), bytes_(bytes.begin(), bytes.end()) {}
    const char* GetStringValue() const override { return name_.c_str(); }
    bool SetStringValue(const char* text) override {
        name_ = text;
        return true;
    }
    const uint8_t* GetBinaryValue(int& length) const override {
        length = static_cast<int>(bytes_.size());
        return bytes_.empty() ? nullptr : bytes_.data();
    }
    bool SetBinaryValue(const uint8_t* bytes, int length) override {
        bytes_.assign(bytes, bytes + length);
        return true;
    }

private:
    std::string name_;
    std::vector<uint8_t> bytes_;
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(FieldFileWriterTest, OnlyThePlainBaseNameIsKept) {
    const std::pair<const char*, const char*> names[] = {
        {"../../x", "x"},         {"..\\..\\x", "x"}, {"C:\\data\\report.xls", "report.xls"},
        {"/etc/passwd", "passwd"}, {"..", ""},         {"folder/", ""},
        {"a\nb.txt", "ab.txt"},   {"trailing. ", "trailing"}};
    for (const auto& [name, base] : names)
        EXPECT_EQ(FieldFileWriter::SafeBaseName(name), base) << name;
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("setup.EXE"));
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("run.sh"));
    EXPECT_TRUE(FieldFileWriter::IsExecutableType("launcher.desktop"));
    EXPECT_FALSE(FieldFileWriter::IsExecutableType("report.XLS"));
    EXPECT_FALSE(FieldFileWriter::IsExecutableType("notes"));
}

TEST(FieldFileWriterTest, FilesGoIntoThePrivateFolder) {
    const std::string bytes = "a,b\n1,2\n";
    const auto path = FieldFileWriter::Write("../../x", reinterpret_cast<const uint8_t*>(bytes.data()),
                                             static_cast<int>(bytes.size()));
    ASSERT_TRUE(path.has_value());
    const fs::path folder = FieldFileWriter::PrivateFolder();
    EXPECT_EQ(fs::path(*path), folder / "x");
    EXPECT_EQ(ReadFile(*path), bytes);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_FALSE(FieldFileWriter::Write("tool.exe", reinterpret_cast<const uint8_t*>("MZ"), 2).has_value());
    EXPECT_FALSE(FieldFileWriter::Write("empty.txt", nullptr, 0).has_value());
    EXPECT_FALSE(FieldFileWriter::Write("..", reinterpret_cast<const uint8_t*>("x"), 1).has_value());
}

class FileWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetDesktopOpenerForTesting([this](const std::string& path) {
            opened_.push_back(path);
            return true;
        });
    }
    void TearDown() override { platform::SetDesktopOpenerForTesting({}); }

    FileWidget* Open(const std::string& name, const std::string& bytes) {
        field_ = new NamedFileField(&screen_.List(), name, bytes);
        field_->SetTitle("Trades.csv");
        return new FileWidget(field_, 0);
    }

    EditorScreen screen_{FT_STRING, false};
    NamedFileField* field_ = nullptr;
    std::vector<std::string> opened_;
};

TEST_F(FileWidgetTest, OpenWritesTheBaseNameAndOpensItThroughTheDesktop) {
    FileWidget* editor = Open("../../x", "payload");
    editor->HandleField(FileWidget::kOpen);
    testing::PumpMessages();
    ASSERT_EQ(opened_.size(), 1u);
    EXPECT_EQ(fs::path(opened_[0]), fs::path(FieldFileWriter::PrivateFolder()) / "x");
    EXPECT_EQ(ReadFile(opened_[0]), "payload");
    EXPECT_EQ(screen_.List().GetActiveWidget(), nullptr);
}

TEST_F(FileWidgetTest, ProgramsAreNeverOpened) {
    FileWidget* editor = Open("install.sh", "#!/bin/sh\n");
    editor->HandleField(FileWidget::kOpen);
    testing::PumpMessages();
    EXPECT_TRUE(opened_.empty());
}

TEST_F(FileWidgetTest, EmailHandsTheFileToTheWorkerAndAttachReadsAFile) {
    FileWidget* editor = Open("report.xls", "sheet");
    EXPECT_EQ(std::string(screen_.List().FindField(7)->GetStringValue()), "report.xls");
    editor->HandleField(FileWidget::kEmail);
    EXPECT_EQ(fs::path(editor->WaitForMailHandOff()), fs::path(FieldFileWriter::PrivateFolder()) / "Trades.csv");
    testing::PumpMessages();

    const fs::path source = fs::path(FieldFileWriter::PrivateFolder()) / "attached.txt";
    std::ofstream(source) << "attached bytes";
    FileWidget* second = new FileWidget(field_, 0);
    second->GetFieldList()->FindField(FileWidget::kPath)->SetStringValue(source.string().c_str());
    second->HandleField(FileWidget::kAttach);
    testing::PumpMessages();
    EXPECT_EQ(std::string(field_->GetStringValue()), "attached.txt");
    int length = 0;
    const uint8_t* bytes = field_->GetBinaryValue(length);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), length), "attached bytes");
}

} // namespace
} // namespace TheTovrik

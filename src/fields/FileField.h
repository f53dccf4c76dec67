#pragma once

#include "fields/BinaryField.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

namespace platform {
class Bitmap;
}

// A whole file as the binary value (55), drawn as a raised button with a picture and no text: by
// default the bitmap "OPENFILE", which the name "%openfile" selects. A click opens the file editor,
// which opens the file, attaches another or mails it; an attached file's name becomes the Title.
// GUI thread only.
class FileField : public BinaryField {
public:
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 50;
    static constexpr const char* kDefaultBitmapName = "%openfile";
    static constexpr int kColorButtonBack = 15;
    static constexpr int kColorSelectButtonFocus = 42;
    // The action types of the file editor.
    static constexpr int32_t kActionAll = 0;
    static constexpr int32_t kActionImport = 1;
    static constexpr int32_t kActionExport = 2;
    static constexpr int32_t kActionEmail = 3;

    FileField(int32_t id, FieldList* list);
    ~FileField() override;

    std::unique_ptr<BaseField> Clone() const override;
    bool SetEnabled(bool enabled) override;
    // The title is also the file's name; the picture follows the Tool Tip.
    bool SetTitle(const char* title) override;
    // The field shows no text: only the picture follows.
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC& dc) override { Paint(dc); }
    void PaintValue(platform::DC& dc) override { Paint(dc); }

    // Reads the file into the value and takes its name; a file that cannot be read leaves all but
    // the path as it was.
    virtual void ImportFile(const std::string& path);
    virtual bool SetFileName(const std::string& name);
    const std::string& GetFileName() const { return fileName_; }
    virtual void UpdateBitmap();
    const std::string& GetFilePath() const { return filePath_; }
    virtual bool SetFilePath(const std::string& path);
    // The Font Name cut at every "|": its first five non-empty pieces, the rest empty.
    std::array<std::string, 5> GetFileChoices() const;

    const platform::Bitmap* GetBitmap() const { return bitmap_.get(); }
    const std::string& GetBitmapName() const { return bitmapName_; }
    const platform::RECT& GetBitmapRect() const { return bitmapRect_; }

protected:
    FileField(const FileField& other);

    // Opens the file editor with the action type.
    void OpenEditor(int32_t actionType);
    // The picture of the resource named (without "%"); a name that loads none leaves the field
    // without picture and the name as it was.
    void LoadBitmap(std::string name);
    virtual int FaceColor() const;
    void SetFileNameOnly(const std::string& name) { fileName_ = name; }
    void SetFilePathOnly(const std::string& path) { filePath_ = path; }

private:
    void LayoutBitmap(const platform::RECT& face);

    std::unique_ptr<platform::Bitmap> bitmap_;
    std::string bitmapName_;
    platform::RECT bitmapRect_;
    std::string fileName_;
    std::string filePath_;
};

} // namespace TheTovrik

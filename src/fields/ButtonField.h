#pragma once

#include "fields/ListField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

namespace platform {
class Bitmap;
}

// The painted button of a screen, one class for six kinds that differ in what a click does: a 3D
// toggle (19) and a toggle (26) flip between 0 and 1, a cycle button (22) moves to the next row of
// its items, a select button (23) gives its row's value to every select button sharing its items,
// a push button (25) marks its value group so that the press is sent, and a command button (37)
// only reports the click. One row of the items gives the face: its short name the caption, its
// long name a second caption, its bitmap name a bitmap. For the toggles, push and command buttons
// the title is the list text itself.
class ButtonField : public ListField {
public:
    static constexpr int kDefaultWidth = 100;
    static constexpr int kDefaultHeight = 25;
    static constexpr const char* kSecondCaptionPrefix = ": ";
    static constexpr const char* kCyclePlaceholder = "!Data";
    static constexpr const char* kSelectPlaceholder = "!Format";
    // Colour-table entries of the face.
    static constexpr int kColorButtonFore = 14;
    static constexpr int kColorButtonBack = 15;
    static constexpr int kColorButtonSelFore = 16;
    static constexpr int kColorButtonSelBack = 17;
    static constexpr int kColorSelectButtonFocus = 42;
    // A disabled caption: a third of its colour, two thirds of the face.
    static constexpr int kDisabledTextWeight = 333;
    static constexpr int kDisabledFaceWeight = 667;

    // Any code but 19, 23, 25, 26 and 37 makes a cycle button (22).
    ButtonField(int32_t id, FieldList* list, int32_t type);
    ~ButtonField() override;

    std::unique_ptr<BaseField> Clone() const override;
    bool SetEnabled(bool enabled) override;
    const std::string& GetTitle() const override;
    bool SetTitle(const char* title) override;
    int32_t GetFontStyle() const override;
    bool SetIntValue(int32_t value) override;
    void FormatText() override { UpdateFromList(); }
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    bool OnRelease() override;
    void Paint(platform::DC& dc) override;
    void PaintValue(platform::DC&) override {}

    // Draws the chosen mark and moves the face's left edge past it; the text colour (a colour-table
    // entry) may change to the selected one.
    virtual void PaintIndicator(platform::DC& dc, platform::RECT& face, int& textColor, int faceColor);
    virtual void PaintPlaceholder(platform::DC& dc, const platform::RECT& face);
    virtual void UpdateFromList();

    // A select button's value setter: no text, no flash, no State change.
    bool SetSelectValue(int32_t value);
    // Every select button of the list that shares the items takes the value.
    void UpdateSelectGroup(int32_t value, const StringMappingRef& items);
    void SetCaption(const std::string& text);
    void SetSecondCaption(const std::string& text);
    // An empty name drops the bitmap; a name that loads nothing leaves none and the old name.
    void LoadBitmap(const std::string& name);
    void GetBitmapSize(int& width, int& height) const;
    bool HasBitmap() const { return bitmap_ != nullptr; }
    const std::vector<std::string>& GetCaptionLines() const { return captionLines_; }
    const std::vector<std::string>& GetSecondCaptionLines() const { return secondCaptionLines_; }
    // Fixed widths of the face's caption, second caption and bitmap areas; -1 measures each.
    void SetColumnWidths(int caption, int secondCaption, int bitmap);
    // The row whose look the button shows.
    int GetButtonRow() const;
    // Drawn as chosen: a select button on its row, a toggle button with the value 1.
    bool IsSelected() const;

    // Appends the text's lines, each with the prefix; the longest is the first of greatest length.
    static void SplitCaptionLines(const std::string& text, std::vector<std::string>& lines, int& longest,
                                  const char* prefix);

protected:
    ButtonField(const ButtonField& other);
    // A button's face is the whole field.
    bool ShowsChangesInValueArea() const override { return false; }

    void LayoutFace(platform::DC& dc, const platform::RECT& face, bool bothCaptions);
    void DrawBitmap(platform::DC& dc);
    void DrawCaptionLines(platform::DC& dc, const platform::RECT& area,
                          const std::vector<std::string>& lines);
    void SetIndicator(bool indicator) { indicator_ = indicator; }
    bool HasIndicator() const { return indicator_; }
    // The title of the classes whose title is their items: the list text, none for "=0".
    const std::string& ListTextTitle() const;
    // Those classes' title setter: the items, then the face of the items.
    bool SetListTextTitle(const char* title);

private:
    // What a click does to the value, by kind.
    void Act();
    void ReleaseBitmap();
    int LineWidth(platform::DC& dc, const std::vector<std::string>& lines, int longest, int fixed) const;

    platform::RECT bitmapRect_{};
    platform::RECT captionRect_{};
    platform::RECT secondCaptionRect_{};
    mutable std::string titleCache_;
    bool indicator_ = false;
    int captionWidth_ = -1;
    int secondCaptionWidth_ = -1;
    int bitmapWidth_ = -1;
    std::vector<std::string> captionLines_;
    std::vector<std::string> secondCaptionLines_;
    int longestCaption_ = -1;
    int longestSecondCaption_ = -1;
    std::string bitmapName_;
    std::unique_ptr<platform::Bitmap> bitmap_;
    std::unique_ptr<platform::Bitmap> disabledBitmap_;
    int bitmapW_ = 0;
    int bitmapH_ = 0;
};

} // namespace TheTovrik

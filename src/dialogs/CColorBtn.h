#pragma once

#include "platform/gui/Window.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace TheTovrik {

// A button showing a colour swatch and a drop-down arrow; a click opens the palette of twenty
// colours and an "other" choice below it, and whatever the outcome the parent then hears the
// button's click as WM_COMMAND with its control id. GUI thread only.
class CColorBtn : public platform::Window {
public:
    static constexpr int kCellCount = 20;
    static constexpr int kFirstCell = 5101;
    static constexpr int kOtherButton = 5121;

    // The palette, a popup over the screen. Its twenty colours and how recently each was chosen
    // (1 most, 20 least) are shared by every colour button of the program.
    class CColorBtnDlg : public platform::Window {
    public:
        static constexpr const char* kOtherText = "Other...";
        static constexpr int kCellSize = 18;
        static constexpr int kCellStep = 22;
        static constexpr int kColumns = 5;
        static constexpr int kMargin = 4;
        static constexpr int kOtherHeight = 22;

        explicit CColorBtnDlg(const CColorBtn& button);
        ~CColorBtnDlg() override;

        // 1 with a colour chosen, 2 otherwise.
        int DoModal();
        int GetChosen() const { return chosen_; }

        static const std::array<platform::COLORREF, kCellCount>& Colors();
        static const std::array<uint8_t, kCellCount>& Recency();
        // Back to the colours and recency the program starts with.
        static void ResetShared();
        // The cell becomes the most recently used; the ones used since it move down one.
        static void MarkChosen(int cell);
        // The cell holding the colour, else the least recently used one, now holding it; marked
        // chosen either way.
        static int TakeOtherColor(platform::COLORREF color);

        // Below the button, or above it when the screen ends first; moved left off the right edge.
        static platform::RECT Place(const platform::RECT& buttonOnScreen, platform::SIZE size,
                                    const platform::RECT& screen);
        static platform::SIZE PaletteSize();
        // Cell k's rectangle, or the "other" button's for kCellCount.
        static platform::RECT ItemRect(int item);
        // The cells with their colours and the "other" button.
        static void Draw(platform::DC& dc);

    protected:
        void OnPaint(platform::DC& dc) override;
        void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
        void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
        // Escape closes the palette without a colour, as a press outside does.
        void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;
        void OnClose() override;

    private:
        // The item under the point, -1 for none.
        static int ItemAt(platform::POINT point);
        void Act(int item);
        void End(int result);

        const CColorBtn& button_;
        int chosen_ = 0;
        int result_ = 2;
        bool ended_ = false;
    };

    CColorBtn();
    ~CColorBtn() override;

    bool Create(platform::Window* parent, const platform::RECT& rect, int controlId, std::string_view text);
    int GetControlId() const { return controlId_; }
    platform::COLORREF GetColor() const { return color_; }
    void SetColor(platform::COLORREF color);

    // The palette, then the parent's notice.
    void Click();
    // The face in the item rectangle, as owner drawing makes it.
    void DrawItem(platform::DC& dc, platform::RECT rect, bool pushed, bool disabled) const;

protected:
    void OnPaint(platform::DC& dc) override;
    void OnLButtonDown(platform::UINT flags, platform::POINT point) override;
    void OnLButtonUp(platform::UINT flags, platform::POINT point) override;
    // Tab moves on in the dialog, as from any of its fields.
    void OnKeyDown(platform::UINT key, platform::UINT repeat, platform::UINT flags) override;

private:
    platform::COLORREF color_;
    int controlId_ = 0;
    bool pushed_ = false;
};

} // namespace TheTovrik

#include "platform/gui/ToolTip.h"
#include "GuiTestSupport.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/ScriptedInput.h"
#include "platform/gui/Window.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QToolTip>

#include <string>
#include <vector>

namespace TheTovrik::platform {
namespace {

// Two tools side by side: the left half says a text with markup characters, the right half
// a long sentence that must wrap at 120 pixels.
class ToolWindow : public Window {
public:
    ToolWindow() { Create(nullptr, RECT{0, 0, 200, 100}, "tools"); }
    ~ToolWindow() override { DestroyWindow(); }

    intptr_t OnToolHitTest(POINT point, ToolInfo& tool) override {
        if (point.y >= 50)
            return -1;
        tool.id = point.x < 100 ? 1 : 2;
        tool.rect = point.x < 100 ? RECT{0, 0, 100, 50} : RECT{100, 0, 200, 50};
        return (point.y << 16) | point.x;
    }
    std::string OnToolTipText(intptr_t id, int& maxWidth) override {
        asked.push_back(id);
        if (id == 1)
            return "<b>Bid</b> & \"Ask\"\r\nSpread";
        maxWidth = 120;
        return "The quote stays firm for ten seconds after the dealer has answered";
    }

    std::vector<intptr_t> asked;
};

int TextWidth(const std::string& line) {
    return QFontMetrics(QToolTip::font()).horizontalAdvance(QString::fromLatin1(line.c_str()));
}

TEST(ToolTipTest, ARestingMouseShowsTheToolsTextAsItStandsAndNoToolHidesIt) {
    ToolWindow window;
    // Not enabled: the window is not asked.
    ScriptedInput::Hover(window, POINT{20, 20});
    EXPECT_TRUE(window.asked.empty());
    EXPECT_EQ(ToolTip::GetShownText(), "");

    window.EnableToolTips();
    ScriptedInput::Hover(window, POINT{20, 20});
    EXPECT_EQ(window.asked, std::vector<intptr_t>{1});
    // Markup characters stay characters; CR LF is a line break.
    EXPECT_EQ(ToolTip::GetShownText(), "<b>Bid</b> & \"Ask\"\nSpread");
    EXPECT_EQ(QToolTip::text().contains("<b>Bid"), false);

    ScriptedInput::Hover(window, POINT{20, 80});
    EXPECT_EQ(ToolTip::GetShownText(), "");
    EXPECT_EQ(window.asked.size(), 1U);
}

TEST(ToolTipTest, AMaximumWidthBreaksTheTextAtBlanks) {
    ToolWindow window;
    window.EnableToolTips();
    ScriptedInput::Hover(window, POINT{150, 20});
    const std::string shown = ToolTip::GetShownText();
    ASSERT_FALSE(shown.empty());
    std::string joined;
    size_t lines = 0;
    for (size_t start = 0; start <= shown.size(); ++lines) {
        size_t end = shown.find('\n', start);
        if (end == std::string::npos)
            end = shown.size();
        const std::string line = shown.substr(start, end - start);
        EXPECT_LE(TextWidth(line), 120) << line;
        joined += (joined.empty() ? "" : " ") + line;
        start = end + 1;
    }
    EXPECT_GT(lines, 2U);
    EXPECT_EQ(joined, "The quote stays firm for ten seconds after the dealer has answered");
    ToolTip::Hide();
    EXPECT_EQ(ToolTip::GetShownText(), "");
}

TEST(ToolTipTest, WrappingKeepsLineBreaksAndLongWords) {
    const int wide = TextWidth("Settlement") + 2;
    struct Case {
        std::string text;
        int width;
        std::string expected;
    } cases[] = {
        {"Short", 300, "Short"},
        {"One\r\nTwo\rThree", 300, "One\nTwo\nThree"},
        {"Settlement date", wide, "Settlement\ndate"},
        {"Counterparty ok", TextWidth("Counter"), "Counterparty\nok"},
        {"", 100, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToolTip::WrapToWidth(c.text, c.width), c.expected) << c.text;
}

} // namespace
} // namespace TheTovrik::platform

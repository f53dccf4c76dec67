#pragma once

#include "../common/GuiBoundedWait.h"
#include "controls/BaseDialog.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "platform/gui/GuiApplication.h"
#include "platform/gui/ScriptedInput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace TheTovrik::testing {

// Handles messages until done answers true; false after a generous bound, so that a fault fails
// the test instead of hanging it.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto bound = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > bound)
            return false;
        platform::GuiApplication::WaitAndProcessMessages(kPumpSlice);
    }
    return true;
}

inline platform::POINT CentreOf(const platform::RECT& rect) {
    return platform::POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

inline BaseField& FieldOf(BaseDialog& dialog, int32_t id) {
    BaseField* field = dialog.GetFieldList()->FindField(id);
    EXPECT_NE(field, nullptr) << id;
    return *field;
}

// Clicks the field, types into the editor it opens and takes the text with Enter.
inline void Type(BaseDialog& dialog, int32_t id, const std::string& text) {
    platform::ScriptedInput::Click(dialog, CentreOf(FieldOf(dialog, id).GetRect()));
    platform::Window* editor = dialog.GetFieldList()->GetActiveWidget();
    ASSERT_NE(editor, nullptr) << "no editor on field " << id;
    platform::ScriptedInput::TypeText(*editor, text);
    platform::ScriptedInput::PressKey(*editor, platform::VK_RETURN);
}

inline void Press(BaseDialog& dialog, int32_t id) {
    platform::ScriptedInput::Click(dialog, CentreOf(FieldOf(dialog, id).GetRect()));
}

} // namespace TheTovrik::testing

#pragma once

#include "interface/KQInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace TheTovrik {

// Writes the layout of a dialog or editor the program carries: a field list's root and elements
// with the properties the interface peers read, then registers it among the program's resources.
class LayoutBuilder {
public:
    // Property numbers of screen elements.
    static constexpr int32_t kType = 0;
    static constexpr int32_t kLeft = 1;
    static constexpr int32_t kTop = 2;
    static constexpr int32_t kWidth = 3;
    static constexpr int32_t kHeight = 4;
    static constexpr int32_t kJustify = 5;
    static constexpr int32_t kTitleWidth = 6;
    static constexpr int32_t kTitleJustify = 7;
    static constexpr int32_t kVisible = 8;
    static constexpr int32_t kEnabled = 9;
    static constexpr int32_t kFontSize = 14;
    static constexpr int32_t kFontStyle = 15;
    static constexpr int32_t kForeColor = 16;
    static constexpr int32_t kBackColor = 17;
    static constexpr int32_t kTitleForeColor = 18;
    static constexpr int32_t kTitleBackColor = 19;
    static constexpr int32_t kFieldOrder = 24;
    static constexpr int32_t kPaintFrame = 48;
    static constexpr int32_t kTitle = 8000;
    static constexpr int32_t kListData = 8003;

    // The title colours of the program's dialogs (colour table entries).
    static constexpr int32_t kDialogTitleBack = 71;
    static constexpr int32_t kDialogTitleFore = 79;
    // Their background and text colours.
    static constexpr int32_t kDialogBack = 43;
    static constexpr int32_t kDialogFore = 51;

    static constexpr int32_t kJustifyLeft = -1;
    static constexpr int32_t kJustifyRight = 1;
    static constexpr int32_t kSunkenFrame = 2;

    // Definition kinds of the layouts: the editors' own, and the program's screen kind.
    static constexpr int32_t kEditorKind = 2;
    static constexpr int32_t kScreenKind = 4;

    LayoutBuilder(int32_t kind, const char* rootTitle);

    // A new element at its place. Elements are painted and tabbed in the order they are added,
    // whatever their ids: the layout's rows in their order.
    LayoutBuilder& Add(int32_t id, int32_t type, int left, int top, int width, int height);
    // Properties of the element added last (of the root before any was added).
    LayoutBuilder& Int(int32_t property, int32_t value);
    LayoutBuilder& Text(int32_t property, const char* text);
    LayoutBuilder& Title(const char* text) { return Text(kTitle, text); }
    LayoutBuilder& List(const char* text) { return Text(kListData, text); }
    LayoutBuilder& Font(int size) { return Int(kFontSize, size); }
    LayoutBuilder& Disabled() { return Int(kEnabled, 0); }
    LayoutBuilder& Enabled() { return Int(kEnabled, 1); }
    LayoutBuilder& Hidden() { return Int(kVisible, 0); }
    LayoutBuilder& DialogTitleColours() {
        return Int(kTitleBackColor, kDialogTitleBack).Int(kTitleForeColor, kDialogTitleFore);
    }
    // The colours every dialog of the program gives its root: title, background and text.
    LayoutBuilder& DialogColors();

    // Adds the layout to the program's resources under the name; the bytes live for the process.
    void Register(const char* name) const;
    // The ids of each registered layout's elements in the order they were added.
    static std::map<std::string, std::vector<int32_t>> RegisteredRows();

private:
    KQInterface iface_;
    int32_t current_ = 0;
    int order_ = 0;
    std::vector<int32_t> rows_;
};

} // namespace TheTovrik

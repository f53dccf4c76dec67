#pragma once

namespace TheTovrik {

// The layouts of the popup editors and the field information dialog, embedded in the program
// under their class names.
class EditorLayouts {
public:
    static constexpr const char* kKeyPad = "KeyPadWidget";
    static constexpr const char* kSimpleKeyPad = "SimpleKeyPadWidget";
    static constexpr const char* kKeyBoard = "KeyBoardWidget";
    static constexpr const char* kSimpleKeyBoard = "SimpleKeyBoardWidget";
    static constexpr const char* kFieldInfo = "FieldInfoWidget";
    static constexpr const char* kList = "ListWidget";
    static constexpr const char* kDate = "DateWidget";
    static constexpr const char* kPrice = "PriceWidget";
    static constexpr const char* kBasis = "BasisWidget";
    static constexpr const char* kTerm = "TermWidget";
    static constexpr const char* kBinaryEditor = "BinaryEditorWidget";
    static constexpr const char* kCombo = "ComboWidget";
    static constexpr const char* kFile = "FileWidget";
    static constexpr const char* kMultiSelectList = "MultiSelectListWidget";

    // Adds every layout to the program's resources; later calls do nothing.
    static void Register();
};

} // namespace TheTovrik

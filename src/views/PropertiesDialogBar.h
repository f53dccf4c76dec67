#pragma once

#include "platform/gui/DockBar.h"
#include "views/PropertyBarControls.h"

#include <string>

namespace TheTovrik {

class BaseDoc;
class BaseField;
class BaseView;
class FieldSelection;
class StringMapping;

namespace platform {
class FrameWnd;
}

// The layout designer's property sheet, a bar of the main frame: the properties of the designer
// selection (or of the screen when nothing is selected) with an editor for the chosen row, and
// below them every field of the screen, selected in step with the designer. The rows come from
// the active view of the main frame, which the bar also edits through. GUI thread only.
class PropertiesDialogBar : public platform::DockBar, public PropertyBarEvents {
public:
    static constexpr int kDialogResource = 260;
    static constexpr int kBarId = 261;
    static constexpr int kTextEditorId = 1101;
    static constexpr int kChoiceEditorId = 1103;
    static constexpr int kFlagEditorId = 1126;
    static constexpr int kPropertyListId = 1100;
    static constexpr int kFieldListId = 1117;
    static constexpr const char* kTitle = "Properties";
    static constexpr const char* kCannotEditText = "CAN NOT EDIT VALUE";
    static constexpr const char* kFieldIdName = "Field ID";
    static constexpr const char* kFieldListIdName = "Field List ID";
    static constexpr platform::SIZE kDefaultSize{320, 480};
    static constexpr int kStretchLength = 32767;
    static constexpr int kFloatingHeight = 555;
    static constexpr int kDockedHeight = 10000;
    static constexpr int kMargin = 4;
    static constexpr int kEditHeight = 24;

    explicit PropertiesDialogBar(platform::FrameWnd& mainFrame);
    ~PropertiesDialogBar() override;

    // The bar with its five controls, hidden and docked.
    bool CreateBar();
    void InitListColumns();

    void DeleteAllRows();
    void AddRow(int index, const std::string& name, const std::string& value);
    void SortRows();
    void FillFieldList();
    void SyncFieldListSelection();
    void SortFieldList();
    void ShowEditBox(const std::string& text, int row);
    void ShowCannotEdit();
    void ShowChoiceCombo(const StringMapping* choices, const std::string& text);
    void ShowFlagCombo(const StringMapping* choices, const std::string& text, int row, bool flags);
    void EnableEditors(bool enable);
    // An edit still being typed goes to its row before the rows change under it.
    void ApplyPendingEdits();
    void RestoreEditText() override;
    void ApplyEditedValue(int row, const std::string& text, FieldSelection& selection);
    platform::SIZE CalcFixedLayout(bool stretch, bool horizontal) const;

    // The editors' and lists' notifications.
    void ApplyEdit(int row, const std::string& text) override;
    void ApplyChoice(const std::string& text) override;
    void OnPropertyItemChanged() override;
    void OnFieldItemChanged(int item, bool selected) override;
    void OnPropertyColumnClick(int column) override;
    void OnFieldColumnClick(int column) override;
    void OnFieldListKeyDown(platform::UINT key) override;
    void OnFieldListPress(int item) override;

    SelectRowListCtrl& GetPropertyList() { return propertyList_; }
    SelectRowListCtrl& GetFieldList() { return fieldList_; }
    PropertyEditCtrl& GetTextEditor() { return textEditor_; }
    platform::ComboBoxControl& GetChoiceEditor() { return choiceEditor_; }
    PropertyComboBoxCtrl& GetFlagEditor() { return flagEditor_; }
    const std::string& GetCurrentName() const { return currentName_; }
    const std::string& GetCurrentValue() const { return currentValue_; }
    bool AreRowsSorted() const { return rowsSorted_; }

protected:
    void OnSize(platform::UINT type, int cx, int cy) override;

private:
    // The choice editor applies a chosen item at once.
    class ChoiceCombo final : public platform::ComboBoxControl {
    public:
        explicit ChoiceCombo(PropertiesDialogBar& bar) : bar_(bar) {}
        ~ChoiceCombo() override { DestroyWindow(); }

    protected:
        void OnSelEndOk() override;

    private:
        PropertiesDialogBar& bar_;
    };

    BaseView* ActiveView() const;
    BaseDoc* ActiveDocument() const;
    // The number of selected fields of the designer, 0 without a document.
    int SelectionCount() const;
    // The item of the property list that carries the row, -1 when none.
    int ItemOfRow(int row) const;
    // Shows one editor and hides the others.
    void ShowOnly(platform::Window& editor);
    std::string ListReference(const BaseField& field) const;

    platform::FrameWnd& mainFrame_;
    SelectRowListCtrl propertyList_;
    SelectRowListCtrl fieldList_;
    PropertyComboBoxCtrl flagEditor_;
    ChoiceCombo choiceEditor_;
    PropertyEditCtrl textEditor_;
    int propertySortColumn_ = 0;
    int fieldSortColumn_ = 0;
    bool rowsSorted_ = false;
    bool synchronising_ = false;
    std::string currentName_;
    std::string currentValue_;
};

} // namespace TheTovrik

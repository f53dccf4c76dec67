#pragma once

#include "platform/gui/ComboBoxControl.h"
#include "platform/gui/EditControl.h"
#include "platform/gui/ListControl.h"

#include <string>
#include <string_view>

namespace TheTovrik {

// What the bar's controls tell the bar they belong to (PropertiesDialogBar).
class PropertyBarEvents {
public:
    // Puts back the text of the edited row.
    virtual void RestoreEditText() = 0;
    virtual void ApplyEdit(int row, const std::string& text) = 0;
    virtual void ApplyChoice(const std::string& text) = 0;
    virtual void OnPropertyItemChanged() = 0;
    virtual void OnFieldItemChanged(int item, bool selected) = 0;
    virtual void OnPropertyColumnClick(int column) = 0;
    virtual void OnFieldColumnClick(int column) = 0;
    virtual void OnFieldListKeyDown(platform::UINT key) = 0;
    virtual void OnFieldListPress(int item) = 0;

protected:
    ~PropertyBarEvents() = default;
};

// The two lists of the properties bar: every notification goes to the bar.
class SelectRowListCtrl : public platform::ListControl {
public:
    enum class Role { Properties, Fields };

    SelectRowListCtrl(PropertyBarEvents& bar, Role role) : bar_(bar), role_(role) {}
    ~SelectRowListCtrl() override { DestroyWindow(); }

    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnItemChanged(int item, bool selected) override;
    void OnColumnClick(int column) override;
    void OnItemPress(int item, platform::UINT flags, platform::POINT point) override;

private:
    PropertyBarEvents& bar_;
    Role role_;
};

// The text editor of a property row: an edit is kept pending until Enter, a focus loss or a
// change of row applies it to the row it was typed for.
class PropertyEditCtrl : public platform::EditControl {
public:
    explicit PropertyEditCtrl(PropertyBarEvents& bar) : bar_(bar) {}
    ~PropertyEditCtrl() override { DestroyWindow(); }

    // Text put in by program never counts as an edit.
    void SetText(std::string_view text);
    // A pending edit goes to the old row first.
    void SetRow(int row);
    int GetRow() const { return row_; }
    bool IsModified() const { return modified_; }
    const std::string& GetPendingText() const { return pending_; }
    // While locked (showing that the row cannot be edited) typing is never applied.
    void SetLocked(bool locked) { locked_ = locked; }
    void ApplyPending();

    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnChange() override;
    void OnKillFocus(platform::Window* next) override;

private:
    PropertyBarEvents& bar_;
    std::string pending_;
    int row_ = -1;
    bool modified_ = false;
    bool locked_ = false;
};

// The editable list of choices of a property row; in flags mode its items switch one flag each
// of the flags text, one letter per flag, upper case for a set flag.
class PropertyComboBoxCtrl : public platform::ComboBoxControl {
public:
    explicit PropertyComboBoxCtrl(PropertyBarEvents& bar) : bar_(bar) {}
    ~PropertyComboBoxCtrl() override { DestroyWindow(); }

    // A pending edit goes to the old row first.
    void SetRow(int row);
    int GetRow() const { return row_; }
    void SetFlagsMode(bool flags) { flagsMode_ = flags; }
    bool IsFlagsMode() const { return flagsMode_; }
    // The text the editor shows and acts on.
    void ShowText(std::string_view text);
    const std::string& GetCurrentText() const { return current_; }
    const std::string& GetCommittedText() const { return committed_; }
    bool IsModified() const { return modified_; }
    void ApplyPending();

    // The flags text that choosing an item makes of the text: item 0 clears every flag, item k
    // switches the flag at letter (itemCount - 1 - k) of the first itemCount - 1 letters. A text
    // too short to hold that letter keeps what it has.
    static std::string FlagsForItem(const std::string& text, int itemCount, int item);

    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnEditChange() override;
    void OnSelEndOk() override;
    void OnSetFocus(platform::Window* previous) override;
    void OnKillFocus(platform::Window* next) override;

private:
    void Apply(const std::string& text);

    PropertyBarEvents& bar_;
    std::string committed_;
    std::string current_;
    int row_ = -1;
    bool modified_ = false;
    bool flagsMode_ = false;
};

} // namespace TheTovrik

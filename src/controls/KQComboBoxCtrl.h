#pragma once

#include "platform/Guarded.h"
#include "platform/gui/ComboBoxControl.h"

#include <string>

namespace TheTovrik {

class BaseField;
class StringMapping;

// The combo box of a combo box field: its items are the rows of the field's list, each carrying
// the row's value; a chosen item gives its value to the field, a typed text goes as free text.
class KQComboBoxCtrl : public platform::ComboBoxControl {
public:
    static constexpr int kControlId = 14;
    static constexpr platform::DWORD kStyle = 0x50200000;
    static constexpr size_t kMaxText = 100;
    // The low bits of the combo style give the kind of box; a drop-down list has no edit part.
    static constexpr platform::DWORD kKindMask = 3;
    static constexpr platform::DWORD kDropDownList = 3;

    KQComboBoxCtrl();
    ~KQComboBoxCtrl() override;

    // The item height that keeps the selection field in proportion to a new height.
    static int ScaledItemHeight(int newHeight, int creationHeight, int createdWindowHeight);

    bool Create(const platform::RECT& rect, platform::Window* parent, platform::DWORD extraStyle);
    void SetOwner(BaseField* field);
    BaseField* GetOwner() const { return owner_.Get(); }
    void RebuildItems();
    void SelectByValue(int32_t value);
    void SetBounds(const platform::RECT& rect);
    void Show(bool show) { ShowWindow(show); }
    void Enable(bool enable) { EnableWindow(enable); }
    void AdjustDropWidth();

    bool PreTranslateKeyDown(platform::UINT key) override;

protected:
    void OnSelEndOk() override { GiveSelectionToField(); }
    void OnCloseUp() override { GiveSelectionToField(); }
    void OnEditChange() override;
    void OnDropDown() override { AdjustDropWidth(); }

private:
    // The list data of the owner: its mapping in its list's registry, by its id.
    StringMapping* OwnerMapping() const;
    void GiveSelectionToField();

    platform::RECT creationRect_;
    platform::RECT createdWindowRect_;
    platform::Guarded<BaseField> owner_;
};

} // namespace TheTovrik

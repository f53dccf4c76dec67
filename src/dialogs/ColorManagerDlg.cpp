/*
 * Edits the colour tables of the shared ColorManager directly, so changes take effect while the
 * dialog is open. Choosing a scheme switches the active table, choosing an item loads its colour
 * into the button, and the button's WM_COMMAND writes a new colour back. Preview repaints the
 * images with it. OnOK saves what is already in memory, while OnCancel reloads the stored tables
 * and returns to the table noted in the constructor.
 */
#include "dialogs/ColorManagerDlg.h"

#include "dialogs/CColorBtn.h"
#include "dialogs/PreferenceLayouts.h"
#include "dialogs/ScreenColorDlg.h"
#include "dialogs/ScreenColors.h"
#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "lists/StringMapping.h"
#include "platform/gui/ColorManager.h"
#include "util/Profile.h"

namespace TheTovrik {

namespace {

constexpr const char* kColorStyleValue = "ColorStyle";
// The stored colour tables under their usual name.
constexpr const char* kTablesValue = "";

// Empty until SetImageRepainter is called; RepaintAllImages tests for that and falls back to all
// windows.
ColorManagerDlg::Repainter& InstalledRepainter() {
    static ColorManagerDlg::Repainter repainter;
    return repainter;
}

// Names follow in index order, each closed by a bar: {0: Text, 1: Frame} becomes "Text|Frame|". A
// name must not contain a bar itself.
std::string ListText(const std::map<int, std::string>& names) {
    std::string text;
    for (const auto& [index, name] : names)
        text += name + "|";
    return text;
}

} // namespace

void ColorManagerDlg::SetImageRepainter(Repainter repainter) {
    InstalledRepainter() = std::move(repainter);
}

// openingTable_ copies chosenTable_, which works because the class declares chosenTable_ first;
// members are initialised in declaration order.
ColorManagerDlg::ColorManagerDlg()
    : SettingsDialog(nullptr, ColorManagerLayout::kOk, ColorManagerLayout::kCancel),
      chosenTable_(ColorManager::Instance().GetActiveTable()), openingTable_(chosenTable_) {
    ColorManagerLayout::Register();
    LoadLayout(ColorManagerLayout::kName);
    const ColorManager& colors = ColorManager::Instance();
    colors.GetColorNames(colorNames_);
    colors.GetSchemeNames(schemeNames_);
    if (auto* items = dynamic_cast<ListField*>(Field(ColorManagerLayout::kItem))) {
        items->SetListText(ListText(colorNames_).c_str());
        items->SelectIndex(0);
    }
    if (auto* schemes = dynamic_cast<ListField*>(Field(ColorManagerLayout::kScheme))) {
        schemes->SetListText(ListText(schemeNames_).c_str());
        const auto active = schemeNames_.find(chosenTable_);
        const StringMapping* rows = schemes->GetStringMapping();
        // The row is looked up by name because a table's index need not be its row: tables 1 and 4
        // would be listed first and second.
        if (active != schemeNames_.end() && rows)
            schemes->SelectIndex(rows->FindRowByShortName(active->second));
    }
}

ColorManagerDlg::~ColorManagerDlg() = default;

bool ColorManagerDlg::OnInitDialog() {
    const bool result = SettingsDialog::OnInitDialog();
    if (BaseField* items = Field(ColorManagerLayout::kItem)) {
        const platform::RECT& list = items->GetRect();
        FieldList* fields = GetFieldList();
        // The dialog is as wide as its fields: the button ends where the widest of them ends.
        const BaseField* widest = Field(ColorManagerLayout::kChangeScreenColor);
        // Whichever edge is used, the button is 120 - 40 = 80 logical units wide. With no screen
        // colour field and a list ending at 200, it spans 240 to 320.
        const int right = widest ? widest->GetRect().right : list.right + kButtonRightGap;
        const platform::RECT area = fields->LogicalToDeviceRect(
            platform::RECT{right - (kButtonRightGap - kButtonLeftGap), list.top, right, list.bottom});
        // Made here rather than in the constructor, as it needs the dialog's window for a parent.
        // If that fails the pointer goes back to null, which the other methods check.
        button_ = std::make_unique<CColorBtn>();
        if (button_->Create(this, area, kColorButtonId, kColorButtonText))
            button_->SetColor(ColorManager::Instance().GetColor(selectedEntry_));
        else
            button_.reset();
    }
    Enable(ColorManagerLayout::kChangeScreenColor, GetActiveScreen() != nullptr);
    return result;
}

// Searches in index order, so of two equal names the lower index wins.
int ColorManagerDlg::ShownIndex(int32_t listId, const std::map<int, std::string>& names) const {
    BaseField* list = Field(listId);
    if (!list)
        return -1;
    const std::string shown = list->GetText();
    for (const auto& [index, name] : names)
        if (name == shown)
            return index;
    return -1;
}

// When the list shows no known name, the selected entry and the button's colour both stay.
void ColorManagerDlg::TakeEntry() {
    const int index = ShownIndex(ColorManagerLayout::kItem, colorNames_);
    if (index < 0)
        return;
    if (button_)
        button_->SetColor(ColorManager::Instance().GetColor(index));
    selectedEntry_ = index;
}

void ColorManagerDlg::RepaintAllImages() {
    if (InstalledRepainter())
        InstalledRepainter()();
    else
        platform::Window::InvalidateAll();
    // An installed repainter covers the images, so the dialog has to ask for its own repaint.
    Invalidate();
}

void ColorManagerDlg::OnFieldEvent(BaseField* field) {
    if (!field || EndsDialog(*field))
        return;
    switch (field->GetId()) {
    case ColorManagerLayout::kScheme:
        if (const int index = ShownIndex(ColorManagerLayout::kScheme, schemeNames_); index >= 0) {
            chosenTable_ = index;
            // The table is switched before TakeEntry, so that the button gets the selected entry's
            // colour from the new table and not the old one.
            ColorManager::Instance().SetActiveTable(index);
            TakeEntry();
            RepaintAllImages();
        }
        break;
    case ColorManagerLayout::kItem:
        TakeEntry();
        break;
    case ColorManagerLayout::kPreview:
        ColorManager::Instance().SetActiveTable(chosenTable_);
        if (button_)
            ColorManager::Instance().SetColor(selectedEntry_, button_->GetColor());
        RepaintAllImages();
        break;
    case ColorManagerLayout::kChangeScreenColor: {
        ScreenColorDlg screen;
        screen.DoModal();
        break;
    }
    default:
        break;
    }
}

bool ColorManagerDlg::OnCommand(platform::WPARAM wParam, platform::LPARAM lParam) {
    // The control id is in the low 16 bits of wParam; the rest is masked off before comparing.
    if ((wParam & 0xFFFF) != kColorButtonId || !button_)
        return SettingsDialog::OnCommand(wParam, lParam);
    // The palette closed: the entry takes the button's colour at once.
    ColorManager::Instance().SetColor(selectedEntry_, button_->GetColor());
    return true;
}

void ColorManagerDlg::OnOK() {
    ColorManager& colors = ColorManager::Instance();
    // The button's colours reached the tables through OnCommand, so there is nothing left to
    // collect before saving.
    colors.SaveToRegistry(kTablesValue);
    WriteProfileInt("", kColorStyleValue, chosenTable_);
    colors.SetActiveTable(chosenTable_);
    RepaintAllImages();
    EndDialog(1);
}

void ColorManagerDlg::OnCancel() {
    ColorManager& colors = ColorManager::Instance();
    // Reloading drops the colours that OnCommand and Preview put in memory. The repaint comes last
    // because images may still show them.
    colors.LoadFromRegistry(kTablesValue);
    colors.SetActiveTable(openingTable_);
    RepaintAllImages();
    EndDialog(2);
}

} // namespace TheTovrik

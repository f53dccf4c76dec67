#pragma once

#include "fields/ButtonField.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

// A button that opens a popup holding copies of a group of fields of its screen (the fields whose
// "Popup Widget Group" names the button). Confirming the popup copies the values, Manual codes
// and States of those fields back into the screen's own fields and runs their view actions. Its
// title is its items; an arrow at the right of the face marks it. GUI thread only.
class PopupButtonField : public ButtonField {
public:
    static constexpr const char* kDefaultPopupTitle = "Popup";

    PopupButtonField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    const std::string& GetTitle() const override { return ListTextTitle(); }
    bool SetTitle(const char* title) override { return SetListTextTitle(title); }
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    void Paint(platform::DC& dc) override;
    void PaintIndicator(platform::DC& dc, platform::RECT& face, int& textColor, int faceColor) override;
    void UpdateFromList() override;
    // Tells the dynamic popup button that opened the popup first.
    platform::Window* ReleaseWidget(bool takeValue) override;

    void AddPopupFieldId(int32_t id) { popupFieldIds_.push_back(id); }
    void ClearPopupFieldIds() { popupFieldIds_.clear(); }
    int GetPopupFieldCount() const { return static_cast<int>(popupFieldIds_.size()); }
    // 0 for an index out of range.
    int32_t GetPopupFieldId(int index) const;
    bool IsPopupField(int32_t id) const;
    // The dynamic popup button of the same list that opens this popup; null for none. The popup
    // asks of it only what any field does, so it knows it by its type code.
    void SetOwnerField(const BaseField* owner);
    BaseField* GetOwnerField() const;

    // The arrow of the popup buttons at the right of the face, in the field's fore colour; the
    // face's right edge moves left of it.
    static void PaintPopupArrow(BaseField& field, platform::DC& dc, platform::RECT& face, int& textColor,
                                int faceColor);

protected:
    PopupButtonField(const PopupButtonField& other);

private:
    // Copies the popup's values, Manual codes and States into the screen's fields.
    void CopyPopupValues(platform::Window* widget);

    std::vector<int32_t> popupFieldIds_;
    // By id, so that a removed owner is never reached.
    int32_t ownerId_ = 0;
    bool hasOwner_ = false;
};

} // namespace TheTovrik

#pragma once

#include "fields/ButtonField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class PopupButtonField;

// A button whose popup the server prepares. A click only asks for it (popup state 1, reported
// with the image's changes); the server fills the fields of a popup button of the same screen and
// answers with state 2, after which the view makes this button open that popup at its own place;
// closing the popup reports state 4 (OK) or 3 (cancelled). GUI thread only.
class DynamicPopupButtonField : public ButtonField {
public:
    static constexpr int F_POPUPBUTTONFIELDID = FieldFlags::F_CUSTOM1;
    static constexpr int F_POPUPSTATE = FieldFlags::F_CUSTOM2;
    static constexpr int F_PAINTARROW = FieldFlags::F_CUSTOM3;

    enum PopupState : int32_t {
        kIdle = 0,
        kRequested = 1,
        kPrepared = 2,
        kCancelled = 3,
        kAccepted = 4,
    };

    DynamicPopupButtonField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    // The items are not registered with the new list.
    bool SetFieldList(FieldOwner* list, int index) override;
    const std::string& GetTitle() const override { return ListTextTitle(); }
    bool SetTitle(const char* title) override { return SetListText(title); }
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    void PaintIndicator(platform::DC& dc, platform::RECT& face, int& textColor, int faceColor) override;
    void PaintPlaceholder(platform::DC& dc, const platform::RECT& face) override;
    // The target's popup closed.
    platform::Window* ReleaseWidget(bool takeValue) override;

    virtual bool SetPopupButtonFieldId(int32_t id);
    int32_t GetPopupButtonFieldId() const { return popupButtonFieldId_; }
    virtual bool SetPopupState(int32_t state);
    int32_t GetPopupState() const { return popupState_; }
    bool GetPaintArrow() const { return HasIndicator(); }
    // No change mark: the setting lives in the designer only.
    void SetPaintArrow(bool paint) { SetIndicator(paint); }
    bool IsPopupOpen() const { return popupOpen_; }

    // The popup button of the same list under the popup button field id; null for none.
    PopupButtonField* GetTarget() const;
    // Opens the target's popup at this button's place, unless it is open already.
    void ShowPopup();

protected:
    DynamicPopupButtonField(const DynamicPopupButtonField& other);

private:
    int32_t popupButtonFieldId_ = 0;
    int32_t popupState_ = kIdle;
    bool popupOpen_ = false;
};

} // namespace TheTovrik

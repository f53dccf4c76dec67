#pragma once

#include "controls/BaseWidget.h"
#include "platform/Guarded.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

class FieldListValueAccessor;

// The popup of a popup button: copies of a group of the screen's fields, with OK and Cancel keys
// below them. Its values are read back by the popup button when it closes with OK. GUI thread
// only.
class PopupWidget : public BaseWidget {
public:
    static constexpr int kMargin = 5;
    static constexpr int kKeyWidth = 105;
    static constexpr int kKeyHeight = 50;
    static constexpr const char* kOkTitle = "%OK";
    static constexpr const char* kCancelTitle = "%CANCEL";

    explicit PopupWidget(WidgetHost* host);
    ~PopupWidget() override;

    void LoadFromPopupButton() override;
    FieldListValueAccessor* GetValueAccessor() override { return accessor_.get(); }
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;

    int32_t GetOkId() const { return okId_; }
    int32_t GetCancelId() const { return cancelId_; }

private:
    void CopyFields(const FieldList& screen);
    // The group moves to the margin's corner.
    void MoveToCorner();
    void AddKeys();
    // Top, then left, then the order they were added in.
    void PutInReadingOrder();

    std::unique_ptr<FieldListValueAccessor> accessor_;
    int32_t okId_ = 0;
    int32_t cancelId_ = 0;
    // The popup of one caption field only: its State tells whether OK was pressed.
    platform::Guarded<BaseField> plainField_;
};

} // namespace TheTovrik

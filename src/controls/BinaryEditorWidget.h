#pragma once

#include "controls/BaseWidget.h"

#include <cstdint>
#include <vector>

namespace TheTovrik {

// The editor of a binary value seen as an array of integers, doubles or dates, ten values at a
// time; the type and the size may change, keeping the bytes that still fit. GUI thread only.
class BinaryEditorWidget : public BaseWidget {
public:
    static constexpr int kType = 1;
    static constexpr int kSize = 2;
    static constexpr int kPrevious = 3;
    static constexpr int kNext = 4;
    static constexpr int kOk = 5;
    static constexpr int kCancel = 6;
    static constexpr int kFirstValue = 10;
    static constexpr int kShown = 10;
    enum ElementType { kIntegers = 0, kDoubles = 1, kDates = 2 };
    static constexpr int32_t kDoubleFormat = 1147;

    explicit BinaryEditorWidget(WidgetHost* host);

    void SetFormat(int32_t type) override;
    int32_t GetFormat() const override { return type_; }
    void SetBinaryValue(const uint8_t* bytes, int length) override;
    const uint8_t* GetBinaryValue(int& length) const override;
    void UpdateDisplay() override {}
    void OnFieldEvent(BaseField* field) override;
    bool HandleField(int id);

    int GetCount() const { return count_; }
    int GetFirstShown() const { return first_; }

private:
    int ElementSize() const { return type_ == kDoubles ? 8 : 4; }
    void Resize(int count);
    void ChangeType(int type);
    void RebuildValues(bool fromScratch);
    void StoreValue(const BaseField& field);

    int type_ = kIntegers;
    int count_ = 0;
    int first_ = 0;
    std::vector<uint8_t> data_;
};

} // namespace TheTovrik

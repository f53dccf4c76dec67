#pragma once

#include "fields/BaseField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A field whose value is a block of bytes: the binary field (14), shown as its size and edited in
// the binary editor, and the base of the chart, page and file fields. GUI thread only.
class BinaryField : public BaseField {
public:
    static constexpr int kBinaryFieldHeight = 16;

    BinaryField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueBinary; }
    // The block stays the field's; null when empty.
    const uint8_t* GetBinaryValue(int& length) const override;
    // Without bytes the block is resized to length, keeping what fits, and that always counts as
    // a change.
    bool SetBinaryValue(const uint8_t* bytes, int length) override;
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;
    void Paint(platform::DC& dc) override;
    void PaintTitle(platform::DC& dc) override;
    void PaintValue(platform::DC& dc) override;

protected:
    BinaryField(const BinaryField& other);

    // Keeps the bytes as SetBinaryValue does, without formatting, repainting or marking; true when
    // they changed.
    bool StoreBinaryValue(const uint8_t* bytes, int length);

private:
    int32_t length_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

} // namespace TheTovrik

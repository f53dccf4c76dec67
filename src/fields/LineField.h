#pragma once

#include "fields/BaseField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A horizontal (2) or vertical (3) line. Its thickness follows the colour style, so only its
// length can be set. GUI thread only.
class LineField : public BaseField {
public:
    static constexpr int kLineLength = 200;

    LineField(int32_t id, FieldList* list, int32_t type);

    std::unique_ptr<BaseField> Clone() const override;
    // Only the length: a vertical line keeps its width, a horizontal one its height.
    bool SetWidth(int width) override;
    bool SetHeight(int height) override;
    void Paint(platform::DC& dc) override;

    // 2 pixels under the light colour style, else 1.
    void ApplyThickness();
    // The light half of a line: mostly the light frame colour over the line colour.
    static void SetLightHalfColor(platform::DC& dc, int lineColor);

protected:
    LineField(const LineField& other) = default;

private:
    bool IsVertical() const;
};

} // namespace TheTovrik

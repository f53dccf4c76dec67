#include "fields/FieldList.h"
#include "FieldTestSupport.h"
#include "platform/gui/DC.h"
#include "platform/gui/Region.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {
namespace {

using platform::RECT;
using testing::FakeContainer;
using testing::ProbeField;

// A captioned field counting its paints.
class CountedField final : public ProbeField {
public:
    using ProbeField::ProbeField;
    void Paint(platform::DC& dc) override {
        ++paints;
        ProbeField::Paint(dc);
    }
    int paints = 0;
};

// A screen of captions in a grid of four columns and five rows.
class FieldListPaintTest : public ::testing::Test {
protected:
    FieldListPaintTest() {
        list.SetContainer(&container);
        for (int i = 0; i < 20; ++i) {
            auto* field = new CountedField(100 + i, &list);
            field->SetRect(5 + (i % 4) * 100, 5 + (i / 4) * 40, 80, 20);
            field->SetTitle(("Quote " + std::to_string(i)).c_str());
            field->SetTitleBackColor(180 + i % 5);
            fields.push_back(field);
        }
    }
    ~FieldListPaintTest() override { list.SetContainer(nullptr); }

    // Paints the list through a DC drawing only inside the region.
    void PaintIn(const platform::Region* region) {
        std::unique_ptr<platform::DC> dc = container.CreateClientDC();
        dc->SelectClipRgn(region);
        list.PaintBackground(*dc, nullptr);
        list.Paint(*dc);
        container.ReleaseClientDC(std::move(dc));
    }
    std::vector<platform::COLORREF> Pixels() const {
        std::vector<platform::COLORREF> pixels;
        for (int y = 0; y < FakeContainer::kHeight; ++y)
            for (int x = 0; x < FakeContainer::kWidth; ++x)
                pixels.push_back(container.At(x, y));
        return pixels;
    }

    FakeContainer container;
    FieldList list{1};
    std::vector<CountedField*> fields;
};

// Two changed fields far apart: the fields between them, inside the box around both but outside
// the region, are not drawn again.
TEST_F(FieldListPaintTest, APaintDrawsOnlyTheFieldsItsRegionMeets) {
    platform::Region changed(fields[1]->GetRect());
    changed.CombineRgn(changed, platform::Region(fields[18]->GetRect()), platform::RGN_OR);
    PaintIn(&changed);
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i]->paints, i == 1 || i == 18 ? 1 : 0) << "field " << i;
}

// What a partial repaint draws is what a whole paint gives there, pixel for pixel.
TEST_F(FieldListPaintTest, APartialRepaintGivesThePixelsOfAWholePaint) {
    PaintIn(nullptr);
    const std::vector<platform::COLORREF> whole = Pixels();
    for (CountedField* field : fields)
        EXPECT_EQ(field->paints, 1);
    // Blank the canvas, then repaint three fields' rectangles and a strip across two others.
    std::unique_ptr<platform::DC> dc = container.CreateClientDC();
    dc->FillRect(RECT{0, 0, FakeContainer::kWidth, FakeContainer::kHeight}, platform::Brush(0x00FF00));
    container.ReleaseClientDC(std::move(dc));
    platform::Region parts(fields[0]->GetRect());
    for (const RECT& r : {fields[6]->GetRect(), fields[19]->GetRect(), RECT{40, 48, 170, 58}})
        parts.CombineRgn(parts, platform::Region(r), platform::RGN_OR);
    PaintIn(&parts);
    const std::vector<platform::COLORREF> repainted = Pixels();
    for (int y = 0; y < FakeContainer::kHeight; ++y) {
        for (int x = 0; x < FakeContainer::kWidth; ++x) {
            if (parts.PtInRegion(x, y)) {
                ASSERT_EQ(repainted[y * FakeContainer::kWidth + x], whole[y * FakeContainer::kWidth + x])
                    << x << "," << y;
            }
        }
    }
}


// A field at the very edges of the coordinate range is ruled in or out of a paint like any other,
// without the margin around it running past the range.
TEST_F(FieldListPaintTest, AFieldAtTheEdgesOfTheCoordinateRangeIsPaintedOnlyWhereItMeetsTheClip) {
    const struct {
        int left, top, width, height;
        bool painted;
    } kCases[] = {
        {INT_MIN, INT_MIN, 10, 10, false},
        {INT_MIN, 5, 10, 10, false},
        {5, INT_MIN, 10, 10, false},
        {INT_MIN, INT_MIN, 0, 0, false},
        {INT_MAX - 10, INT_MAX - 10, 10, 10, false},
        {INT_MAX, 5, 0, 10, false},
        {5, INT_MAX, 10, 0, false},
        // Over the whole range the setters hold a field to, and a line drawn backwards from the
        // far edge to the near one.
        {INT_MIN, INT_MIN, BaseField::kGeometryLimit - 100, BaseField::kGeometryLimit - 100, false},
        {-1000, -1000, INT_MAX, INT_MAX, true},
        {INT_MAX, 5, INT_MIN + 1, 0, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(::testing::Message() << c.left << "," << c.top << " " << c.width << "x" << c.height);
        fields[0]->SetRect(c.left, c.top, c.width, c.height);
        fields[0]->paints = 0;
        PaintIn(nullptr);
        EXPECT_EQ(fields[0]->paints, c.painted ? 1 : 0);
    }
}

} // namespace
} // namespace TheTovrik

#pragma once

#include "fields/BasisValue.h"
#include "fields/ValueField.h"

#include <cstdint>
#include <memory>

namespace TheTovrik {

// A basis (52): a packed payment term and day-count convention as an integer value, with a
// decoded copy beside it, shown as a market short name ("AM", "S5") or as term and day count
// ("2Y/5"). Edited in the basis popup editor. GUI thread only.
class BasisField : public ValueField {
public:
    // The global mappings that name term units and day counts.
    static constexpr int32_t kTermUnitsList = 2;
    static constexpr int32_t kDayCountsList = 4;

    BasisField(int32_t id, FieldList* list);

    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    // A basis with an invalid day count applies the current one again.
    bool SetIntValue(int32_t value) override;
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;

    int GetDayCount() const { return basis_.GetDayCount(); }
    int GetTermCount() const { return basis_.GetTermCount(); }
    int GetTermUnit() const { return basis_.GetTermUnit(); }
    // Each applies the repacked basis, even when its term part is not valid.
    bool SetDayCount(int dayCount);
    bool SetTermCount(int count);
    bool SetTermUnit(int unit);

protected:
    BasisField(const BasisField& other);

private:
    BasisValue basis_;
};

} // namespace TheTovrik

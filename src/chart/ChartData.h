#pragma once

#include "chart/ChartDataElement.h"
#include "chart/RCArray.h"

#include <string>
#include <vector>

namespace TheTovrik {

class ChartElementStore;

// One data series: a shared array of values whose counted part carries the series' name, the
// element id it was loaded from and its defined flag.
class ChartData : public ChartHandle {
public:
    using DataElement = ChartDataElement;
    using Body = RCArrayImp<DataElement>;

    ChartData();
    ChartData(Body* body, ShareBody) : ChartHandle(body) {}

    void Load(ChartElementStore& editor, int32_t id);
    void Save(ChartElementStore& editor, int32_t id) const;

    std::string GetName() const { return body_->GetName(); }
    void SetName(std::string name) { body_->SetName(std::move(name)); }
    int32_t GetElementId() const { return body_->GetElementId(); }
    bool IsDefined() const { return body_->IsDefined(); }

    int32_t GetSize() const { return static_cast<int32_t>(Elements().size()); }
    std::vector<DataElement>& Elements() const { return static_cast<Body*>(body_)->items; }
};

} // namespace TheTovrik

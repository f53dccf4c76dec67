#pragma once

namespace TheTovrik {

// Told of every data edit of a chart, inside the edit.
class DataChangedNotifier {
public:
    virtual void OnDataChanged() = 0;

protected:
    ~DataChangedNotifier() = default;
};

} // namespace TheTovrik

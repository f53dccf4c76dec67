/*
 * Turns arbitrary bytes into a stored chart and takes it through loading, editing, drawing and
 * saving. WriteOne consumes one record at a time from Script until the bytes run out, so any
 * input, even an empty one, is a valid script. RunChartInput then loads the store, lets Exercise
 * change the chart, and saves, reloads and saves again. The verdict rests on the two saved forms
 * being equal; the calls in between merely have to end normally.
 */
#include "ChartFuzzInput.h"
#include "ChartDrawSupport.h"

#include "../util/RecordingLogSink.h"
#include "ChartTestSupport.h"
#include "chart/Axis.h"
#include "chart/Chart.h"
#include "chart/ChartData.h"
#include "chart/ChartEditor.h"

#include <cstring>
#include <limits>
#include <string>

namespace TheTovrik::ChartTest {
namespace {

// Kept small so that records often hit the same element, and many of these ids also appear in
// kValues, so that references between elements can land. Adding or moving an entry changes what
// existing scripts mean, since Pick goes by position and table size.
constexpr int32_t kFields[] = {0,
                               1,
                               9,
                               10,
                               11,
                               12,
                               55,
                               99,
                               100,
                               101,
                               102,
                               150,
                               999,
                               1000,
                               1001,
                               1002,
                               1003,
                               1004,
                               1005,
                               -1,
                               5000,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};
// The number also decides the value type in WriteOne: below 2000 an integer, from 2000 a double,
// from 8000 a string, from 10000 binary data.
constexpr int32_t kProperties[] = {0,  2,  3,  4,  5,  6,    7,    8,    9,    10,   11,   12,   13,
                                   14, 16, 17, 19, 20, 21,   22,   23,   24,   25,   26,   27,   28,
                                   29, 30, 31, 32, 36, 2000, 2001, 2002, 2003, 8000, 8001, 10000};
constexpr int32_t kValues[] = {0,
                               1,
                               2,
                               3,
                               4,
                               5,
                               6,
                               7,
                               8,
                               9,
                               10,
                               11,
                               12,
                               99,
                               100,
                               101,
                               122,
                               123,
                               192,
                               193,
                               1000,
                               1001,
                               1002,
                               1003,
                               1004,
                               1005,
                               1008,
                               1011,
                               4711,
                               -1,
                               -2,
                               0x10000,
                               std::numeric_limits<int32_t>::max(),
                               std::numeric_limits<int32_t>::min()};

// A forward reader over bytes it does not own, which must outlive it. at_ never passes size_, so
// the subtractions below cannot wrap around.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Byte(uint8_t* out) {
        if (at_ >= size_)
            return false;
        *out = data_[at_++];
        return true;
    }
    // Takes all n bytes or none: on failure neither the output nor the position changes. Copying
    // with memcpy allows a number to start at any offset.
    bool Raw(void* out, size_t n) {
        if (size_ - at_ < n)
            return false;
        std::memcpy(out, data_ + at_, n);
        at_ += n;
        return true;
    }
    size_t Left() const { return size_ - at_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// The remainder makes each selector valid. With the 23 entries of kFields, selector 200 gives
// index 16, which is 1003.
template <class T, size_t N> T Pick(const T (&table)[N], uint8_t selector) {
    return table[selector % N];
}

// Returns false once the script ends inside a record, which stops the caller's loop.
bool WriteOne(Script& script, KQInterface& store) {
    uint8_t fieldSelector, propSelector;
    if (!script.Byte(&fieldSelector) || !script.Byte(&propSelector))
        return false;
    const int32_t field = Pick(kFields, fieldSelector);
    const int32_t prop = Pick(kProperties, propSelector);
    // Done before the value is read, so a record cut off after its two selectors still leaves its
    // field in the store.
    store.AddField(field);
    if (prop >= 10000) {
        uint16_t length;
        if (!script.Raw(&length, sizeof length))
            return false;
        // The length is capped at what is left, so the read below cannot fail: a length of 300
        // with 20 bytes remaining gives 20 bytes.
        std::string bytes(std::min<size_t>(length, script.Left()), '\0');
        script.Raw(bytes.data(), bytes.size());
        store.SetBinary(field, prop, bytes.data(), static_cast<int32_t>(bytes.size()));
    } else if (prop >= 8000) {
        uint8_t length;
        if (!script.Byte(&length))
            return false;
        std::string text(std::min<size_t>(length, script.Left()), '\0');
        script.Raw(text.data(), text.size());
        // Passed as a C string, so a zero byte among the script's bytes ends the text early.
        store.SetString(field, prop, text.c_str());
    } else if (prop >= 2000) {
        // Any eight bytes are accepted, so NaN and the infinities can occur.
        double value;
        if (!script.Raw(&value, sizeof value))
            return false;
        store.SetDouble(field, prop, value);
    } else {
        uint8_t selector;
        if (!script.Byte(&selector))
            return false;
        int32_t value = Pick(kValues, selector);
        // With the top bit set, the raw bytes replace the value picked from the table. Selector 5
        // gives the table's 5, while 0x85 reads four more bytes.
        if ((selector & 0x80) && !script.Raw(&value, sizeof value))
            return false;
        store.SetInt(field, prop, value);
    }
    return true;
}

// Results are ignored because nothing is known about the chart. The edits stay in it and are
// therefore part of what is saved afterwards.
void Exercise(Chart& chart) {
    for (int32_t position = 0; position <= 4; ++position) {
        Axis axis = chart.GetAxis(position, position % 2 == 0);
        axis.GetSeries();
        axis.GetChart();
    }
    chart.SetCursorPoint({10, 20});
    chart.MoveCursorPoint(0, {11, 20});
    // Runs from one below the first series to one past the last, so both invalid neighbours are
    // tried.
    for (int32_t series = -1; series <= chart.GetSeriesCount(); ++series) {
        double value;
        chart.GetValue(series, 0, &value);
        chart.SetValue(series, 0, 1.25);
        chart.IsValueChanged(series, 1);
    }
    // On a chart without series this creates series 0 with a padding zero and two values of 2.5;
    // the removal then takes the zero away.
    chart.InsertValues(0, 1, 2.5, 2);
    chart.RemoveValues(0, 0, 1);
    // Whatever was stored, laying out and drawing ends normally.
    Canvas canvas(64, 48);
    chart.Layout();
    chart.Draw(canvas.dc.get());
}

} // namespace

bool RunChartInput(const uint8_t* data, size_t size) {
    KQInterface store(1, 0);
    Script script(data, size);
    while (WriteOne(script, store)) {
    }
    // Has to exist before the first load, so that a message logged from there on can be found at
    // the end.
    testing::RecordingLogSink log;
    Chart chart = ChartEditor().LoadChart(&store);
    Exercise(chart);
    // This save is the reference instead of the input, because a script may write things that a
    // saved chart does not repeat.
    auto first = ChartEditor().SaveChart(chart);
    Chart reloaded = ChartEditor().LoadChart(first.get());
    auto second = ChartEditor().SaveChart(reloaded);
    // A chart past the stored limits loses what did not fit, once.
    if (log.Contains("no element id left"))
        return true;
    return Contents(*first) == Contents(*second);
}

} // namespace TheTovrik::ChartTest

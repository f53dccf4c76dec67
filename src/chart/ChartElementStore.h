#pragma once

#include "chart/ChartTypes.h"
#include "chart/RCArray.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {

class Axis;
class Background;
class ChartData;
class KQInterface;
class Legend;
class Plot;
class TextStyle;
class Title;

// What a chart body loads itself from and saves itself to: the properties of its element, and the
// bodies it refers to by element id, each made or written once in a conversion. The chart editor's
// body is one; the bodies never see the editor itself, which knows every kind of them.
class ChartElementStore {
public:
    virtual ~ChartElementStore() = default;

    // Element loaders: the body already made for id, or a new one loaded from element id.
    virtual Axis LoadAxis(int32_t id) = 0;
    virtual Background LoadBackground(int32_t id) = 0;
    virtual ChartData LoadChartData(int32_t id) = 0;
    virtual Legend LoadLegend(int32_t id, const RCArray<Plot>& plots) = 0;
    virtual Plot LoadPlot(int32_t id) = 0;
    virtual TextStyle LoadTextStyle(int32_t id) = 0;
    virtual Title LoadTitle(int32_t id) = 0;

    // Element savers: the id under which the body is (or was already) written; -1 when it cannot be
    // written (an empty handle, or no id left for its kind).
    virtual int32_t SaveAxis(const Axis& axis) = 0;
    virtual int32_t SaveBackground(const Background& background) = 0;
    virtual int32_t SaveChartData(const ChartData& series) = 0;
    virtual int32_t SaveLegend(const Legend& legend) = 0;
    virtual int32_t SavePlot(const Plot& plot) = 0;
    virtual int32_t SaveTextStyle(const TextStyle& style) = 0;
    virtual int32_t SaveTitle(const Title& title) = 0;

    // Writes a reference property: savedId, or removes the property when savedId is -1.
    void SetReference(int32_t id, int32_t prop, int32_t savedId);
    // A series referred to by a plot or axis is written as the id this save gives it; an empty
    // series that was never loaded from a series element is written as 0, as it always was.
    virtual void SetSeriesReference(int32_t id, int32_t prop, const ChartData& series) = 0;

    // The interface of the conversion under way; null outside one.
    virtual KQInterface* GetInterface() const = 0;
    // The ids of the interface's elements, ascending.
    std::vector<int32_t> GetElementIds() const;
    bool IsType(int32_t id, int32_t type) const;
    // Out values are written only when the property is present (and, for colours, 0 to 192).
    bool GetColorIndex(int32_t id, int32_t prop, int32_t* out) const;
    bool GetInt(int32_t id, int32_t prop, int32_t* out) const;
    bool GetDouble(int32_t id, int32_t prop, double* out) const;
    bool GetString(int32_t id, int32_t prop, std::string* out) const;
    bool GetBinary(int32_t id, int32_t prop, const void** data, int32_t* length) const;
    bool GetPoint(int32_t id, ChartPoint* out) const;
    bool GetRect(int32_t id, ChartRect* out) const;
    bool CreatePen(int32_t id, ChartPen& pen) const;

    void AddElement(int32_t id);
    void SetInt(int32_t id, int32_t prop, int32_t value);
    void SetDouble(int32_t id, int32_t prop, double value);
    void SetString(int32_t id, int32_t prop, const std::string& text);
    // Writes the text, or removes the property when the text is empty.
    void SetText(int32_t id, int32_t prop, const std::string& text);
    void SetBinary(int32_t id, int32_t prop, const void* data, int32_t length);
    void RemoveProperty(int32_t id, int32_t prop);
    void SetPoint(int32_t id, const ChartPoint& point);
    void SetRect(int32_t id, const ChartRect& rect);
    bool StorePen(int32_t id, const ChartPen& pen);
};

} // namespace TheTovrik

/*
 * Reads and writes the typed properties of stored chart elements on behalf of the bodies that load
 * and save themselves. Every access asks GetInterface for the current store; without one, the
 * single-value getters return false and the setters do nothing. On top of these sit the compound
 * values: points and rectangles are clamped on the way in and out, and pens translate between a
 * colour and its index in the current colour table.
 */
#include "chart/ChartElementStore.h"

#include "chart/ChartColorTable.h"
#include "interface/KQInterface.h"

#include <algorithm>

namespace TheTovrik {
namespace {

// Stored rectangles and margins are taken within this range: far beyond any device, and small
// enough that the layout's sums of a few coordinates cannot overflow.
constexpr int32_t kCoordinateLimit = 1 << 20;

// Takes 64 bits so that a caller can pass a difference of two coordinates that would overflow 32.
// The result lies from -1048576 to 1048576.
int32_t ClampCoordinate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kCoordinateLimit, kCoordinateLimit));
}

} // namespace

// A negative id means that the body was not saved. Removing the property also clears an older
// reference, where storing -1 would leave one that leads nowhere.
void ChartElementStore::SetReference(int32_t id, int32_t prop, int32_t savedId) {
    if (savedId < 0)
        RemoveProperty(id, prop);
    else
        SetInt(id, prop, savedId);
}

std::vector<int32_t> ChartElementStore::GetElementIds() const {
    std::vector<int32_t> ids;
    const KQInterface* store = GetInterface();
    if (!store)
        return ids;
    ids.reserve(static_cast<size_t>(store->GetElementCount()));
    for (int32_t i = 0; i < store->GetElementCount(); ++i)
        ids.push_back(store->GetElementIdAt(i));
    return ids;
}

// An element without a type matches nothing; the && keeps value from being read when GetInt has
// failed.
bool ChartElementStore::IsType(int32_t id, int32_t type) const {
    int32_t value;
    return GetInt(id, ChartProperty::Type, &value) && value == type;
}

// An index outside the table counts as missing, and out is left alone, so a caller can preset its
// default.
bool ChartElementStore::GetColorIndex(int32_t id, int32_t prop, int32_t* out) const {
    int32_t value;
    if (!GetInt(id, prop, &value) || value < ChartColorIndex::First || value > ChartColorIndex::Last)
        return false;
    *out = value;
    return true;
}

bool ChartElementStore::GetInt(int32_t id, int32_t prop, int32_t* out) const {
    const KQInterface* store = GetInterface();
    return store && store->GetInt(id, prop, out);
}

bool ChartElementStore::GetDouble(int32_t id, int32_t prop, double* out) const {
    const KQInterface* store = GetInterface();
    return store && store->GetDouble(id, prop, out);
}

// Copies the text, so the caller holds no pointer into the store. A null text still counts as
// found and gives an empty string; on failure out keeps its value.
bool ChartElementStore::GetString(int32_t id, int32_t prop, std::string* out) const {
    const KQInterface* store = GetInterface();
    const char* text = nullptr;
    if (!store || !store->GetString(id, prop, &text))
        return false;
    *out = text ? text : "";
    return true;
}

// Unlike GetString this makes no copy: the caller gets the pointer and length just as the store
// reports them.
bool ChartElementStore::GetBinary(int32_t id, int32_t prop, const void** data, int32_t* length) const {
    const KQInterface* store = GetInterface();
    return store && store->GetBinary(id, prop, data, length);
}

// Returns true even when neither margin is stored, so the result does not tell whether the element
// had any.
bool ChartElementStore::GetPoint(int32_t id, ChartPoint* out) const {
    ChartPoint point;
    GetInt(id, ChartProperty::MarginX, &point.x);
    GetInt(id, ChartProperty::MarginY, &point.y);
    out->x = ClampCoordinate(point.x);
    out->y = ClampCoordinate(point.y);
    return true;
}

bool ChartElementStore::GetRect(int32_t id, ChartRect* out) const {
    // The results of GetInt are not checked below, so these zeros stand for properties that are
    // missing.
    int32_t left = 0, top = 0, width = 0, height = 0;
    GetInt(id, ChartProperty::RectLeft, &left);
    GetInt(id, ChartProperty::RectTop, &top);
    GetInt(id, ChartProperty::RectWidth, &width);
    GetInt(id, ChartProperty::RectHeight, &height);
    out->left = ClampCoordinate(left);
    out->top = ClampCoordinate(top);
    // The element stores a size, not the far corner. Both terms are already clamped, so the sum
    // stays within 2097152 either way; a negative width puts right before left.
    out->right = out->left + ClampCoordinate(width);
    out->bottom = out->top + ClampCoordinate(height);
    return true;
}

bool ChartElementStore::CreatePen(int32_t id, ChartPen& pen) const {
    // Starts from the caller's pen, so a missing property or a bad colour index keeps the value
    // that the pen came with.
    ChartPen made = pen;
    int32_t index;
    if (GetColorIndex(id, ChartProperty::PenColor, &index))
        made.color = ChartColorTable::Current().GetColor(index);
    GetInt(id, ChartProperty::PenStyle, &made.style);
    GetInt(id, ChartProperty::PenWidth, &made.width);
    // Set even if no pen property was found, and StorePen will then write the pen out in full.
    made.created = true;
    pen = made;
    return true;
}

void ChartElementStore::AddElement(int32_t id) {
    if (KQInterface* store = GetInterface())
        store->AddField(id);
}

void ChartElementStore::SetInt(int32_t id, int32_t prop, int32_t value) {
    if (KQInterface* store = GetInterface())
        store->SetInt(id, prop, value);
}

void ChartElementStore::SetDouble(int32_t id, int32_t prop, double value) {
    if (KQInterface* store = GetInterface())
        store->SetDouble(id, prop, value);
}

void ChartElementStore::SetString(int32_t id, int32_t prop, const std::string& text) {
    if (KQInterface* store = GetInterface())
        store->SetString(id, prop, text.c_str());
}

// Empty text is stored as no property at all, so GetInt-style callers see it as missing;
// ChartData, for one, then loads an empty name.
void ChartElementStore::SetText(int32_t id, int32_t prop, const std::string& text) {
    if (text.empty())
        RemoveProperty(id, prop);
    else
        SetString(id, prop, text);
}

void ChartElementStore::SetBinary(int32_t id, int32_t prop, const void* data, int32_t length) {
    if (KQInterface* store = GetInterface())
        store->SetBinary(id, prop, data, length);
}

void ChartElementStore::RemoveProperty(int32_t id, int32_t prop) {
    if (KQInterface* store = GetInterface())
        store->RemoveProperty(id, prop);
}

void ChartElementStore::SetPoint(int32_t id, const ChartPoint& point) {
    SetInt(id, ChartProperty::MarginX, ClampCoordinate(point.x));
    SetInt(id, ChartProperty::MarginY, ClampCoordinate(point.y));
}

// Written as it will be read back: a layout beyond the coordinate range loads as it saved.
void ChartElementStore::SetRect(int32_t id, const ChartRect& rect) {
    const int32_t left = ClampCoordinate(rect.left);
    const int32_t top = ClampCoordinate(rect.top);
    SetInt(id, ChartProperty::RectLeft, left);
    SetInt(id, ChartProperty::RectTop, top);
    // Measured from the clamped left, so the right edge survives where it can: left 2000000 and
    // right 2000100 store 1048576 and 951524, which add up to 2000100 again. The 64-bit difference
    // matters for a right of 2147483647 with left at -1048576, which gives 2148532223, more than
    // 32 bits hold.
    SetInt(id, ChartProperty::RectWidth, ClampCoordinate(static_cast<int64_t>(rect.right) - left));
    SetInt(id, ChartProperty::RectHeight, ClampCoordinate(static_cast<int64_t>(rect.bottom) - top));
}

bool ChartElementStore::StorePen(int32_t id, const ChartPen& pen) {
    // The properties are removed, not just skipped, so that no values from an earlier pen stay in
    // the element.
    if (!pen.created) {
        RemoveProperty(id, ChartProperty::PenColor);
        RemoveProperty(id, ChartProperty::PenWidth);
        RemoveProperty(id, ChartProperty::PenStyle);
        return true;
    }
    // A graph entry first; any other entry of the table rather than -1, which would reload as the
    // default colour and save differently the next time.
    const ChartColorTable& table = ChartColorTable::Current();
    // If several entries have the same colour, the first match in the graph range wins, so the
    // stored index can differ from the one that was loaded.
    int32_t index = table.FindColor(pen.color, ChartColorIndex::FirstGraph, ChartColorIndex::LastGraph);
    if (index < 0)
        index = table.FindColor(pen.color, ChartColorIndex::First, ChartColorIndex::Last);
    SetInt(id, ChartProperty::PenColor, index);
    SetInt(id, ChartProperty::PenWidth, pen.width);
    SetInt(id, ChartProperty::PenStyle, pen.style);
    return true;
}

} // namespace TheTovrik

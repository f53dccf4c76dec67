#include "fields/FieldList.h"
#include "fields/BaseField.h"
#include "fields/FieldFilterGeneral.h"
#include "fields/FieldFilterUnion.h"
#include "fields/FieldListContainer.h"
#include "fields/FieldSelection.h"
#include "fields/FieldTypeCodes.h"
#include "fields/FieldTypeFilter.h"
#include "interface/InterfaceLoader.h"
#include "platform/gui/ColorManager.h"
#include "platform/gui/DC.h"
#include "platform/gui/FontManager.h"
#include "platform/gui/Region.h"
#include "platform/gui/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace TheTovrik {

using platform::DC;
using platform::POINT;
using platform::RECT;

namespace {

constexpr int kLogicalExtent = 1000;
// Logical units around a paint's clip box within which a field is still drawn.
constexpr int kPaintMargin = 8;

// One side of a field moved out by the margin; a field at the edge of the coordinate range keeps
// that edge.
int Widened(int side, int by) {
    return static_cast<int>(std::clamp<int64_t>(int64_t{side} + by, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
}

// A field's rectangle (a line's may be empty or inverted) with the paint margin around it.
RECT Around(const RECT& field) {
    return RECT{Widened(std::min(field.left, field.right), -kPaintMargin),
                Widened(std::min(field.top, field.bottom), -kPaintMargin),
                Widened(std::max(field.left, field.right), kPaintMargin),
                Widened(std::max(field.top, field.bottom), kPaintMargin)};
}

// Whether a field's rectangle (a line's may be empty or inverted) meets the box.
bool Meets(const RECT& field, const RECT& box) {
    const int left = std::min(field.left, field.right);
    const int right = std::max(field.left, field.right);
    const int top = std::min(field.top, field.bottom);
    const int bottom = std::max(field.top, field.bottom);
    return left <= box.right && right >= box.left && top <= box.bottom && bottom >= box.top;
}

// The rectangles of the DC's clip in logical units, each widened by what mapping back rounds:
// a few compares against them rule out most fields, where mapping every field to the device
// would cost more than drawing the few that remain. An update of fields far apart has a clip of
// a few small rectangles whose bounding box spans most of the screen.
std::vector<RECT> ClipParts(const DC& dc) {
    const RECT pixels = dc.DPtoLP(RECT{0, 0, 2, 2});
    const int dx = std::abs(pixels.right - pixels.left) + 1;
    const int dy = std::abs(pixels.bottom - pixels.top) + 1;
    std::vector<RECT> parts = dc.GetClipRects();
    for (RECT& part : parts)
        part = RECT{part.left - dx, part.top - dy, part.right + dx, part.bottom + dy};
    return parts;
}

// The box around the parts first: a clip of many rectangles (fields whose flash ends at once) is
// not searched for every field far from all of them.
bool MeetsAny(const RECT& field, const std::vector<RECT>& parts, const RECT& box) {
    return Meets(field, box) &&
           std::any_of(parts.begin(), parts.end(), [&](const RECT& part) { return Meets(field, part); });
}

RECT BoxAround(const std::vector<RECT>& parts) {
    if (parts.empty())
        return RECT{0, 0, -1, -1};
    RECT box = parts.front();
    for (const RECT& part : parts)
        box = RECT{std::min(box.left, part.left), std::min(box.top, part.top),
                   std::max(box.right, part.right), std::max(box.bottom, part.bottom)};
    return box;
}

// What a press may still hit outside the press filter: visible fields other than frames,
// captions and bitmaps.
const FieldFilter* PressFallbackFilter() {
    static const std::unique_ptr<FieldFilterUnion> filter = [] {
        auto made = std::make_unique<FieldFilterUnion>();
        auto visible = std::make_unique<FieldFilterGeneral>();
        visible->GetPrototype().SetVisible(true);
        made->AddFilter(std::move(visible));
        auto types = std::make_unique<FieldTypeFilter>();
        for (int32_t type : {FT_FRAME, FT_RAISEDFRAME, FT_DROPPEDFRAME, FT_CAPTION, FT_BITMAP})
            types->AddType(type);
        made->AddFilter(std::move(types));
        return made;
    }();
    return filter.get();
}

int SchemeIndex(int first, int n) {
    return first + n % FieldList::kSchemeCount;
}

bool UsesImageTypeColors() {
    return ColorManager::Instance().GetPrintMode() != 0;
}

} // namespace

FieldList::FieldList(int32_t listId)
    : listId_(listId), root_(std::make_unique<BaseField>(0, nullptr, FT_LISTROOT)) {}

FieldList::FieldList(const FieldList& other)
    : platform::GuardedTarget(), listId_(other.listId_), root_(other.root_->Clone()), redraw_(other.redraw_),
      lastFocusId_(other.lastFocusId_), zoom_(other.zoom_), origin_(other.origin_),
      applyingUpdate_(other.applyingUpdate_) {
    // Each image keeps lists of its own: a server's new items or captions for one image must not
    // reach the other images of the screen nor the cached list that later images start from.
    // Fields of this list that shared a mapping share its one copy; global mappings stay shared.
    stringMappings_.Assign(other.stringMappings_);
    for (const BaseField* field : other.fields_) {
        std::unique_ptr<BaseField> clone = field->Clone();
        clone->SetHighlighted(false, nullptr);
        clone->SetFocusMark(false, nullptr);
        // A list may hold two fields under one id; the copy keeps both at their places, so that
        // whatever is copied by position lands on the right field.
        idMap_.erase(clone->GetId());
        BaseField* moved = clone.release();
        moved->SetFieldList(this, -1);
        moved->GetChangeFlags().Clear();
    }
    // The id finds the clone of the field it finds in the source.
    for (size_t i = 0; i < fields_.size(); ++i)
        if (other.FindField(other.fields_[i]->GetId()) == other.fields_[i])
            idMap_[fields_[i]->GetId()] = fields_[i];
}

FieldList::~FieldList() {
    // An editor open on one of these fields keeps it as its host: it must not outlive it.
    if (platform::Window* widget = widgetWindow_.Get()) {
        widgetWindow_.Reset();
        pressedField_ = nullptr;
        widget->SendMessage(platform::WM_CLOSE);
    }
    for (BaseField* field : fields_)
        delete field;
}

void FieldList::SetListId(int32_t id) {
    if (id == listId_)
        return;
    listId_ = id;
    if (BaseField::IsDefaultColor(root_->GetTitleForeColor()) ||
        BaseField::IsDefaultColor(root_->GetTitleBackColor()))
        InvalidateRect(nullptr);
}

bool FieldList::InsertField(BaseField* field, int index) {
    if (index < 0 || index >= GetFieldCount())
        fields_.push_back(field);
    else
        fields_.insert(fields_.begin() + index, field);
    idMap_[field->GetId()] = field;
    return true;
}

bool FieldList::RemoveField(BaseField* field) {
    const int index = IndexOf(field);
    if (index < 0)
        return false;
    fields_.erase(fields_.begin() + index);
    // Another field registered later under the same id keeps its entry.
    const auto entry = idMap_.find(field->GetId());
    if (entry != idMap_.end() && entry->second == field)
        idMap_.erase(entry);
    if (field == pressedField_) {
        field->Invalidate();
        pressedField_ = nullptr;
        // The editor it opened keeps it as its host and must not outlive it.
        if (platform::Window* widget = widgetWindow_.Get()) {
            widgetWindow_.Reset();
            widget->SendMessage(platform::WM_CLOSE);
        }
    }
    // A removed focus field gives up the mark; the next Tab starts from the first field.
    if (field == focusField_) {
        field->SetFocusMark(false, nullptr);
        focusField_ = nullptr;
    }
    return true;
}

bool FieldList::RemoveFieldById(int32_t id) {
    BaseField* field = FindField(id);
    return field && RemoveField(field);
}

bool FieldList::ChangeFieldId(int32_t oldId, int32_t newId) {
    const auto old = idMap_.find(oldId);
    if (old == idMap_.end() || idMap_.count(newId) != 0)
        return false;
    BaseField* field = old->second;
    idMap_.erase(old);
    idMap_[newId] = field;
    return true;
}

BaseField* FieldList::FindField(int32_t id) const {
    const auto entry = idMap_.find(id);
    return entry == idMap_.end() ? nullptr : entry->second;
}

BaseField* FieldList::GetFieldAt(int index) const {
    return index >= 0 && index < GetFieldCount() ? fields_[index] : nullptr;
}

int FieldList::GetFieldCount(const FieldFilter* filter) const {
    if (!filter)
        return static_cast<int>(fields_.size());
    return static_cast<int>(std::count_if(fields_.begin(), fields_.end(),
                                          [filter](const BaseField* f) { return filter->Accept(*f); }));
}

int FieldList::IndexOf(const BaseField* field) const {
    const auto it = std::find(fields_.begin(), fields_.end(), field);
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

bool FieldList::Accepts(const FieldFilter* filter, const BaseField& field) {
    return !filter || filter->Accept(field);
}

void FieldList::Repaint(BaseField* field) {
    field->Invalidate();
}

void FieldList::Exchange(int first, int second) {
    std::swap(fields_[first], fields_[second]);
    Repaint(fields_[first]);
    Repaint(fields_[second]);
}

bool FieldList::BringToFront(BaseField* field) {
    const int index = IndexOf(field);
    const int last = GetFieldCount() - 1;
    if (index < 0 || index == last)
        return false;
    std::rotate(fields_.begin() + index, fields_.begin() + index + 1, fields_.end());
    for (int i = index; i <= last; ++i)
        Repaint(fields_[i]);
    return true;
}

bool FieldList::SendToBack(BaseField* field) {
    const int index = IndexOf(field);
    if (index <= 0)
        return false;
    std::rotate(fields_.begin(), fields_.begin() + index, fields_.begin() + index + 1);
    for (int i = 0; i <= index; ++i)
        Repaint(fields_[i]);
    return true;
}

bool FieldList::BringForward(BaseField* field) {
    const int index = IndexOf(field);
    if (index < 0 || index == GetFieldCount() - 1)
        return false;
    Exchange(index, index + 1);
    return true;
}

bool FieldList::SendBackward(BaseField* field) {
    const int index = IndexOf(field);
    if (index <= 0)
        return false;
    Exchange(index - 1, index);
    return true;
}

bool FieldList::PlaceAfter(BaseField* field, BaseField* other) {
    const int index = IndexOf(field);
    const int otherIndex = IndexOf(other);
    if (index < 0 || otherIndex < 0)
        return false;
    if (otherIndex == GetFieldCount() - 1)
        return BringToFront(field);
    // An exchange, not a shift: the field that stood after the other takes the field's place.
    if (otherIndex + 1 != index)
        Exchange(index, otherIndex + 1);
    return true;
}

void FieldList::ClearChangeFlags() {
    root_->GetChangeFlags().Clear();
    for (BaseField* field : fields_)
        field->GetChangeFlags().Clear();
}

void FieldList::CopyChangeFlagsFrom(const FieldList& other) {
    root_->GetChangeFlags() = other.root_->GetChangeFlags();
    const size_t count = std::min(fields_.size(), other.fields_.size());
    for (size_t i = 0; i < count; ++i)
        fields_[i]->GetChangeFlags() = other.fields_[i]->GetChangeFlags();
}

const std::string& FieldList::GetTitle() const {
    return root_->GetTitle();
}

int32_t FieldList::GetForeColor() const {
    const int32_t color = root_->GetForeColor();
    return BaseField::IsDefaultColor(color) ? kColorNormal : color;
}

int32_t FieldList::GetBackColor() const {
    const int32_t color = root_->GetBackColor();
    return BaseField::IsDefaultColor(color) ? kColorDataBackground : color;
}

namespace {

// A list default changed through the root repaints the whole list.
template <class Setter> bool SetDefault(FieldList& list, Setter set) {
    const bool changed = set(list.GetRootField());
    if (changed)
        list.InvalidateRect(nullptr);
    return changed;
}

} // namespace

bool FieldList::SetForeColor(int32_t index) {
    return SetDefault(*this, [index](BaseField& root) { return root.SetForeColor(index); });
}

bool FieldList::SetBackColor(int32_t index) {
    return SetDefault(*this, [index](BaseField& root) { return root.SetBackColor(index); });
}

bool FieldList::SetTitle(const char* title) {
    return SetDefault(*this, [title](BaseField& root) { return root.SetTitle(title); });
}

bool FieldList::SetFontName(const char* name) {
    return SetDefault(*this, [name](BaseField& root) { return root.SetFontName(name); });
}

bool FieldList::SetFontSize(int size) {
    return SetDefault(*this, [size](BaseField& root) { return root.SetFontSize(size); });
}

bool FieldList::SetFontStyle(int32_t style) {
    return SetDefault(*this, [style](BaseField& root) { return root.SetFontStyle(style); });
}

bool FieldList::SetFontType(int type) {
    return SetDefault(*this, [type](BaseField& root) { return root.SetFontType(type); });
}

bool FieldList::SetBackgroundColorIndex(int index) {
    if (!SetDefault(*this, [index](BaseField& root) { return root.SetTitleBackColor(index); }))
        return false;
    // Controls that paint their own background keep the colour they were given until told.
    for (BaseField* field : fields_)
        field->OnListBackgroundChanged();
    return true;
}

bool FieldList::SetForegroundColorIndex(int index) {
    return SetDefault(*this, [index](BaseField& root) { return root.SetTitleForeColor(index); });
}

const std::string& FieldList::GetFontName() const {
    return root_->GetFontName();
}

int FieldList::GetFontSize() const {
    return root_->GetFontSize();
}

int32_t FieldList::GetFontStyle() const {
    return root_->GetFontStyle();
}

int FieldList::GetFontType() const {
    return root_->GetFontType();
}

int FieldList::GetBackgroundColorIndex() const {
    if (!UsesImageTypeColors() || root_->GetImageType() == -1) {
        const int32_t scheme = root_->GetTitleBackColor();
        if (scheme >= kFirstBackgroundScheme && scheme < kFirstBackgroundScheme + kSchemeCount)
            return scheme;
        return SchemeIndex(kFirstBackgroundScheme, listId_);
    }
    return SchemeIndex(kFirstBackgroundScheme, root_->GetImageType());
}

int FieldList::GetForegroundColorIndex() const {
    if (!UsesImageTypeColors() || root_->GetImageType() == -1) {
        const int32_t scheme = root_->GetTitleForeColor();
        if (scheme >= kFirstForegroundScheme && scheme < kFirstForegroundScheme + kSchemeCount)
            return scheme;
        return SchemeIndex(kFirstForegroundScheme, listId_);
    }
    return SchemeIndex(kFirstForegroundScheme, root_->GetImageType());
}

platform::SIZE FieldList::GetExtent() const {
    const int rootWidth = root_->GetWidth();
    const int rootHeight = root_->GetHeight();
    if (rootWidth >= 1 && rootHeight >= 1)
        return {rootWidth, rootHeight};
    RECT box{};
    bool any = false;
    // The far edges of the fields that start inside the window.
    int insideRight = 0;
    int insideBottom = 0;
    for (const BaseField* field : fields_) {
        if (!field->IsVisible() || field->GetWidth() <= 0 || field->GetHeight() <= 0)
            continue;
        const RECT& r = field->GetRect();
        if (r.left >= 0)
            insideRight = std::max(insideRight, r.right);
        if (r.top >= 0)
            insideBottom = std::max(insideBottom, r.bottom);
        if (!any) {
            box = r;
            any = true;
        } else {
            box = RECT{std::min(box.left, r.left), std::min(box.top, r.top), std::max(box.right, r.right),
                       std::max(box.bottom, r.bottom)};
        }
    }
    // The margin left of and above the fields is repeated right of and below them. A picture
    // bleeding off the left and top edges bleeds off the right and bottom ones alike, but never
    // takes a field that starts inside the window with it.
    return {rootWidth != 0 ? rootWidth : std::max(box.left + box.right, insideRight),
            rootHeight != 0 ? rootHeight : std::max(box.top + box.bottom, insideBottom)};
}

int FieldList::RoundToInt(double value) {
    // A zoomed edge far out, or a zoom from a damaged placement, saturates: half the int range
    // leaves room for the scroll origin added to it.
    constexpr double kLimit = std::numeric_limits<int>::max() / 2;
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp(value >= 0 ? value + 0.5 : value - 0.5, -kLimit, kLimit));
}

void FieldList::MoveControls() {
    for (BaseField* field : fields_) {
        if (!field->HasControl())
            continue;
        const RECT& r = field->GetRect();
        if (zoom_ != 1.0)
            field->MoveControl(RoundToInt(r.left * zoom_), RoundToInt(r.top * zoom_),
                               RoundToInt(r.right * zoom_), RoundToInt(r.bottom * zoom_));
        else
            field->MoveControl(r.left, r.top, r.right, r.bottom);
    }
}

bool FieldList::SetZoom(double zoom) {
    if (zoom == zoom_)
        return false;
    zoom_ = zoom;
    MoveControls();
    return true;
}

bool FieldList::SetScrollOffset(int x, int y) {
    if (origin_.x == x && origin_.y == y)
        return false;
    origin_ = POINT{x, y};
    for (BaseField* field : fields_) {
        if (!field->HasControl())
            continue;
        const RECT& r = field->GetRect();
        field->MoveControl(r.left + x, r.top + y, r.right + x, r.bottom + y);
    }
    return true;
}

POINT FieldList::DeviceToLogicalPoint(POINT point) const {
    POINT p{point.x - origin_.x, point.y - origin_.y};
    if (zoom_ != 1.0)
        p = POINT{RoundToInt(p.x / zoom_), RoundToInt(p.y / zoom_)};
    return p;
}

RECT FieldList::DeviceToLogicalRect(const RECT& rect) const {
    const POINT topLeft = DeviceToLogicalPoint(POINT{rect.left, rect.top});
    const POINT bottomRight = DeviceToLogicalPoint(POINT{rect.right, rect.bottom});
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

RECT FieldList::LogicalToDeviceRect(const RECT& rect) const {
    RECT r = rect;
    if (zoom_ != 1.0)
        r = RECT{RoundToInt(r.left * zoom_), RoundToInt(r.top * zoom_), RoundToInt(r.right * zoom_),
                 RoundToInt(r.bottom * zoom_)};
    return RECT{r.left + origin_.x, r.top + origin_.y, r.right + origin_.x, r.bottom + origin_.y};
}

platform::SIZE FieldList::ScaleToDevice(platform::SIZE size) const {
    if (zoom_ == 1.0)
        return size;
    return {RoundToInt(size.cx * zoom_), RoundToInt(size.cy * zoom_)};
}

void FieldList::SetContainer(FieldListContainer* container) {
    if (FieldListContainer* old = GetContainer())
        old->InvalidateArea(nullptr);
    container_ = container;
    containerWindow_.Reset(container ? container->GetContainerWnd() : nullptr);
    if (container_)
        container_->InvalidateArea(nullptr);
}

FieldListContainer* FieldList::GetContainer() const {
    // A container that went without letting go of the list is no container.
    return containerWindow_.Expired() ? nullptr : container_;
}

platform::Window* FieldList::GetWindow() const {
    return GetContainer() ? GetContainer()->GetContainerWnd() : nullptr;
}

std::unique_ptr<DC> FieldList::GetDC() {
    if (!GetContainer())
        return nullptr;
    std::unique_ptr<DC> dc = GetContainer()->CreateClientDC();
    if (dc)
        PrepareDC(*dc);
    return dc;
}

void FieldList::ReleaseDC(std::unique_ptr<DC> dc) {
    if (GetContainer() && dc)
        GetContainer()->ReleaseClientDC(std::move(dc));
}

void FieldList::PrepareDC(DC& dc) const {
    if (!dc.IsPrinting()) {
        dc.SetMapMode(platform::MM_ANISOTROPIC);
        dc.SetWindowExt(kLogicalExtent, kLogicalExtent);
        const platform::SIZE viewport = ScaleToDevice({kLogicalExtent, kLogicalExtent});
        dc.SetViewportExt(viewport.cx, viewport.cy);
        const POINT origin = DeviceToLogicalPoint(POINT{0, 0});
        dc.SetWindowOrg(origin.x, origin.y);
    }
    dc.SetTextAlign(platform::TA_LEFT | platform::TA_TOP);
}

void FieldList::InvalidateRect(const RECT* logicalRect) {
    if (!redraw_ || !GetContainer())
        return;
    if (!logicalRect) {
        GetContainer()->InvalidateArea(nullptr);
        return;
    }
    const RECT device = LogicalToDeviceRect(*logicalRect);
    GetContainer()->InvalidateArea(&device);
}

bool FieldList::SetRedraw(bool redraw) {
    return std::exchange(redraw_, redraw);
}

InterfaceLoader* FieldList::GetInterfaceLoader() {
    if (GetContainer())
        if (InterfaceLoader* loader = GetContainer()->GetInterfaceLoader())
            return loader;
    static InterfaceLoader defaultLoader(InterfaceSource::Resources, -1);
    return &defaultLoader;
}

void FieldList::SelectColors(DC& dc) {
    ColorManager::Instance().SelectPalette(dc);
    if (!dc.IsPrinting() || !dc.IsMonochrome())
        return;
    SetForeColor(kColorMonochromePrintBlack);
    SetBackColor(kColorMonochromePrintWhite);
    SetForegroundColorIndex(kColorMonochromePrintBlack);
    SetBackgroundColorIndex(kColorMonochromePrintWhite);
}

FontSelection FieldList::SelectListFont(DC& dc) const {
    if (dc.IsPrinting())
        return {};
    FontSelection selection;
    selection.acquired =
        FontManager::Instance().AcquireFont(GetFontName(), GetFontSize(), GetFontStyle(), GetFontType());
    if (selection.acquired)
        selection.previous = dc.SelectFont(*selection.acquired);
    return selection;
}

void FieldList::RestoreFont(DC& dc, const FontSelection& selection) {
    BaseField::RestoreFont(dc, selection);
}

void FieldList::PaintBackground(DC& dc, const RECT* rect) {
    PrepareDC(dc);
    SelectColors(dc);
    RECT area;
    if (rect) {
        area = *rect;
    } else {
        const RECT clip = dc.GetClipBox();
        area = RECT{clip.left - 1, clip.top - 1, clip.right + 1, clip.bottom + 1};
    }
    // Opaque fields paint their own background; leaving them out avoids flicker under charts.
    // Taking away what lies outside the area, or outside the clip, leaves what is filled as it is.
    const std::vector<RECT> parts = rect ? std::vector<RECT>{area} : ClipParts(dc);
    const RECT box = BoxAround(parts);
    platform::Region region(area);
    bool hasRegion = false;
    for (BaseField* field : fields_) {
        RECT opaque;
        if (!field->IsVisible() || !field->GetOpaqueRect(dc, opaque))
            continue;
        hasRegion = true;
        if (!MeetsAny(opaque, parts, box))
            continue;
        platform::Region rest;
        rest.CombineRgn(region, platform::Region(opaque), platform::RGN_DIFF);
        region = rest;
    }
    ColorManager::Instance().SetBkColor(dc, GetBackgroundColorIndex());
    if (hasRegion)
        dc.FillRgn(region, platform::Brush(dc.GetBkColor()));
    else
        dc.ExtTextOut(area.left, area.top, platform::ETO_OPAQUE, &area, {});
}

void FieldList::Paint(DC& dc) {
    PrepareDC(dc);
    const int32_t fore = root_->GetForeColor();
    const int32_t back = root_->GetBackColor();
    const int32_t foreground = root_->GetTitleForeColor();
    const int32_t background = root_->GetTitleBackColor();
    SelectColors(dc);
    const FontSelection font = SelectListFont(dc);
    // A paint draws the fields its clip region meets, not the whole screen; the margin keeps a
    // frame or mark drawn just outside a field's rectangle. A printed page takes every field.
    const bool culled = !dc.IsPrinting();
    // The clip's rectangles in logical units rule most fields out with a few compares; the clip
    // region itself decides the rest.
    const std::vector<RECT> parts = culled ? ClipParts(dc) : std::vector<RECT>();
    const RECT box = BoxAround(parts);
    for (BaseField* field : fields_) {
        if (!field->IsVisible())
            continue;
        if (culled) {
            const RECT around = Around(field->GetRect());
            if (!MeetsAny(around, parts, box) || !dc.RectVisible(around))
                continue;
        }
        field->Paint(dc);
    }
    RestoreFont(dc, font);
    SetForeColor(fore);
    SetBackColor(back);
    SetForegroundColorIndex(foreground);
    SetBackgroundColorIndex(background);
}

BaseField* FieldList::HitTest(POINT devicePoint, const FieldFilter* filter) const {
    const POINT point = DeviceToLogicalPoint(devicePoint);
    for (auto it = fields_.rbegin(); it != fields_.rend(); ++it)
        if (Accepts(filter, **it) && (*it)->GetRect().Contains(point))
            return *it;
    return nullptr;
}

std::unique_ptr<FieldSelection> FieldList::GetFieldsAtPoint(POINT devicePoint,
                                                            const FieldFilter* filter) const {
    const POINT point = DeviceToLogicalPoint(devicePoint);
    auto selection = std::make_unique<FieldSelection>();
    for (BaseField* field : fields_)
        if (Accepts(filter, *field) && field->GetRect().Contains(point))
            selection->Add(field);
    return selection->GetCount() ? std::move(selection) : nullptr;
}

std::unique_ptr<FieldSelection> FieldList::GetFieldsInRect(const RECT& deviceRect, bool inside,
                                                           const FieldFilter* filter) const {
    const RECT area = DeviceToLogicalRect(deviceRect);
    auto selection = std::make_unique<FieldSelection>();
    for (BaseField* field : fields_) {
        if (!Accepts(filter, *field))
            continue;
        const RECT& r = field->GetRect();
        const bool taken =
            inside
                ? r.left >= area.left && r.top >= area.top && r.right <= area.right && r.bottom <= area.bottom
                : r.left < area.right && r.right > area.left && r.top < area.bottom && r.bottom > area.top;
        if (taken)
            selection->Add(field);
    }
    return selection->GetCount() ? std::move(selection) : nullptr;
}

int FieldList::SortSelection(FieldSelection& selection) const {
    selection.DropGone();
    if (selection.IsInListOrder())
        return 0;
    int slot = 0;
    for (const BaseField* field : fields_) {
        const int index = selection.IndexOf(field);
        if (index < 0)
            continue;
        if (index != slot)
            selection.Swap(index, slot);
        ++slot;
    }
    selection.SetInListOrder(true);
    return selection.GetCount() - slot;
}

int FieldList::FieldGeometryCompare(const BaseField* first, const BaseField* second) const {
    auto compare = [](int a, int b) { return a < b ? -1 : a > b ? 1 : 0; };
    if (int c = compare(first->GetTop(), second->GetTop()))
        return c;
    if (int c = compare(first->GetLeft(), second->GetLeft()))
        return c;
    return compare(IndexOf(first), IndexOf(second));
}

void FieldList::Highlight(BaseField* field, bool on) {
    std::unique_ptr<DC> dc = GetDC();
    field->SetHighlighted(on, dc.get());
    ReleaseDC(std::move(dc));
}

bool FieldList::IsUnderMouse(BaseField* field, POINT point) const {
    return HitTest(point, pressFilter_) == field || HitTest(point, PressFallbackFilter()) == field;
}

void FieldList::OnMouseDown(platform::UINT, int x, int y, const FieldFilter* filter) {
    if (!GetContainer())
        return;
    ForgetVanishedWidget();
    if (widgetWindow_)
        EndActiveWidgetForPress();
    const POINT point{x, y};
    pressFilter_ = filter ? filter : GetDefaultFocusFilter();
    GetContainer()->CaptureMouse();
    pressedField_ = HitTest(point, pressFilter_);
    if (!pressedField_) {
        // A value field that captures clicks can be pressed while disabled.
        BaseField* field = HitTest(point, PressFallbackFilter());
        if (field && IsPlainValueField(field->GetType()) && field->GetClickCapture())
            pressedField_ = field;
    }
    if (pressedField_)
        Highlight(pressedField_, true);
}

void FieldList::OnMouseMove(platform::UINT, int x, int y) {
    if (!GetContainer() || !GetContainer()->HasMouseCapture())
        return;
    const POINT point{x, y};
    BaseField* hit = HitTest(point, pressFilter_);
    std::unique_ptr<DC> dc = GetDC();
    if (hit && hit == pressedField_) {
        if (dc)
            pressedField_->OnMouseMove(*dc, point);
    } else {
        if (pressedField_)
            pressedField_->SetHighlighted(false, dc.get());
        pressedField_ = hit;
        if (pressedField_)
            pressedField_->SetHighlighted(true, dc.get());
    }
    ReleaseDC(std::move(dc));
}

BaseField* FieldList::OnMouseUp(platform::UINT, int x, int y, bool click) {
    if (GetContainer() && GetContainer()->HasMouseCapture())
        GetContainer()->ReleaseMouse();
    BaseField* pressed = pressedField_;
    if (!pressed || !GetContainer()) {
        pressFilter_ = nullptr;
        return nullptr;
    }
    BaseField* result = nullptr;
    if (IsUnderMouse(pressed, POINT{x, y})) {
        // No painter of the window is held across the click: its handler may run anything, down
        // to ending the window and the surface the painter draws on.
        std::unique_ptr<DC> dc = GetDC();
        pressed->SetHighlighted(false, dc.get());
        ReleaseDC(std::move(dc));
        if (click) {
            pressed->Click();
            if (!widgetWindow_)
                CloseActiveWidget(true);
        } else {
            CloseActiveWidget(false);
        }
        // Still pressed only when the click left a popup editor open.
        if (focusMode_)
            SetFocusField(pressedField_);
        result = pressed;
    } else {
        CloseActiveWidget(false);
    }
    pressFilter_ = nullptr;
    return result;
}

bool FieldList::OnDoubleClick(platform::UINT, int, int) {
    if (GetContainer() && GetContainer()->HasMouseCapture())
        GetContainer()->ReleaseMouse();
    return pressedField_ ? pressedField_->OnRelease() : false;
}

bool FieldList::ActivateField(BaseField* field) {
    ForgetVanishedWidget();
    if (!field || (GetContainer() && GetContainer()->HasMouseCapture()) || widgetWindow_ || pressedField_)
        return false;
    pressedField_ = field;
    Highlight(field, true);
    field->Click();
    if (!widgetWindow_)
        CloseActiveWidget(true);
    return true;
}

void FieldList::SetActiveWidget(platform::Window* widget) {
    widgetWindow_.Reset(widget);
}

platform::Window* FieldList::ReleaseActiveWidget(bool takeValue) {
    if (GetContainer() && GetContainer()->IsLocked())
        takeValue = false;
    // The editor is closing: the list forgets it even without a pressed field, so that no pointer
    // to it outlives its window.
    platform::Window* widget = widgetWindow_.Get();
    if (!pressedField_) {
        widgetWindow_.Reset();
        return widget;
    }
    if (takeValue)
        pressedField_->AcceptWidgetValue(widget);
    widgetWindow_.Reset();
    if (pressedField_) {
        Highlight(pressedField_, false);
        pressedField_ = nullptr;
    }
    return widget;
}

void FieldList::ForgetVanishedWidget() {
    // An editor destroyed without being released leaves its press behind.
    if (!widgetWindow_.Expired())
        return;
    widgetWindow_.Reset();
    if (pressedField_) {
        Highlight(pressedField_, false);
        pressedField_ = nullptr;
    }
}

void FieldList::EndActiveWidgetForPress() {
    // The press took the focus from the open editor, but the toolkit may tell the editor only
    // after the press has opened the next one: the editor ends here as losing the focus ends it,
    // before the press chooses its field.
    platform::Window* widget = widgetWindow_.Get();
    platform::Window* screen = GetContainer() ? GetContainer()->GetContainerWnd() : nullptr;
    widget->SendMessage(platform::WM_KILLFOCUS, screen ? screen->GetSafeHwnd() : 0);
    // One with an editor of its own open stays open on a focus loss.
    if (widgetWindow_.Get() == widget)
        CloseActiveWidget(false);
}

void FieldList::CloseActiveWidget(bool takeValue) {
    if (platform::Window* widget = ReleaseActiveWidget(takeValue))
        widget->SendMessage(platform::WM_CLOSE);
}

void FieldList::NotifyContainer() {
    if (GetContainer())
        GetContainer()->OnFieldEvent(pressedField_);
}

bool FieldList::NotifyButtonAction() {
    return GetContainer() ? GetContainer()->OnFieldButton(pressedField_) : true;
}

} // namespace TheTovrik

#pragma once

#include "platform/gui/GuiTypes.h"

#include <cstdint>
#include <string>

namespace TheTovrik {

namespace platform {
class Window;
} // namespace platform

class BaseField;
class FieldFilter;
class FieldList;
class FieldListContainer;
class InterfaceLoader;

// The field list a field belongs to, as the field sees it: its place in the list, the list's
// defaults it paints with, and the list's window and container for its editors. FieldList
// implements it, so a field calls nothing else of its list.
class FieldOwner {
public:
    // Colour-table entries of the list defaults and schemes.
    static constexpr int kColorNormal = 51;
    static constexpr int kColorDataBackground = 43;
    static constexpr int kColorMonochromePrintBlack = 21;
    static constexpr int kColorMonochromePrintWhite = 22;
    static constexpr int kFirstBackgroundScheme = 71;
    static constexpr int kFirstForegroundScheme = 79;
    static constexpr int kSchemeCount = 8;

    virtual ~FieldOwner() = default;

    // The list itself, which a field only hands on to its users (BaseField::GetFieldList).
    virtual FieldList* AsFieldList() = 0;

    virtual bool InsertField(BaseField* field, int index) = 0;
    virtual bool RemoveField(BaseField* field) = 0;
    virtual bool ChangeFieldId(int32_t oldId, int32_t newId) = 0;
    virtual BaseField* FindField(int32_t id) const = 0;
    virtual int GetFieldCount(const FieldFilter* filter) const = 0;
    virtual int IndexOf(const BaseField* field) const = 0;

    virtual int32_t GetForeColor() const = 0;
    virtual int32_t GetBackColor() const = 0;
    virtual int GetBackgroundColorIndex() const = 0;
    virtual int GetForegroundColorIndex() const = 0;
    virtual const std::string& GetFontName() const = 0;
    virtual int GetFontSize() const = 0;
    virtual int32_t GetFontStyle() const = 0;
    virtual int GetFontType() const = 0;

    virtual double GetZoom() const = 0;
    virtual platform::POINT DeviceToLogicalPoint(platform::POINT point) const = 0;
    virtual platform::RECT LogicalToDeviceRect(const platform::RECT& rect) const = 0;

    virtual FieldListContainer* GetContainer() const = 0;
    virtual platform::Window* GetWindow() const = 0;
    virtual void InvalidateRect(const platform::RECT* logicalRect) = 0;
    virtual InterfaceLoader* GetInterfaceLoader() = 0;
    virtual bool IsApplyingUpdate() const = 0;
    virtual void SetActiveWidget(platform::Window* widget) = 0;
    virtual platform::Window* ReleaseActiveWidget(bool takeValue) = 0;
    virtual void NotifyContainer() = 0;
    virtual bool IsFocusMode() const = 0;
    virtual bool FocusAsTab(bool backward) = 0;
};

} // namespace TheTovrik

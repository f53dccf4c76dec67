#pragma once

#include "fields/ValueField.h"

#include <cstdint>
#include <memory>
#include <string>

namespace TheTovrik {

class RequestListNotify;
class StringMapping;

// A value field whose integer value is chosen from a list the server supplies and keeps up to
// date. The screen names the list by its List Data ID; every dynamic list field of the process
// naming the same id shares one list, requested from the server once, when the first field names
// it, and kept in a process-wide registry until the session ends. Value, text and popup behave
// like a list field's, without multi-selection. GUI thread only.
class DynamicListField : public ValueField {
public:
    static constexpr int F_LISTDATAID = FieldFlags::F_CUSTOM1;
    static constexpr int F_DEFAULTSTRING = FieldFlags::F_CUSTOM2;

    DynamicListField(int32_t id, FieldList* list);
    // Leaves the registry: no list change reaches it afterwards.
    ~DynamicListField() override;

    // The copy names the same list but is not re-formatted by its changes.
    std::unique_ptr<BaseField> Clone() const override;
    int32_t GetValueType() const override { return kValueInteger; }
    void FormatText() override;
    void Click() override;
    void AcceptWidgetValue(platform::Window* widget) override;

    virtual bool SelectIndex(int row);
    virtual bool SetDefaultString(const char* text);

    int32_t GetListDataId() const { return listDataId_; }
    // A new id registers the field for that list (and leaves the previous one's) and, for the
    // first field naming it, asks the provider for the list.
    bool SetListDataId(int32_t id);
    const std::string& GetDefaultString() const { return defaultString_; }
    // Null while the registry has no entry for the field's id.
    StringMapping* GetDynamicList() const;

    // The provider of the server's lists; null stops requests.
    static void SetListProvider(RequestListNotify* provider);
    // Forgets every list; the fields keep their ids but find no list.
    static void ClearRegistry();
    // Re-formats and repaints the fields registered for the list.
    static void RefreshList(int32_t listDataId);

protected:
    DynamicListField(const DynamicListField& other);

private:
    int32_t listDataId_ = 0;
    std::string defaultString_;
};

} // namespace TheTovrik

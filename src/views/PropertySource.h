#pragma once

#include <cstdint>
#include <string>

namespace TheTovrik {

class StringMapping;

// A document's additional supplier of designer properties beside the fields' own property peers:
// an indexed set of entries, each of which may apply to some fields of the screen (field id 0 is
// the screen itself). GUI thread only.
class PropertySource {
public:
    struct Entry {
        std::string name;
        int bit = -1;
        int kind = -1;
        // Null when the entry has no choices.
        const StringMapping* choices = nullptr;
    };

    virtual ~PropertySource() = default;

    virtual int GetEntryCount() const = 0;
    virtual const Entry& GetEntry(int index) const = 0;
    virtual bool AppliesTo(int32_t fieldId, int index) const = 0;
    virtual std::string GetValueText(int32_t fieldId, int index) const = 0;
    virtual bool SetValueText(int32_t fieldId, int index, const std::string& text) = 0;

    // -1 when no entry has that name.
    int FindEntry(const std::string& name) const {
        for (int i = 0; i < GetEntryCount(); ++i) {
            if (GetEntry(i).name == name)
                return i;
        }
        return -1;
    }
};

} // namespace TheTovrik

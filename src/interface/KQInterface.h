#pragma once

#include "interface/InterfaceTypes.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

class IfaceDefCustom;
class InterfaceDefinition;
class KQDate;
class KQStream;

// The property store of one interface (a screen, dialog, chart, workspace or data record). A property
// is addressed by field id and property id; all values of all fields live in one buffer, which is
// also the indexed-image body of an interface file.
//
// A field's block is a run of entries, each a 32-bit property id followed by the value (fixed-size
// types) or by a 32-bit length counting itself and the data (variable-size types); the block ends with
// InterfaceEndOfProperties. The newest entry comes first.
class KQInterface {
public:
    // Points at an entry of a field's block; valid until the next change of the store.
    using PropertyCursor = const uint8_t*;

    KQInterface(int32_t kind, uint32_t number);
    KQInterface(const KQInterface& other);
    KQInterface& operator=(const KQInterface& other);
    virtual ~KQInterface();

    void CopyFrom(const KQInterface& other);
    // Empties number, header value, fields and buffer; the definition and both flags stay.
    void Clear();

    void SetDefinitionKind(int32_t kind);
    // A registered definition is shared; a custom one given here is copied, since stores own theirs.
    void SetDefinition(const InterfaceDefinition* definition);
    void SetDefinition(std::unique_ptr<IfaceDefCustom> custom);
    const InterfaceDefinition* GetDefinition() const { return definition_; }

    int32_t GetNumber() const { return number_; }
    void SetNumber(int32_t number) { number_ = number; }
    // Carried through the file header unchanged.
    int32_t GetHeaderValue() const { return headerValue_; }
    void SetHeaderValue(int16_t value) { headerValue_ = value; }

    // Files: a malformed or unreadable input gives false and an empty store, never an exception.
    bool LoadFromStream(KQStream* stream);
    // layout -1 takes the definition's default layout.
    bool SaveToStream(KQStream* stream, int32_t layout = -1);
    bool LoadFromFile(const char* path);
    bool SaveToFile(const char* path);

    bool AddField(int32_t field);
    bool HasField(int32_t field) const { return FindFieldIndex(field) >= 0; }
    int32_t HasFields() const { return fields_.empty() ? 0 : 1; }
    int32_t GetElementCount() const { return static_cast<int32_t>(fields_.size()); }
    int32_t GetElementIdAt(int32_t index) const;
    // Iterates with a 1-based cursor started at HasFields(); the cursor becomes 0 after the last field.
    int32_t NextField(int32_t* cursor) const;
    int32_t FindFieldIndex(int32_t field) const;
    int32_t FindFieldInsertPosition(int32_t field) const;

    bool GetInt(int32_t field, int32_t prop, int32_t* out) const;
    bool GetDouble(int32_t field, int32_t prop, double* out) const;
    bool GetDate(int32_t field, int32_t prop, KQDate* out) const;
    // The text points into the buffer and is valid until the next change of the store.
    bool GetString(int32_t field, int32_t prop, const char** out) const;
    bool GetBinary(int32_t field, int32_t prop, const void** data, int32_t* length) const;
    bool HasProperty(int32_t field, int32_t prop) const { return FindProperty(field, prop) >= 0; }
    int32_t GetIntOr(int32_t field, int32_t prop, int32_t defaultValue) const;
    const char* GetStringOr(int32_t field, int32_t prop, const char* defaultValue) const;
    const void* GetBinaryOr(int32_t field, int32_t prop, int32_t* length, const void* defaultData,
                            int32_t defaultLength) const;
    bool FormatPropertyText(int32_t field, int32_t prop, std::string* out) const;

    // Setters refuse (false) a field that was not added, an id whose value width differs from the
    // setter's, the end-marker id, and a buffer that cannot grow; the store is then unchanged.
    virtual bool SetInt(int32_t field, int32_t prop, int32_t value);
    virtual bool SetDouble(int32_t field, int32_t prop, double value);
    virtual bool SetDate(int32_t field, int32_t prop, const KQDate& value);
    virtual bool SetObject(int32_t field, int32_t prop, int32_t value);
    virtual bool SetFixedString(int32_t field, int32_t prop, const char* text, int32_t length);
    virtual bool SetString(int32_t field, int32_t prop, const char* text);
    virtual bool SetBinary(int32_t field, int32_t prop, const void* data, int32_t length);
    virtual void SetCompareBeforeWrite(bool compare);

    bool GetCompareBeforeWrite() const { return compareBeforeWrite_; }
    // Whether the last setter call created, resized or altered anything.
    bool IsChanged() const { return changed_; }

    bool RemoveProperty(int32_t field, int32_t prop);
    PropertyCursor GetFirstProperty(int32_t field) const;
    int32_t NextProperty(PropertyCursor* cursor) const;

    // Bytes of the buffer in use and allocated.
    int32_t GetUsedSize() const { return used_; }
    int32_t GetCapacity() const { return capacity_; }
    // Times the buffer was moved to a larger one over the store's life.
    int32_t GetGrowthCount() const { return growths_; }

private:
    static constexpr int32_t kNoBlock = -1;
    // Lengths and offsets in the property buffer are 4-byte words.
    static constexpr int32_t kWordSize = 4;

    struct FieldEntry {
        int32_t id;
        int32_t block; // offset into the buffer, kNoBlock when the field has no properties
    };

    int32_t ReadWord(int32_t offset) const {
        int32_t value;
        std::memcpy(&value, buffer_.get() + offset, sizeof value);
        return value;
    }
    void WriteWord(int32_t offset, int32_t value) {
        std::memcpy(buffer_.get() + offset, &value, sizeof value);
    }
    int32_t EntryValueSize(int32_t entry) const;
    // Offset just behind the property id of an entry, -1 when absent.
    int32_t FindProperty(int32_t field, int32_t prop) const;
    int32_t FindVariableProperty(int32_t field, int32_t prop, int32_t* length) const;
    int32_t GetPropertyStorage(int32_t field, int32_t prop, int32_t size);
    bool GrowBuffer(int32_t position, int32_t n);
    void ShrinkBuffer(int32_t position, int32_t n);
    bool Reserve(int64_t bytes);
    void ReleaseCustomDefinition();
    template <class T> bool SetFixed(int32_t field, int32_t prop, const T& value);
    bool SetVariable(int32_t field, int32_t prop, const void* data, int32_t length, bool terminate);

    void WriteIndexedImage(KQStream* stream) const;
    void WriteMemberwise(KQStream* stream) const;
    void ReadIndexedImage(KQStream* stream);
    void ReadMemberwise(KQStream* stream);
    void ValidateBlocks() const;

    int32_t number_ = 0;
    int32_t headerValue_ = 0;
    const InterfaceDefinition* definition_ = nullptr;
    std::unique_ptr<IfaceDefCustom> ownedDefinition_; // set when definition_ is custom
    std::vector<FieldEntry> fields_;
    std::unique_ptr<uint8_t[]> buffer_;
    int32_t used_ = 0;
    int32_t capacity_ = 0;
    int32_t growths_ = 0;
    mutable int32_t lastHitField_ = -1;
    mutable int32_t lastHitIndex_ = -1;
    bool compareBeforeWrite_ = false;
    bool changed_ = false;
};

} // namespace TheTovrik

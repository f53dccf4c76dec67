/*
 * Keeps the property values of fields in one packed byte buffer. The field list is sorted by id
 * and gives each field the offset of its block, a run of entries closed by an end word; an entry
 * is an id word and then a fixed-size value, or a length word and data. Setters go through
 * GetPropertyStorage, which makes room with GrowBuffer and ShrinkBuffer, and these correct the
 * offsets of other blocks. A field must be added before a property can be set on it. GetString,
 * GetBinary and the property cursor point into the buffer, so a later change can leave them stale.
 */
#include "interface/KQInterface.h"

#include "interface/IfaceDefCustom.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "util/KQDate.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>
#include <limits>
#include <new>

namespace TheTovrik {

static_assert(std::endian::native == std::endian::little,
              "the property buffer is its own little-endian file image");
static_assert(sizeof(KQDate) == 4);

namespace {

constexpr int32_t kGrowthQuantum = 128;

// Ids from 8000 up carry a length word, those of 12000 and above too because they have no type.
// The end marker 0x3FFF is kept out, since stored as an id it would cut the block short.
bool IsVariableSizeId(int32_t prop) {
    return PropertyValueSize(prop) == 0 && prop != InterfaceEndOfProperties;
}

} // namespace

KQInterface::KQInterface(int32_t kind, uint32_t number) : number_(static_cast<int32_t>(number)) {
    SetDefinitionKind(kind);
}

KQInterface::KQInterface(const KQInterface& other) {
    CopyFrom(other);
}

KQInterface& KQInterface::operator=(const KQInterface& other) {
    CopyFrom(other);
    return *this;
}

KQInterface::~KQInterface() = default;

void KQInterface::CopyFrom(const KQInterface& other) {
    if (this == &other)
        return;
    // Allocated before anything is altered, so running out of memory at this point leaves the
    // target as it was.
    std::unique_ptr<uint8_t[]> buffer;
    if (other.capacity_ > 0) {
        buffer = std::make_unique_for_overwrite<uint8_t[]>(other.capacity_);
        std::memcpy(buffer.get(), other.buffer_.get(), other.used_);
    }
    if (other.ownedDefinition_)
        SetDefinition(other.ownedDefinition_->Clone());
    else
        SetDefinition(other.definition_);
    lastHitField_ = other.lastHitField_;
    lastHitIndex_ = other.lastHitIndex_;
    compareBeforeWrite_ = other.compareBeforeWrite_;
    changed_ = other.changed_;
    number_ = other.number_;
    headerValue_ = other.headerValue_;
    fields_ = other.fields_;
    buffer_ = std::move(buffer);
    used_ = other.used_;
    capacity_ = other.capacity_;
}

void KQInterface::Clear() {
    number_ = 0;
    headerValue_ = 0;
    fields_.clear();
    buffer_.reset();
    used_ = 0;
    capacity_ = 0;
    lastHitField_ = -1;
    lastHitIndex_ = -1;
}

void KQInterface::ReleaseCustomDefinition() {
    ownedDefinition_.reset();
    definition_ = nullptr;
}

void KQInterface::SetDefinitionKind(int32_t kind) {
    ReleaseCustomDefinition();
    definition_ = GetInterfaceDefinition(kind);
}

void KQInterface::SetDefinition(const InterfaceDefinition* definition) {
    if (definition && definition->IsCustom()) {
        // Cloned before the other overload releases the old one, so the store's own custom
        // definition may be passed.
        SetDefinition(static_cast<const IfaceDefCustom*>(definition)->Clone());
        return;
    }
    ReleaseCustomDefinition();
    definition_ = definition;
}

void KQInterface::SetDefinition(std::unique_ptr<IfaceDefCustom> custom) {
    ReleaseCustomDefinition();
    ownedDefinition_ = std::move(custom);
    definition_ = ownedDefinition_.get();
}

// Adding an id that is present succeeds and keeps its properties. With ids 10 and 30, adding 20
// finds position 1, while 40 finds -1 and goes to the end; the list must stay sorted for the
// binary searches. A new field has no block until its first property is set.
bool KQInterface::AddField(int32_t field) {
    const int32_t position = FindFieldInsertPosition(field);
    if (position >= 0 && fields_[position].id == field)
        return true;
    const int32_t at = position >= 0 ? position : GetElementCount();
    fields_.insert(fields_.begin() + at, FieldEntry{field, kNoBlock});
    // Inserting shifts the later indices, so a remembered hit could go stale; it is moved to the
    // new field.
    lastHitField_ = field;
    lastHitIndex_ = at;
    return true;
}

int32_t KQInterface::GetElementIdAt(int32_t index) const {
    return index >= 0 && index < GetElementCount() ? fields_[index].id : -1;
}

// The cursor counts from 1 and 0 means done: over three fields it runs 1, 2, 3, 0, and a call with
// 0 gives -1.
int32_t KQInterface::NextField(int32_t* cursor) const {
    if (!cursor || *cursor < 1 || *cursor > GetElementCount()) {
        if (cursor)
            *cursor = 0;
        return -1;
    }
    const int32_t id = fields_[*cursor - 1].id;
    *cursor = *cursor < GetElementCount() ? *cursor + 1 : 0;
    return id;
}

int32_t KQInterface::FindFieldIndex(int32_t field) const {
    if (fields_.empty())
        return -1;
    if (lastHitField_ >= 0 && lastHitField_ == field)
        return lastHitIndex_;
    const auto it = std::lower_bound(fields_.begin(), fields_.end(), field,
                                     [](const FieldEntry& entry, int32_t id) { return entry.id < id; });
    if (it == fields_.end() || it->id != field)
        return -1;
    lastHitField_ = field;
    lastHitIndex_ = static_cast<int32_t>(it - fields_.begin());
    return lastHitIndex_;
}

int32_t KQInterface::FindFieldInsertPosition(int32_t field) const {
    const auto it = std::lower_bound(fields_.begin(), fields_.end(), field,
                                     [](const FieldEntry& entry, int32_t id) { return entry.id < id; });
    return it == fields_.end() ? -1 : static_cast<int32_t>(it - fields_.begin());
}

// Size of what follows the id word, so an entry spans this plus one word. The length word of a
// variable entry counts itself, so nothing is added for it.
int32_t KQInterface::EntryValueSize(int32_t entry) const {
    const int32_t fixed = PropertyValueSize(ReadWord(entry));
    return fixed ? fixed : ReadWord(entry + kWordSize);
}

// Walks the field's entries and returns the offset just past the id: the value of a fixed-size
// property, the length word of a variable one. The block must be closed by the end word, or the
// walk runs on.
int32_t KQInterface::FindProperty(int32_t field, int32_t prop) const {
    const int32_t index = FindFieldIndex(field);
    if (index < 0 || fields_[index].block == kNoBlock)
        return -1;
    for (int32_t at = fields_[index].block;;) {
        const int32_t id = ReadWord(at);
        if (id == InterfaceEndOfProperties)
            return -1;
        if (id == prop)
            return at + kWordSize;
        at += kWordSize + EntryValueSize(at);
    }
}

// The offset of the length word of a variable-size entry, -1 when absent or of another width.
int32_t KQInterface::FindVariableProperty(int32_t field, int32_t prop, int32_t* length) const {
    if (!IsVariableSizeId(prop))
        return -1;
    const int32_t at = FindProperty(field, prop);
    // The caller gets the count of data bytes alone; a text's NUL is among them, so "Hello" is
    // held with a length word of 10 and reports 6.
    if (at >= 0)
        *length = ReadWord(at) - kWordSize;
    return at;
}

// Gives room for at least the requested total, or returns false with the old buffer intact. A
// capacity of 128 asked for 130 aims at 192 and rounds up to 256.
bool KQInterface::Reserve(int64_t bytes) {
    if (bytes <= capacity_)
        return true;
    // Growing by half of what is held keeps a store filled piece by piece linear in its size,
    // whatever size its file announced.
    constexpr int64_t kLargest = std::numeric_limits<int32_t>::max() / kGrowthQuantum * kGrowthQuantum;
    if (bytes > kLargest)
        return false;
    const int64_t wanted = std::max<int64_t>(bytes, int64_t{capacity_} + capacity_ / 2);
    const int64_t capacity =
        std::min(kLargest, (wanted + kGrowthQuantum - 1) / kGrowthQuantum * kGrowthQuantum);
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[capacity]);
    if (!buffer)
        return false;
    if (used_ > 0)
        std::memcpy(buffer.get(), buffer_.get(), used_);
    buffer_ = std::move(buffer);
    capacity_ = static_cast<int32_t>(capacity);
    ++growths_;
    return true;
}

// Opens a zeroed gap of n bytes at position and moves what lies behind it; a negative n removes
// bytes instead.
bool KQInterface::GrowBuffer(int32_t position, int32_t n) {
    if (n < 0) {
        ShrinkBuffer(position, -n);
        return true;
    }
    if (!Reserve(int64_t{used_} + n))
        return false;
    if (position < used_) {
        std::memmove(buffer_.get() + position + n, buffer_.get() + position, used_ - position);
        for (FieldEntry& entry : fields_) {
            // Strictly greater: a block starting exactly at position stays, which puts a new entry
            // at the front of that block.
            if (entry.block != kNoBlock && entry.block > position)
                entry.block += n;
        }
    }
    std::memset(buffer_.get() + position, 0, n);
    used_ += n;
    return true;
}

// The n bytes at position must lie inside one block, as the offsets of blocks behind them are all
// lowered by n. The capacity is kept.
void KQInterface::ShrinkBuffer(int32_t position, int32_t n) {
    if (n < 0) {
        GrowBuffer(position, -n);
        return;
    }
    if (position >= used_)
        return;
    std::memmove(buffer_.get() + position, buffer_.get() + position + n, used_ - position - n);
    for (FieldEntry& entry : fields_) {
        if (entry.block != kNoBlock && entry.block > position)
            entry.block -= n;
    }
    used_ -= n;
}

// Finds or creates the entry and returns the offset of its value, or of its length word when the
// size varies. The size passed in counts the length word and is ignored for fixed-size ids. An
// offset is returned because growing may replace the buffer.
int32_t KQInterface::GetPropertyStorage(int32_t field, int32_t prop, int32_t size) {
    const int32_t fixed = PropertyValueSize(prop);
    if (const int32_t at = FindProperty(field, prop); at >= 0) {
        if (fixed == 0) {
            const int32_t stored = ReadWord(at);
            if (stored != size) {
                // Grows or cuts at the end of the value, so its leading bytes stay: from "Hello"
                // to "Hi" the size goes from 10 to 7 and 3 bytes are removed.
                if (size > stored) {
                    if (!GrowBuffer(at + stored, size - stored))
                        return -1;
                } else {
                    ShrinkBuffer(at + size, stored - size);
                }
                changed_ = true;
                WriteWord(at, size);
            }
        }
        return at;
    }
    const int32_t index = FindFieldIndex(field);
    if (index < 0)
        return -1;
    const int32_t entryBytes = kWordSize + (fixed ? fixed : size);
    const bool newBlock = fields_[index].block == kNoBlock;
    // A first property opens a block at the end of the buffer and needs a further word for the
    // marker, 12 bytes for an int; a later int takes 8 and goes ahead of the entries present.
    const int32_t position = newBlock ? used_ : fields_[index].block;
    if (!GrowBuffer(position, entryBytes + (newBlock ? kWordSize : 0)))
        return -1;
    changed_ = true;
    if (newBlock) {
        fields_[index].block = position;
        WriteWord(position + entryBytes, InterfaceEndOfProperties);
    }
    WriteWord(position, prop);
    if (fixed == 0)
        WriteWord(position + kWordSize, size);
    return position + kWordSize;
}

template <class T> bool KQInterface::SetFixed(int32_t field, int32_t prop, const T& value) {
    changed_ = false;
    // Checked by size alone, so ids of the int, date and object ranges pass for any 4-byte value.
    if (PropertyValueSize(prop) != static_cast<int32_t>(sizeof(T)))
        return false;
    const int32_t at = GetPropertyStorage(field, prop, 0);
    if (at < 0)
        return false;
    if (compareBeforeWrite_) {
        T stored;
        // Entries are packed without padding, so a value may sit at any offset and is copied
        // bytewise.
        std::memcpy(&stored, buffer_.get() + at, sizeof(T));
        // A property just created counts as changed even when the value is 0 and equals the zeroed
        // storage, because GetPropertyStorage has set changed_. With doubles, 0.0 equals -0.0 and
        // a NaN is written again each time.
        if (stored == value)
            return true;
    }
    std::memcpy(buffer_.get() + at, &value, sizeof(T));
    changed_ = true;
    return true;
}

bool KQInterface::SetInt(int32_t field, int32_t prop, int32_t value) {
    return SetFixed(field, prop, value);
}

bool KQInterface::SetObject(int32_t field, int32_t prop, int32_t value) {
    return SetFixed(field, prop, value);
}

bool KQInterface::SetDouble(int32_t field, int32_t prop, double value) {
    return SetFixed(field, prop, value);
}

bool KQInterface::SetDate(int32_t field, int32_t prop, const KQDate& value) {
    return SetFixed(field, prop, std::bit_cast<int32_t>(value));
}

// Stores length data bytes, followed by a NUL when terminate is set; null data stores zero bytes.
bool KQInterface::SetVariable(int32_t field, int32_t prop, const void* data, int32_t length, bool terminate) {
    changed_ = false;
    const int32_t extra = kWordSize + (terminate ? 1 : 0);
    // The limit leaves room for the length word and the NUL in the 32-bit size that is stored.
    if (!IsVariableSizeId(prop) || length < 0 || length > std::numeric_limits<int32_t>::max() - extra)
        return false;
    // The data has to come from outside this store, as making room may move or free the bytes it
    // would point to.
    const int32_t at = GetPropertyStorage(field, prop, length + extra);
    if (at < 0)
        return false;
    uint8_t* value = buffer_.get() + at + kWordSize;
    // Nothing to copy; changed_ already tells whether the entry was created or resized.
    if (length == 0 && !terminate)
        return true;
    if (!data) {
        std::memset(value, 0, length + (terminate ? 1 : 0));
        changed_ = true;
        return true;
    }
    if (compareBeforeWrite_ && std::memcmp(value, data, length) == 0 && (!terminate || value[length] == 0))
        return true;
    std::memcpy(value, data, length);
    if (terminate)
        value[length] = 0;
    changed_ = true;
    return true;
}

bool KQInterface::SetFixedString(int32_t field, int32_t prop, const char* text, int32_t length) {
    if (!text && length != 0) {
        changed_ = false;
        return false;
    }
    return SetVariable(field, prop, text ? text : "", length, true);
}

bool KQInterface::SetString(int32_t field, int32_t prop, const char* text) {
    const size_t length = text ? std::strlen(text) : 0;
    if (length > static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
        changed_ = false;
        return false;
    }
    return SetVariable(field, prop, text ? text : "", static_cast<int32_t>(length), true);
}

bool KQInterface::SetBinary(int32_t field, int32_t prop, const void* data, int32_t length) {
    return SetVariable(field, prop, data, length, false);
}

void KQInterface::SetCompareBeforeWrite(bool compare) {
    compareBeforeWrite_ = compare;
    if (compare)
        changed_ = false;
}

bool KQInterface::GetInt(int32_t field, int32_t prop, int32_t* out) const {
    if (PropertyValueSize(prop) != kWordSize)
        return false;
    const int32_t at = FindProperty(field, prop);
    if (at < 0)
        return false;
    if (out)
        *out = ReadWord(at);
    return true;
}

bool KQInterface::GetDouble(int32_t field, int32_t prop, double* out) const {
    if (PropertyValueSize(prop) != static_cast<int32_t>(sizeof(double)))
        return false;
    const int32_t at = FindProperty(field, prop);
    if (at < 0)
        return false;
    if (out)
        std::memcpy(out, buffer_.get() + at, sizeof(double));
    return true;
}

bool KQInterface::GetDate(int32_t field, int32_t prop, KQDate* out) const {
    int32_t word;
    if (!GetInt(field, prop, &word))
        return false;
    if (out)
        *out = std::bit_cast<KQDate>(word);
    return true;
}

bool KQInterface::GetString(int32_t field, int32_t prop, const char** out) const {
    int32_t length = 0;
    const int32_t at = FindVariableProperty(field, prop, &length);
    if (at < 0)
        return false;
    const char* text = reinterpret_cast<const char*>(buffer_.get() + at + kWordSize);
    // A value stored as bytes need not be a text; never hand out one without its terminator.
    if (!std::memchr(text, 0, length))
        return false;
    if (out)
        *out = text;
    return true;
}

bool KQInterface::GetBinary(int32_t field, int32_t prop, const void** data, int32_t* length) const {
    int32_t stored = 0;
    const int32_t at = FindVariableProperty(field, prop, &stored);
    if (at < 0)
        return false;
    if (data)
        *data = buffer_.get() + at + kWordSize;
    if (length)
        *length = stored;
    return true;
}

int32_t KQInterface::GetIntOr(int32_t field, int32_t prop, int32_t defaultValue) const {
    int32_t value;
    return GetInt(field, prop, &value) ? value : defaultValue;
}

const char* KQInterface::GetStringOr(int32_t field, int32_t prop, const char* defaultValue) const {
    const char* text;
    return GetString(field, prop, &text) ? text : defaultValue;
}

const void* KQInterface::GetBinaryOr(int32_t field, int32_t prop, int32_t* length, const void* defaultData,
                                     int32_t defaultLength) const {
    const void* data;
    int32_t stored;
    if (GetBinary(field, prop, &data, &stored)) {
        if (length)
            *length = stored;
        return data;
    }
    if (length)
        *length = defaultLength;
    return defaultData;
}

bool KQInterface::FormatPropertyText(int32_t field, int32_t prop, std::string* out) const {
    if (!out || !HasPropertyType(prop) || !HasProperty(field, prop))
        return false;
    switch (static_cast<InterfacePropertyType>(PropertyTypeOf(prop))) {
    case InterfacePropertyType::Int:
        *out = std::to_string(GetIntOr(field, prop, 0));
        return true;
    case InterfacePropertyType::Double: {
        double value = 0;
        GetDouble(field, prop, &value);
        // Independent of the user's locale: the text is read back by the system.
        char text[400];
        // The largest double has 309 digits before the point; sign, point and 8 decimals bring
        // that to 319, within the 400. A value of 1.5 gives 1.50000000.
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 8);
        out->assign(text, result.ptr);
        return true;
    }
    case InterfacePropertyType::Date: {
        KQDate date;
        GetDate(field, prop, &date);
        *out = std::to_string(date.GetMonth() + 1) + "/" + std::to_string(date.GetDay()) + "/" +
               std::to_string(date.GetYear());
        return true;
    }
    case InterfacePropertyType::Object:
        // An object has no text form, yet the call succeeds with an empty text.
        out->clear();
        return true;
    case InterfacePropertyType::String: {
        const char* text = nullptr;
        if (!GetString(field, prop, &text))
            return false;
        *out = text;
        return true;
    }
    case InterfacePropertyType::Binary: {
        int32_t length = 0;
        GetBinary(field, prop, nullptr, &length);
        *out = std::to_string(length) + " Bytes";
        return true;
    }
    }
    return false;
}

bool KQInterface::RemoveProperty(int32_t field, int32_t prop) {
    const int32_t at = FindProperty(field, prop);
    if (at < 0)
        return false;
    // FindProperty points past the id, so the entry begins one word earlier; an int takes out 8
    // bytes. Removing the last property leaves a block holding just its end word, which
    // GetFirstProperty reports as null.
    const int32_t entry = at - kWordSize;
    ShrinkBuffer(entry, kWordSize + EntryValueSize(entry));
    return true;
}

KQInterface::PropertyCursor KQInterface::GetFirstProperty(int32_t field) const {
    const int32_t index = FindFieldIndex(field);
    if (index < 0 || fields_[index].block == kNoBlock)
        return nullptr;
    const int32_t block = fields_[index].block;
    return ReadWord(block) == InterfaceEndOfProperties ? nullptr : buffer_.get() + block;
}

// Returns the id under the cursor and moves on, setting the cursor to null after the last entry.
// The cursor must come from this store, and the store must not change during the walk, since the
// offset is taken from the current buffer.
int32_t KQInterface::NextProperty(PropertyCursor* cursor) const {
    if (!cursor || !*cursor)
        return -1;
    const int32_t entry = static_cast<int32_t>(*cursor - buffer_.get());
    const int32_t id = ReadWord(entry);
    const int32_t next = entry + kWordSize + EntryValueSize(entry);
    *cursor = ReadWord(next) == InterfaceEndOfProperties ? nullptr : buffer_.get() + next;
    return id;
}

} // namespace TheTovrik

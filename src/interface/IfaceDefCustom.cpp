/*
 * Layers a table of named entries from an interface file over a registered definition. Read fills
 * the layout, pattern and entries, SetBase links the registered definition, and a name lookup by
 * id tries the entries first and the base second. With a base, positions come from mergedIds_, a
 * list built on first use. SetBase and Read both clear that list, and any new code that changes
 * the base or the entry ids has to do the same.
 */
#include "interface/IfaceDefCustom.h"

#include "interface/FileNamePattern.h"
#include "util/KQException.h"
#include "util/KQStream.h"
#include "util/LittleEndianPack.h"
#include "util/LittleEndianUnpack.h"

#include <algorithm>

namespace TheTovrik {

namespace {

// Short strings carry a one-byte length.
constexpr size_t kMaxShortString = 255;
// Default layout word and entry count.
constexpr int32_t kFixedBlockBytes = 4;
// Id word and name length byte of one entry.
constexpr int32_t kEntryFixedBytes = 3;

// Caps the length at what the one-byte prefix can hold, so a 300-character name counts as 255.
size_t ShortLength(const std::string& text) {
    return std::min(text.size(), kMaxShortString);
}

} // namespace

// The copy points at the same base_, which neither object owns, and its InterfaceDefinition part
// is default-constructed instead of copied.
IfaceDefCustom::IfaceDefCustom(const IfaceDefCustom& other)
    : InterfaceDefinition(), base_(other.base_), defaultLayout_(other.defaultLayout_),
      numbered_(other.numbered_), pattern_(other.pattern_), entries_(other.entries_),
      mergedIds_(other.mergedIds_) {}

int32_t IfaceDefCustom::GetKind() const {
    return base_ ? base_->GetKind() : 0;
}

InterfaceFileLayout IfaceDefCustom::GetDefaultLayout() const {
    if (defaultLayout_ >= 0)
        return static_cast<InterfaceFileLayout>(defaultLayout_);
    return base_ ? base_->GetDefaultLayout() : InterfaceFileLayout::IndexedImage;
}

// Needs a non-null base_, which the callers test first. Base ids keep their positions and new ids
// follow: base ids 0, 8000 with entries 8000, 50 give 0, 8000, 50.
const std::vector<int32_t>& IfaceDefCustom::MergedIds() const {
    if (mergedIds_.empty()) {
        const int32_t baseCount = base_->GetPropertyCount();
        for (int32_t i = 0; i < baseCount; ++i)
            mergedIds_.push_back(base_->GetPropertyId(i));
        for (const Entry& entry : entries_) {
            if (std::find(mergedIds_.begin(), mergedIds_.end(), entry.id) == mergedIds_.end())
                mergedIds_.push_back(entry.id);
        }
    }
    return mergedIds_;
}

int32_t IfaceDefCustom::GetPropertyCount() const {
    return static_cast<int32_t>(base_ ? MergedIds().size() : entries_.size());
}

int32_t IfaceDefCustom::GetPropertyId(int32_t index) const {
    if (index < 0 || index >= GetPropertyCount())
        return -1;
    return base_ ? MergedIds()[index] : entries_[index].id;
}

const char* IfaceDefCustom::GetPropertyName(int32_t id) const {
    for (const Entry& entry : entries_) {
        if (entry.id == id)
            return entry.name.c_str();
    }
    return base_ ? base_->GetPropertyName(id) : nullptr;
}

const char* IfaceDefCustom::GetPropertyNameAt(int32_t index) const {
    const int32_t id = GetPropertyId(index);
    return id == -1 ? nullptr : GetPropertyName(id);
}

void IfaceDefCustom::SetBase(const InterfaceDefinition* base) {
    // A custom argument is replaced by its own base, or by null if it has none, so base_ never
    // points to a custom definition.
    while (base && base->IsCustom())
        base = static_cast<const IfaceDefCustom*>(base)->base_;
    if (base == base_)
        return;
    base_ = base;
    ForgetPropertyNames();
    mergedIds_.clear();
}

void IfaceDefCustom::Read(KQStream* stream) {
    LittleEndianUnpack reader(stream);
    const int16_t layout = reader.ReadShort();
    if (layout < -1 || layout > static_cast<int16_t>(InterfaceFileLayout::Memberwise))
        KQ_THROW_STREAM(kStreamBadFormat);
    std::string pattern = reader.ReadString();
    const int32_t count = static_cast<uint16_t>(reader.ReadShort());
    // An entry takes at least three bytes, so a count of 1000 with 2999 bytes left is rejected
    // before memory is reserved. A negative Remaining skips the test.
    const int64_t remaining = stream->Remaining();
    if (remaining >= 0 && int64_t{count} * kEntryFixedBytes > remaining)
        KQ_THROW_STREAM(kStreamBadFormat);
    std::vector<Entry> entries;
    entries.reserve(count);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = reader.ReadShort();
        entries.push_back({id, reader.ReadString()});
    }
    // Members change only after the whole block has been parsed, so an exception above leaves the
    // old definition in place.
    defaultLayout_ = layout;
    numbered_ = PatternTakesNumber(pattern);
    pattern_ = std::move(pattern);
    entries_ = std::move(entries);
    ForgetPropertyNames();
    mergedIds_.clear();
}

void IfaceDefCustom::SortEntries() {
    // Stable, so entries that share an id keep their order and GetPropertyName still finds the
    // same one first.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

void IfaceDefCustom::Write(KQStream* stream) {
    SortEntries();
    LittleEndianPack writer(stream);
    writer.WriteShort(defaultLayout_);
    writer.WriteString(pattern_);
    writer.WriteShort(static_cast<int16_t>(entries_.size()));
    for (const Entry& entry : entries_) {
        writer.WriteShort(static_cast<int16_t>(entry.id));
        writer.WriteString(entry.name);
    }
}

// A 14-character pattern and one entry named "Title" give 4 + 1 + 14 + 3 + 5 = 27 bytes.
int32_t IfaceDefCustom::GetStoredSize() const {
    int32_t size = kFixedBlockBytes + 1 + static_cast<int32_t>(ShortLength(pattern_));
    for (const Entry& entry : entries_)
        size += kEntryFixedBytes + static_cast<int32_t>(ShortLength(entry.name));
    return size;
}

} // namespace TheTovrik

#pragma once

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldList.h"
#include "fields/FieldType.h"
#include "peers/FieldIOPeer.h"
#include "util/BufferStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TheTovrik {
class BaseFieldPropertyPeer;
} // namespace TheTovrik

namespace TheTovrik::testing {

// The display names a property peer offers, in order.
std::vector<std::string> NamesOf(const BaseFieldPropertyPeer& peer);
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& second);
// The common properties of every field but the list root.
const std::vector<std::string>& CommonPropertyNames();

// A caption field in the list with a known rectangle and a clear change mask.
BaseField* AddCaption(FieldList& list, int32_t id);

// The bytes written to a memory stream so far.
std::vector<uint8_t> BytesOf(BufferStream& stream);

// A field that captures clicks.
class ClickCaptureField : public BaseField {
public:
    ClickCaptureField(int32_t id, FieldList* list) : BaseField(id, list, FT_CAPTION) {}
    bool GetClickCapture() const override { return true; }
};

// A memory stream holding the bytes, positioned at the start.
class ByteStream : public BufferStream {
public:
    explicit ByteStream(const std::vector<uint8_t>& bytes);
};

// Accepts the fields whose ids it holds.
class IdFilter : public FieldFilter {
public:
    explicit IdFilter(std::vector<int32_t> ids) : ids_(std::move(ids)) {}
    bool Accept(const BaseField& field) const override;

private:
    std::vector<int32_t> ids_;
};

// A peer that records its calls into a shared journal and answers as it is told.
class JournalPeer : public FieldIOPeer {
public:
    JournalPeer(BaseField* field, std::vector<std::string>& journal)
        : FieldIOPeer(field), journal_(journal) {}

    bool LoadFlags(FieldFlags& groups) override;
    bool StoreFlags(FieldFlags& groups) override;

    bool result = true;
    // Set during LoadFlags, to prove the switch the list asked for.
    bool trackedDuringLoad = false;
    // Marks this group in the field during a load, through its setter.
    int changeOnLoad = -1;
    FieldFlags lastGroups;

private:
    std::vector<std::string>& journal_;
};

} // namespace TheTovrik::testing

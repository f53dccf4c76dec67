#pragma once

#include "net/GuidString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace TheTovrik {
class FieldList;
class FieldNetworkIOPeerList;
class ImageUpdateMessage;
class KQStream;
} // namespace TheTovrik

namespace TheTovrik::testing {

struct ServedScreen;

using FieldValue = std::variant<int32_t, double, std::string>;

// One image running on the scripted server: its own fields, built from the screen's interface,
// whose values scripts change and whose changes go out as updates written by the network
// peers. Every update carries the next sequence number.
class ServedImage {
public:
    ServedImage(const GuidString& guid, const ServedScreen& screen, std::string name, int32_t instanceId);
    ~ServedImage();

    const GuidString& GetGuid() const { return guid_; }
    void SetGuid(const GuidString& guid) { guid_ = guid; }
    int32_t GetScreenId() const { return screenId_; }
    int32_t GetVersion() const { return version_; }
    const std::string& GetName() const { return name_; }
    int32_t GetInstanceId() const { return instanceId_; }
    uint32_t GetSequence() const { return sequence_; }
    FieldList& GetFields() { return *fields_; }

    // False for an unknown field or a value its class does not take.
    bool SetValue(int32_t fieldId, const FieldValue& value);
    bool SetState(int32_t fieldId, int32_t state);
    // A cell of a grid field, by the value's type; false outside the grid or for another type.
    bool SetGridCell(int32_t fieldId, int col, long row, const FieldValue& value);
    bool SetTitle(int32_t fieldId, const std::string& title);
    // The items of a list field, as a "List Data" text; false for a field that has no list.
    bool SetListText(int32_t fieldId, const std::string& text);
    // Every field's value and state, and every other group changed since the last update.
    std::unique_ptr<ImageUpdateMessage> MakeFullUpdate(uint32_t stamp);
    // From now on the full updates carry the field's value as a double, whatever the field's type
    // (as from a server whose definition of the field differs); 0: none.
    void SetMistypedField(int32_t fieldId) { mistypedField_ = fieldId; }
    // The groups changed since the last update.
    std::unique_ptr<ImageUpdateMessage> MakeIncrementalUpdate(uint32_t stamp);
    // The next incremental update in sequence, carrying the given record bytes as they are.
    std::unique_ptr<ImageUpdateMessage> MakeRawIncrementalUpdate(uint32_t stamp,
                                                                 const std::vector<uint8_t>& records);
    // The next incremental update in sequence, its first record cut short: a client applies
    // nothing of it. It takes no sequence number, as from a server that sends one broken update
    // again and again, so that a client meets each at the number it expects.
    std::unique_ptr<ImageUpdateMessage> MakeMalformedUpdate(uint32_t stamp);
    // Loses one sequence number, as a dropped update would.
    void SkipSequence() { ++sequence_; }
    // Field values a client sent (an image record stream), each group it sent marked changed;
    // false when they cannot be read.
    bool ApplyFieldValues(KQStream& stream);
    // " id=value" for each field whose value is marked changed, then " manual id ..." for those
    // whose manual-entry code is, for the transcript.
    std::string DescribeChangedValues() const;

private:
    std::unique_ptr<ImageUpdateMessage> MakeUpdate(int32_t command, uint32_t stamp);
    // The records of every field but the mistyped one, then its value as a double, then the end.
    void StoreMistyped(KQStream& out);

    GuidString guid_;
    int32_t screenId_;
    int32_t version_;
    std::string name_;
    int32_t instanceId_;
    uint32_t sequence_ = 0;
    int32_t mistypedField_ = 0;
    std::unique_ptr<FieldList> fields_;
    std::unique_ptr<FieldNetworkIOPeerList> peers_;
};

} // namespace TheTovrik::testing

/*
 * Builds update messages from one set of fields and applies to those fields what a client sends
 * back. The setters find a field by id and hand on the value; the field's change flags then decide
 * what the peers write into the next message. An update starts with its sequence number and stamp,
 * then carries the records. The fields, their flags and the sequence counter are shared state, so
 * the order of calls shows in the messages: values read from a client stay marked and go out again
 * with the next update.
 */
#include "support/ServedImage.h"

#include "controls/GridField.h"

#include "fields/BaseField.h"
#include "fields/FieldFilter.h"
#include "fields/FieldFlags.h"
#include "fields/FieldList.h"
#include "fields/ListField.h"
#include "fields/SpinButtonField.h"
#include "net/ImageUpdateMessage.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "peers/NetworkIOPeerCreator.h"
#include "support/ScreenCatalogue.h"
#include "util/BufferStream.h"
#include "util/MemberwisePack.h"

#include <cstdio>

namespace TheTovrik::testing {

ServedImage::ServedImage(const GuidString& guid, const ServedScreen& screen, std::string name, int32_t instanceId)
    : guid_(guid), screenId_(screen.screenId), version_(screen.version), name_(std::move(name)),
      instanceId_(instanceId), fields_(screen.BuildFields()) {
    // Runs before the peers are created, so they are built over fields that are already prepared.
    if (screen.prepare && fields_)
        screen.prepare(*fields_);
    NetworkIOPeerCreator creator;
    // The static_cast has no run-time check: it relies on this creator making a
    // FieldNetworkIOPeerList. release() passes ownership on to peers_.
    peers_.reset(static_cast<FieldNetworkIOPeerList*>(creator.CreatePeerList(fields_.get()).release()));
}

// Defined here because the header only forward-declares FieldList and FieldNetworkIOPeerList, and
// unique_ptr needs the complete types to delete them.
ServedImage::~ServedImage() {
    // The peers refer to the fields.
    peers_.reset();
}

bool ServedImage::SetValue(int32_t fieldId, const FieldValue& value) {
    BaseField* field = fields_->FindField(fieldId);
    if (!field)
        return false;
    if (const auto* number = std::get_if<int32_t>(&value))
        return field->SetIntValue(*number);
    if (const auto* real = std::get_if<double>(&value))
        return field->SetDoubleValue(*real);
    // Only the string alternative is left here, so std::get cannot throw. A new alternative in
    // FieldValue would need its own branch above.
    return field->SetStringValue(std::get<std::string>(value).c_str());
}

bool ServedImage::SetGridCell(int32_t fieldId, int col, long row, const FieldValue& value) {
    // The cast gives null both for an unknown id and for a field that is no grid, so one test
    // covers the two.
    auto* grid = dynamic_cast<GridField*>(fields_->FindField(fieldId));
    if (!grid)
        return false;
    if (const auto* number = std::get_if<int32_t>(&value))
        return grid->SetCellInt(col, row, *number);
    if (const auto* real = std::get_if<double>(&value))
        return grid->SetCellDouble(col, row, *real);
    return grid->SetCellText(col, row, std::get<std::string>(value));
}

bool ServedImage::SetState(int32_t fieldId, int32_t state) {
    BaseField* field = fields_->FindField(fieldId);
    return field && field->SetState(state);
}

bool ServedImage::SetTitle(int32_t fieldId, const std::string& title) {
    BaseField* field = fields_->FindField(fieldId);
    return field && field->SetTitle(title.c_str());
}

bool ServedImage::SetListText(int32_t fieldId, const std::string& text) {
    auto* field = dynamic_cast<ListField*>(fields_->FindField(fieldId));
    return field && field->SetListText(text.c_str());
}

std::unique_ptr<ImageUpdateMessage> ServedImage::MakeUpdate(int32_t command, uint32_t stamp) {
    auto message = std::make_unique<ImageUpdateMessage>(command, guid_);
    // Counted up before use, so the first update carries 1.
    ++sequence_;
    message->SetValue(sequence_);
    {
        MemberwisePack pack(message.get());
        pack.WriteInt(static_cast<int32_t>(sequence_));
        pack.WriteInt(static_cast<int32_t>(stamp));
    }
    // Only full updates are mistyped, and only while the field exists; otherwise the peers write
    // all the records themselves.
    if (command == ImageUpdateMessage::kFullUpdate && mistypedField_ != 0 && fields_->FindField(mistypedField_))
        StoreMistyped(*message);
    else
        peers_->StoreAll(message.get(), nullptr);
    message->Pack();
    return message;
}

namespace {

// Lets the peers store each field except the one whose record is written by hand.
class AllFieldsBut final : public FieldFilter {
public:
    explicit AllFieldsBut(int32_t id) : id_(id) {}
    bool Accept(const BaseField& field) const override { return field.GetId() != id_; }

private:
    int32_t id_;
};

} // namespace

void ServedImage::StoreMistyped(KQStream& out) {
    BufferStream records(0, true);
    const AllFieldsBut others(mistypedField_);
    peers_->StoreAll(&records, &others);
    // The end mark is written to a scratch stream only to learn its size.
    BufferStream endMark(0, true);
    MemberwisePack(&endMark).WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
    // The peers' output closes with an end mark. It is cut off here because one more record has to
    // follow; the mark is written again at the very end.
    out.Write(records.GetBuffer(), records.GetSize() - endMark.GetSize());
    BufferStream block(0, true);
    MemberwisePack blockPack(&block);
    FieldFlags().Set(FieldFlags::F_VALUE).WriteTo(blockPack);
    blockPack.WriteDouble(0.5);
    MemberwisePack pack(&out);
    pack.WriteInt(mistypedField_);
    // A record is the field's id, the size of its block, then the block, so the block is built
    // apart first and its size is known here.
    pack.WriteInt(block.GetSize());
    pack.WriteBytes(block.GetBuffer(), 0, block.GetSize());
    pack.WriteInt(FieldNetworkIOPeerList::kEndOfRecords);
}

std::unique_ptr<ImageUpdateMessage> ServedImage::MakeFullUpdate(uint32_t stamp) {
    // Every field's value and state, and whatever else changed. Not every group: loading the
    // layout groups again would set values anew, which puts their states back to normal.
    for (int i = 0; i < fields_->GetFieldCount(); ++i)
        fields_->GetFieldAt(i)->GetChangeFlags().Set(FieldFlags::F_VALUE).Set(FieldFlags::F_STATE);
    // Switched on for this one message only; incremental updates go through the same peers.
    peers_->SetFullImage(true);
    std::unique_ptr<ImageUpdateMessage> message = MakeUpdate(ImageUpdateMessage::kFullUpdate, stamp);
    peers_->SetFullImage(false);
    return message;
}

// Goes past the peers, so the fields' change flags play no part and stay as they are. No end mark
// is added: the records must bring their own if they need one.
std::unique_ptr<ImageUpdateMessage>
ServedImage::MakeRawIncrementalUpdate(uint32_t stamp, const std::vector<uint8_t>& records) {
    auto message = std::make_unique<ImageUpdateMessage>(ImageUpdateMessage::kIncrementalUpdate, guid_);
    ++sequence_;
    message->SetValue(sequence_);
    {
        MemberwisePack pack(message.get());
        pack.WriteInt(static_cast<int32_t>(sequence_));
        pack.WriteInt(static_cast<int32_t>(stamp));
    }
    // data() of an empty vector may be null, so nothing is written then.
    if (!records.empty())
        message->Write(records.data(), static_cast<int32_t>(records.size()));
    message->Pack();
    return message;
}

std::unique_ptr<ImageUpdateMessage> ServedImage::MakeMalformedUpdate(uint32_t stamp) {
    // A record of a field that claims more bytes than the message holds.
    constexpr int32_t kClaimedBytes = 1000;
    BufferStream records(0, true);
    MemberwisePack pack(&records);
    // With no fields at all, id 1 stands in. No block follows the claimed size, so the record is
    // all header.
    pack.WriteInt(fields_->GetFieldCount() > 0 ? fields_->GetFieldAt(0)->GetId() : 1);
    pack.WriteInt(kClaimedBytes);
    const std::vector<uint8_t> bytes(records.GetBuffer(), records.GetBuffer() + records.GetSize());
    std::unique_ptr<ImageUpdateMessage> update = MakeRawIncrementalUpdate(stamp, bytes);
    // Takes back the step made by the raw update. With sequence_ at 7, the message carries 8 and
    // the counter returns to 7, so the next update carries 8 as well.
    --sequence_;
    return update;
}

std::unique_ptr<ImageUpdateMessage> ServedImage::MakeIncrementalUpdate(uint32_t stamp) {
    return MakeUpdate(ImageUpdateMessage::kIncrementalUpdate, stamp);
}

bool ServedImage::ApplyFieldValues(KQStream& stream) {
    // The changes stay marked, so that the next update passes them on; every group the client
    // sent is marked, a value it already had too, so that the transcript tells what came.
    peers_->SetClearChangesAfterLoad(false);
    peers_->SetTrackAllOnLoad(true);
    // The result is held until both switches are set back, so a failed read leaves the peers in
    // the same mode as a good one.
    const bool loaded = peers_->LoadAll(&stream, nullptr);
    peers_->SetTrackAllOnLoad(false);
    peers_->SetClearChangesAfterLoad(true);
    return loaded;
}

// Reads the flags without clearing them. With field 12 changed to 5 and field 14 marked manual,
// the result is " 12=5 manual 14"; with nothing marked it is empty.
std::string ServedImage::DescribeChangedValues() const {
    std::string text;
    std::string manual;
    for (int i = 0; i < fields_->GetFieldCount(); ++i) {
        const BaseField* field = fields_->GetFieldAt(i);
        // Tested before the value flag, because the continue below would otherwise drop a field
        // that has only its manual flag set.
        if (field->GetChangeFlags().Test(FieldFlags::F_MANUAL))
            manual += " " + std::to_string(field->GetId());
        if (!field->GetChangeFlags().Test(FieldFlags::F_VALUE))
            continue;
        text += " " + std::to_string(field->GetId()) + "=";
        switch (field->GetValueType()) {
        case BaseField::kValueInteger:
            text += std::to_string(field->GetIntValue());
            break;
        case BaseField::kValueDouble: {
            char number[32];
            // %g keeps six significant digits, so 2.50 reads 2.5 and 1234567 reads 1.23457e+06.
            std::snprintf(number, sizeof number, "%g", field->GetDoubleValue());
            text += number;
            break;
        }
        case BaseField::kValueString:
            // A null string is written as empty, since appending a null pointer to a std::string
            // is undefined.
            text += field->GetStringValue() ? field->GetStringValue() : "";
            break;
        default:
            // A spin box keeps its number as a double whichever its data type.
            if (const auto* spin = dynamic_cast<const SpinButtonField*>(field)) {
                char number[32];
                std::snprintf(number, sizeof number, "%g", spin->GetDoubleValue());
                text += number;
            } else {
                // Marks the value as changed though its type has no text form here.
                text += "?";
            }
            break;
        }
    }
    return manual.empty() ? text : text + " manual" + manual;
}

} // namespace TheTovrik::testing

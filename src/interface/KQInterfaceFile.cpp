// The file format of KQInterface: header, custom definition block and the two body layouts.

#include "interface/IfaceDefCustom.h"
#include "interface/InterfaceDefinitionRegistry.h"
#include "interface/InterfaceFileFormat.h"
#include "interface/KQInterface.h"
#include "util/BufferStream.h"
#include "util/FileStream.h"
#include "util/KQDate.h"
#include "util/KQException.h"
#include "util/LittleEndianPack.h"
#include "util/LittleEndianUnpack.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <unistd.h>

namespace TheTovrik {

namespace {

// The smallest member-wise field record: a one-byte id and the two-byte end marker.
constexpr int32_t kMinMemberwiseFieldBytes = 3;
// A member-wise value expands at most this much in memory (a one-byte integer becomes 4 + 4 bytes).
constexpr int64_t kMaxMemberwiseExpansion = 8;
// The largest custom definition block: a full pattern and 65535 entries with full names.
constexpr int32_t kMaxCustomDefinitionSize = 5 + 255 + 65535 * (3 + 255);
// What a body of unknown length may reserve before its bytes arrive.
constexpr int32_t kUnknownLengthReserve = 64 * 1024;

// Takes the line to report as an argument; callers pass named constants, so the reported number
// stays the same when the code around them is edited.
[[noreturn]] void ThrowBadFormat(int32_t line) {
    throw StreamException(kStreamBadFormat, InterfaceFileSource, line);
}

// Counts read from a file must fit in what is left of it.
void RequireRemaining(const KQStream* stream, int64_t bytes) {
    // A negative Remaining() means the length of the stream is unknown. Only negative counts are
    // refused then, so callers must limit what they reserve on the strength of the count.
    const int64_t remaining = stream->Remaining();
    if (bytes < 0 || (remaining >= 0 && bytes > remaining))
        KQ_THROW_STREAM(kStreamBadFormat);
}

// Dates are kept as their 4 bytes (day, month, year) but must be real dates, as every setter makes them.
void RequireValidDate(const uint8_t* value) {
    // The year is copied out because the value can lie at an unaligned address. Months count from
    // 0 and days from 1, so day 30 with month 1 is 30 February and is refused.
    uint16_t year;
    std::memcpy(&year, value + 2, sizeof year);
    if (!KQDate::IsValidYear(year) || value[1] > 11 || value[0] < 1 ||
        value[0] > KQDate::DaysInMonth(year, value[1]))
        KQ_THROW_STREAM(kStreamBadFormat);
}

} // namespace

// Writes the header, the custom definition if the store owns one, then the body. Exceptions from
// the writers end here as false; bytes already written are not taken back, which is why SaveToFile
// writes to memory first.
bool KQInterface::SaveToStream(KQStream* stream, int32_t layout) {
    if (!stream)
        return false;
    if (layout == -1)
        layout = static_cast<int32_t>(definition_ ? definition_->GetDefaultLayout()
                                                  : InterfaceFileLayout::IndexedImage);
    if (layout != static_cast<int32_t>(InterfaceFileLayout::IndexedImage) &&
        layout != static_cast<int32_t>(InterfaceFileLayout::Memberwise))
        return false;
    const bool indexed = layout == static_cast<int32_t>(InterfaceFileLayout::IndexedImage);
    // Four bytes each for the field count and the buffer size, eight per field, then the buffer: 2
    // fields and 40 used bytes give 8 + 16 + 40 = 64. The sum is 64-bit so that the limit check
    // below sees the true size.
    const int64_t imageSize = 2 * int64_t{kWordSize} + 2 * int64_t{kWordSize} * GetElementCount() + used_;
    if (indexed && imageSize > std::numeric_limits<int32_t>::max())
        return false;
    try {
        LittleEndianPack writer(stream);
        writer.WriteInt(static_cast<int32_t>(InterfaceFileMagic));
        writer.WriteChar(static_cast<char>(InterfaceFileVersion));
        writer.WriteChar(0);
        writer.WriteShort(static_cast<int16_t>(definition_ ? definition_->GetKind() : 0));
        writer.WriteShort(static_cast<int16_t>(headerValue_));
        writer.WriteShort(static_cast<int16_t>(layout));
        writer.WriteInt(number_);
        // Zero tells LoadFromStream that no definition block follows and that the registered
        // definition of this kind is to be used.
        writer.WriteInt(ownedDefinition_ ? ownedDefinition_->GetStoredSize() : 0);
        writer.WriteInt(indexed ? static_cast<int32_t>(imageSize) : InterfaceMemberwiseDataSize);
        if (ownedDefinition_)
            ownedDefinition_->Write(stream);
        if (indexed)
            WriteIndexedImage(stream);
        else
            WriteMemberwise(stream);
        return true;
    } catch (const KQException&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// The buffer goes out whole and unchanged, so the block offsets in the field table stay correct
// without any conversion. Gaps between blocks, if there are any, are written too.
void KQInterface::WriteIndexedImage(KQStream* stream) const {
    LittleEndianPack writer(stream);
    writer.WriteInt(GetElementCount());
    for (const FieldEntry& entry : fields_) {
        writer.WriteInt(entry.id);
        writer.WriteInt(entry.block == kNoBlock ? InterfaceNoBlockOffset : entry.block);
    }
    writer.WriteInt(used_);
    if (used_ > 0)
        writer.WriteBytes(buffer_.get(), 0, used_);
}

// Walks every block entry by entry instead of copying the buffer. The used size goes along only as
// a hint for how much the reader reserves.
void KQInterface::WriteMemberwise(KQStream* stream) const {
    MemberwisePack writer(stream);
    writer.WriteInt(GetElementCount());
    writer.WriteInt(used_);
    for (const FieldEntry& entry : fields_) {
        writer.WriteInt(entry.id);
        // A field without a block skips this loop and gets just the end marker below, which
        // ReadMemberwise turns back into a field without a block.
        for (int32_t at = entry.block; at != kNoBlock;) {
            const int32_t prop = ReadWord(at);
            if (prop == InterfaceEndOfProperties)
                break;
            // The type decides how a value is encoded, so an id without one cannot be written
            // here. ValidateBlocks does not refuse such ids, so a store loaded from an indexed
            // image may hold them; SaveToStream then returns false.
            if (!HasPropertyType(prop))
                ThrowBadFormat(InterfaceBadWriteTypeLine);
            writer.WriteInt(prop);
            const int32_t value = at + kWordSize;
            const int32_t size = EntryValueSize(at);
            switch (static_cast<InterfacePropertyType>(PropertyTypeOf(prop))) {
            case InterfacePropertyType::Int:
                writer.WriteInt(ReadWord(value));
                break;
            case InterfacePropertyType::Double: {
                double number;
                std::memcpy(&number, buffer_.get() + value, sizeof number);
                writer.WriteDouble(number);
                break;
            }
            case InterfacePropertyType::Date:
                writer.WriteDate(std::bit_cast<KQDate>(ReadWord(value)));
                break;
            case InterfacePropertyType::Object:
                break;
            case InterfacePropertyType::String:
            case InterfacePropertyType::Binary:
                // The stored length counts its own four bytes but the stream carries the data
                // length alone: a stored 9 is written as 5, followed by the 5 bytes behind the
                // length word.
                writer.WriteInt(size - kWordSize);
                writer.WriteBytes(buffer_.get(), value + kWordSize, size - kWordSize);
                break;
            }
            at += kWordSize + size;
        }
        writer.WriteInt(InterfaceEndOfProperties);
    }
    writer.WriteInt(InterfaceEndOfFields);
}

// The store is emptied before anything is read, so the early returns need no cleanup. The
// definition is replaced before the body is read, and because Clear keeps definitions, a body that
// fails to load leaves the new one set.
bool KQInterface::LoadFromStream(KQStream* stream) {
    Clear();
    if (!stream)
        return false;
    try {
        LittleEndianUnpack reader(stream);
        if (static_cast<uint32_t>(reader.ReadInt()) != InterfaceFileMagic)
            return false;
        if (static_cast<uint8_t>(reader.ReadChar()) != InterfaceFileVersion)
            return false;
        if (reader.ReadChar() != 0)
            return false;
        const int32_t kind = reader.ReadShort();
        const int32_t headerValue = reader.ReadShort();
        const int32_t layout = static_cast<uint16_t>(reader.ReadShort());
        const int32_t number = reader.ReadInt();
        const int32_t customSize = reader.ReadInt();
        reader.ReadInt(); // the data size is derived from the body

        const InterfaceDefinition* registered = GetInterfaceDefinition(kind);
        if (customSize != 0) {
            // Must come before the block is allocated: it refuses a negative size, and the fixed
            // maximum below limits the allocation when the stream length is unknown.
            RequireRemaining(stream, customSize);
            if (customSize > kMaxCustomDefinitionSize)
                KQ_THROW_STREAM(kStreamBadFormat);
            // The block is read on its own, so that it must hold exactly the declared bytes.
            BufferStream block(customSize, false);
            reader.ReadBytes(block.GetBuffer(), 0, customSize);
            auto custom = std::make_unique<IfaceDefCustom>();
            if (kind != 0)
                custom->SetBase(registered);
            custom->Read(&block);
            if (block.Tell() != customSize)
                KQ_THROW_STREAM(kStreamBadFormat);
            SetDefinition(std::move(custom));
        } else {
            SetDefinition(registered);
        }
        number_ = number;
        headerValue_ = headerValue;

        if (layout == static_cast<int32_t>(InterfaceFileLayout::IndexedImage))
            ReadIndexedImage(stream);
        else if (layout == static_cast<int32_t>(InterfaceFileLayout::Memberwise))
            ReadMemberwise(stream);
        else
            ThrowBadFormat(InterfaceBadLayoutLine);
        return true;
    } catch (const KQException&) {
    } catch (const std::bad_alloc&) {
    }
    // The body readers fill the fields and the buffer directly, so a failure partway through
    // leaves partial content that has to be dropped.
    Clear();
    return false;
}

void KQInterface::ReadIndexedImage(KQStream* stream) {
    LittleEndianUnpack reader(stream);
    const int32_t count = reader.ReadInt();
    // Multiplied in 64 bits, since a count of 536870912 times 8 would not fit in 32. A negative
    // count is refused here as well, which the reserve below relies on.
    RequireRemaining(stream, int64_t{count} * 2 * kWordSize);
    std::vector<FieldEntry> fields;
    fields.reserve(stream->Remaining() >= 0 ? count : std::min(count, kUnknownLengthReserve));
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = reader.ReadInt();
        const int32_t offset = reader.ReadInt();
        // Ids must rise strictly, which also rules out duplicates. The one negative offset that
        // can pass is the marker for a field without a block, or one above it, so the table is
        // read before any offset is followed.
        if ((!fields.empty() && id <= fields.back().id) || offset < InterfaceNoBlockOffset)
            KQ_THROW_STREAM(kStreamBadFormat);
        fields.push_back({id, offset == InterfaceNoBlockOffset ? kNoBlock : offset});
    }
    const int32_t size = reader.ReadInt();
    RequireRemaining(stream, size);
    // Without a known length the buffer grows with the bytes that actually arrive.
    const int32_t step = stream->Remaining() >= 0 ? std::max(size, 1) : kUnknownLengthReserve;
    // With a known length this runs once. Otherwise 150000 bytes arrive as 65536, 65536 and 18928,
    // and used_ counts only what has really been read.
    for (int32_t done = 0; done < size;) {
        const int32_t chunk = std::min(step, size - done);
        if (!Reserve(int64_t{done} + chunk))
            KQ_THROW_STREAM(kStreamCannotAllocate);
        reader.ReadBytes(buffer_.get(), done, chunk);
        done += chunk;
        used_ = done;
    }
    // ValidateBlocks works on the members, so the fields and used_ must be in place first; if it
    // throws, LoadFromStream empties the store.
    fields_ = std::move(fields);
    ValidateBlocks();
}

// An indexed image is taken byte for byte, so every block is walked once before anything reads it.
void KQInterface::ValidateBlocks() const {
    // Start and end of each block, the end lying just behind its end marker, for the overlap check
    // after the walk.
    std::vector<std::pair<int32_t, int32_t>> extents;
    extents.reserve(fields_.size());
    for (const FieldEntry& entry : fields_) {
        if (entry.block == kNoBlock)
            continue;
        int32_t at = entry.block;
        for (;;) {
            // Written as a subtraction because at + 4 could overflow for an offset near the 32-bit
            // maximum. It catches offsets beyond the buffer as well as blocks that run out before
            // their end marker.
            if (at > used_ - kWordSize)
                KQ_THROW_STREAM(kStreamBadFormat);
            const int32_t prop = ReadWord(at);
            if (prop == InterfaceEndOfProperties)
                break;
            const int32_t fixed = PropertyValueSize(prop);
            int32_t size = fixed;
            if (fixed == 0) {
                if (at > used_ - 2 * kWordSize)
                    KQ_THROW_STREAM(kStreamBadFormat);
                // The length counts itself, so 4 is the least for empty data and 5 for a string,
                // which needs its terminator. The lower limit also keeps a negative length from
                // sending the walk backwards.
                size = ReadWord(at + kWordSize);
                const bool isString =
                    HasPropertyType(prop) &&
                    PropertyTypeOf(prop) == static_cast<int32_t>(InterfacePropertyType::String);
                if (size < kWordSize + (isString ? 1 : 0) || size > used_ - at - kWordSize)
                    KQ_THROW_STREAM(kStreamBadFormat);
                // GetString hands out a pointer into the buffer, so without a zero inside the
                // value its reader would run on into the next entry.
                if (isString && !std::memchr(buffer_.get() + at + 2 * kWordSize, 0, size - kWordSize))
                    KQ_THROW_STREAM(kStreamBadFormat);
            } else if (fixed > used_ - at - kWordSize) {
                KQ_THROW_STREAM(kStreamBadFormat);
            } else if (PropertyTypeOf(prop) == static_cast<int32_t>(InterfacePropertyType::Date)) {
                RequireValidDate(buffer_.get() + at + kWordSize);
            }
            at += kWordSize + size;
        }
        extents.emplace_back(entry.block, at + kWordSize);
    }
    // Once sorted by start, comparing neighbours is enough. Blocks 0 to 12 and 8 to 20 are
    // refused, since 8 is below 12, while a block starting at 12 may follow. Shared bytes would
    // let a change to one field alter another.
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i) {
        if (extents[i].first < extents[i - 1].second)
            KQ_THROW_STREAM(kStreamBadFormat);
    }
}

// Rebuilds the blocks one behind the other in the buffer, so they cannot overlap and each value is
// checked as it is read; ValidateBlocks is not needed. A negative count means the number of fields
// is unknown and only the end marker closes the list.
void KQInterface::ReadMemberwise(KQStream* stream) {
    MemberwiseUnpack reader(stream);
    const int32_t count = reader.ReadInt();
    if (count >= 0)
        RequireRemaining(stream, int64_t{count} * kMinMemberwiseFieldBytes);
    // The hint is not relied on: with 100 bytes left and a hint of 1000000, only 801 bytes are
    // reserved. The append calls below reserve more when needed.
    const int32_t sizeHint = std::max(reader.ReadInt(), 1);
    const int64_t remaining = stream->Remaining();
    const int64_t plausible =
        remaining >= 0 ? remaining * kMaxMemberwiseExpansion + 1 : kUnknownLengthReserve;
    if (!Reserve(std::min<int64_t>(sizeHint, plausible)))
        KQ_THROW_STREAM(kStreamCannotAllocate);
    if (count > 0)
        fields_.reserve(remaining >= 0 ? count : std::min(count, kUnknownLengthReserve));

    // Returns an offset and not a pointer, because the next Reserve may move the buffer. The new
    // bytes have no defined value until the caller fills them.
    auto append = [this](int32_t bytes) {
        if (!Reserve(int64_t{used_} + bytes))
            KQ_THROW_STREAM(kStreamCannotAllocate);
        const int32_t at = used_;
        used_ += bytes;
        return at;
    };

    for (int32_t field = reader.ReadInt(); field != InterfaceEndOfFields; field = reader.ReadInt()) {
        // Refuses a field beyond the announced count before it is stored, and any id that does not
        // rise, duplicates included.
        if ((count >= 0 && GetElementCount() == count) || (!fields_.empty() && field <= fields_.back().id))
            KQ_THROW_STREAM(kStreamBadFormat);
        // A field written without properties stays without a block, as in an indexed image, so that
        // a file read and written again is the same file.
        fields_.push_back({field, kNoBlock});
        for (;;) {
            const int32_t prop = reader.ReadInt();
            if (prop == InterfaceEndOfProperties && fields_.back().block == kNoBlock)
                break;
            if (fields_.back().block == kNoBlock)
                fields_.back().block = used_;
            WriteWord(append(kWordSize), prop);
            // The marker has already been stored at this point, since every walk over a block
            // depends on finding it there.
            if (prop == InterfaceEndOfProperties)
                break;
            if (!HasPropertyType(prop))
                ThrowBadFormat(InterfaceBadReadTypeLine);
            const auto type = static_cast<InterfacePropertyType>(PropertyTypeOf(prop));
            const bool variable = PropertyValueSize(prop) == 0;
            int32_t size = PropertyValueSize(prop);
            if (variable) {
                // The data length as WriteMemberwise wrote it; the stored length is 4 more, so 5
                // becomes 9, and the limit below keeps that addition from overflowing. Binary data
                // may be empty, but a string needs at least its terminator.
                const int32_t length = reader.ReadInt();
                RequireRemaining(stream, length);
                if (length > std::numeric_limits<int32_t>::max() - kWordSize ||
                    (type == InterfacePropertyType::String && length < 1))
                    KQ_THROW_STREAM(kStreamBadFormat);
                size = length + kWordSize;
                WriteWord(append(kWordSize), size);
            }
            const int32_t value = append(variable ? size - kWordSize : size);
            switch (type) {
            case InterfacePropertyType::Int:
                WriteWord(value, reader.ReadInt());
                break;
            case InterfacePropertyType::Double: {
                const double number = reader.ReadDouble();
                std::memcpy(buffer_.get() + value, &number, sizeof number);
                break;
            }
            case InterfacePropertyType::Date:
                WriteWord(value, std::bit_cast<int32_t>(reader.ReadDate()));
                break;
            case InterfacePropertyType::Object:
                // The stream carries no value: a run-time reference means nothing after loading.
                WriteWord(value, 0);
                break;
            case InterfacePropertyType::String:
            case InterfacePropertyType::Binary:
                reader.ReadBytes(buffer_.get(), value, size - kWordSize);
                if (type == InterfacePropertyType::String &&
                    !std::memchr(buffer_.get() + value, 0, size - kWordSize))
                    KQ_THROW_STREAM(kStreamBadFormat);
                break;
            }
        }
    }
    // Extra fields were refused in the loop, so this catches a list that ended too early.
    if (count >= 0 && GetElementCount() != count)
        KQ_THROW_STREAM(kStreamBadFormat);
}

bool KQInterface::LoadFromFile(const char* path) {
    if (!path)
        return false;
    try {
        FileStream file(path, FileStream::GENERIC_READ);
        const int32_t size = file.GetSize();
        if (size < 0)
            return false;
        // One read: the file stream is unbuffered and the member-wise reader takes single bytes.
        BufferStream memory(size, false);
        if (size > 0)
            file.Read(memory.GetBuffer(), size);
        file.Close();
        return LoadFromStream(&memory);
    } catch (const KQException&) {
    } catch (const std::bad_alloc&) {
    }
    // Failing to open or read the file throws before LoadFromStream has cleared anything, so the
    // old content is dropped here.
    Clear();
    return false;
}

// For the path a/b and process 42 the data first goes to a/b.tmp42. The same folder keeps the
// rename within one file system, and the process id keeps two processes from writing to the same
// temporary file.
bool KQInterface::SaveToFile(const char* path) {
    if (!path)
        return false;
    // Written beside the target and renamed over it, so a failed save never leaves a cut file.
    const std::string temporary = std::string(path) + ".tmp" + std::to_string(getpid());
    try {
        BufferStream memory(0, true);
        // The whole image is made in memory, so a store that cannot be written fails before any
        // file is touched.
        if (!SaveToStream(&memory))
            return false;
        {
            // The inner scope ends the stream's life before the rename below.
            FileStream file(temporary.c_str(), FileStream::GENERIC_WRITE);
            file.Write(memory.GetBuffer(), memory.GetSize());
        }
        std::error_code error;
        // The overload with an error code is used because the throwing one raises a standard
        // exception that the handlers below do not catch.
        std::filesystem::rename(temporary, path, error);
        if (!error)
            return true;
    } catch (const KQException&) {
    } catch (const std::bad_alloc&) {
    }
    std::error_code ignored;
    // Also reached when the temporary file was never created; the error from that is ignored.
    std::filesystem::remove(temporary, ignored);
    return false;
}

} // namespace TheTovrik

// Packs and unpacks a realistic message body (list rows of mixed integers, prices, dates and
// names) with the compact encoding, and the same values with msgpack-c when it is installed.
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#if __has_include(<msgpack.hpp>)
#define MSGPACK_NO_BOOST
#include <msgpack.hpp>
// Defined only after the header was found, so the msgpack benches below are compiled and
// registered only where the library is installed.
#define TOVRIK_HAVE_MSGPACK 1
#endif

namespace TheTovrik {
namespace {

// One list row. Pack, MsgpackPack and both unpack loops handle the fields in this order, so a
// change of order or a new field must be made in all four.
struct Row {
    int32_t id;
    int32_t quantity;
    double price;
    KQDate settlement;
    std::string name;
};

constexpr int kRows = 60; // five values a row: 300 values a message

// Built on the first call and then shared, so each bench encodes the same values and later calls
// only return the reference.
const std::vector<Row>& Rows() {
    static const std::vector<Row> rows = [] {
        static const char* const names[] = {"EUR/USD 3M", "GBP",  "JPY 1Y Swap",
                                            "DEM/CHF",    "Spot", "USD/SEK 6M"};
        std::vector<Row> out;
        for (int i = 0; i < kRows; ++i) {
            // Mixes small and large magnitudes and both signs: i = 1 gives id 8 and quantity 1037,
            // i = 3 gives id 22 and quantity -1000000. The day stays within 1 to 28, so it exists
            // in every month.
            out.push_back({i * 7 + 1, (i % 3 == 0) ? -250000 * (i + 1) : 1000 + 37 * i, 1.08 + 0.00013 * i,
                           KQDate(2018, i % 12, 1 + i % 28), names[i % std::size(names)]});
        }
        return out;
    }();
    return rows;
}

// Writes the values back to back in field order. BM_DataStreamUnpack has to read them with the
// matching calls in the same order.
void Pack(BufferStream& stream) {
    MemberwisePack pack(&stream);
    for (const Row& row : Rows()) {
        pack.WriteInt(row.id);
        pack.WriteInt(row.quantity);
        pack.WriteDouble(row.price);
        pack.WriteDate(row.settlement);
        pack.WriteString(row.name);
    }
}

std::vector<uint8_t> PackedBody() {
    BufferStream stream(0, true);
    Pack(stream);
    // Copies the bytes out before the stream goes away. Two pointers in braces select the vector's
    // range constructor, as a pointer does not convert to uint8_t.
    return {stream.GetBuffer(), stream.GetBuffer() + stream.GetSize()};
}

void BM_DataStreamPack(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state) {
        // A new stream for each message, so the cost of obtaining and growing its buffer is part
        // of the figure.
        BufferStream stream(0, true);
        Pack(stream);
        bytes += stream.GetSize();
        benchmark::DoNotOptimize(stream.GetBuffer());
    }
    state.SetBytesProcessed(bytes);
    // An item is a whole message of 60 rows, not a single value; the other benches here count the
    // same way.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataStreamPack);

void BM_DataStreamUnpack(benchmark::State& state) {
    auto body = PackedBody();
    BufferStream stream(body.data(), static_cast<int32_t>(body.size()), true, false);
    std::vector<Row> rows(kRows);
    for (auto _ : state) {
        // Without this the second iteration would start reading where the first one stopped, at
        // the end of the body.
        stream.Rewind();
        MemberwiseUnpack unpack(&stream);
        for (Row& row : rows) {
            row.id = unpack.ReadInt();
            row.quantity = unpack.ReadInt();
            row.price = unpack.ReadDouble();
            unpack.ReadDateInto(row.settlement);
            unpack.ReadStringTo(row.name);
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DataStreamUnpack);

// The floor for packing: copying the packed bytes into a fresh message buffer.
void BM_MemcpyOfPackedBody(benchmark::State& state) {
    const auto body = PackedBody();
    for (auto _ : state) {
        // Created at the final size, unlike the stream in the pack bench, so nothing has to grow
        // during the copy.
        BufferStream stream(static_cast<int32_t>(body.size()), true);
        std::memcpy(stream.GetBuffer(), body.data(), body.size());
        benchmark::DoNotOptimize(stream.GetBuffer());
        // Makes the compiler treat the copied bytes as read, so it cannot drop the memcpy.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemcpyOfPackedBody);

#ifdef TOVRIK_HAVE_MSGPACK

// One array of all the values: msgpack's fastest way to decode a body is a single unpack.
void MsgpackPack(msgpack::sbuffer& buffer) {
    msgpack::packer<msgpack::sbuffer> pack(buffer);
    // The header promises 300 elements. The 5 must equal the number of values packed per row
    // below, or the decoder would expect more or fewer than follow.
    pack.pack_array(kRows * 5);
    for (const Row& row : Rows()) {
        pack.pack_int32(row.id);
        pack.pack_int32(row.quantity);
        pack.pack_double(row.price);
        pack.pack_int32(row.settlement.AsSerial());
        // A string is a length header followed by its bytes, so both calls must be given the same
        // size.
        pack.pack_str(static_cast<uint32_t>(row.name.size()));
        pack.pack_str_body(row.name.data(), static_cast<uint32_t>(row.name.size()));
    }
}

void BM_MsgpackPack(benchmark::State& state) {
    int64_t bytes = 0;
    for (auto _ : state) {
        msgpack::sbuffer buffer(512);
        MsgpackPack(buffer);
        bytes += static_cast<int64_t>(buffer.size());
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MsgpackPack);

void BM_MsgpackUnpack(benchmark::State& state) {
    msgpack::sbuffer buffer;
    MsgpackPack(buffer);
    std::vector<Row> rows(kRows);
    for (auto _ : state) {
        // The handle owns the decoded objects and value points into them, so it has to live until
        // the last row is converted.
        const msgpack::object_handle handle = msgpack::unpack(buffer.data(), buffer.size());
        const msgpack::object* value = handle.get().via.array.ptr;
        for (Row& row : rows) {
            row.id = value[0].as<int32_t>();
            row.quantity = value[1].as<int32_t>();
            row.price = value[2].as<double>();
            row.settlement.SetFromSerial(value[3].as<int32_t>());
            value[4].convert(row.name);
            // Steps over the five elements of a row; after 60 rows it stands just past the 300th.
            value += 5;
        }
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(buffer.size()));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MsgpackUnpack);

#endif

} // namespace
} // namespace TheTovrik

BENCHMARK_MAIN();

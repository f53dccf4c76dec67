/*
 * Builds a screen layout in memory as a field list and stores it as a named program resource. The
 * constructor makes the root the current element and Add makes its new element current; the
 * property setters write to whichever is current, so an element's properties must follow its Add.
 * Register saves what has been built so far as a byte block. The id table and the blocks are
 * shared by all builders behind one lock.
 */
#include "controls/LayoutBuilder.h"
#include "fields/FieldType.h"

#include "interface/InterfaceLoader.h"
#include "platform/EmbeddedResources.h"
#include "util/BufferStream.h"

#include <list>
#include <mutex>
#include <vector>

namespace TheTovrik {

namespace {

constexpr int32_t kRootId = 0;
constexpr int kOrderStep = 10;

std::mutex registryLock;
std::map<std::string, std::vector<int32_t>> registeredRows;

} // namespace

LayoutBuilder::LayoutBuilder(int32_t kind, const char* rootTitle) : iface_(kind, 0) {
    iface_.AddField(kRootId);
    iface_.SetInt(kRootId, kType, FT_LISTROOT);
    if (rootTitle)
        iface_.SetString(kRootId, kTitle, rootTitle);
}

LayoutBuilder& LayoutBuilder::Add(int32_t id, int32_t type, int left, int top, int width, int height) {
    current_ = id;
    iface_.AddField(id);
    iface_.SetInt(id, kType, type);
    iface_.SetInt(id, kLeft, left);
    iface_.SetInt(id, kTop, top);
    iface_.SetInt(id, kWidth, width);
    iface_.SetInt(id, kHeight, height);
    // The order comes from the sequence of Add calls, not from the ids: the first element gets 10,
    // the second 20.
    order_ += kOrderStep;
    iface_.SetInt(id, kFieldOrder, order_);
    rows_.push_back(id);
    return *this;
}

LayoutBuilder& LayoutBuilder::Int(int32_t property, int32_t value) {
    iface_.SetInt(current_, property, value);
    return *this;
}

LayoutBuilder& LayoutBuilder::Text(int32_t property, const char* text) {
    iface_.SetString(current_, property, text);
    return *this;
}

LayoutBuilder& LayoutBuilder::DialogColors() {
    DialogTitleColours();
    return Int(kBackColor, kDialogBack).Int(kForeColor, kDialogFore);
}

std::map<std::string, std::vector<int32_t>> LayoutBuilder::RegisteredRows() {
    std::lock_guard guard(registryLock);
    return registeredRows;
}

void LayoutBuilder::Register(const char* name) const {
    // Resources keep a view of their bytes: every layout's block lives until the process ends.
    static std::list<std::vector<uint8_t>> blocks;
    // Register is const, so the save runs on a copy, and it is done before the lock is taken.
    KQInterface copy(iface_);
    BufferStream stream(0, true);
    copy.SaveToStream(&stream, -1);
    const uint8_t* data = stream.GetBuffer();
    std::lock_guard guard(registryLock);
    // A list does not move its elements as it grows, so earlier blocks stay where they are.
    // Registering a name again adds another block but replaces the name's row ids.
    blocks.emplace_back(data, data + stream.GetSize());
    registeredRows[name] = rows_;
    platform::EmbeddedResources::Program().AddNamed(InterfaceLoader::InterfaceResourceType, name,
                                                    blocks.back());
}

} // namespace TheTovrik

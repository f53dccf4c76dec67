/*
 * Reads and writes a tree's own groups in its network record and leaves the other groups to the
 * base peer. LoadProperty and SaveProperty pick out the tree's bits and pass them to ReadGroup and
 * WriteGroup, which must agree on the order of values, since the record does not label them. Items
 * are named by path, and change flags on the tree and on its items say what is still to be sent.
 * Sending or taking a group clears its marks, and the changed-items list is emptied once the whole
 * load or store is over.
 */
#include "peers/TreeFieldNetworkIOPeer.h"

#include "fields/TreeField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/KQException.h"
#include "util/KQStream.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <memory>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

// These marks belong to the item-changes group; kAdded is left out because the added group clears
// it separately.
constexpr uint32_t kItemChangeFlags =
    TreeFieldItem::kModified | TreeFieldItem::kExpanded | TreeFieldItem::kCollapsed;

// The order matches WriteValues: index, image index, text, name. The root group does not use this
// pair, as its index comes last.
void ReadValues(MemberwiseUnpack& unpack, TreeFieldItem& item) {
    item.index = unpack.ReadInt();
    item.imageIndex = unpack.ReadInt();
    item.text = unpack.ReadLongString();
    item.name = unpack.ReadLongString();
}

void WriteValues(MemberwisePack& pack, const TreeFieldItem& item) {
    pack.WriteInt(item.index);
    pack.WriteInt(item.imageIndex);
    pack.WriteLongString(item.text);
    pack.WriteLongString(item.name);
}

// The selection's path; an empty path names no item.
TreeFieldItem* FindNamedItem(const TreeField& tree, const std::string& path) {
    return path.empty() ? nullptr : tree.FindItemByPath(path);
}

} // namespace

bool TreeFieldNetworkIOPeer::IsTreeGroup(int bit) {
    // The groups are not contiguous: bits 28 to 31 and 34 pass, while 32 and 33 go to the base
    // peer.
    return (bit >= TreeField::F_ROOT && bit <= TreeField::F_ITEMCHANGES) || bit == TreeField::F_ICONS;
}

bool TreeFieldNetworkIOPeer::LoadFlags(FieldFlags& groups) {
    const bool loaded = BaseFieldNetworkIOPeer::LoadFlags(groups);
    const FieldNetworkIOPeerList* list = GetNetworkList();
    // A decode reads the tree's groups without taking them, so the tree's pending local changes
    // must survive it.
    if (list && list->IsDecoding())
        return loaded;
    if (auto* tree = dynamic_cast<TreeField*>(GetField()))
        tree->ClearChangedItems();
    return loaded;
}

bool TreeFieldNetworkIOPeer::StoreFlags(FieldFlags& groups) {
    const bool stored = BaseFieldNetworkIOPeer::StoreFlags(groups);
    // Emptied only after the base store, because WriteGroup draws the added and changed items from
    // this list.
    if (auto* tree = dynamic_cast<TreeField*>(GetField()))
        tree->ClearChangedItems();
    return stored;
}

void TreeFieldNetworkIOPeer::CheckCount(int32_t count) const {
    const FieldNetworkIOPeerList* list = GetNetworkList();
    const KQStream* stream = list ? list->GetCurrentStream() : nullptr;
    // Without a stream the amount left is unknown; -1 turns the upper bound off, while the test
    // for a negative count still holds.
    const int64_t remaining = stream ? stream->Remaining() : -1;
    if (count < 0)
        KQ_THROW_STREAM(kStreamBadFormat);
    // The bound allows one entry per byte left: with 8 bytes remaining, a count of 8 passes and 9
    // is refused.
    if (remaining >= 0 && count > remaining)
        KQ_THROW_STREAM(kStreamPastEnd);
}

void TreeFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* tree = dynamic_cast<TreeField*>(GetField());
    if (!IsTreeGroup(bit) || !tree) {
        BaseFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    // The tree's groups are taken whether they were asked for or not; a decode only reads them.
    const FieldNetworkIOPeerList* list = GetNetworkList();
    ReadGroup(*tree, in, bit, !(list && list->IsDecoding()));
}

void TreeFieldNetworkIOPeer::ReadGroup(TreeField& tree, MemberwiseUnpack& unpack, int bit, bool take) {
    switch (bit) {
    case TreeField::F_ROOT: {
        // The root's image index comes first and doubles as the marker test, so a root whose image
        // index equals kRecordEnd would read as no root. The marker leaves the tree's present root
        // in place.
        const int32_t first = unpack.ReadInt();
        if (first == kRecordEnd)
            break;
        auto root = std::make_unique<TreeFieldItem>();
        root->imageIndex = first;
        root->text = unpack.ReadLongString();
        root->name = unpack.ReadLongString();
        root->index = unpack.ReadInt();
        if (take)
            tree.SetRootItem(std::move(root));
        break;
    }
    case TreeField::F_ADDED:
        // Each item opens with its index, and kRecordEnd in that position closes the list, so no
        // item index may equal the marker.
        for (int32_t color = unpack.ReadInt(); color != kRecordEnd; color = unpack.ReadInt()) {
            auto item = std::make_unique<TreeFieldItem>();
            item->index = color;
            item->imageIndex = unpack.ReadInt();
            item->text = unpack.ReadLongString();
            item->name = unpack.ReadLongString();
            // The raw pointer is kept because the item is moved away below; it is used only when
            // AddItemTo reports success.
            TreeFieldItem* added = item.get();
            const std::string parent = unpack.ReadLongString();
            // An item whose parent is not there is dropped.
            if (take && tree.AddItemTo(std::move(item), FindNamedItem(tree, parent)))
                added->changeFlags &= ~TreeFieldItem::kAdded;
        }
        break;
    case TreeField::F_SELECTION: {
        const std::string path = unpack.ReadLongString();
        // An empty or unknown path, or a decode, leaves the present selection alone.
        if (TreeFieldItem* item = take ? FindNamedItem(tree, path) : nullptr)
            tree.SetSelectedItem(item);
        break;
    }
    case TreeField::F_ITEMCHANGES:
        for (int32_t flags = unpack.ReadInt(); flags != kRecordEnd; flags = unpack.ReadInt()) {
            const std::string path = unpack.ReadLongString();
            // The values go to a temporary first, so that they are consumed from the record even
            // when the path finds no item or nothing is to be taken.
            TreeFieldItem values;
            if (flags & TreeFieldItem::kModified)
                ReadValues(unpack, values);
            TreeFieldItem* item = take ? FindNamedItem(tree, path) : nullptr;
            if (!item)
                continue;
            // If both marks are set, expanding wins.
            if (flags & TreeFieldItem::kExpanded)
                tree.ExpandItem(item, true);
            else if (flags & TreeFieldItem::kCollapsed)
                tree.ExpandItem(item, false);
            if (flags & TreeFieldItem::kModified) {
                item->index = values.index;
                item->imageIndex = values.imageIndex;
                item->text = values.text;
                item->name = values.name;
                tree.UpdateItem(item);
            }
            // Cleared last, so that a mark left by the calls above does not make the received
            // change look like a local one.
            item->changeFlags &= ~kItemChangeFlags;
        }
        break;
    case TreeField::F_ICONS: {
        const int32_t count = unpack.ReadInt();
        if (count == kRecordEnd)
            return;
        // Checked before the reserve below, where a negative count would become a huge size and a
        // damaged one could ask for far too much memory.
        CheckCount(count);
        std::vector<int32_t> ids;
        ids.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i)
            ids.push_back(unpack.ReadInt());
        // An empty list changes neither the images nor the change flag; this group returns without
        // reaching the common reset at the end.
        if (count > 0 && take) {
            tree.SetImages(ids);
            tree.GetChangeFlags().Reset(bit);
        }
        return;
    }
    }
    // What has just been received is not a local change, so the group is no longer due to be sent.
    if (take)
        tree.GetChangeFlags().Reset(bit);
}

void TreeFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    MemberwisePack* pack = list ? list->GetCurrentPack() : nullptr;
    auto* tree = dynamic_cast<TreeField*>(GetField());
    if (!IsTreeGroup(bit) || !pack || !tree) {
        BaseFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    WriteGroup(*tree, *pack, bit);
    // Once written, the group counts as sent until the tree changes again.
    tree->GetChangeFlags().Reset(bit);
}

void TreeFieldNetworkIOPeer::WriteGroup(TreeField& tree, MemberwisePack& pack, int bit) {
    switch (bit) {
    case TreeField::F_ROOT:
        if (const TreeFieldItem* root = tree.GetRootItem()) {
            pack.WriteInt(root->imageIndex);
            pack.WriteLongString(root->text);
            pack.WriteLongString(root->name);
            pack.WriteInt(root->index);
        } else {
            pack.WriteInt(kRecordEnd);
        }
        break;
    case TreeField::F_ADDED:
        for (TreeFieldItem* item : tree.GetChangedItems()) {
            // The list mixes added and otherwise changed items. An item can be both, and is then
            // written in each group that is saved.
            if (!(item->changeFlags & TreeFieldItem::kAdded))
                continue;
            WriteValues(pack, *item);
            // The parent's path comes after the values, as ReadGroup needs the complete item
            // before it can attach it.
            pack.WriteLongString(tree.GetItemPath(item->parent));
            item->changeFlags &= ~TreeFieldItem::kAdded;
        }
        pack.WriteInt(kRecordEnd);
        break;
    case TreeField::F_SELECTION:
        pack.WriteLongString(tree.GetItemPath(tree.GetSelectedItem()));
        break;
    case TreeField::F_ITEMCHANGES:
        for (TreeFieldItem* item : tree.GetChangedItems()) {
            if (!(item->changeFlags & kItemChangeFlags))
                continue;
            // The whole flag word is sent, though the reader acts only on the modified, expanded
            // and collapsed marks. The values follow only when the modified mark is set, so the
            // reader can tell from this word whether to expect them.
            pack.WriteInt(static_cast<int32_t>(item->changeFlags));
            pack.WriteLongString(tree.GetItemPath(item));
            if (item->changeFlags & TreeFieldItem::kModified)
                WriteValues(pack, *item);
            item->changeFlags &= ~kItemChangeFlags;
        }
        pack.WriteInt(kRecordEnd);
        break;
    case TreeField::F_ICONS: {
        const std::vector<int32_t>& ids = tree.GetImages();
        // No icons are written as the bare marker, not as a count of 0. Two icons give the count 2
        // and then both ids, with no marker after them.
        if (ids.empty()) {
            pack.WriteInt(kRecordEnd);
            break;
        }
        pack.WriteInt(static_cast<int32_t>(ids.size()));
        for (const int32_t id : ids)
            pack.WriteInt(id);
        break;
    }
    }
}

} // namespace TheTovrik

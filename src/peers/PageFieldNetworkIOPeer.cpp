/*
 * Reads and writes the five page groups of a network record and leaves other bits to the binary
 * field's peer. Lines travel as a block behind its length, while the other groups are an integer
 * or a long string. While the peer list is decoding, groups are consumed and wanted blocks
 * checked, but the page is not changed; outside decoding the values reach the page. Saving changes
 * the page too, because writing lines clears their changed marks.
 */
#include "peers/PageFieldNetworkIOPeer.h"

#include "fields/PageBlock.h"
#include "fields/PageField.h"
#include "peers/FieldNetworkIOPeerList.h"
#include "util/KQException.h"
#include "util/Logger.h"
#include "util/MemberwisePack.h"
#include "util/MemberwiseUnpack.h"

#include <span>
#include <string>
#include <vector>

namespace TheTovrik {

namespace {

// Called only with bits that passed IsPageGroup, so the default case stands for F_CUSTOM4. A group
// added there needs its own case here.
const char* GroupName(int bit) {
    switch (bit) {
    case FieldFlags::F_VALUE:
        return "F_VALUE";
    case FieldFlags::F_CUSTOM2:
        return "F_CUSTOM2";
    case FieldFlags::F_FONTTYPE:
        return "F_FONTTYPE";
    case FieldFlags::F_CUSTOM3:
        return "F_CUSTOM3";
    default:
        return "F_CUSTOM4";
    }
}

bool IsPageGroup(int bit) {
    return bit == FieldFlags::F_VALUE || bit == FieldFlags::F_CUSTOM2 || bit == FieldFlags::F_FONTTYPE ||
           bit == FieldFlags::F_CUSTOM3 || bit == FieldFlags::F_CUSTOM4;
}

} // namespace

void PageFieldNetworkIOPeer::LoadProperty(MemberwiseUnpack& in, int bit, bool apply) {
    auto* page = dynamic_cast<PageField*>(GetField());
    if (!IsPageGroup(bit) || !page) {
        BinaryFieldNetworkIOPeer::LoadProperty(in, bit, apply);
        return;
    }
    // A deletion, a scroll repaint and the custom text are taken whether they were asked for or
    // not; a decode only reads them.
    const FieldNetworkIOPeerList* list = GetNetworkList();
    // Without a peer list the load does not count as a decode, and the groups are taken.
    const bool take = !(list && list->IsDecoding());
    switch (bit) {
    case FieldFlags::F_VALUE:
    case FieldFlags::F_CUSTOM4:
        ReadLines(in, *page, bit, apply);
        break;
    case FieldFlags::F_CUSTOM2: {
        // Read before take is tested, so the stream moves on during a decode as well. A row of -1
        // clears the page, while 3 deletes row 3.
        const int32_t row = in.ReadInt();
        if (!take)
            break;
        if (row < 0)
            page->ClearRows();
        else
            page->DeleteRow(row);
        break;
    }
    case FieldFlags::F_FONTTYPE:
        // The read has to be the first operand: with take in front, a decode would leave the
        // integer in the stream.
        if (in.ReadInt() != 0 && take)
            page->Invalidate();
        break;
    case FieldFlags::F_CUSTOM3: {
        const std::string text = in.ReadLongString();
        if (take)
            page->SetCustomText(text.c_str());
        break;
    }
    }
}

void PageFieldNetworkIOPeer::ReadLines(MemberwiseUnpack& in, PageField& page, int bit, bool apply) {
    // An F_CUSTOM4 block begins directly with its lines, while an F_VALUE block begins with the
    // update mode. Passing !insert tells PageBlock::Read which form to expect, matching withMode
    // in WriteLines.
    const bool insert = bit == FieldFlags::F_CUSTOM4;
    const FieldNetworkIOPeerList* list = GetNetworkList();
    // While the message is decoded, a block that will be applied is read whole now, so that one
    // cut short refuses the message before any field takes a value of it.
    if (list && list->IsDecoding() && GetMask().Test(bit)) {
        const std::vector<uint8_t> bytes = ReadValueBytes(in);
        // An empty value counts as no block and is let through.
        if (!bytes.empty() && !PageBlock::Read(bytes, !insert))
            KQ_THROW_STREAM(kStreamBadFormat);
        return;
    }
    // The block arrives as a binary value; a block the message carries but the peer was not asked
    // for is passed over, not decoded.
    BinaryFieldNetworkIOPeer::LoadProperty(in, FieldFlags::F_VALUE, apply);
    if (!apply)
        return;
    // Inserted lines were also handed to the base class under F_VALUE, so either kind of block is
    // picked up from the page's binary value.
    int length = 0;
    const uint8_t* bytes = page.GetBinaryValue(length);
    if (!bytes)
        return;
    const auto block = PageBlock::Read(std::span<const uint8_t>(bytes, static_cast<size_t>(length)), !insert);
    if (!block)
        KQ_THROW_STREAM(kStreamBadFormat);
    // An insert block carries no mode, so the page keeps the one it has.
    if (!insert)
        page.SetUpdateMode(block->updateMode);
    page.ApplyLines(block->lines, insert);
}

void PageFieldNetworkIOPeer::SaveProperty(int bit) {
    FieldNetworkIOPeerList* list = GetNetworkList();
    auto* page = dynamic_cast<PageField*>(GetField());
    if (!IsPageGroup(bit) || !list || !list->GetCurrentPack()) {
        BinaryFieldNetworkIOPeer::SaveProperty(bit);
        return;
    }
    if (!page) {
        KQ_LOG(LogId::Error,
               "PageFieldNetworkIOPeer::SaveProperty(FieldFlags::F_VALUE) GetField() returned a NULL Ptr");
        return;
    }
    // A group that fails to be written is reported and left out; the rest of the record goes on.
    try {
        SavePageGroup(*page, bit);
    } catch (const KQException&) {
        KQ_LOG(LogId::Error,
               std::string("Exception PFNIOPeer::SaveProp. FlagID = FieldFlags::") + GroupName(bit));
    }
}

void PageFieldNetworkIOPeer::SavePageGroup(PageField& page, int bit) {
    MemberwisePack& pack = *GetNetworkList()->GetCurrentPack();
    switch (bit) {
    case FieldFlags::F_VALUE:
        WriteLines(page, true);
        break;
    case FieldFlags::F_CUSTOM2:
        pack.WriteInt(page.GetDeletedRow());
        break;
    case FieldFlags::F_FONTTYPE:
        pack.WriteInt(page.GetScrollRequest());
        break;
    case FieldFlags::F_CUSTOM3:
        pack.WriteLongString(page.GetCustomText());
        break;
    case FieldFlags::F_CUSTOM4:
        WriteLines(page, false);
        break;
    }
}

void PageFieldNetworkIOPeer::WriteLines(PageField& page, bool withMode) {
    FieldNetworkIOPeerList& list = *GetNetworkList();
    std::vector<uint8_t> block;
    if (withMode) {
        // A refresh is announced once: after kModeRefresh has gone into the block, the page
        // returns to kModeNormal and the next block does not repeat it.
        PageBlock::AppendInt(block, page.GetUpdateMode());
        if (page.GetUpdateMode() == PageField::kModeRefresh)
            page.SetUpdateMode(PageField::kModeNormal);
    }
    // A full image sends unchanged rows only in the value block; an insert block holds changed
    // rows alone.
    const bool everyLine = withMode && list.IsFullImage();
    // With 10 rows and a maximum of 8, rows 0 to 7 are looked at; rows 8 and 9 are not sent and
    // keep their marks.
    for (int r = 0; r < page.GetRowCount() && r < page.GetMaximumRows(); ++r) {
        RowData* row = page.GetRow(r);
        if (!row || !(row->changed || everyLine))
            continue;
        PageBlock::AppendLine(block, r, row->text, row->cells);
        // Both line groups go by this mark, so whichever is saved first takes the changed rows.
        row->changed = false;
    }
    // Written even when no row was added, so a block is never without its end.
    PageBlock::AppendInt(block, PageBlock::kEndMark);
    MemberwisePack& pack = *list.GetCurrentPack();
    // The block is built aside because its length goes first and is known only after the walk.
    // Until here none of it has entered the pack.
    pack.WriteInt(static_cast<int32_t>(block.size()));
    pack.WriteBytes(block.data(), 0, static_cast<int32_t>(block.size()));
}

} // namespace TheTovrik

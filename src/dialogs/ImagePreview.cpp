/*
 * Loads a screen definition from the cache folder, builds its field list and sizes the host field
 * around it. If the file cannot be loaded or no list results, the host shows a not-found title
 * instead, in different colours for the two cases.
 */
#include "dialogs/ImagePreview.h"

#include "fields/BaseField.h"
#include "fields/FieldList.h"
#include "interface/KQInterface.h"
#include "interface/KQInterfaceList.h"
#include "peers/InterfaceIOPeerCreator.h"

#include <cstdio>

namespace TheTovrik {

namespace {

void MarkNotFound(BaseField& host, int32_t back, int32_t fore) {
    host.SetTitleBackColor(back);
    host.SetTitleForeColor(fore);
    host.SetTitle(ImagePreview::kNotFound);
}

} // namespace

ImagePreview::ImagePreview(BaseField& host, int32_t screenId, int32_t version) {
    auto definition = std::make_unique<KQInterface>(kScreenKind, 0);
    if (!definition->LoadFromFile(GetFilePath(screenId, version).c_str())) {
        MarkNotFound(host, kMissingBack, kMissingFore);
        return;
    }
    definition->SetDefinitionKind(kScreenKind);
    InterfaceIOPeerCreator creator;
    fieldList_ = creator.BuildImage(definition.get(), false);
    // Moving the pointer leaves the definition at the same address, so the one given to BuildImage
    // stays valid while this object lives.
    definition_ = std::move(definition);
    if (!fieldList_) {
        MarkNotFound(host, kEmptyBack, kEmptyFore);
        return;
    }
    Fit(host, *fieldList_);
}

ImagePreview::~ImagePreview() = default;

std::string ImagePreview::GetFilePath(int32_t screenId, int32_t version) {
    char name[64];
    std::snprintf(name, sizeof name, kFileFormat, screenId, version);
    return KQInterfaceList::ResolveCacheFolder() + name;
}

// The list is shifted by one margin from the host's corner, and the host grows by two, leaving a
// margin on each side.
void ImagePreview::Fit(BaseField& host, FieldList& list) {
    host.SetTitleBackColor(list.GetBackgroundColorIndex());
    host.SetTitleForeColor(list.GetForegroundColorIndex());
    host.SetTitle("");
    const platform::SIZE extent = list.GetExtent();
    list.SetScrollOffset(host.GetLeft() + kMargin, host.GetTop() + kMargin);
    host.SetRect(host.GetLeft(), host.GetTop(), extent.cx + 2 * kMargin, extent.cy + 2 * kMargin);
}

} // namespace TheTovrik

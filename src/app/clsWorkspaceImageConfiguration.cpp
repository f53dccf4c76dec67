/*
 * Keeps the view stream of an image record non-null: the constructor and SetViewState put a fresh
 * BufferStream where no stream is given.
 */
#include "app/clsWorkspaceImageConfiguration.h"

#include "util/BufferStream.h"

namespace TheTovrik {

clsWorkspaceImageConfiguration::clsWorkspaceImageConfiguration()
    : ViewState(std::make_unique<BufferStream>(0, true)) {}

clsWorkspaceImageConfiguration::~clsWorkspaceImageConfiguration() = default;

void clsWorkspaceImageConfiguration::SetViewState(std::unique_ptr<KQStream> stream) {
    ViewState = stream ? std::move(stream) : std::make_unique<BufferStream>(0, true);
}

} // namespace TheTovrik

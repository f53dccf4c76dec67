/*
 * Adds and removes the image records of a tab; a range outside the list is refused before anything
 * is erased.
 */
#include "app/clsWorkspaceSheetConfiguration.h"

#include "util/KQException.h"

namespace TheTovrik {

namespace {
constexpr int32_t kRangeOutsideArray = 3;
} // namespace

clsWorkspaceImageConfiguration* clsWorkspaceSheetConfiguration::AddImage() {
    Images.emplace_back(new clsWorkspaceImageConfiguration);
    return Images.back().Raw();
}

void clsWorkspaceSheetConfiguration::RemoveImages(int32_t index, int32_t count) {
    const auto size = static_cast<int64_t>(Images.size());
    // The sum is taken in 64 bits, so index 5 with count 2147483647 exceeds the size instead of
    // wrapping.
    if (index < 0 || count < 0 || int64_t{index} + count > size)
        KQ_THROW_VALUE(kRangeOutsideArray);
    Images.erase(Images.begin() + index, Images.begin() + index + count);
}

} // namespace TheTovrik

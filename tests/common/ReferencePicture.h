#pragma once

#include "TestOutputFolder.h"
#include "platform/gui/Bitmap.h"
#include "BuildPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TheTovrik::testing {

// Where tests write what they painted.
inline std::string PictureOutputPath(const std::string& name) {
    return TestOutputFile(name);
}

// Compares the painted picture with the reference of that name in the fixtures folder; with
// TOVRIK_UPDATE_GUI_FIXTURES set the reference is rewritten first.
inline ::testing::AssertionResult MatchesReferencePicture(platform::Bitmap& painted,
                                                          const std::string& fixture) {
    const std::string name = std::filesystem::path(fixture).filename().string();
    painted.SaveAsPng(PictureOutputPath(name));
    const std::string path = std::string(TOVRIK_FIXTURES_DIR) + "/" + fixture;
    if (std::getenv("TOVRIK_UPDATE_GUI_FIXTURES")) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        painted.SaveAsPng(path);
    }
    auto expected = platform::Bitmap::LoadFromFile(path);
    if (!expected)
        return ::testing::AssertionFailure() << "no reference picture " << path;
    if (!painted.SamePixels(*expected))
        return ::testing::AssertionFailure() << "painted picture written to " << PictureOutputPath(name);
    return ::testing::AssertionSuccess();
}

} // namespace TheTovrik::testing

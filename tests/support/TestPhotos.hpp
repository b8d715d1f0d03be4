#pragma once

#include "camera/ImageFile.hpp"
#include "detection/BlazeFaceFinder.hpp"

#include <opencv2/core/mat.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace spinewise {

inline const std::filesystem::path kTestData = SPINEWISE_TESTDATA_DIR;
inline const std::filesystem::path kModel =
    std::filesystem::path(SPINEWISE_RESOURCE_DIR) / BlazeFaceFinder::kModelResource;

/// A photograph of the test data; a test fails without it.
inline cv::Mat photo(const char* name) {
    auto image = readImageFile(kTestData / name);
    if (!image) ADD_FAILURE() << "missing test photo " << name << " (scripts/fetch-assets.sh)";
    return image.value_or(cv::Mat());
}

}  // namespace spinewise

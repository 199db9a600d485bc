#pragma once
// Pictures the tests write for a person to look at go under the build tree, never the working
// directory.
#include "figure/figure.h"

#include <string>

namespace velorim::test_support {

inline constexpr double kGalleryDpi = 100.0;

// `relative` inside the tests' output folder, its parent folders made.
std::string output_path(const std::string& relative);

// Writes gallery/<file_name>.png and checks that something was drawn (more than a handful of
// distinct colours).
void save_gallery_png(figure::Figure& fig, const std::string& file_name);

}  // namespace velorim::test_support

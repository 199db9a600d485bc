#pragma once
// Pictures the tests write for a person to look at go under the build tree (never the working
// directory); a gallery picture is also checked to show each kind of artist it is about.
#include "figure/export.h"
#include "figure/figure.h"

#include <string>
#include <vector>

namespace velorim::test_support {

inline constexpr double kGalleryDpi = 100.0;

// `relative` inside the tests' output folder, its parent folders made.
std::string output_path(const std::string& relative);

struct GalleryOptions {
    figure::ExportOptions png{kGalleryDpi, false, 0.1};
    bool pdf = false;  // a PDF beside the PNG
};

// Writes gallery/<name>.png (and .pdf) and checks that every kind in `drawn_kinds` (as
// Artist::kind() names it) is on the figure and shows: hiding its artists changes the picture.
void save_gallery(figure::Figure& fig, const std::string& name, const std::vector<std::string>& drawn_kinds,
                  const GalleryOptions& options = {});

}  // namespace velorim::test_support

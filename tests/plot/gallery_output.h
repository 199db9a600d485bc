#pragma once
// Writes a gallery picture into the working directory's gallery/ folder and checks that
// something was drawn (more than a handful of distinct colours).
#include "figure/figure.h"

#include <string>

inline constexpr double kGalleryDpi = 100.0;

void save_gallery_png(velorim::figure::Figure& fig, const std::string& file_name);

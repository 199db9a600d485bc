#pragma once
// Description records of the artists drawn from grids and fields: images, contour sets, arrow
// fields, streamlines, surfaces and colour bars. Each carries its colour map and range and the
// numbers it was drawn from. Big ones are bounded: a grid beyond GRID_VALUE_CAP samples keeps
// every k-th row and column (and the last), vertices beyond VERTEX_CAP every k-th along each
// piece (and its ends), arrows beyond ARROW_CAP every k-th; such a record says "truncated": true
// and which rows, columns or stride it kept. An arrow field gives the vectors as its artist
// holds them with their colour values: the workspace draws arrows of unit length coloured by
// speed, so there u·value and v·value are the field itself.
#include "figure/description/json_text.h"

#include <cstddef>

namespace velorim::figure {

class ImageArtist;
class ContourSet;
class FilledContourSet;
class FlatContourf3D;
class Quiver;
class Streamplot;
class Surface3D;
class ColorbarAxes;

inline constexpr std::size_t GRID_VALUE_CAP = 250'000;
inline constexpr std::size_t VERTEX_CAP = 250'000;
inline constexpr std::size_t ARROW_CAP = 100'000;

Json describe_image(const ImageArtist& image);
Json describe_contour(const ContourSet& contours);
Json describe_contourf(const FilledContourSet& contours);
Json describe_flat_contourf(const FlatContourf3D& contours);
Json describe_quiver(const Quiver& quiver);
Json describe_streamplot(const Streamplot& streamplot);
Json describe_surface(const Surface3D& surface);
Json describe_colorbar(const ColorbarAxes& bar);

}  // namespace velorim::figure

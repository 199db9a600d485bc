#pragma once
// The look shared by every arrow field and streamline drawing, from expressions or from columns:
// coloured by speed in one fixed map, whatever colour map the user chose.
namespace velorim::plot {

inline constexpr const char* kFieldColormap = "plasma";
inline constexpr double kArrowAlpha = 0.85;
inline constexpr const char* kArrowPivot = "middle";
inline constexpr double kStreamDensity = 1.2;
inline constexpr double kStreamLinewidth = 1.5;

}  // namespace velorim::plot

#pragma once
// The titles a measurement file writes above its numbers ("Pixel;Wavelength;…;Raman Shift;…"),
// so that a channel can be shown with its own name beside "Canal k". Only names are found here;
// the numbers and the channel names never depend on them.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace velorim::experimental {

// `line` cut into exactly `channels` titles, each holding a letter: at tabs, semicolons or commas
// (the first that gives that count), else at runs of two or more spaces, else at single blanks.
// Leading "#" marks and surrounding blanks are dropped. Empty when no cut fits.
std::vector<std::string> split_header_line(std::string_view line, std::size_t channels);

// The titles of a text file whose table has `channels` channels: the nearest line above the
// first row of the table that cuts into that many titles. Only the file's first lines are read;
// empty when none fits or the file cannot be read.
std::vector<std::string> text_file_headers(const std::string& path, std::size_t channels);

}  // namespace velorim::experimental

#pragma once
// Averaging of repeated thermal-lens transients: over several files on the time grid of the first,
// over the chopper cycles of one periodic record, and the mean falling stretch of those cycles.
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velorim::experimental {

struct FileAverage {
    std::vector<double> x;        // time grid of the first accepted file
    std::vector<double> mean;
    std::vector<double> std_dev;  // population deviation over the files
    std::size_t n_files = 0;
};

struct CycleAverage {
    std::vector<double> t;        // 200 points from 0, one period long (the period itself excluded)
    std::vector<double> mean;
    std::vector<double> std_dev;  // sample deviation over the cycles; zeros for a single cycle
    std::size_t n_cycles = 0;
    double period = 0.0;          // in the unit of x
};

struct DecayAverage {
    std::vector<double> t;        // from 0, one grid step apart
    std::vector<double> mean;     // divided by its first value
    std::vector<double> std_dev;  // divided by the magnitude of that value
    std::size_t n_cycles = 0;
    double period = 0.0;
};

// Reads one file and returns its channels in column order; throws when the file cannot be used.
using ChannelLoader = std::function<std::vector<std::vector<double>>(const std::string& path)>;

// Files that fail to load, lack one of the two channels or cannot be resampled are skipped.
FileAverage average_tl_files(std::span<const std::string> file_list, const ChannelLoader& load,
                             std::size_t col_x_idx = 0, std::size_t col_y_idx = 1);

// x ascending and evenly sampled (a record whose samples stray more than half a step from an even
// grid is refused). The period is the first at which the record repeats itself, to a fraction of
// a sample. n_cycles absent or 0 uses every whole cycle of the record.
CycleAverage average_tl_intra(std::span<const double> x, std::span<const double> y,
                              std::optional<long> n_cycles = std::nullopt, bool normalize = true);

// The decay starts where the mean cycle begins to fall from its top and ends at its first minimum.
DecayAverage average_tl_decay(std::span<const double> x, std::span<const double> y,
                              std::optional<long> n_cycles = std::nullopt);

}  // namespace velorim::experimental

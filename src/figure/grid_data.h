#pragma once
// A row-major grid of samples at (x[j], y[i]); rows = y.size(), cols = x.size(). This is how
// field artists (images, contours, surfaces) receive a function of two variables.
#include <cstddef>
#include <vector>

namespace velorim::figure {

struct GridData {
    std::vector<double> x;
    std::vector<double> y;
    std::vector<double> z;

    size_t rows() const { return y.size(); }
    size_t cols() const { return x.size(); }
};

}  // namespace velorim::figure

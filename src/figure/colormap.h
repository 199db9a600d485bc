#pragma once
// Named colour maps sampled at 256 entries, and the linear normalisation that feeds them.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QRgb>

namespace velorim::figure {

struct Rgb {
    double r = 0.0, g = 0.0, b = 0.0;  // each 0..1
};

class Colormap {
public:
    static constexpr int kEntries = 256;

    Colormap(std::string name, std::array<Rgb, kEntries> entries);

    const std::string& name() const { return name_; }
    // t in 0..1 (clamped; NaN gives the colour of 0) interpolated linearly between samples.
    Rgb at(double t) const;
    QRgb rgba(double t, double alpha = 1.0) const;
    const std::array<Rgb, kEntries>& entries() const { return entries_; }

private:
    std::string name_;
    std::array<Rgb, kEntries> entries_;
};

// The maps of the style tab, in the order of the data table. Throws velorim::Error for a name
// that is not one of them.
const Colormap& colormap(std::string_view name);
const std::vector<std::string>& colormap_names();

// Maps values between two bounds onto 0..1. One instance may be shared by several artists of a
// drawing (a surface and its floor contours) so they colour the same value alike.
class Normalize {
public:
    Normalize() = default;
    Normalize(double vmin, double vmax) : vmin_(vmin), vmax_(vmax), set_(true) {}

    bool is_set() const { return set_; }
    double vmin() const { return vmin_; }
    double vmax() const { return vmax_; }
    void set(double vmin, double vmax);
    void set_if_unset(double vmin, double vmax) {
        if (!set_) set(vmin, vmax);
    }
    // Sets the bounds from the finite values of data, unless they are already set.
    void autoscale_if_unset(std::span<const double> data);
    // Equal bounds map everything to 0, like a single level.
    double operator()(double v) const;

private:
    double vmin_ = 0.0, vmax_ = 1.0;
    bool set_ = false;
};

using SharedNormalize = std::shared_ptr<Normalize>;

}  // namespace velorim::figure

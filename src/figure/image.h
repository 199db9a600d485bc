#pragma once
// A grid drawn as a colour-mapped image stretched over a data rectangle, first grid row at the
// bottom. Missing samples (NaN, infinite) are transparent.
#include <QImage>
#include <string>
#include <vector>

#include "figure/artist.h"
#include "figure/scalar_mappable.h"

namespace velorim::figure {

class Axes;

struct ImageProps {
    std::string cmap = "viridis";
    SharedNormalize norm;  // empty: a new one scaled to the data
    double alpha = 1.0;
    double zorder = 0.0;
};

class ImageArtist : public Artist, public ScalarMappable {
public:
    // z is row-major rows × cols; the image covers xmin..xmax × ymin..ymax.
    ImageArtist(std::vector<double> z, size_t rows, size_t cols, double xmin, double xmax, double ymin, double ymax,
                const ImageProps& props);

    void draw(RenderContext& ctx) override;
    DataLimits data_limits() const override;
    std::string kind() const override { return "image"; }

    size_t rows() const { return rows_; }
    size_t cols() const { return cols_; }
    // Row-major samples, row 0 at ymin.
    const std::vector<double>& zdata() const { return z_; }
    double xmin() const { return xmin_; }
    double xmax() const { return xmax_; }
    double ymin() const { return ymin_; }
    double ymax() const { return ymax_; }
    // The colour the image gives grid sample (row, col), row 0 being the bottom row.
    QRgb sample_color(size_t row, size_t col) const;

private:
    const QImage& pixels();

    std::vector<double> z_;
    size_t rows_, cols_;
    double xmin_, xmax_, ymin_, ymax_;
    QImage cache_;
    double cache_vmin_ = 0.0, cache_vmax_ = 0.0, cache_alpha_ = -1.0;
    const Colormap* cache_cmap_ = nullptr;
};

std::shared_ptr<ImageArtist> imshow(Axes& axes, std::vector<double> z, size_t rows, size_t cols, double xmin,
                                    double xmax, double ymin, double ymax, const ImageProps& props = {});

}  // namespace velorim::figure

/*
 * Colours a value by normalising it and looking the result up in the map; a null norm is replaced
 * by a fresh Normalize, so color_of() can dereference it.
 */
#include "figure/scalar_mappable.h"

#include <memory>

namespace velorim::figure {

ScalarMappable::ScalarMappable(const std::string& cmap_name, SharedNormalize norm)
    : cmap_(&colormap(cmap_name)), norm_(norm ? std::move(norm) : std::make_shared<Normalize>()) {}

void ScalarMappable::set_cmap(const std::string& name) { cmap_ = &colormap(name); }

QColor ScalarMappable::color_of(double value, double alpha) const {
    return QColor::fromRgba(cmap_->rgba((*norm_)(value), alpha));
}

}  // namespace velorim::figure

/*
 * Tallies the artists of an axes by kind name; absent kinds get no entry.
 */
#include "support/artist_lookup.h"

namespace velorim::test_support {

std::map<std::string, int> kind_counts(const figure::Axes& ax) {
    std::map<std::string, int> out;
    for (const auto& a : ax.artists()) ++out[a->kind()];
    return out;
}

}  // namespace velorim::test_support

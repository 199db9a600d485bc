/*
 * Checks the rule that keeps data points from being drawn in a red like that of the fit. A colour
 * with red above 0.6 and both green and blue below 0.35 is replaced; any other string comes back
 * exactly as it was spelled.
 */
#include "plot/plot_engine.h"

#include <gtest/gtest.h>

using velorim::plot::PlotEngine;

TEST(DataColour, RedTurnsBlueAndEverythingElseStays) {
    const struct {
        const char* colour;
        const char* expected;
    } cases[] = {
        {"red", "#2980b9"},
        {"#e74c3c", "#2980b9"},  // the fit colour itself
        {"#c0392b", "#2980b9"},
        {"crimson", "#2980b9"},
        {"#e91e63", "#e91e63"},  // blue above 0.35
        {"#e67e22", "#e67e22"},  // green above 0.35
        {"navy", "navy"},
        {"#2980b9", "#2980b9"},
        // The thresholds are strict: r = 153/255 is exactly 0.6, g = 89/255 is just below 0.35.
        {"#995959", "#995959"},
        {"#9a5959", "#2980b9"},
        {"#ff5a00", "#ff5a00"},  // g = 90/255, above 0.35
        {"#ff0059", "#2980b9"},  // b = 89/255, below 0.35
        {"not a colour", "not a colour"},
    };
    // For example, #9a5959 has red 154/255, about 0.604, and is replaced.
    for (const auto& c : cases) EXPECT_EQ(PlotEngine::_safe_data_color(c.colour), c.expected) << c.colour;
}

TEST(DataColour, NoColourStaysNoneAndTheFallbackIsTheCallers) {
    EXPECT_EQ(PlotEngine::_safe_data_color(std::nullopt), std::nullopt);
    EXPECT_EQ(PlotEngine::_safe_data_color(""), std::nullopt);
    // The second argument replaces the default blue, but only when the colour counts as red.
    EXPECT_EQ(PlotEngine::_safe_data_color("red", "#123456"), "#123456");
    EXPECT_EQ(PlotEngine::_safe_data_color("green", "#123456"), "green");
    EXPECT_EQ(PlotEngine::FIT_RED, "#e74c3c");
}

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace app {

// A grouped bar chart drawn as inline SVG: one group of bars per category,
// one bar per series, a value axis from 0 with round ticks, a legend. Small
// enough to write by hand, and the page it sits in needs nothing else.
struct BarChart {
    struct Series {
        std::string name;
        // One per category; none draws no bar (no data), which is not 0.
        std::vector<std::optional<double>> values;
    };
    std::string title;
    std::string unit;  // after each value in the tooltips and on the axis ("%", " s")
    std::vector<std::string> categories;
    std::vector<Series> series;
    std::optional<double> maxValue;  // the axis's top (default: above the largest value)
};

std::string BarChartSvg(const BarChart& chart);

// Text made safe to stand in XML and HTML, in content and in quoted attributes.
std::string EscapeXml(const std::string& text);

}  // namespace app

#include "app/SvgChart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace app {
namespace {

// Colour-blind friendly, in the order series are drawn.
const char* const kPalette[] = {"#0072b2", "#e69f00", "#009e73", "#cc79a7", "#56b4e9", "#d55e00", "#999999"};

constexpr double kWidth = 760.0;
constexpr double kHeight = 320.0;
constexpr double kLeft = 56.0;
constexpr double kRight = 16.0;
constexpr double kTop = 40.0;
constexpr double kBottom = 64.0;

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string Coord(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

// 1, 2 or 5 times a power of ten, so that about five ticks span `top`.
double TickStep(double top) {
    const double raw = top / 5.0;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (const double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) {
            return m * power;
        }
    }
    return 10.0 * power;
}

}  // namespace

std::string EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string BarChartSvg(const BarChart& chart) {
    double largest = 0.0;
    for (const auto& series : chart.series) {
        for (const auto& value : series.values) {
            if (value && std::isfinite(*value)) {
                largest = std::max(largest, *value);
            }
        }
    }
    double top = chart.maxValue.value_or(largest > 0.0 ? largest * 1.1 : 1.0);
    const double step = TickStep(top);
    top = std::ceil(top / step - 1e-9) * step;

    const double plotWidth = kWidth - kLeft - kRight;
    const double plotHeight = kHeight - kTop - kBottom;
    const double groups = std::max<double>(1.0, static_cast<double>(chart.categories.size()));
    const double groupWidth = plotWidth / groups;
    const double barWidth =
        groupWidth * 0.8 / std::max<double>(1.0, static_cast<double>(chart.series.size()));
    auto y = [&](double value) { return kTop + plotHeight * (1.0 - std::clamp(value / top, 0.0, 1.0)); };

    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << kWidth << ' ' << kHeight
        << "\" role=\"img\" aria-label=\"" << EscapeXml(chart.title) << "\">\n";
    svg << "<text x=\"" << kLeft << "\" y=\"22\" class=\"title\">" << EscapeXml(chart.title) << "</text>\n";
    for (double tick = 0.0; tick <= top + step * 1e-6; tick += step) {
        const std::string ty = Coord(y(tick));
        svg << "<line x1=\"" << kLeft << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << ty << "\" y2=\"" << ty
            << "\" class=\"grid\"/>\n";
        svg << "<text x=\"" << kLeft - 6 << "\" y=\"" << ty << "\" class=\"tick\" text-anchor=\"end\" "
            << "dominant-baseline=\"middle\">" << EscapeXml(Number(tick) + chart.unit) << "</text>\n";
    }
    for (std::size_t c = 0; c < chart.categories.size(); ++c) {
        const double groupLeft = kLeft + groupWidth * static_cast<double>(c) + groupWidth * 0.1;
        for (std::size_t s = 0; s < chart.series.size(); ++s) {
            const auto& values = chart.series[s].values;
            if (c >= values.size() || !values[c] || !std::isfinite(*values[c])) {
                continue;
            }
            const double value = *values[c];
            const double x = groupLeft + barWidth * static_cast<double>(s);
            svg << "<rect x=\"" << Coord(x) << "\" y=\"" << Coord(y(value)) << "\" width=\""
                << Coord(std::max(1.0, barWidth - 2.0)) << "\" height=\""
                << Coord(kTop + plotHeight - y(value)) << "\" fill=\"" << kPalette[s % std::size(kPalette)]
                << "\"><title>"
                << EscapeXml(chart.series[s].name + ", " + chart.categories[c] + ": " + Number(value) +
                             chart.unit)
                << "</title></rect>\n";
        }
        svg << "<text x=\"" << Coord(kLeft + groupWidth * (static_cast<double>(c) + 0.5)) << "\" y=\""
            << Coord(kTop + plotHeight + 18) << "\" class=\"category\" text-anchor=\"middle\">"
            << EscapeXml(chart.categories[c]) << "</text>\n";
    }
    svg << "<line x1=\"" << kLeft << "\" x2=\"" << kWidth - kRight << "\" y1=\"" << Coord(kTop + plotHeight)
        << "\" y2=\"" << Coord(kTop + plotHeight) << "\" class=\"axis\"/>\n";
    double legendX = kLeft;
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const double legendY = kHeight - 18;
        svg << "<rect x=\"" << Coord(legendX) << "\" y=\"" << Coord(legendY - 10)
            << "\" width=\"12\" height=\"12\" "
            << "fill=\"" << kPalette[s % std::size(kPalette)] << "\"/>\n";
        svg << "<text x=\"" << Coord(legendX + 18) << "\" y=\"" << Coord(legendY) << "\" class=\"legend\">"
            << EscapeXml(chart.series[s].name) << "</text>\n";
        legendX += 30.0 + 8.0 * static_cast<double>(chart.series[s].name.size());
    }
    svg << "</svg>\n";
    return svg.str();
}

}  // namespace app

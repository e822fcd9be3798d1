#include "mask/wall_field.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace photo_analysis::cut_out {

namespace {

// The quadratic terms of a position, in coordinates that run over −1…1 along
// the longer side, so the fit stays well conditioned at any size.
struct Terms {
    double centreX, centreY, scale;
    std::array<double, 6> at(int x, int y) const { return atPoint(x + 0.5, y + 0.5); }
    // At the corner the pixels x, x + 1, y and y + 1 share.
    std::array<double, 6> between(int x, int y) const { return atPoint(x + 1.0, y + 1.0); }
    std::array<double, 6> atPoint(double px, double py) const {
        const double u = (px - centreX) / scale, v = (py - centreY) / scale;
        return {1.0, u, v, u * u, u * v, v * v};
    }
};

// 1.4826 × the median absolute value: the spread of normal noise, unmoved by outliers.
double robustSpread(std::vector<double> values) {
    if (values.empty()) return 0;
    for (double& v : values) v = std::abs(v);
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return 1.4826 * *middle;
}

struct Sample {
    std::array<double, 6> terms;
    std::array<double, 3> colour;
};
struct Fit {
    std::array<std::array<double, 6>, 3> coefficients{};  // per channel, all nil until solved
    double spread = 0;
    double at(int c, const std::array<double, 6>& terms) const {
        double value = 0;
        for (int a = 0; a < 6; ++a) value += coefficients[c][a] * terms[a];
        return value;
    }
};
// Least squares of the quadratic terms to `samples`, then again without those
// that strayed more than a few spreads; `kept` marks the samples to start from
// and ends marking those the field stands for. The spread is the largest of
// the channels', in 8-bit units.
Fit leastSquares(const std::vector<Sample>& samples, std::vector<char>& kept, const FieldOptions& options) {
    Fit fit;
    std::vector<std::array<double, 3>> residual(samples.size());
    for (int pass = 0; pass < options.fitPasses; ++pass) {
        std::array<double, 36> normal{};
        std::array<double, 18> right{};
        for (std::size_t i = 0; i < samples.size(); ++i) {
            if (!kept[i]) continue;
            const Sample& s = samples[i];
            for (int a = 0; a < 6; ++a) {
                for (int b = a; b < 6; ++b) normal[6 * a + b] += s.terms[a] * s.terms[b];
                for (int c = 0; c < 3; ++c) right[3 * a + c] += s.terms[a] * s.colour[c];
            }
        }
        for (int a = 0; a < 6; ++a)
            for (int b = 0; b < a; ++b) normal[6 * a + b] = normal[6 * b + a];
        cv::Mat solution;
        if (!cv::solve(cv::Mat(6, 6, CV_64F, normal.data()), cv::Mat(6, 3, CV_64F, right.data()), solution,
                       cv::DECOMP_SVD))
            break;
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 6; ++a) fit.coefficients[c][a] = solution.at<double>(a, c);
        // Residuals of every sample, the spread from those kept.
        std::array<std::vector<double>, 3> residuals;
        for (auto& r : residuals) r.reserve(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            for (int c = 0; c < 3; ++c) {
                residual[i][c] = samples[i].colour[c] - fit.at(c, samples[i].terms);
                if (kept[i]) residuals[c].push_back(residual[i][c]);
            }
        fit.spread = 0;
        std::array<double, 3> spread;
        for (int c = 0; c < 3; ++c) {
            spread[c] = std::max(robustSpread(residuals[c]), options.leastSpread);
            fit.spread = std::max(fit.spread, spread[c]);
        }
        for (std::size_t i = 0; i < samples.size(); ++i) {
            kept[i] = 1;
            for (int c = 0; c < 3; ++c)
                if (std::abs(residual[i][c]) > options.outlierSpreads * spread[c]) kept[i] = 0;
        }
    }
    return fit;
}

void evaluate(const Fit& fit, const Terms& terms, cv::Mat& colours) {
    // Along a row the field is a quadratic in u alone: 1, u, v, u², uv, v².
    for (int y = 0; y < colours.rows; ++y) {
        const double v = terms.at(0, y)[2];
        std::array<std::array<double, 3>, 3> row;
        for (int c = 0; c < 3; ++c) {
            const auto& k = fit.coefficients[c];
            row[c] = {k[0] + k[2] * v + k[5] * v * v, k[1] + k[4] * v, k[3]};
        }
        float* q = colours.ptr<float>(y);
        for (int x = 0; x < colours.cols; ++x, q += 3) {
            const double u = terms.at(x, 0)[1];
            for (int c = 0; c < 3; ++c) q[c] = static_cast<float>(row[c][0] + (row[c][1] + row[c][2] * u) * u);
        }
    }
}

// Each pixel's colour less the field's, averaged over a Gaussian of `sigma` pixels.
cv::Mat smoothedDifference(const cv::Mat& rgb, const cv::Mat& field, double sigma) {
    cv::Mat difference;
    rgb.convertTo(difference, CV_32FC3);
    difference -= field;
    if (sigma > 0) cv::GaussianBlur(difference, difference, cv::Size(0, 0), sigma);
    return difference;
}

// The sum of each pixel's three channels of `a` times `b`: CV_32F.
cv::Mat channelDot(const cv::Mat& a, const cv::Mat& b) {
    cv::Mat product, sum;
    cv::multiply(a, b, product);
    cv::transform(product, sum, cv::Matx13f(1, 1, 1));
    return sum;
}

// The length of each pixel's difference; with a `tintWeight` other than one,
// the part across the field's colour (`field`) counts that many times the
// part along it.
cv::Mat lengthOf(const cv::Mat& difference, const cv::Mat& field, double tintWeight) {
    cv::Mat whole = channelDot(difference, difference), distance;
    if (tintWeight != 1.0) {
        // The square of the part along the field's colour, never more than
        // the whole (a black field has no colour to lie along).
        const cv::Mat dot = channelDot(difference, field);
        cv::Mat along;
        cv::divide(dot.mul(dot), cv::max(channelDot(field, field), 1e-6), along);
        cv::min(along, whole, along);
        const double across = tintWeight * tintWeight;
        cv::addWeighted(whole, across, along, 1.0 - across, 0.0, whole);
        whole = cv::max(whole, 0.0);
    }
    cv::sqrt(whole, distance);
    return distance;
}

Sample sampleAt(const cv::Mat& rgb, const Terms& terms, int x, int y) {
    const std::uint8_t* p = rgb.ptr<std::uint8_t>(y) + 3 * x;
    return {terms.at(x, y), {double(p[0]), double(p[1]), double(p[2])}};
}

}  // namespace

BackgroundField fittedField(const cv::Mat& rgb, double bandShare, const FieldOptions& options) {
    const int band = std::max(2, static_cast<int>(std::lround(bandShare * std::max(rgb.cols, rgb.rows))));
    const Terms terms{rgb.cols / 2.0, rgb.rows / 2.0, std::max(rgb.cols, rgb.rows) / 2.0};
    std::vector<Sample> samples;
    for (int y = 0; y < rgb.rows; ++y) {
        const bool edgeRow = y < band || y >= rgb.rows - band;
        for (int x = 0; x < rgb.cols; ++x) {
            if (!edgeRow && x >= band && x < rgb.cols - band) x = rgb.cols - band;
            samples.push_back(sampleAt(rgb, terms, x, y));
        }
    }

    // A first cut about the band's median colour, so that a subject crossing
    // the border (bright on a dark wall, say) does not bend the first fit.
    std::vector<char> kept(samples.size(), 1);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> values(samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) values[i] = samples[i].colour[c];
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        const double median = *middle;
        for (double& v : values) v -= median;
        const double spread = std::max(robustSpread(values), options.medianCutFloor);
        for (std::size_t i = 0; i < samples.size(); ++i)
            if (std::abs(samples[i].colour[c] - median) > options.medianCutSpreads * spread) kept[i] = 0;
    }
    const Fit fit = leastSquares(samples, kept, options);

    BackgroundField field;
    field.noise = fit.spread;
    field.departure = std::max(options.departureSpreads * fit.spread, options.minimumDeparture);
    field.colours.create(rgb.size(), CV_32FC3);
    evaluate(fit, terms, field.colours);
    if (field.noise > options.texturedNoise) return field;

    // The band tells the light along the border; the wall runs on behind the
    // subject, where a lamp or a flash may light it more than the border's
    // curve says. The wall is all that does not depart: fitted again to every
    // pixel the band's field holds, clear of what departs, the field follows
    // the light across the whole wall. The band's noise stays the measure.
    for (int turn = 0; turn < options.wholeWallFits; ++turn) {
        // Nor are pixels darker than the field by a share of a departure: the
        // feathered rim of a soft shadow is wall in less light, and would bend
        // the field into the shadow it must tell.
        const cv::Mat difference = smoothedDifference(rgb, field.colours, options.smoothing);
        cv::Mat darker;
        cv::transform(difference, darker, cv::Matx13f(1.0f / 3, 1.0f / 3, 1.0f / 3));
        cv::Mat departs = (lengthOf(difference, field.colours, options.wholeWallTintWeight) > field.departure) |
                          (darker < -options.wholeWallShade * field.departure);
        cv::dilate(departs, departs, cv::Mat(), cv::Point(-1, -1), options.wholeWallClearance);
        // Sampled in blocks of two by two pixels, the mean of each: the light
        // changes over tens of pixels, and a quarter of the samples settle it.
        std::vector<Sample> wall;
        wall.reserve(rgb.total() / 4);
        for (int y = 0; y + 1 < rgb.rows; y += 2) {
            const std::uint8_t *d0 = departs.ptr<std::uint8_t>(y), *d1 = departs.ptr<std::uint8_t>(y + 1);
            const std::uint8_t *p0 = rgb.ptr<std::uint8_t>(y), *p1 = rgb.ptr<std::uint8_t>(y + 1);
            for (int x = 0; x + 1 < rgb.cols; x += 2) {
                if (d0[x] || d0[x + 1] || d1[x] || d1[x + 1]) continue;
                Sample block{terms.between(x, y), {}};
                for (int c = 0; c < 3; ++c)
                    block.colour[c] = (p0[3 * x + c] + p0[3 * x + 3 + c] + p1[3 * x + c] + p1[3 * x + 3 + c]) / 4.0;
                wall.push_back(block);
            }
        }
        // Only where most of the photo is wall seen (four pixels a block, and
        // at least four times the band) does the wall say more than its band;
        // where the subject and its shade fill much of the photo, the band's
        // fit stands.
        if (wall.size() < samples.size()) break;
        std::vector<char> all(wall.size(), 1);
        evaluate(leastSquares(wall, all, options), terms, field.colours);
    }
    return field;
}

cv::Mat fieldDistance(const cv::Mat& rgb, const BackgroundField& field, double sigma, double tintWeight) {
    return lengthOf(smoothedDifference(rgb, field.colours, sigma), field.colours, tintWeight);
}

}  // namespace photo_analysis::cut_out

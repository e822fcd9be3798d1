#include "mask/product_shadows.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <unordered_map>
#include <vector>

#include "mask/background_colour.hpp"
#include "mask/clean_up.hpp"
#include "mask/shadow_cues.hpp"
#include "mask/shadows.hpp"
#include "mask/stage_trace.hpp"

namespace photo_analysis::cut_out {

SubjectMask withoutBackgroundShadows(const Photo& photo, const WallModel& wall, SubjectMask mask,
                                     const cv::Mat& subject, const CutOutOptions& options, const TraceSink& sink) {
    const cv::Mat& small = wall.working.small;
    if (!wall.fieldHolds() || mask.width != photo.width() || mask.height != photo.height() ||
        subject.size() != small.size() || cv::countNonZero(subject) == 0)
        return mask;
    const cv::Mat full(mask.height, mask.width, CV_8U, mask.coverage.data());
    // The background is one colour: shadows are told from it, not from the
    // field fitted along the border, which a soft shadow running off the photo
    // drags into its own shade.
    const std::array<double, 3> background = backgroundColour(photo);
    BackgroundField field = wall.field;
    field.colours = cv::Mat(small.size(), CV_32FC3, cv::Scalar(background[0], background[1], background[2]));
    const cv::Mat distance = fieldDistance(small, field, options.field.smoothing);
    const Peel peel = withoutShadows(wall.working, field, distance, subject, options.shadows, sink);
    // What the peel took that departs from the background: a body of the
    // background's own white that the peel opened to it stays.
    const cv::Mat departing = peel.shadows & (distance > field.departure);
    if (cv::countNonZero(departing) == 0) return mask;

    // The shadows at the photo's size, within their box, their edge a smooth
    // curve rather than the working pixels' steps: the working map sampled
    // between its pixels' centres.
    cv::Mat shadows;
    departing.convertTo(shadows, CV_32F, 1.0 / 255.0);
    const double ratio = static_cast<double>(small.cols) / full.cols;
    const cv::Rect box = cv::boundingRect(departing);
    const cv::Rect area =
        cv::Rect(static_cast<int>(std::floor((box.x - 1) / ratio)), static_cast<int>(std::floor((box.y - 1) / ratio)),
                 static_cast<int>(std::ceil((box.width + 2) / ratio)),
                 static_cast<int>(std::ceil((box.height + 2) / ratio))) &
        cv::Rect(0, 0, full.cols, full.rows);
    const auto shadowAt = [&](int x, int y) {
        const double u = std::clamp((x + 0.5) * ratio - 0.5, 0.0, small.cols - 1.0);
        const double v = std::clamp((y + 0.5) * ratio - 0.5, 0.0, small.rows - 1.0);
        const int x0 = static_cast<int>(u), y0 = static_cast<int>(v);
        const int x1 = std::min(x0 + 1, small.cols - 1), y1 = std::min(y0 + 1, small.rows - 1);
        const double fx = u - x0, fy = v - y0;
        return (1 - fy) * ((1 - fx) * shadows.at<float>(y0, x0) + fx * shadows.at<float>(y0, x1)) +
               fy * ((1 - fx) * shadows.at<float>(y1, x0) + fx * shadows.at<float>(y1, x1));
    };
    const float lit[3] = {static_cast<float>(background[0]), static_cast<float>(background[1]),
                          static_cast<float>(background[2])};
    const double reach = tintReach(options.shadows, wall.field.noise);
    const std::uint8_t* rgba = photo.pixels().data();
    const std::size_t width = static_cast<std::size_t>(mask.width);
    // The pixels of those shadows in the background's shade, by their place
    // in the box...
    std::vector<std::uint8_t> shade(static_cast<std::size_t>(area.area()), 0);
    const auto cell = [&](int x, int y) {
        return static_cast<std::size_t>(y - area.y) * static_cast<std::size_t>(area.width) +
               static_cast<std::size_t>(x - area.x);
    };
    std::unordered_map<std::uint32_t, bool> judged;
    for (int y = area.y; y < area.br().y; ++y) {
        const std::uint8_t* in = mask.coverage.data() + static_cast<std::size_t>(y) * width;
        for (int x = area.x; x < area.br().x; ++x) {
            if (in[x] == 0 || !(shadowAt(x, y) > 0.5)) continue;
            const std::uint8_t* p = rgba + (static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)) * 4;
            std::uint8_t colour[3];
            for (int c = 0; c < 3; ++c) colour[c] = static_cast<std::uint8_t>(std::min(255, p[c] + 255 - p[3]));
            // The background is one colour: each colour is judged once.
            const std::uint32_t key =
                static_cast<std::uint32_t>(colour[0]) << 16 | static_cast<std::uint32_t>(colour[1]) << 8 | colour[2];
            auto [known, added] = judged.try_emplace(key, false);
            if (added) known->second = inShadeOf(colour, lit, options.shadows, reach);
            if (known->second) shade[cell(x, y)] = 1;
        }
    }
    // ...that reach the background through each other: a shadow falls on the
    // background, and what the device encloses (its print) is the device's.
    // A shadow on the background fades into it: where a piece meets the
    // background, it departs from it barely more than the tolerance does. A
    // side of the device in less light ends at its edge, departing there as
    // much as within: such a piece stays.
    constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    // Whether a pixel lies beside the background, the photo's edge counting
    // as background or not.
    const auto besideBackground = [&](const cv::Point& p, bool edgeCounts) {
        for (const auto& d : around) {
            const int x = p.x + d[0], y = p.y + d[1];
            if (x < 0 || y < 0 || x >= full.cols || y >= full.rows) {
                if (edgeCounts) return true;
                continue;
            }
            if (mask.coverage[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] == 0) return true;
        }
        return false;
    };
    const auto departure = [&](const cv::Point& p) {
        const std::uint8_t* px = rgba + (static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)) * 4;
        double squared = 0;
        for (int c = 0; c < 3; ++c) {
            const double d = std::min(255, px[c] + 255 - px[3]) - background[static_cast<std::size_t>(c)];
            squared += d * d;
        }
        return std::sqrt(squared);
    };
    // How far a pixel of a piece's rim steps up from the background beside it.
    const auto step = [&](const cv::Point& p) {
        double outside = -1;
        for (const auto& d : around) {
            const cv::Point q(p.x + d[0], p.y + d[1]);
            if (q.x < 0 || q.y < 0 || q.x >= full.cols || q.y >= full.rows ||
                mask.coverage[static_cast<std::size_t>(q.y) * width + static_cast<std::size_t>(q.x)] != 0)
                continue;
            const double beside = departure(q);
            outside = outside < 0 ? beside : std::min(outside, beside);
        }
        return outside < 0 ? 0.0 : departure(p) - outside;
    };
    const auto median = [](std::vector<double>& values) {
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        return *middle;
    };
    std::vector<cv::Point> gone, piece;
    std::vector<double> rim, steps;
    for (int y = area.y; y < area.br().y; ++y)
        for (int x = area.x; x < area.br().x; ++x) {
            if (shade[cell(x, y)] != 1 || !besideBackground({x, y}, false)) continue;
            shade[cell(x, y)] = 2;
            piece.assign(1, {x, y});
            rim.clear();
            steps.clear();
            for (std::size_t k = 0; k < piece.size(); ++k) {
                const cv::Point p = piece[k];
                if (besideBackground(p, true)) rim.push_back(departure(p));
                if (besideBackground(p, false)) steps.push_back(step(p));
                for (const auto& d : around) {
                    const cv::Point q(p.x + d[0], p.y + d[1]);
                    if (!area.contains(q) || shade[cell(q.x, q.y)] != 1) continue;
                    shade[cell(q.x, q.y)] = 2;
                    piece.push_back(q);
                }
            }
            const ProductShotOptions& shot = options.productShot;
            if (!rim.empty() && median(rim) > shot.crispEdge * shot.tolerance) continue;
            if (!steps.empty() && median(steps) > shot.edgeStep * shot.tolerance) continue;
            gone.insert(gone.end(), piece.begin(), piece.end());
        }
    for (const cv::Point& p : gone)
        mask.coverage[static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)] = 0;
    const int taken = static_cast<int>(gone.size());
    if (taken == 0) return mask;
    if (const StageTrace trace(sink); trace)
        trace("  ombres sur le fond : " + traced(taken) + " px ôtés à la taille de la photo");
    return cleanedUp(std::move(mask));
}

}  // namespace photo_analysis::cut_out

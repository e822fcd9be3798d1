#include "mask/product_shadows.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "mask/background_colour.hpp"
#include "mask/clean_up.hpp"
#include "mask/shadow_cues.hpp"
#include "mask/shadows.hpp"
#include "mask/stage_trace.hpp"
#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

SubjectMask withoutBackgroundShadows(const Photo& photo, const WallModel& wall, SubjectMask mask,
                                     const CutOutOptions& options, const TraceSink& sink) {
    const cv::Mat& small = wall.working.small;
    if (!wall.fieldHolds() || mask.width != photo.width() || mask.height != photo.height()) return mask;
    const cv::Mat full(mask.height, mask.width, CV_8U, mask.coverage.data());
    cv::Mat subject;
    cv::resize(full, subject, small.size(), 0, 0, cv::INTER_AREA);
    subject = platform::largestFilled(subject >= SubjectMask::insideThreshold);
    if (cv::countNonZero(subject) == 0) return mask;
    const cv::Mat distance = fieldDistance(small, wall.field, options.field.smoothing);
    const Peel peel = withoutShadows(wall.working, wall.field, distance, subject, options.shadows, sink);
    // What the peel took that departs from the background: a body of the
    // background's own white that the peel opened to it stays.
    const cv::Mat departing = peel.shadows & (distance > wall.field.departure);
    if (cv::countNonZero(departing) == 0) return mask;

    // The shadows at the photo's size, their edge a smooth curve rather than
    // the working pixels' steps.
    cv::Mat shadows;
    departing.convertTo(shadows, CV_32F, 1.0 / 255.0);
    cv::resize(shadows, shadows, full.size(), 0, 0, cv::INTER_LINEAR);
    const std::array<double, 3> background = backgroundColour(photo);
    const float lit[3] = {static_cast<float>(background[0]), static_cast<float>(background[1]),
                          static_cast<float>(background[2])};
    const double tintReach = std::max(options.shadows.tintLevels, options.shadows.tintNoiseSpreads * wall.field.noise);
    const std::uint8_t* rgba = photo.pixels().data();
    const std::size_t width = static_cast<std::size_t>(mask.width);
    // The pixels of those shadows in the background's shade...
    std::vector<std::uint8_t> shade(mask.coverage.size(), 0);
    std::vector<std::size_t> reached;
    for (int y = 0; y < full.rows; ++y) {
        const float* s = shadows.ptr<float>(y);
        const std::uint8_t* in = mask.coverage.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < full.cols; ++x) {
            if (in[x] == 0 || !(s[x] > 0.5f)) continue;
            const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
            const std::uint8_t* p = rgba + i * 4;
            std::uint8_t colour[3];
            for (int c = 0; c < 3; ++c) colour[c] = static_cast<std::uint8_t>(std::min(255, p[c] + 255 - p[3]));
            if (inShadeOf(colour, lit, options.shadows, tintReach)) shade[i] = 1;
        }
    }
    // ...that reach the background through each other: a shadow falls on the
    // background, and what the device encloses (its print) is the device's.
    const auto open = [&](std::size_t i) { return mask.coverage[i] == 0; };
    const std::size_t height = static_cast<std::size_t>(mask.height);
    const auto beside = [&](std::size_t i, auto&& visit) {
        const std::size_t x = i % width, y = i / width;
        if (x > 0) visit(i - 1);
        if (x + 1 < width) visit(i + 1);
        if (y > 0) visit(i - width);
        if (y + 1 < height) visit(i + width);
    };
    for (std::size_t i = 0; i < shade.size(); ++i) {
        if (!shade[i]) continue;
        bool meets = false;
        beside(i, [&](std::size_t j) { meets = meets || open(j); });
        if (meets) shade[i] = 2, reached.push_back(i);
    }
    for (std::size_t k = 0; k < reached.size(); ++k)
        beside(reached[k], [&](std::size_t j) {
            if (shade[j] == 1) shade[j] = 2, reached.push_back(j);
        });
    for (const std::size_t i : reached) mask.coverage[i] = 0;
    const int taken = static_cast<int>(reached.size());
    if (const StageTrace trace(sink); trace)
        trace("  ombres sur le fond : " + traced(taken) + " px ôtés à la taille de la photo");
    return cleanedUp(std::move(mask));
}

}  // namespace photo_analysis::cut_out

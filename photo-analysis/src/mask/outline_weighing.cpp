/*
 * Softens a subject mask's outline in place by weighing each edge pixel's colour against the
 * wall's. Each pixel gets its departure from the wall colour, measured as if composed over white.
 * A pixel within `reach` of the solid interior, but not part of it, has its coverage set to its
 * departure as a share of the least interior departure nearby. The caller's coverage is edited
 * directly, and only inside a box around the subject.
 */
#include "mask/outline_weighing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "mask/background_colour.hpp"
#include "mask/stage_trace.hpp"
#include "photo_analysis/subject_mask.hpp"

namespace photo_analysis::cut_out {

void weighOutline(const Photo& photo, const std::array<double, 3>& wall, std::vector<std::uint8_t>& coverage,
                  const WeighingOptions& options, const TraceSink& sink) {
    const int width = photo.width(), height = photo.height();
    // An empty photo or a coverage of the wrong size leaves the mask as it was.
    if (photo.isEmpty() || coverage.size() != static_cast<std::size_t>(width) * height) return;
    // The matrix shares the coverage buffer, so the writes through `out` below land in the
    // caller's vector.
    cv::Mat mask(height, width, CV_8U, coverage.data());
    const cv::Mat inside = mask >= SubjectMask::insideThreshold;
    const cv::Rect box = cv::boundingRect(inside);
    if (box.empty()) return;
    // With a longest side of 1200 and a sidePerReach of 300, reach is 4; it never drops below 2.
    const int reach = std::max(2, static_cast<int>(std::lround(std::max(width, height) / options.sidePerReach)));
    // The subject's box is grown by reach + 1 on each side and clipped to the photo, so every
    // window around the outline falls within the area.
    const cv::Rect area = (box + cv::Size(2 * reach + 2, 2 * reach + 2) - cv::Point(reach + 1, reach + 1)) &
                          cv::Rect(0, 0, width, height);
    // Departures from the wall in 8-bit units, saturated. Of an opaque pixel
    // from a wall of whole levels, the squared departure is a whole number
    // under 3 × 255², read from tables: each channel's square, and the
    // rounded root up to where it saturates.
    const std::optional<ChannelSquares> squares = squaredDepartures(wall);
    // Every root past 255² saturates to 255, which is why a squared value beyond the table reads
    // as 255.
    std::vector<std::uint8_t> root(squares ? 255 * 255 + 256 : 0);
    for (std::size_t s = 0; s < root.size(); ++s)
        root[s] = cv::saturate_cast<std::uint8_t>(std::sqrt(static_cast<double>(s)));
    cv::Mat departure(area.size(), CV_8U);
    const std::uint8_t* rgba = photo.pixels().data();
    for (int y = 0; y < area.height; ++y) {
        std::uint8_t* d = departure.ptr<std::uint8_t>(y);
        const std::uint8_t* p = rgba + (static_cast<std::size_t>(y + area.y) * width + area.x) * 4;
        for (int x = 0; x < area.width; ++x, p += 4) {
            if (squares && p[3] == 255) {
                const int squared = (*squares)[0][p[0]] + (*squares)[1][p[1]] + (*squares)[2][p[2]];
                d[x] = static_cast<std::size_t>(squared) < root.size() ? root[static_cast<std::size_t>(squared)] : 255;
                continue;
            }
            // A translucent pixel is composed over white: its missing alpha is added to each
            // channel.
            const double uncovered = 255.0 - p[3];
            double sum = 0;
            for (int c = 0; c < 3; ++c) {
                const double v = p[c] + uncovered - wall[static_cast<std::size_t>(c)];
                sum += v * v;
            }
            d[x] = cv::saturate_cast<std::uint8_t>(std::sqrt(sum));
        }
    }
    const cv::Mat window = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1));
    const cv::Mat subject = inside(area);
    cv::Mat inner, innerNear, step;
    // Replicating the border keeps a subject cut by the frame from being eroded away from that
    // edge.
    cv::erode(subject, inner, window, cv::Point(-1, -1), 1, cv::BORDER_REPLICATE);
    // The weighed band ends here: only pixels within reach of the inner body change.
    cv::dilate(inner, innerNear, window);
    // The least inner departure beside each pixel; pixels not inner count as full.
    cv::Mat innerDeparture(area.size(), CV_8U, cv::Scalar(255));
    departure.copyTo(innerDeparture, inner);
    cv::erode(innerDeparture, step, window);
    int weighed = 0;
    for (int y = 0; y < area.height; ++y) {
        std::uint8_t* out = mask.ptr<std::uint8_t>(y + area.y) + area.x;
        const std::uint8_t* s = subject.ptr<std::uint8_t>(y);
        const std::uint8_t* n = inner.ptr<std::uint8_t>(y);
        const std::uint8_t* near = innerNear.ptr<std::uint8_t>(y);
        const std::uint8_t* d = departure.ptr<std::uint8_t>(y);
        const std::uint8_t* full = step.ptr<std::uint8_t>(y);
        for (int x = 0; x < area.width; ++x)
            if (s[x] && !n[x] && near[x] && d[x] < full[x]) {
                // Since d < full, full is nonzero and the result stays below 255; with d = 60 and
                // full = 200, the coverage becomes 15300 / 200 = 76.
                out[x] = static_cast<std::uint8_t>(255 * d[x] / full[x]);
                ++weighed;
            }
    }
    if (const StageTrace trace(sink); trace)
        trace("  contour pondéré : " + traced(weighed) + " px ramenés à leur part du saut, sur " + traced(reach) +
              " px du bord");
}

}  // namespace photo_analysis::cut_out

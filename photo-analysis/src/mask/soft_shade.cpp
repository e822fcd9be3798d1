#include "mask/soft_shade.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>

#include "mask/shadow_cues.hpp"
#include "mask/stage_trace.hpp"

namespace photo_analysis::cut_out {

namespace {

// The median of `grey` (8-bit) under `mask`; -1 when the mask is empty.
int medianLevel(const cv::Mat& grey, const cv::Mat& mask) {
    std::array<int, 256> counts{};
    int total = 0;
    for (int y = 0; y < grey.rows; ++y)
        for (int x = 0; x < grey.cols; ++x)
            if (mask.at<std::uint8_t>(y, x)) {
                ++counts[grey.at<std::uint8_t>(y, x)];
                ++total;
            }
    if (total == 0) return -1;
    int seen = 0;
    for (int level = 0; level < 255; ++level) {
        seen += counts[static_cast<std::size_t>(level)];
        if (2 * seen >= total) return level;
    }
    return 255;
}

}  // namespace

cv::Mat withoutSoftShade(const cv::Mat& image, const cv::Mat& rest, const cv::Mat& subject, const cv::Mat& edges,
                         const cv::Mat& reach, const SoftShadeOptions& options, const TraceSink& sink,
                         cv::Mat* fading) {
    const StageTrace trace(sink);
    if (fading) *fading = cv::Mat::zeros(rest.size(), CV_8U);
    const int longer = std::max(image.cols, image.rows);
    const int snap = std::max(2, static_cast<int>(std::lround(options.edgeSnapShare * longer)));
    const cv::Mat disc = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * snap + 1, 2 * snap + 1));
    cv::Mat nearEdge, nearOutline, edge;
    cv::dilate(edges, nearEdge, disc);
    cv::dilate(reach, nearOutline, disc);
    cv::morphologyEx(rest, edge, cv::MORPH_GRADIENT, cv::Mat());
    edge &= rest;
    // The rim: where the piece meets the wall rather than the outline.
    const cv::Mat rim = edge & ~nearOutline;
    cv::Mat pieces, stats, centres;
    const int count = cv::connectedComponentsWithStats(rest, pieces, stats, centres, 8, CV_32S);
    cv::Mat kept = rest.clone();
    const cv::Rect frame(0, 0, rest.cols, rest.rows);
    for (int piece = 1; piece < count; ++piece) {
        // Each piece is judged within its box and the wall just beside it.
        const cv::Rect box = cv::Rect(stats.at<int>(piece, cv::CC_STAT_LEFT) - 3 * snap,
                                      stats.at<int>(piece, cv::CC_STAT_TOP) - 3 * snap,
                                      stats.at<int>(piece, cv::CC_STAT_WIDTH) + 6 * snap,
                                      stats.at<int>(piece, cv::CC_STAT_HEIGHT) + 6 * snap) &
                             frame;
        const cv::Mat inside = pieces(box) == piece;
        const cv::Mat pieceRim = rim(box) & inside;
        const double rimLength = cv::countNonZero(pieceRim);
        const auto judged = [&](const char* what) {
            if (trace)
                trace("  morceau hors du contour en (" + traced(stats.at<int>(piece, cv::CC_STAT_LEFT)) + ", " +
                      traced(stats.at<int>(piece, cv::CC_STAT_TOP)) + "), " +
                      traced(stats.at<int>(piece, cv::CC_STAT_AREA)) + " px : " + what);
        };
        // The wall just beside the piece.
        cv::Mat beside;
        cv::dilate(inside, beside, disc, cv::Point(-1, -1), 2);
        beside &= ~subject(box) & ~nearOutline(box);
        // A shadow fades into the wall: a few pixels in from its rim it is
        // still barely darker than the wall, however dark deeper in.
        const auto fades = [&] {
            cv::Mat grey, near, deep;
            cv::cvtColor(image(box), grey, cv::COLOR_RGB2GRAY);
            cv::dilate(pieceRim, near, disc);
            near &= inside & ~pieceRim & ~nearOutline(box);
            cv::erode(inside, deep, disc, cv::Point(-1, -1), 2);
            const int nearLevel = medianLevel(grey, near), deepLevel = medianLevel(grey, deep);
            if (nearLevel < 0 || deepLevel < 0 || cv::countNonZero(beside) == 0) return false;
            const double wall = cv::mean(grey, beside)[0], darkness = wall - deepLevel;
            return darkness > 2 * options.shadeColourLevels && wall - nearLevel < options.fadeShare * darkness;
        };
        // A piece the device wraps may yet be the wall between its parts, in
        // their shadow: the wall's colour beside it in less light, and no shade
        // of the device's own colour around it. Where the two are alike (a
        // device of the wall's shade) nothing tells it from a face: it stays.
        const auto wallBetweenParts = [&] {
            cv::Mat around;
            cv::dilate(inside, around, disc, cv::Point(-1, -1), 2);
            const cv::Mat wall = around & ~subject(box), device = around & subject(box) & ~inside;
            if (cv::countNonZero(wall) == 0 || cv::countNonZero(device) == 0) return false;
            const auto own = meanColour<std::uint8_t>(image(box), inside);
            const ShadeFit ofWall = shadeFit(own.data(), meanColour<float>(image(box), wall).data()),
                           ofDevice = shadeFit(own.data(), meanColour<float>(image(box), device).data());
            if (trace) trace("    hors du mur " + traced(ofWall.off) + ", hors de l'appareil " + traced(ofDevice.off));
            return ofDevice.off > options.partsApartLevels && ofWall.off < options.partsApartShare * ofDevice.off;
        };
        // A piece the outline's own edges wrap lies within the device, but for
        // a shadow fallen into a bend of it, open to the wall along a fair
        // share of its rim.
        if (const double edgeLength = cv::countNonZero(edge(box) & inside);
            rimLength < options.wallRimShare * edgeLength &&
            !(rimLength >= options.fadeRimShare * edgeLength && fades())) {
            if (wallBetweenParts()) {
                kept(box).setTo(0, inside);
                judged("enveloppé par le contour, la couleur du mur en plus sombre, non celle de l'appareil : ôté");
                continue;
            }
            judged("enveloppé par le contour, gardé");
            continue;
        }
        if (rimLength == 0 || cv::countNonZero(pieceRim & nearEdge(box)) >= options.leastEdgedRim * rimLength) {
            judged("bordé d'une arête, gardé");
            continue;
        }
        if (cv::countNonZero(beside) == 0) {
            judged("sans mur à côté, gardé");
            continue;
        }
        const cv::Scalar own = cv::mean(image(box), inside), wall = cv::mean(image(box), beside);
        const double scale = own.dot(wall) / std::max(1.0, wall.dot(wall));
        const cv::Scalar residual = own - wall * scale;
        const double off = std::sqrt(residual.dot(residual)), wallLevel = std::sqrt(wall.dot(wall));
        if (scale < 1.0 && off <= std::max(options.shadeColourLevels, options.shadeColourShare * wallLevel)) {
            kept(box).setTo(0, inside);
            if (fading && fades()) (*fading)(box).setTo(255, inside);
            judged("la couleur du mur, en plus sombre : une ombre douce, ôté");
        } else {
            judged("une couleur propre, gardé");
        }
    }
    return kept;
}

}  // namespace photo_analysis::cut_out

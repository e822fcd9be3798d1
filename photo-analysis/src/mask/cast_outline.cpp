#include "mask/cast_outline.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace photo_analysis::cut_out {

namespace {

constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool at(const cv::Mat& binary, int x, int y) {
    return x >= 0 && y >= 0 && x < binary.cols && y < binary.rows && binary.at<std::uint8_t>(y, x) != 0;
}

// Whether a step longer than the blur along the device's edge (`blur`) and
// within `reach` pixels either way casts `stretch`: moved back by it, `share`
// of the stretch lands on the device; and the device beside it (`near`),
// moved on by it, lands in the wall's shade (`shade`) for `share` of what
// lands past the device. A smaller part of the device lands on a larger one
// from some step too, but then the larger one, moved on, lands on lit wall.
bool castByAStep(const std::vector<cv::Point>& stretch, const std::vector<cv::Point>& near, const cv::Mat& device,
                 const cv::Mat& shade, int blur, int reach, double share) {
    const auto total = static_cast<int>(stretch.size());
    const auto least = static_cast<int>(std::ceil(share * total));
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) <= blur) continue;
            int landed = 0, left = total;
            for (const cv::Point& p : stretch) {
                if (landed + left < least) break;
                --left;
                landed += at(device, p.x - dx, p.y - dy);
            }
            if (landed < least) continue;
            int past = 0, inShade = 0;
            for (const cv::Point& q : near) {
                const int x = q.x + dx, y = q.y + dy;
                if (at(device, x, y)) continue;
                ++past;
                inShade += at(shade, x, y);
            }
            if (inShade >= share * past) return true;
        }
    return false;
}

}  // namespace

int crispShadowsBesideAnotherHue(const ShadowCues& cues, const cv::Mat& departing, const cv::Mat& lit, cv::Mat& peeled,
                                 const ShadowOptions& options) {
    cv::Mat shade(departing.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x)
            if (departing.at<std::uint8_t>(y, x) && !peeled.at<std::uint8_t>(y, x) && cues.inWallsShade(x, y) &&
                !cues.ofAnotherHue(x, y))
                shade.at<std::uint8_t>(y, x) = 255;
    cv::Mat stretches;
    const int count = cv::connectedComponents(shade, stretches, 4, CV_32S);
    if (count <= 1) return 0;
    // The device whose shadow the wall's shade may be: of another hue, or
    // darker than any shadow, with the blend along its edge.
    const cv::Mat rest = departing & ~peeled & ~shade;
    cv::Mat device(departing.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x)
            if (rest.at<std::uint8_t>(y, x) && cues.share(x, y) < options.darkest) device.at<std::uint8_t>(y, x) = 255;
    const int blurred = 2 * options.strandWidth + 1;
    const cv::Mat blend = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(blurred, blurred));
    cv::Mat hued;
    cv::dilate(rest & cues.anotherHue(), hued, blend);
    hued &= rest;
    cv::dilate(device, device, blend);
    device = (device & rest) | hued;

    // Each stretch: its pixels, whether it meets the lit wall or the shadow
    // peeled, and along the device it meets, how much of it is of another hue
    // or too dark for a shade, and how much of it an outline: a sharp step, or
    // a step in hue. A device's face of the wall's shade runs on into its own
    // darker side without one.
    std::vector<std::vector<cv::Point>> pixels(static_cast<std::size_t>(count));
    std::vector<int> meetsWall(pixels.size(), 0), met(pixels.size(), 0), foreign(pixels.size(), 0),
        outlined(pixels.size(), 0);
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x) {
            const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
            if (k == 0) continue;
            pixels[k].push_back({x, y});
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (!cues.inside(u, v)) continue;
                meetsWall[k] += lit.at<std::uint8_t>(v, u) || peeled.at<std::uint8_t>(v, u);
                if (!rest.at<std::uint8_t>(v, u)) continue;
                ++met[k];
                foreign[k] += device.at<std::uint8_t>(v, u) != 0;
                outlined[k] += cues.sharp(u, v) || cues.sharp(x, y) || hued.at<std::uint8_t>(v, u);
            }
        }
    const int reach =
        std::max(1, static_cast<int>(std::lround(options.castReach * std::max(departing.cols, departing.rows))));
    const cv::Mat within = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1));
    const cv::Mat shadeOrShadow = shade | peeled;
    int added = 0;
    for (std::size_t k = 1; k < pixels.size(); ++k) {
        if (meetsWall[k] == 0 || foreign[k] < options.foreignDevice * met[k] ||
            outlined[k] < options.castEdgeShare * met[k])
            continue;
        // The device within a step of the stretch.
        const cv::Rect box = cv::boundingRect(pixels[k]);
        const cv::Rect window = cv::Rect(box.x - reach, box.y - reach, box.width + 2 * reach, box.height + 2 * reach) &
                                cv::Rect(0, 0, departing.cols, departing.rows);
        cv::Mat close;
        cv::dilate(stretches(window) == static_cast<int>(k), close, within);
        std::vector<cv::Point> near;
        for (int y = 0; y < window.height; ++y)
            for (int x = 0; x < window.width; ++x)
                if (close.at<std::uint8_t>(y, x) && device.at<std::uint8_t>(window.y + y, window.x + x))
                    near.push_back({window.x + x, window.y + y});
        if (!castByAStep(pixels[k], near, device, shadeOrShadow, options.strandWidth, reach, options.castShare))
            continue;
        for (const cv::Point& p : pixels[k]) peeled.at<std::uint8_t>(p.y, p.x) = 255;
        added += static_cast<int>(pixels[k].size());
    }
    return added;
}

}  // namespace photo_analysis::cut_out

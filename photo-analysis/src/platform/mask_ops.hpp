#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

// The OpenCV operations the cut-out's stages run on: GrabCut, the guided
// filter, a wide blur and the clean-ups of binary regions.
namespace photo_analysis::platform {

// `box` grown by `by` pixels on every side, within an image of `size`.
inline cv::Rect grownWithin(const cv::Rect& box, int by, const cv::Size& size) {
    return cv::Rect(box.x - by, box.y - by, box.width + 2 * by, box.height + 2 * by) & cv::Rect(cv::Point(), size);
}

// GrabCut from the given labels (cv::GC_*), a function of its input alone: its
// colour models are seeded from a fixed generator, the caller's put back after.
void grabCutFromLabels(const cv::Mat& rgb, cv::Mat& labels, int iterations);

// Edge-aware smoothing of a soft mask (CV_32F) with the photo's grey levels
// (CV_32F) as guide, over windows of 2 × radius + 1 pixels.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& source, int radius, double eps);

// A Gaussian blur of `sigma` pixels taken on the image shrunk by a whole
// factor that leaves the blur at least `leastSigma` pixels wide there, and
// brought back to its size: a blur that wide holds nothing finer than the
// shrinking drops, for a small share of the cost.
cv::Mat wideGaussianBlur(const cv::Mat& image, double sigma, double leastSigma = 8.0);

// The mean of `values` (CV_32FC3) over the pixels the binary `side` holds
// within `half` pixels of each pixel, read every `step` pixels where the means
// vary slowly enough: the side is summed in blocks of `step` × `step` first.
class MeansAbout {
public:
    MeansAbout(const cv::Mat& values, const cv::Mat& side, int half, int step = 1);
    // The mean about a pixel, if `side` holds any there.
    std::optional<cv::Vec3f> at(int x, int y) const;

private:
    int step_;
    cv::Mat sum_, count_;
};

// The largest 4-connected region of the binary mask, with its enclosed holes filled.
cv::Mat largestFilled(const cv::Mat& binary);

// The convex hull of what the binary mask holds, filled; empty when it holds
// under three points.
cv::Mat filledHull(const cv::Mat& binary);

// The largest region of the binary mask, holes filled, without the lines a
// pixel or two wide that lead off it: a board's seam, a crack or a skirting's
// edge that departs from the wall too must not tie the wall to the device.
cv::Mat withoutThinLines(const cv::Mat& binary);

// The regions (8-connected) of the binary mask of which `marked` holds at
// least `least` pixels and at least `share` of the region.
cv::Mat regionsHoldingEnough(const cv::Mat& binary, const cv::Mat& marked, int least, double share);

// The regions (8-connected) of the binary mask that `around` encloses: every
// pixel beside one, outside it, is `around`'s, and none lies on the border.
cv::Mat regionsEnclosedBy(const cv::Mat& binary, const cv::Mat& around);

// `kept`, one region, with each region of `pieces` no farther off than
// `widestGap` joined to it across the shortest gap between them through the
// pixels `through` holds: the largest region of the whole, holes filled.
cv::Mat joinedAcross(const cv::Mat& kept, const cv::Mat& pieces, const cv::Mat& through, double widestGap);

// Which of `count` labelled regions (CV_32S labels) reach the image's border.
std::vector<char> regionsOnBorder(const cv::Mat& regions, int count);

// How many pixels each of `count` labelled regions (CV_32S labels) holds:
// with plain labelling, several times cheaper than labelling with statistics,
// which also sums centroids.
std::vector<int> regionAreas(const cv::Mat& regions, int count);

// Which of `count` labelled regions (CV_32S labels) hold a pixel of the binary `mask`.
std::vector<char> regionsHolding(const cv::Mat& regions, int count, const cv::Mat& mask);

// The pixels (255) of the labelled regions `marked` flags, region 0 never.
cv::Mat regionsMarked(const cv::Mat& regions, const std::vector<char>& marked);

}  // namespace photo_analysis::platform

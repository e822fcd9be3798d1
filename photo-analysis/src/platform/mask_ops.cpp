/*
 * Binary-mask and image operations on OpenCV: GrabCut with a fixed seed, a guided filter, a wide
 * blur done on a shrunk copy, neighbourhood means, and clean-ups of binary regions. The region
 * functions label a mask with connectedComponents, build a flag per label through the shared
 * helpers (regionAreas, regionsOnBorder, regionsHolding), and paint the flagged labels as 255 with
 * regionsMarked. Masks are CV_8U with any nonzero pixel held. largestFilled is the usual last
 * step: withoutThinLines and joinedAcross return its result.
 */
#include "platform/mask_ops.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace photo_analysis::platform {

namespace {

// `saved` is initialised before the constructor body runs, so it copies the caller's generator
// before the fixed seed replaces it; the destructor puts that copy back.
struct RandomSeed {
    cv::RNG saved = cv::theRNG();
    RandomSeed() { cv::theRNG() = cv::RNG(0x5eed); }
    ~RandomSeed() { cv::theRNG() = saved; }
};

}  // namespace

void grabCutFromLabels(const cv::Mat& rgb, cv::Mat& labels, int iterations) {
    cv::Mat backgroundModel, foregroundModel;
    // GrabCut seeds its colour models from OpenCV's per-thread generator: a
    // fixed seed makes the mask a function of the photo alone, and the caller's
    // generator is put back afterwards.
    const RandomSeed seeded;
    // The rectangle is left empty because GC_INIT_WITH_MASK starts from `labels`, which GrabCut
    // rewrites in place with its GC_* verdicts.
    cv::grabCut(rgb, labels, cv::Rect(), backgroundModel, foregroundModel, iterations, cv::GC_INIT_WITH_MASK);
}

// In each window the output is modelled as a·guide + b, with a = cov(guide, source) / (var(guide)
// + eps) and b = meanP − a·meanI. Before they are applied, a and b are averaged over every window
// covering a pixel. Where the guide is flat, var is near 0 and a is near cov/eps, so the output
// tends to the source's local mean. Across a strong guide edge, a stays large and the edge carries
// through.
cv::Mat guidedFilter(const cv::Mat& guide, const cv::Mat& source, int radius, double eps) {
    const cv::Size box(2 * radius + 1, 2 * radius + 1);
    cv::Mat meanI, meanP, corrI, corrIP;
    cv::boxFilter(guide, meanI, CV_32F, box);
    cv::boxFilter(source, meanP, CV_32F, box);
    cv::boxFilter(guide.mul(guide), corrI, CV_32F, box);
    cv::boxFilter(guide.mul(source), corrIP, CV_32F, box);
    const cv::Mat varI = corrI - meanI.mul(meanI);
    const cv::Mat covIP = corrIP - meanI.mul(meanP);
    cv::Mat a = covIP / (varI + eps);
    cv::Mat b = meanP - a.mul(meanI);
    cv::boxFilter(a, a, CV_32F, box);
    cv::boxFilter(b, b, CV_32F, box);
    return a.mul(guide) + b;
}

cv::Mat wideGaussianBlur(const cv::Mat& image, double sigma, double leastSigma) {
    // The factor is the floor of sigma / leastSigma, so the shrunk blur stays at least leastSigma
    // wide. For example, sigma 40 with leastSigma 8 gives factor 5 and shrunkSigma 8. A sigma
    // below leastSigma gives factor 1 and a direct blur.
    const int factor = std::max(1, static_cast<int>(sigma / leastSigma));
    cv::Mat blurred;
    if (factor == 1) {
        cv::GaussianBlur(image, blurred, cv::Size(0, 0), sigma);
        return blurred;
    }
    // Shrinking by area and bringing back by lines each blur a little
    // already: their variances, in shrunk pixels, come off the Gaussian's.
    const double shrunkSigma = sigma / factor;
    // The first term is the variance of an average over `factor` pixels, in shrunk pixels; the
    // second is that of linear interpolation. With factor 5 this is 0.08 + 0.167 ≈ 0.247, so the
    // blur applied is √(64 − 0.247) ≈ 7.98. The floor of 0.25 keeps at least half a pixel of blur.
    const double already = (1.0 - 1.0 / (factor * factor)) / 12.0 + 1.0 / 6.0;
    cv::Mat shrunk;
    // The size is rounded up, so the last partial block still has a shrunk pixel.
    cv::resize(image, shrunk, cv::Size((image.cols + factor - 1) / factor, (image.rows + factor - 1) / factor), 0, 0,
               cv::INTER_AREA);
    cv::GaussianBlur(shrunk, shrunk, cv::Size(0, 0), std::sqrt(std::max(0.25, shrunkSigma * shrunkSigma - already)));
    cv::resize(shrunk, blurred, image.size(), 0, 0, cv::INTER_LINEAR);
    return blurred;
}

// Its outer contours' corners span the same hull as every pixel.
cv::Mat filledHull(const cv::Mat& binary) {
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(binary.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    std::vector<cv::Point> points;
    for (const auto& contour : contours) points.insert(points.end(), contour.begin(), contour.end());
    cv::Mat inside = cv::Mat::zeros(binary.size(), CV_8U);
    // Fewer than three corner points, such as a lone pixel, give an all-zero mask instead of a
    // degenerate hull.
    if (points.size() < 3) return inside;
    std::vector<cv::Point> hull;
    cv::convexHull(points, hull);
    cv::fillConvexPoly(inside, hull, cv::Scalar(255));
    return inside;
}

// With half 10 and step 4, the radius becomes (10 + 2) / 4 = 3 blocks, a 7-block box about 28
// pixels wide. The unnormalised box filters with a zero border sum only real pixels, so means near
// the edges use just what lies inside.
MeansAbout::MeansAbout(const cv::Mat& values, const cv::Mat& side, int half, int step) : step_(step) {
    // The side's colours and its pixels summed in blocks, nothing elsewhere,
    // in one pass.
    const cv::Size blocks((values.cols + step - 1) / step, (values.rows + step - 1) / step);
    cv::Mat chosen(blocks, CV_32FC3, cv::Scalar::all(0)), counted(blocks, CV_32F, cv::Scalar(0));
    for (int y = 0; y < values.rows; ++y) {
        const auto* value = values.ptr<cv::Vec3f>(y);
        const std::uint8_t* held = side.ptr<std::uint8_t>(y);
        auto* colour = chosen.ptr<cv::Vec3f>(y / step);
        float* count = counted.ptr<float>(y / step);
        for (int x = 0; x < values.cols; ++x)
            if (held[x]) {
                colour[x / step] += value[x];
                count[x / step] += 1.0f;
            }
    }
    half = (half + step / 2) / step;
    const cv::Size box(2 * half + 1, 2 * half + 1);
    cv::boxFilter(chosen, sum_, CV_32F, box, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
    cv::boxFilter(counted, count_, CV_32F, box, cv::Point(-1, -1), false, cv::BORDER_CONSTANT);
}

// Every pixel of one block reads the same mean; x and y must lie inside the image.
std::optional<cv::Vec3f> MeansAbout::at(int x, int y) const {
    // A sum of whole pixels: below a half, rounding.
    const float n = count_.at<float>(y / step_, x / step_);
    if (!(n > 0.5f)) return std::nullopt;
    return sum_.at<cv::Vec3f>(y / step_, x / step_) * (1.0f / n);
}

cv::Mat largestFilled(const cv::Mat& binary) {
    cv::Mat kept = cv::Mat::zeros(binary.size(), CV_8U);
    // Only the box around what the mask holds is labelled: a subject is
    // often a small share of the photo.
    const cv::Rect area = cv::boundingRect(binary);
    // An empty mask has an empty bounding box, and the result stays all zero.
    if (area.empty()) return kept;
    cv::Mat labels;
    const int count = cv::connectedComponents(binary(area), labels, 4, CV_32S);
    const std::vector<int> areas = regionAreas(labels, count);
    // The strict comparison leaves a tie to the lower label.
    int best = 0, bestArea = 0;
    for (int i = 1; i < count; ++i)
        if (areas[static_cast<std::size_t>(i)] > bestArea) {
            bestArea = areas[static_cast<std::size_t>(i)];
            best = i;
        }
    if (best == 0) return kept;
    cv::Mat(labels == best).copyTo(kept(area));
    // Holes: background regions that do not reach the border. They lie within
    // the region's box; the ring just around the box is all background, joined
    // to the border, so a region reaching that ring is no hole either.
    cv::Rect box = cv::boundingRect(kept(area));
    box.x += area.x;
    box.y += area.y;
    // At the image's edge the ring is clipped, so background there lands on the labelling's border
    // and is never counted as a hole.
    const cv::Rect around = grownWithin(box, 1, kept.size());
    cv::Mat holeLabels;
    const int holes = cv::connectedComponents(kept(around) == 0, holeLabels, 4, CV_32S);
    std::vector<char> enclosed = regionsOnBorder(holeLabels, holes);
    // Label 0, the region itself, is flipped too, but regionsMarked never paints label 0.
    for (char& hole : enclosed) hole = !hole;
    kept(around) |= regionsMarked(holeLabels, enclosed);
    return kept;
}

// A 3×3 opening removes lines about a pixel or two wide. The largest remaining region, dilated by
// one to restore the rim the opening ate and then intersected with the input, keeps the original
// outline and adds nothing new. The final largestFilled drops pieces that the cut lines leave
// detached.
cv::Mat withoutThinLines(const cv::Mat& binary) {
    const cv::Mat round = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::Mat opened, reach;
    cv::morphologyEx(binary, opened, cv::MORPH_OPEN, round);
    cv::dilate(largestFilled(opened), reach, round);
    return largestFilled(binary & reach);
}

cv::Mat regionsHoldingEnough(const cv::Mat& binary, const cv::Mat& marked, int least, double share) {
    cv::Mat regions;
    const int count = cv::connectedComponents(binary, regions, 8, CV_32S);
    std::vector<int> size(static_cast<std::size_t>(count), 0), held(size);
    for (int y = 0; y < regions.rows; ++y)
        for (int x = 0; x < regions.cols; ++x) {
            const auto region = static_cast<std::size_t>(regions.at<int>(y, x));
            ++size[region];
            held[region] += marked.at<std::uint8_t>(y, x) != 0;
        }
    std::vector<char> enough(size.size(), 0);
    // Both tests must hold. With least 50 and share 0.2, a region of 400 pixels needs at least 80
    // marked; one with 90 is kept. Label 0 is never flagged.
    for (std::size_t k = 1; k < size.size(); ++k) enough[k] = held[k] >= least && held[k] >= share * size[k];
    return regionsMarked(regions, enough);
}

cv::Mat regionsEnclosedBy(const cv::Mat& binary, const cv::Mat& around) {
    cv::Mat regions;
    const int count = cv::connectedComponents(binary, regions, 8, CV_32S);
    std::vector<char> enclosed(static_cast<std::size_t>(count), 1);
    for (int y = 0; y < regions.rows; ++y)
        for (int x = 0; x < regions.cols; ++x) {
            const int k = regions.at<int>(y, x);
            auto& closed = enclosed[static_cast<std::size_t>(k)];
            // Once a region has failed, its remaining pixels are skipped.
            if (k == 0 || !closed) continue;
            for (int v = y - 1; v <= y + 1 && closed; ++v)
                for (int u = x - 1; u <= x + 1 && closed; ++u)
                    closed = u >= 0 && v >= 0 && u < regions.cols && v < regions.rows &&
                             (regions.at<int>(v, u) == k || around.at<std::uint8_t>(v, u));
        }
    return regionsMarked(regions, enclosed);
}

cv::Mat joinedAcross(const cv::Mat& kept, const cv::Mat& pieces, const cv::Mat& through, double widestGap) {
    cv::Mat regions, toKept;
    const int count = cv::connectedComponents(pieces, regions, 8, CV_32S);
    // Inverting `kept` makes its pixels the zeros, so toKept is each pixel's distance to `kept`;
    // this assumes a 0/255 mask.
    cv::distanceTransform(~kept, toKept, cv::DIST_L2, 3);
    cv::Mat joined = kept.clone();
    for (int k = 1; k < count; ++k) {
        const cv::Mat piece = regions == k;
        double gap = 0;
        // The piece's smallest distance to `kept` is its gap.
        cv::minMaxLoc(toKept, &gap, nullptr, nullptr, nullptr, piece);
        if (gap > widestGap) continue;
        joined |= piece;
        cv::Mat toPiece;
        cv::distanceTransform(~piece, toPiece, cv::DIST_L2, 3);
        // The pixels within the gap's width of both sides, and one more, so
        // that the bridge holds 4-connected.
        joined |= through & (toKept <= gap + 1) & (toPiece <= gap + 1);
    }
    // A bridge that `through` cannot complete leaves its piece detached, and largestFilled then
    // drops that piece.
    return largestFilled(joined);
}

// Label 0 is flagged too when background reaches the border; `count` must exceed every label.
std::vector<char> regionsOnBorder(const cv::Mat& regions, int count) {
    std::vector<char> touches(static_cast<std::size_t>(count), 0);
    for (int x = 0; x < regions.cols; ++x) {
        touches[static_cast<std::size_t>(regions.at<int>(0, x))] = 1;
        touches[static_cast<std::size_t>(regions.at<int>(regions.rows - 1, x))] = 1;
    }
    for (int y = 0; y < regions.rows; ++y) {
        touches[static_cast<std::size_t>(regions.at<int>(y, 0))] = 1;
        touches[static_cast<std::size_t>(regions.at<int>(y, regions.cols - 1))] = 1;
    }
    return touches;
}

// Index 0 counts the unlabelled background pixels.
std::vector<int> regionAreas(const cv::Mat& regions, int count) {
    std::vector<int> areas(static_cast<std::size_t>(count), 0);
    for (int y = 0; y < regions.rows; ++y) {
        const int* r = regions.ptr<int>(y);
        for (int x = 0; x < regions.cols; ++x) ++areas[static_cast<std::size_t>(r[x])];
    }
    return areas;
}

std::vector<char> regionsHolding(const cv::Mat& regions, int count, const cv::Mat& mask) {
    std::vector<char> holds(static_cast<std::size_t>(count), 0);
    for (int y = 0; y < regions.rows; ++y) {
        const int* r = regions.ptr<int>(y);
        const std::uint8_t* m = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < regions.cols; ++x)
            if (m[x]) holds[static_cast<std::size_t>(r[x])] = 1;
    }
    return holds;
}

// `marked` must hold an entry for every label that appears.
cv::Mat regionsMarked(const cv::Mat& regions, const std::vector<char>& marked) {
    cv::Mat painted(regions.size(), CV_8U);
    for (int y = 0; y < regions.rows; ++y) {
        const int* r = regions.ptr<int>(y);
        std::uint8_t* q = painted.ptr<std::uint8_t>(y);
        for (int x = 0; x < regions.cols; ++x) q[x] = r[x] > 0 && marked[static_cast<std::size_t>(r[x])] ? 255 : 0;
    }
    return painted;
}

}  // namespace photo_analysis::platform

#include "mask/shadow_cues.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

namespace {

double linearOf(double level) {
    const double c = level / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double levelOf(double linear) {
    const double c = std::clamp(linear, 0.0, 1.0);
    return 255.0 * (c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055);
}

// The transfer curve read from tables, between their entries, rather than
// worked out for every channel of every pixel: the curve is smooth enough
// that a value read so is off by under a hundredth of a level.
class Transfer {
public:
    Transfer() {
        for (std::size_t v = 0; v < linear_.size(); ++v) linear_[v] = linearOf(static_cast<double>(v));
        for (std::size_t i = 0; i < levels_.size(); ++i)
            levels_[i] = levelOf(static_cast<double>(i) / (levels_.size() - 1));
    }
    // Of an 8-bit level, exactly.
    double linear(std::uint8_t level) const { return linear_[level]; }
    // Of a level between 0 and 255.
    double linear(double level) const { return between(linear_, std::clamp(level, 0.0, 255.0)); }
    // The level of a linear value between 0 and 1.
    double level(double linear) const {
        return between(levels_, std::clamp(linear, 0.0, 1.0) * static_cast<double>(levels_.size() - 1));
    }

private:
    template <std::size_t N>
    static double between(const std::array<double, N>& table, double at) {
        const std::size_t i = std::min(N - 2, static_cast<std::size_t>(at));
        return table[i] + (at - static_cast<double>(i)) * (table[i + 1] - table[i]);
    }
    std::array<double, 256> linear_{};
    std::array<double, 4097> levels_{};
};

// Per pixel, what is left of the colour once the nearest shade of the wall
// is taken off (see shadeFit).
void fitShades(const cv::Mat& rgb, const cv::Mat& wall, cv::Mat& off, cv::Mat& offShare) {
    off.create(rgb.size(), CV_32F);
    offShare.create(rgb.size(), CV_32F);
    for (int y = 0; y < rgb.rows; ++y) {
        const std::uint8_t* p = rgb.ptr<std::uint8_t>(y);
        const float* f = wall.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x, p += 3, f += 3) {
            const ShadeFit fit = shadeFit(p, f);
            off.at<float>(y, x) = static_cast<float>(fit.off);
            offShare.at<float>(y, x) = static_cast<float>(fit.offShare);
        }
    }
}

}  // namespace

// Light scales what a surface sends back, not the levels the photo encodes it
// in: the wall in shade is its linear colour times one factor, which on a
// coloured wall is no scaling of its encoded levels.
ShadeFit shadeFit(const std::uint8_t* colour, const float* wall) {
    static const Transfer transfer;
    std::array<double, 3> lit;
    for (std::size_t c = 0; c < 3; ++c) lit[c] = transfer.linear(static_cast<double>(wall[c]));
    return shadeFitOfLinear(colour, lit);
}

ShadeFit shadeFitOfLinear(const std::uint8_t* colour, const std::array<double, 3>& lit) {
    static const Transfer transfer;
    double along = 0, squared = 0, own = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        along += transfer.linear(colour[c]) * lit[c];
        squared += lit[c] * lit[c];
        own += static_cast<double>(colour[c]) * colour[c];
    }
    const double scale = squared > 0 ? along / squared : 0;
    double left = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        const double d = colour[c] - transfer.level(scale * lit[c]);
        left += d * d;
    }
    return {std::sqrt(left), own > 0 ? std::sqrt(left / own) : 0.0};
}

namespace {

// Every colour of `levels` in linear light, where mixes add.
cv::Mat linearLight(const cv::Mat& levels) {
    static const cv::Mat table = [] {
        cv::Mat linear(1, 256, CV_32F);
        for (int v = 0; v < 256; ++v) linear.at<float>(0, v) = static_cast<float>(linearOf(v));
        return linear;
    }();
    cv::Mat linear;
    cv::LUT(levels, table, linear);
    return linear;
}

std::array<float, 3> levelsOf(const cv::Vec3f& linear) {
    static const Transfer transfer;
    return {static_cast<float>(transfer.level(linear[0])), static_cast<float>(transfer.level(linear[1])),
            static_cast<float>(transfer.level(linear[2]))};
}

// Whether `colour` (linear) is mostly the wall's: read as a·device + m·wall,
// neither negative, a is the share of the pixel the device covers, as lit as
// beside it. Either it covers enough, or it sends enough of the light: the
// device's side turned from the light sends little, but all of it the
// device's colour. A colour further from every such mix than `mostOff` levels
// is neither: a part of the device in another colour, a grey trim on a
// coloured body against a tinted wall. Beyond the blur's reach of the
// device's colour (`withinBlend` false) nothing is mixed with it: only a
// shade of the wall is the wall's there, as a band of one mixed colour is
// no blend but a part of the device (a grey between blue and beige).
bool mostlyWall(const cv::Vec3d& colour, const std::uint8_t* levels, const cv::Vec3d& device, const cv::Vec3d& wall,
                bool withinBlend, const EdgeMixOptions& options) {
    const double dd = device.dot(device), dw = device.dot(wall), ww = wall.dot(wall);
    const double determinant = dd * ww - dw * dw;
    if (determinant <= 0 || ww <= 0) return false;
    double a = (device.dot(colour) * ww - dw * wall.dot(colour)) / determinant;
    double m = (wall.dot(colour) * dd - dw * device.dot(colour)) / determinant;
    if (a < 0 || !withinBlend) {
        a = 0;
        m = std::max(0.0, wall.dot(colour) / ww);
    } else if (m < 0) {
        m = 0;
        a = device.dot(colour) / dd;
    }
    const double fromDevice = a * (device[0] + device[1] + device[2]);
    const double fromWall = m * (wall[0] + wall[1] + wall[2]);
    if (a >= options.leastShare || fromDevice >= options.leastShare * (fromDevice + fromWall)) return false;
    const cv::Vec3f mix = a * device + m * wall;
    const auto mixLevels = levelsOf(mix);
    double off = 0;
    for (int c = 0; c < 3; ++c) {
        const double d = mixLevels[static_cast<std::size_t>(c)] - levels[c];
        off += d * d;
    }
    return std::sqrt(off) <= options.mostOff;
}

// Of `judged`, what reaches the outside of `subject` through itself, less
// what would part a piece of the subject from the rest: a shadow lies beyond
// the device, so what the subject holds past a band of the wall's shade is
// the device's, and so is the band (a grey cable leaving a body, a dark ring
// on it). Pieces smaller than `leastPart` are crumbs the band leaves.
cv::Mat peeledFromOutside(const cv::Mat& judged, const cv::Mat& subject, int leastPart) {
    cv::Mat inner, pieces;
    cv::erode(subject, inner, cv::Mat(), {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    int count = cv::connectedComponents(judged, pieces, 4, CV_32S);
    const cv::Mat peeled = platform::regionsMarked(pieces, platform::regionsHolding(pieces, count, judged & ~inner));
    if (cv::countNonZero(peeled) == 0) return peeled;
    // Pieces touching only at a corner are apart, as largestFilled keeps them.
    cv::Mat parts;
    const int partCount = cv::connectedComponents(subject & ~peeled, parts, 4, CV_32S);
    const std::vector<int> area = platform::regionAreas(parts, partCount);
    int largest = 0;
    for (int part = 1; part < partCount; ++part)
        if (largest == 0 || area[static_cast<std::size_t>(part)] > area[static_cast<std::size_t>(largest)])
            largest = part;
    std::vector<char> parted(static_cast<std::size_t>(std::max(partCount, 1)), 0);
    for (int part = 1; part < partCount; ++part)
        parted[static_cast<std::size_t>(part)] = part != largest && area[static_cast<std::size_t>(part)] >= leastPart;
    cv::Mat severed = platform::regionsMarked(parts, parted);
    if (cv::countNonZero(severed) == 0) return peeled;
    cv::dilate(severed, severed, cv::Mat());
    count = cv::connectedComponents(peeled, pieces, 4, CV_32S);
    return peeled & ~platform::regionsMarked(pieces, platform::regionsHolding(pieces, count, severed & peeled));
}

}  // namespace

cv::Mat wallAlongOutline(const cv::Mat& rgb, const cv::Mat& subject, const EdgeMixOptions& options,
                         const ShadowOptions& shadows) {
    cv::Mat judged(subject.size(), CV_8U, cv::Scalar(0));
    const int wallHalf = options.ring + 2 * options.window, ownHalf = options.ring + options.window;
    const int reach = options.gap + wallHalf;
    cv::Rect area = cv::boundingRect(subject);
    if (area.empty()) return judged;
    area = platform::grownWithin(area, reach, rgb.size());
    const cv::Mat levels = rgb(area), within = subject(area);
    cv::Mat ring, near, outside;
    cv::erode(within, ring, cv::Mat(), {-1, -1}, options.ring);
    cv::erode(within, near, cv::Mat(), {-1, -1}, options.ring + ownHalf);
    ring = within & ~ring;
    near = within & ~near;
    cv::dilate(within, outside, cv::Mat(), {-1, -1}, options.gap);
    const cv::Mat linear = linearLight(levels);
    // Means over windows tens of pixels wide change little from one pixel to
    // the next: they are read every second pixel.
    const platform::MeansAbout wall(linear, ~outside, wallHalf, 2);
    // The device's own colour: what stands off every shade of the wall,
    // wherever it lies within the outline, so that a shade along the edge
    // does not darken it. Only what lies within reach of the outline counts.
    cv::Mat own(area.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (!near.at<std::uint8_t>(y, x)) continue;
            const auto beside = wall.at(x, y);
            if (beside &&
                shadeFitOfLinear(levels.ptr<std::uint8_t>(y) + 3 * x, {(*beside)[0], (*beside)[1], (*beside)[2]}).off >=
                    options.leastOff)
                own.at<std::uint8_t>(y, x) = 255;
        }
    // A device all of the wall's shades leaves nothing to tell.
    if (cv::countNonZero(own) == 0) return judged;
    const platform::MeansAbout device(linear, own, ownHalf, 2);
    cv::Mat nearOwn;
    cv::dilate(own, nearOwn, cv::Mat(), {-1, -1}, options.blend);
    cv::Mat inArea = judged(area);
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) {
            if (!ring.at<std::uint8_t>(y, x) || own.at<std::uint8_t>(y, x)) continue;
            const auto d = device.at(x, y), w = wall.at(x, y);
            if (!d || !w) continue;
            // Darker than any shadow is a dark part of the device; beyond the
            // blur's reach of the device's colour, lighter than the wall (but
            // for its noise) is a light one, as no shadow is.
            const std::uint8_t* p = levels.ptr<std::uint8_t>(y) + 3 * x;
            const auto wallLevels = levelsOf(*w);
            const double light = p[0] + p[1] + p[2], wallLight = wallLevels[0] + wallLevels[1] + wallLevels[2];
            const bool withinBlend = nearOwn.at<std::uint8_t>(y, x) != 0;
            if (light < shadows.darkest * wallLight ||
                (!withinBlend && light > shadows.lightest * wallLight + options.mostOff))
                continue;
            if (mostlyWall(linear.at<cv::Vec3f>(y, x), p, *d, *w, withinBlend, options))
                inArea.at<std::uint8_t>(y, x) = 255;
        }
    peeledFromOutside(inArea, within, options.ring).copyTo(inArea);
    return judged;
}

cv::Mat wallBeside(const cv::Mat& rgb, const BackgroundField& field, const cv::Mat& distance,
                   const ShadowOptions& options) {
    // Plainly wall: clear of what departs by the blur of its edge.
    cv::Mat lit, off, weight, near;
    cv::dilate(distance > field.departure, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    cv::Mat(~near).convertTo(lit, CV_32F, 1.0 / 255.0);
    rgb.convertTo(off, CV_32FC3);
    off -= field.colours;
    cv::Mat litColour;
    cv::merge(std::vector<cv::Mat>{lit, lit, lit}, litColour);
    off = off.mul(litColour);
    const double reach = std::max(1.0, options.nearWallShare * std::max(rgb.cols, rgb.rows));
    off = platform::wideGaussianBlur(off, reach);
    weight = platform::wideGaussianBlur(lit, reach);
    cv::Mat wall = field.colours.clone();
    for (int y = 0; y < rgb.rows; ++y) {
        const float* w = weight.ptr<float>(y);
        const float* o = off.ptr<float>(y);
        float* q = wall.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const float share = std::max(w[x], static_cast<float>(options.nearWallWeight));
            for (int c = 0; c < 3; ++c) q[3 * x + c] += o[3 * x + c] / share;
        }
    }
    return wall;
}

ShadowCues::ShadowCues(const cv::Mat& rgb, const BackgroundField& field, const cv::Mat& distance,
                       const ShadowOptions& options)
    : rgb_(rgb), field_(field), distance_(distance), options_(options) {
    // Sharp edges: a step of a pixel or two, where the slope is a large share
    // of the rise over a few pixels around; a soft shadow's ramp rises as much
    // only over many pixels.
    cv::Mat grey, smooth, dx, dy, slope, highest, lowest;
    cv::cvtColor(rgb, grey, cv::COLOR_RGB2GRAY);
    grey.convertTo(grey, CV_32F);
    cv::GaussianBlur(grey, smooth, cv::Size(0, 0), options.edgeSmoothing);
    cv::Sobel(smooth, dx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(smooth, dy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(dx, dy, slope);
    const double sharpSlope = std::max(options.sharpSlope, options.sharpNoiseSpreads * field.noise);
    // Steps as steep as `sharpShare` of the rise over a window `size` pixels wide.
    const auto steps = [&](int size) {
        const cv::Mat window = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(size, size));
        cv::dilate(smooth, highest, window);
        cv::erode(smooth, lowest, window);
        cv::Mat found = (slope > sharpSlope) & (slope > options.sharpShare * (highest - lowest));
        cv::dilate(found, found, cv::Mat());
        return found;
    };
    sharp_ = steps(options.riseWindow);
    outline_ = steps(options.outlineWindow);

    // Unsmoothed, so that a step's blur does not reach into a flat side beside it.
    cv::Sobel(grey, dx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(grey, dy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(dx, dy, ramp_);
    // Noise alone makes slopes too: a ramp rises clear of it.
    leastRamp_ = std::max(options.ramp, options.rampNoiseSpreads * field.noise);
    tintReach_ = tintReach(options, field.noise);

    nearWall_ = wallBeside(rgb, field, distance, options);
    cv::Mat offShare;
    fitShades(rgb, nearWall_, shadeOff_, offShare);
    anotherHue_ = offShare > options.anotherHue;

    // Each pixel's share of the wall's light, smoothed as the edges were, and the
    // rise of the noise in those units.
    cv::Mat wallGrey;
    cv::transform(field.colours, wallGrey, cv::Matx13f(0.299f, 0.587f, 0.114f));
    wallGrey = cv::max(wallGrey, 1.0);
    plainlyDark_ = (wallGrey - smooth) > options.castDepartures * field.departure;
    cv::divide(smooth, wallGrey, share_);
    cv::divide(std::max(options.leastRise, options.riseNoiseSpreads * field.noise), wallGrey, rise_);
}

namespace {

// The colour's share of the wall's light, when it is one a shadow leaves.
bool shadowsShare(const std::uint8_t* p, const float* f, const ShadowOptions& options) {
    const double wall = static_cast<double>(f[0]) + f[1] + f[2];
    if (!(wall > options.darkestWall)) return false;
    const double share = (static_cast<double>(p[0]) + p[1] + p[2]) / wall;
    return share >= options.darkest && share <= options.lightest;
}

}  // namespace

bool inShadeOf(const std::uint8_t* colour, const float* wall, const ShadowOptions& options, double tintReach) {
    return shadowsShare(colour, wall, options) && shadeFit(colour, wall).off <= tintReach;
}

bool ofOwnColour(const std::uint8_t* colour, const float* wall, const ShadowOptions& options) {
    const double lit = static_cast<double>(wall[0]) + wall[1] + wall[2];
    if (lit > options.darkestWall && (static_cast<double>(colour[0]) + colour[1] + colour[2]) < options.darkest * lit)
        return true;
    return shadeFit(colour, wall).offShare > options.anotherHue;
}

bool ShadowCues::inWallsShade(int x, int y) const {
    const std::uint8_t* p = rgb_.ptr<std::uint8_t>(y) + 3 * x;
    const float* f = nearWall_.ptr<float>(y) + 3 * x;
    return shadowsShare(p, f, options_) && shadeOff_.at<float>(y, x) <= tintReach_;
}

bool ShadowCues::tintedShade(int x, int y) const {
    const std::uint8_t* p = rgb_.ptr<std::uint8_t>(y) + 3 * x;
    const float* f = nearWall_.ptr<float>(y) + 3 * x;
    return shadowsShare(p, f, options_) && shadeOff_.at<float>(y, x) > tintReach_;
}

bool ShadowCues::departsLighter(int x, int y) const {
    const std::uint8_t* p = rgb_.ptr<std::uint8_t>(y) + 3 * x;
    const float* f = field_.colours.ptr<float>(y) + 3 * x;
    return departs(x, y) && p[0] + p[1] + p[2] > f[0] + f[1] + f[2];
}

bool ShadowCues::barelyDark(int x, int y, double spreads) const {
    const std::uint8_t* p = rgb_.ptr<std::uint8_t>(y) + 3 * x;
    const float* f = field_.colours.ptr<float>(y) + 3 * x;
    const double darkening = (static_cast<double>(f[0]) + f[1] + f[2] - p[0] - p[1] - p[2]) / 3.0;
    return darkening < spreads * field_.departure;
}

cv::Mat strandDisc(int strandWidth) {
    const int across = 2 * strandWidth + 1;
    return cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(across, across));
}

namespace {

// The pieces (8-connected) of `rest` that hold no pixel of `mask`.
cv::Mat piecesWithout(const cv::Mat& rest, const cv::Mat& mask) {
    return rest & ~platform::regionsHoldingEnough(rest, mask, 1, 0.0);
}

}  // namespace

cv::Mat huedWithItsBlend(const ShadowCues& cues, const cv::Mat& rest, const cv::Mat& blend) {
    cv::Mat hued;
    cv::dilate(rest & cues.anotherHue(), hued, blend);
    hued &= rest;
    // The rim along a vivid device's edge, turned from the light, is its hue
    // dulled: a strand of a tint no shade of the wall keeps, beside the hue.
    // A face of such a tint (a grey device's on a wall of a warmer grey) is
    // wider than a strand, and no rim.
    cv::Mat dull(rest.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < rest.rows; ++y)
        for (int x = 0; x < rest.cols; ++x)
            if (rest.at<std::uint8_t>(y, x) && !hued.at<std::uint8_t>(y, x) && cues.tintedShade(x, y))
                dull.at<std::uint8_t>(y, x) = 255;
    cv::Mat besideHue;
    cv::dilate(hued, besideHue, cv::Mat());
    return hued | (blurAlone(dull, cv::Mat::zeros(dull.size(), CV_8U), blend) & ~piecesWithout(dull, besideHue));
}

cv::Mat blurAlone(const cv::Mat& rest, const cv::Mat& device, const cv::Mat& strand) {
    cv::Mat thick;
    cv::erode(rest, thick, strand);
    return piecesWithout(rest, thick | device);
}

cv::Mat edgesAlone(const cv::Mat& rest, const cv::Mat& sharp, const cv::Mat& strand) {
    cv::Mat face;
    cv::erode(rest & ~sharp, face, strand);
    return piecesWithout(rest, face);
}

}  // namespace photo_analysis::cut_out

#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <opencv2/core.hpp>

#include "mask/wall_field.hpp"
#include "photo_analysis/cut_out_options.hpp"

namespace photo_analysis::cut_out {

// The mean colour of `image` (three channels) under `mask`, in `Level`s.
template <typename Level>
std::array<Level, 3> meanColour(const cv::Mat& image, const cv::Mat& mask) {
    const cv::Scalar mean = cv::mean(image, mask);
    return {cv::saturate_cast<Level>(mean[0]), cv::saturate_cast<Level>(mean[1]), cv::saturate_cast<Level>(mean[2])};
}

// What is left of an 8-bit colour, in levels, once the nearest shade of the
// wall's colour (`wall`, levels) is taken off, and that as a share of the
// colour's own size: nothing for the wall in any light.
struct ShadeFit {
    double off = 0;
    double offShare = 0;
};
ShadeFit shadeFit(const std::uint8_t* colour, const float* wall);
// The same of a wall's colour in linear light.
ShadeFit shadeFitOfLinear(const std::uint8_t* colour, const std::array<double, 3>& lit);
// The tint a shade of the wall may keep, in levels, on a wall of `noise`.
inline double tintReach(const ShadowOptions& options, double noise) {
    return std::max(options.tintLevels, options.tintNoiseSpreads * noise);
}
// Whether a colour is the wall's in less light: its share of the wall's light
// one a shadow leaves, and what is left once that shade is taken off within
// `tintReach` levels.
bool inShadeOf(const std::uint8_t* colour, const float* wall, const ShadowOptions& options, double tintReach);
// Whether a colour is plainly a device's own, no shadow on the wall: of
// another hue, or darker than any shadow.
bool ofOwnColour(const std::uint8_t* colour, const float* wall, const ShadowOptions& options);

// Of `subject` (CV_8U) in `rgb`, at the refining size, what along its
// outline is the wall's, reached from outside through itself: the blend the
// optics' blur leaves of the wall, lit or in shade, and a shadow too thin for
// the working size, crisp beside a part of another colour than the wall's
// shade. Each pixel is read as the device's own colour, from within the
// outline, mixed with the wall's in some light, from outside it. Only where
// the device's colour stands off every shade of the wall is anything told: a
// grey device on a grey wall could be either, and so could a shade darker
// than any shadow. Past the blur, what is lighter than the wall, or no shade
// of it, is the device's, and so is what the subject holds beyond it.
cv::Mat wallAlongOutline(const cv::Mat& rgb, const cv::Mat& subject, const EdgeMixOptions& options,
                         const ShadowOptions& shadows);

// The wall's colour beside each pixel (CV_32FC3): the field, fitted along the
// border, strays by a few levels of hue across a painted wall under a room's
// light, and a shadow is the wall beside it in less light. The field is set
// right by what the lit wall nearby departs from it. `distance` is
// fieldDistance's of `rgb`.
cv::Mat wallBeside(const cv::Mat& rgb, const BackgroundField& field, const cv::Mat& distance,
                   const ShadowOptions& options);

// What tells a shadow from a device at the working size, pixel by pixel: the
// photo read against the wall's field. A shadow is the wall in less light, of
// the wall's hue and darker, and soft: a ramp, never a sharp step.
class ShadowCues {
public:
    // `distance` is fieldDistance's of `rgb`, as the subject was found with.
    ShadowCues(const cv::Mat& rgb, const BackgroundField& field, const cv::Mat& distance, const ShadowOptions& options);

    int width() const { return rgb_.cols; }
    int height() const { return rgb_.rows; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < rgb_.cols && y < rgb_.rows; }

    // Departs from the wall by more than its noise allows.
    bool departs(int x, int y) const { return distance_.at<float>(y, x) > field_.departure; }
    // Departs from the wall lighter than it, as no shadow does.
    bool departsLighter(int x, int y) const;
    // On a step of a pixel or two, as a device's outline is, and a soft shadow's never.
    bool sharp(int x, int y) const { return sharp_.at<std::uint8_t>(y, x) != 0; }
    const cv::Mat& sharpEdges() const { return sharp_; }
    // Of those, the steps as steep against a wider window too: a face's
    // outline where it meets the wall, and never the foot of a shadow's ramp.
    const cv::Mat& outlineEdges() const { return outline_; }
    // On a ramp: its brightness changes faster than a flat side's and than noise makes it.
    bool onRamp(int x, int y) const { return !(ramp_.at<float>(y, x) < leastRamp_); }
    // In the wall's shade: darker than the field, in its own colour, what is
    // left once the wall's nearest shade is taken off lying within the noise.
    bool inWallsShade(int x, int y) const;
    // Of a shadow's share of the wall's light, but in a tint no shade of the
    // wall keeps: a vivid colour dulled, as along a device's rim.
    bool tintedShade(int x, int y) const;
    // Of a hue of its own, not the wall's at any brightness.
    bool ofAnotherHue(int x, int y) const { return anotherHue_.at<std::uint8_t>(y, x) != 0; }
    const cv::Mat& anotherHue() const { return anotherHue_; }
    // Of a tint no shade of the wall has, lighter than the wall or darker: off
    // the nearest shade by `ownTintReaches` times the tint a shade may keep.
    bool ofOwnTint(int x, int y) const { return shadeOff_.at<float>(y, x) > options_.ownTintReaches * tintReach_; }
    // The wall's colour beside each pixel, as wallBeside gives it.
    const cv::Mat& nearWall() const { return nearWall_; }
    // The photo the cues are read on.
    const cv::Mat& rgb() const { return rgb_; }
    // Darker than the wall plainly, as a shadow cast on it is: by a few
    // departure thresholds.
    bool plainlyDark(int x, int y) const { return plainlyDark_.at<std::uint8_t>(y, x) != 0; }
    // Darker than the wall by under `spreads` departure thresholds, as a
    // shadow's faint fringe is.
    bool barelyDark(int x, int y, double spreads) const;
    // The pixel's share of the wall's light, smoothed as the edges were, and
    // the rise noise makes in it.
    float share(int x, int y) const { return share_.at<float>(y, x); }
    float rise(int x, int y) const { return rise_.at<float>(y, x); }

private:
    const cv::Mat& rgb_;
    const BackgroundField& field_;
    const cv::Mat& distance_;
    ShadowOptions options_;
    cv::Mat nearWall_, sharp_, outline_, ramp_, share_, rise_, shadeOff_, anotherHue_, plainlyDark_;
    double leastRamp_ = 0, tintReach_ = 0;
};

// The blend along an edge: a disc reaching a strand (`strandWidth`) either way.
cv::Mat strandDisc(int strandWidth);

// What of `rest` is of another hue than the wall's, with the blend along its
// edge (within `blend`, a strand's disc, of it): there the device's colours
// mix with the shade beside it. And its dull rim beside it, a strand of a
// tint no shade of the wall keeps.
cv::Mat huedWithItsBlend(const ShadowCues& cues, const cv::Mat& rest, const cv::Mat& blend);

// The pieces of `rest` that hold no pixel of `device` and no disc of `strand`:
// nowhere thicker than a strand, as the blur along a shadow's edge or a speck
// of noise in it.
cv::Mat blurAlone(const cv::Mat& rest, const cv::Mat& device, const cv::Mat& strand);

// The pieces of `rest` that are edges alone: no disc of `strand` in them off
// the `sharp` edges, no face. A device has a face beyond its outline; a crisp
// shadow's step from the wall, as steep as an outline, has none, nor has a
// speck of grain as steep, nor a face's print.
cv::Mat edgesAlone(const cv::Mat& rest, const cv::Mat& sharp, const cv::Mat& strand);

}  // namespace photo_analysis::cut_out

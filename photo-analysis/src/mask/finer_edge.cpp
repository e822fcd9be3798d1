#include "mask/finer_edge.hpp"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

#include "mask/shadow_cues.hpp"
#include "mask/stage_trace.hpp"
#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

using platform::largestFilled;
using platform::WorkingPhoto;

namespace {

// Along the device's edge, blurred by the optics, each pixel is a mix of its
// colours and of what lies beyond (its shadow, or the wall): of `candidates`
// not yet `own`, those nearer the device's colour than the other along the
// line between the two. The device's colour is the mean of the `own` pixels
// within `across`, the other the mean of the rest past the blur, `blur`
// pixels from them. The hue test alone takes only the mixes that are nearly
// all device, and so thins a cable or an arm by its blur on both sides. Where
// the two colours are no farther apart than `leastStep`, the noise would
// decide: nothing is taken.
cv::Mat mixesMostlyOwn(const cv::Mat& smooth, const cv::Mat& candidates, const cv::Mat& own, int across, int blur,
                       double leastStep) {
    cv::Mat taken = cv::Mat::zeros(own.size(), CV_8U);
    cv::Rect area = cv::boundingRect(candidates & ~own);
    if (area.empty() || cv::countNonZero(own) == 0) return taken;
    area = cv::Rect(area.x - across, area.y - across, area.width + 2 * across, area.height + 2 * across) &
           cv::Rect(0, 0, own.cols, own.rows);
    const cv::Mat device = own(area), undecided = candidates(area) & ~device;
    cv::Mat beyond;
    cv::dilate(device, beyond, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * blur + 1, 2 * blur + 1)));
    beyond = ~beyond;
    cv::Mat colours;
    smooth(area).convertTo(colours, CV_32FC3);
    const platform::MeansAbout deviceMeans(colours, device, across), otherMeans(colours, beyond, across);
    const double leastSquared = leastStep * leastStep;
    for (int y = 0; y < area.height; ++y) {
        const std::uint8_t* open = undecided.ptr<std::uint8_t>(y);
        std::uint8_t* out = taken.ptr<std::uint8_t>(y + area.y) + area.x;
        for (int x = 0; x < area.width; ++x) {
            if (!open[x]) continue;
            const auto ownColour = deviceMeans.at(x, y), other = otherMeans.at(x, y);
            if (!ownColour || !other) continue;
            const cv::Vec3f step = *ownColour - *other;
            const double length = step.dot(step);
            if (length > leastSquared && (colours.at<cv::Vec3f>(y, x) - *other).dot(step) >= 0.5 * length) out[x] = 255;
        }
    }
    return taken;
}

// Of `candidates` at the refining size, the pixels of a device's own colours:
// of another hue than the wall beside them, or darker than any shadow. A light
// device's shaded side is the wall's shade as much as a shadow is, and stays
// undecided. Read on the photo smoothed over about half a working pixel, so
// that noise makes no hue; the mixes along its edge that are mostly its own
// colours within `across` pixels count as its own too.
cv::Mat ownColours(const WorkingPhoto& working, const cv::Mat& nearWall, const cv::Mat& candidates,
                   const ShadowOptions& options, int across, double noise) {
    const cv::Mat& fine = working.refine;
    const double ratio = static_cast<double>(fine.cols) / working.small.cols;
    cv::Mat wall, smooth;
    cv::resize(nearWall, wall, fine.size(), 0, 0, cv::INTER_LINEAR);
    cv::GaussianBlur(fine, smooth, cv::Size(0, 0), 0.5 * ratio);
    cv::Mat own(fine.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < fine.rows; ++y) {
        const std::uint8_t* c = candidates.ptr<std::uint8_t>(y);
        const std::uint8_t* p = smooth.ptr<std::uint8_t>(y);
        const float* w = wall.ptr<float>(y);
        std::uint8_t* out = own.ptr<std::uint8_t>(y);
        for (int x = 0; x < fine.cols; ++x)
            if (c[x] && ofOwnColour(p + 3 * x, w + 3 * x, options)) out[x] = 255;
    }
    own |=
        mixesMostlyOwn(smooth, candidates, own, across, static_cast<int>(std::ceil(ratio)), tintReach(options, noise));
    return own;
}

}  // namespace

cv::Mat finerFieldSubject(const WorkingPhoto& working, const BackgroundField& field, const cv::Mat& subject,
                          double smoothing, const FinerEdgeOptions& options, const TraceSink& sink,
                          const cv::Mat& shadows, const ShadowOptions& shadowOptions, const cv::Mat& nearWall) {
    const cv::Mat& fine = working.refine;
    if (fine.size() == working.small.size()) return subject;
    const double ratio = static_cast<double>(fine.cols) / working.small.cols;
    BackgroundField finer;
    cv::resize(field.colours, finer.colours, fine.size(), 0, 0, cv::INTER_LINEAR);
    finer.noise = field.noise;
    const cv::Mat distance =
        fieldDistance(fine, finer, std::min(smoothing * ratio, options.smoothing), options.tintWeight);
    // Within about a working pixel of the subject found at the working size.
    cv::Mat near;
    cv::resize(subject, near, fine.size(), 0, 0, cv::INTER_NEAREST);
    const int reach = static_cast<int>(std::ceil(ratio));
    cv::dilate(near, near, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    // The edge where the departure is a share of the subject's own beside it,
    // past the ringing JPEG leaves around it.
    const int across = static_cast<int>(std::ceil(options.stepReach * ratio));
    cv::Mat level;
    cv::dilate(distance, level, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * across + 1, 2 * across + 1)));
    cv::Mat threshold = cv::max(level * options.stepShare, field.departure);
    // Only the band along the outline is decided again: inside it, a faint face
    // beside a strong side must not fall to the side's level.
    cv::Mat inner;
    cv::resize(subject, inner, fine.size(), 0, 0, cv::INTER_NEAREST);
    cv::erode(inner, inner, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
    cv::Mat departs = ((distance > threshold) & near) | inner;
    // Beside the shadows taken off, which depart from the wall as much as the
    // device, the threshold would take them back: there the edge stays where
    // the working size placed it.
    cv::Mat shade, asPlaced;
    if (!shadows.empty() && cv::countNonZero(shadows) > 0) {
        cv::Mat coarse;
        cv::resize(shadows, shade, fine.size(), 0, 0, cv::INTER_NEAREST);
        const int margin = options.shadowMargin * reach;
        cv::dilate(shade, shade,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
        cv::resize(subject, coarse, fine.size(), 0, 0, cv::INTER_NEAREST);
        // But where the device beside the shadow is of its own colours, not
        // the wall's shade, its edge is where those colours end, a working
        // pixel's share of a thin part's width closer than that placement.
        const cv::Mat own = ownColours(
            working,
            nearWall.empty()
                ? wallBeside(working.small, field, fieldDistance(working.small, field, smoothing), shadowOptions)
                : nearWall,
            (distance > threshold) & shade, shadowOptions, across, field.noise);
        cv::Mat nearOwn;
        cv::dilate(own & coarse, nearOwn,
                   cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * margin + 1, 2 * margin + 1)));
        asPlaced = (departs & ~shade) | (coarse & shade);
        departs = (departs & ~shade) | (coarse & shade & ~nearOwn) | (own & nearOwn);
    }
    cv::Mat taken = largestFilled(departs);
    // The device's own colours only move its edge: a thin part they would
    // sever from it, where a neutral device's colours pass the hue test in
    // specks along it, stays as the working size placed it.
    if (!asPlaced.empty()) {
        const cv::Mat lost = largestFilled(asPlaced) & ~taken;
        // Only the box around what was lost is labelled.
        if (const cv::Rect box = cv::boundingRect(lost); !box.empty()) {
            cv::Mat severed = cv::Mat::zeros(lost.size(), CV_8U);
            platform::regionsHoldingEnough(lost(box), departs(box), 1, options.severedShare).copyTo(severed(box));
            if (cv::countNonZero(severed) > 0) taken = largestFilled(taken | severed);
        }
    }
    if (const StageTrace trace(sink); trace)
        trace("  bord plus fin : " + traced(cv::countNonZero(taken)) + " px à " + traced(fine.cols) + " × " +
              traced(fine.rows) + ", " + traced(cv::countNonZero(subject)) + " à la taille de travail" +
              (shade.empty()
                   ? ""
                   : ", celui-ci gardé sur " + traced(cv::countNonZero(shade)) + " px à côté des ombres ôtées"));
    return taken;
}

}  // namespace photo_analysis::cut_out

#include "mask/closed_outline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "mask/edge_bridging.hpp"
#include "mask/hue_side.hpp"
#include "mask/plausibility_gate.hpp"
#include "mask/shadow_cues.hpp"
#include "mask/soft_shade.hpp"
#include "mask/stage_trace.hpp"
#include "photo_analysis/subject_mask.hpp"
#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

using platform::largestFilled;
using platform::regionsHolding;
using platform::regionsMarked;
using platform::regionsOnBorder;
using platform::WorkingPhoto;

namespace {

// Whether the colour `own` is of another hue than `shade` by more than
// `share` of itself: what is left once `shade`, in less light, is taken off.
bool otherHue(const cv::Vec3d& own, const cv::Vec3d& shade, double share) {
    const auto level = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    const std::uint8_t colour[3] = {level(own[0]), level(own[1]), level(own[2])};
    const float wall[3] = {static_cast<float>(shade[0]), static_cast<float>(shade[1]), static_cast<float>(shade[2])};
    return shadeFit(colour, wall).offShare > share;
}

// What the outline adds past the subject (`added`) between it and a shadow
// (`shadow`) that is the shadow's: a piece beside a device no shadow could be,
// within `reach` pixels: of another hue than the shadow by more than
// `anotherHue` of its colour, or darker than `darkest` of it. A piece no
// thicker than the strands a shadow leaves along a device's edge (`strand`
// pixels) goes beside any device darker than the shadow: the blend of the two.
// A face of the wall's shade the subject lacked, beside a shadow the peel took
// wrongly, is of the shadow's hue and lighter.
cv::Mat shadowBetweenIn(const cv::Mat& rgb, const cv::Mat& added, const cv::Mat& subject, const cv::Mat& shadow,
                        int reach, int strand, double anotherHue, double darkest) {
    cv::Mat pieces, thick;
    const int labels = cv::connectedComponents(added, pieces, 8, CV_32S);
    const auto count = static_cast<std::size_t>(labels);
    cv::morphologyEx(added, thick, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * strand + 1, 2 * strand + 1)));
    const std::vector<char> thicker = regionsHolding(pieces, labels, thick);
    // The colours within reach of each piece: the shadow's, and the device's;
    // deeper in a piece there are none.
    cv::Mat deep;
    cv::erode(added, deep, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1)));
    std::vector<cv::Vec3d> device(count), shade(count);
    std::vector<int> devicePixels(count, 0), shadePixels(count, 0);
    for (int y = 0; y < pieces.rows; ++y)
        for (int x = 0; x < pieces.cols; ++x) {
            const auto piece = static_cast<std::size_t>(pieces.at<int>(y, x));
            if (piece == 0 || deep.at<std::uint8_t>(y, x)) continue;
            for (int v = std::max(0, y - reach); v <= std::min(pieces.rows - 1, y + reach); ++v)
                for (int u = std::max(0, x - reach); u <= std::min(pieces.cols - 1, x + reach); ++u) {
                    const cv::Vec3b colour = rgb.at<cv::Vec3b>(v, u);
                    if (shadow.at<std::uint8_t>(v, u)) {
                        shade[piece] += cv::Vec3d(colour[0], colour[1], colour[2]);
                        ++shadePixels[piece];
                    } else if (subject.at<std::uint8_t>(v, u) && !added.at<std::uint8_t>(v, u)) {
                        device[piece] += cv::Vec3d(colour[0], colour[1], colour[2]);
                        ++devicePixels[piece];
                    }
                }
        }
    std::vector<char> shadows(count, 0);
    for (std::size_t piece = 1; piece < count; ++piece) {
        if (shadePixels[piece] == 0 || devicePixels[piece] == 0) continue;
        const cv::Vec3d own = device[piece] / devicePixels[piece], beside = shade[piece] / shadePixels[piece];
        const double darker = thicker[piece] ? darkest : 1.0;
        shadows[piece] = (own[0] + own[1] + own[2]) < darker * (beside[0] + beside[1] + beside[2]) ||
                         otherHue(own, beside, anotherHue);
    }
    return regionsMarked(pieces, shadows);
}

// The same, judged only in the box around `added` with the wall within
// reach of it and beyond its strands: nothing farther off changes a piece.
cv::Mat shadowBetween(const cv::Mat& rgb, const cv::Mat& added, const cv::Mat& subject, const cv::Mat& shadow,
                      int reach, int strand, double anotherHue, double darkest) {
    cv::Mat found = cv::Mat::zeros(added.size(), CV_8U);
    const cv::Rect used = cv::boundingRect(added);
    if (used.empty()) return found;
    const cv::Rect box = platform::grownWithin(used, reach + strand + 1, added.size());
    shadowBetweenIn(rgb(box), added(box), subject(box), shadow(box), reach, strand, anotherHue, darkest)
        .copyTo(found(box));
    return found;
}

}  // namespace

std::optional<cv::Mat> closedOutlineAround(const WorkingPhoto& working, const cv::Mat& subject,
                                           const CutOutOptions& options, const TraceSink& sink, const CastShadows& cast,
                                           SubjectStanding standing) {
    const OutlineOptions& tuning = options.outline;
    const StageTrace trace(sink);
    // Nothing, and why when traced.
    const auto none = [&](const auto& why) -> std::optional<cv::Mat> {
        if (trace) trace("  contour fermé : aucun, " + std::string(why()));
        return std::nullopt;
    };
    const cv::Mat& fine = working.refine;
    if (fine.cols < 16 || fine.rows < 16 || cv::countNonZero(subject) == 0)
        return none([] { return "une photo trop petite ou un sujet vide"; });
    cv::Mat grey;
    cv::cvtColor(fine, grey, cv::COLOR_RGB2GRAY);
    cv::GaussianBlur(grey, grey, cv::Size(0, 0), tuning.smoothing);
    cv::Mat dx, dy, slope;
    cv::Sobel(grey, dx, CV_32F, 1, 0, 3, 1.0 / 8.0);
    cv::Sobel(grey, dy, CV_32F, 0, 1, 3, 1.0 / 8.0);
    cv::magnitude(dx, dy, slope);
    // The wall's own slopes: noise and light falling off, read along the border.
    const int band = std::max(2, static_cast<int>(std::lround(tuning.wallBand * std::max(fine.cols, fine.rows))));
    std::vector<float> wall;
    for (int y = 0; y < fine.rows; ++y) {
        const float* s = slope.ptr<float>(y);
        const bool edgeRow = y < band || y >= fine.rows - band;
        for (int x = 0; x < fine.cols; ++x) {
            if (!edgeRow && x >= band && x < fine.cols - band) x = fine.cols - band;
            wall.push_back(s[x]);
        }
    }
    const auto middle = wall.begin() + static_cast<std::ptrdiff_t>(wall.size() / 2);
    std::nth_element(wall.begin(), middle, wall.end());
    const double typical = *middle;
    // Canny's hysteresis on the slopes: its thresholds are in units of the
    // unnormalised 3 × 3 Sobel, eight times a slope per pixel.
    cv::Mat edges;
    cv::Canny(grey, edges, 8.0 * std::max(tuning.leastEdgeSlope, tuning.weakEdgeSlopes * typical),
              8.0 * std::max(2 * tuning.leastEdgeSlope, tuning.strongEdgeSlopes * typical), 3, true);
    const double longer = std::max(fine.cols, fine.rows);
    cv::Mat given;
    cv::resize(subject, given, fine.size(), 0, 0, cv::INTER_NEAREST);
    // A corner or a side drawn across the subject's own body joins edges of
    // its print or its parts, not of its outline.
    const int depth = std::max(2, static_cast<int>(std::lround(tuning.bodyDepthShare * longer)));
    // Shrunk by `depth` through the distance to the edge: a round erosion that
    // costs the same whatever its reach. Only the box around the mask, and the
    // ring of wall just around it, is measured: nothing beyond is nearer.
    const auto shrunk = [&](const cv::Mat& binary) {
        cv::Mat inside = cv::Mat::zeros(binary.size(), CV_8U);
        cv::Rect box = cv::boundingRect(binary);
        if (box.empty()) return inside;
        box = platform::grownWithin(box, 1, binary.size());
        cv::Mat distance;
        cv::distanceTransform(binary(box), distance, cv::DIST_L2, cv::DIST_MASK_5);
        cv::Mat(distance > depth).copyTo(inside(box));
        return inside;
    };
    const cv::Mat body = shrunk(given);
    const cv::Mat givenHull = platform::filledHull(given);
    const cv::Mat hull = shrunk(givenHull);
    bridgeGaps(edges, body, hull, tuning.gapShare * longer, tuning.straightGapShare * longer,
               tuning.sideGapShare * longer, options.bridges, sink);
    // Sealed: an outline broken by a gap of a pixel or two is still an outline.
    cv::dilate(edges, edges, cv::Mat(), {-1, -1}, options.bridges.sealing);
    // Where the subject runs out of the photo (a cable leaving the frame) the
    // photo's edge is the device's outline: the wall reaches in there no more
    // than along its other edges.
    cv::Mat crossing(fine.size(), CV_8U, cv::Scalar(0));
    given.row(0).copyTo(crossing.row(0));
    given.row(fine.rows - 1).copyTo(crossing.row(fine.rows - 1));
    given.col(0).copyTo(crossing.col(0));
    given.col(fine.cols - 1).copyTo(crossing.col(fine.cols - 1));
    edges |= crossing;

    // The wall: open pixels the border reaches.
    cv::Mat open = edges == 0, regions;
    const int count = cv::connectedComponents(open, regions, 4, CV_32S);
    const std::vector<char> wallRegion = regionsOnBorder(regions, count);
    cv::Mat enclosed(fine.size(), CV_8U);
    for (int y = 0; y < fine.rows; ++y) {
        const int* r = regions.ptr<int>(y);
        const std::uint8_t* e = edges.ptr<std::uint8_t>(y);
        std::uint8_t* q = enclosed.ptr<std::uint8_t>(y);
        for (int x = 0; x < fine.cols; ++x) q[x] = (e[x] || !wallRegion[static_cast<std::size_t>(r[x])]) ? 255 : 0;
    }
    // The enclosed stretches that reach into the subject, the sealing taken back.
    cv::Mat pieces;
    const int pieceCount = cv::connectedComponents(enclosed, pieces, 4, CV_32S);
    cv::Mat outline = regionsMarked(pieces, regionsHolding(pieces, pieceCount, given));
    outline = largestFilled(outline);
    cv::erode(outline, outline, cv::Mat());
    const double before = cv::countNonZero(given);
    // The subject may run a pixel or two past the outline's edge and still lie within it.
    const cv::Mat slack =
        cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * tuning.slack + 1, 2 * tuning.slack + 1));
    cv::Mat reach;
    cv::dilate(outline, reach, slack);
    // Whether the outline lies within the subject's hull: a subject around it
    // rather than a part of it.
    const auto outlineWithinHull = [&] {
        if (cv::countNonZero(givenHull) == 0) return false;
        return cv::countNonZero(outline & ~givenHull) <= (1.0 - tuning.shadeAroundShare) * cv::countNonZero(outline);
    };
    // What is thicker than a sliver of the longer side.
    const int sliver = std::max(2, static_cast<int>(std::lround(tuning.sliverShare * longer)));
    const auto withoutSlivers = [&](const cv::Mat& binary) {
        cv::Mat opened;
        cv::morphologyEx(binary, opened, cv::MORPH_OPEN,
                         cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * sliver + 1, 2 * sliver + 1)));
        return opened;
    };
    // The shadows surely no device, at the refining size.
    const auto atFineSize = [&](const cv::Mat& shadows) {
        cv::Mat scaled = cv::Mat::zeros(given.size(), CV_8U);
        if (!shadows.empty()) cv::resize(shadows, scaled, given.size(), 0, 0, cv::INTER_NEAREST);
        return scaled;
    };
    const cv::Mat core = atFineSize(cast.core), fringe = atFineSize(cast.fringe);
    // What the subject holds outside the outline, thicker than a sliver and
    // not the wall's soft shade. Of that shade, what is surely a shadow: what
    // fades into the wall, and what runs on from a shadow surely no device,
    // though its fade cannot be read (framed close, the wall beside it may be
    // the same shadow, deeper).
    double shade = 0;
    cv::Mat shadowShade;
    const auto keptOutside = [&] {
        const cv::Mat rest = withoutSlivers(given & ~reach);
        cv::Mat kept = withoutSoftShade(fine, rest, given, edges, reach, options.softShade, sink, &shadowShade);
        shade = cv::countNonZero(rest & ~kept);
        cv::Mat sure;
        cv::dilate(core | fringe, sure, slack);
        shadowShade |= platform::regionsHoldingEnough(rest & ~kept, sure, 1, 0.0);
        cv::dilate(kept, kept, slack);
        return cv::Mat(kept & given);
    };
    // Past the photo's edge no outline closes: what the subject holds beyond
    // the outline that runs out of the photo (a cable leaving the frame) is
    // the device's, however thin, and only there may it reach the edge.
    const int margin = std::max(1, static_cast<int>(std::lround(tuning.borderShare * longer)));
    cv::Mat frame(fine.size(), CV_8U, cv::Scalar(255));
    frame(cv::Rect(margin, margin, fine.cols - 2 * margin, fine.rows - 2 * margin)).setTo(0);
    // Clear of the outline by more than a sliver, not to take a halo along it.
    const cv::Mat clear = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(4 * sliver + 1, 4 * sliver + 1));
    cv::Mat runsOut, outsidePieces, alongOutline;
    cv::dilate(withoutSlivers(outline), alongOutline, slack);
    cv::dilate(alongOutline, alongOutline, clear);
    const int outsideCount = cv::connectedComponents(given & ~alongOutline, outsidePieces, 8, CV_32S);
    const std::vector<char> runningOut = regionsHolding(outsidePieces, outsideCount, frame);
    // A piece running out of the photo that is mostly a soft shadow, fading
    // into the wall or running on from a sure one, is a shadow running out of
    // it, not the device (a cable of the wall's shade leaving the frame steps
    // off the wall at its edge, and no shadow leads into it).
    const auto runsOutBut = [&](const cv::Mat& shadow) {
        std::vector<char> device = runningOut;
        if (!shadow.empty()) {
            std::vector<int> area(device.size(), 0), shaded(device.size(), 0);
            for (int y = 0; y < fine.rows; ++y)
                for (int x = 0; x < fine.cols; ++x) {
                    const auto k = static_cast<std::size_t>(outsidePieces.at<int>(y, x));
                    ++area[k];
                    shaded[k] += shadow.at<std::uint8_t>(y, x) != 0;
                }
            for (std::size_t k = 1; k < device.size(); ++k) device[k] = device[k] && 2 * shaded[k] <= area[k];
        }
        cv::Mat out;
        cv::dilate(regionsMarked(outsidePieces, device), out, clear);
        cv::dilate(out, out, slack);
        return cv::Mat(out & given);
    };
    cv::Mat grown;
    bool wholeDevice = false;
    const double held = cv::countNonZero(reach & given);
    if (trace)
        trace("  contour fermé : " + traced(cv::countNonZero(outline)) + " px, tient " + percent(held / before) +
              " du sujet");
    if (held >= tuning.wholeShare * before) {
        // The outline holds the whole subject: its edges are the photo's own.
        if (trace) trace("  contour fermé : il tient tout le sujet, ses bords sont ceux de la photo");
        runsOut = runsOutBut(cv::Mat());
        grown = largestFilled(outline | runsOut | sideOfAnotherHue(fine, outline, options.hueSide, sink));
    } else if (held >= tuning.partShare * before && standing != SubjectStanding::mostlyShade) {
        // It holds most of it (the face, say, beside a side of the body whose
        // edge with the wall stays open): the outline's edges where it has
        // them, and of the rest only what is thicker than a sliver. Within a
        // subject nearly all the wall's shade, the rest is the shadow, as
        // below, however much of it the outline holds.
        if (trace) trace("  contour fermé : il tient la plus grande part, le reste sans ses ombres douces");
        const cv::Mat kept = keptOutside();
        runsOut = runsOutBut(shadowShade);
        grown = largestFilled(outline | kept | runsOut | sideOfAnotherHue(fine, outline, options.hueSide, sink));
    } else if (outlineWithinHull()) {
        // The subject hugs the outline from outside: a light device on a wall
        // of its own shade, found by the shade about it and its darker side.
        if (trace) trace("  contour fermé : le sujet l'entoure, l'ombre et le côté d'un appareil");
        runsOut = runsOutBut(cv::Mat());
        grown = outline.clone();
        // Around a subject the gate refused, or one nearly all the wall's
        // shade, the outline is all there is of a device: the gate judges it
        // on its own below.
        wholeDevice = standing != SubjectStanding::accepted;
    } else {
        // Only whole stretches of the device the subject lacked: the slivers
        // along its edge where a broken outline runs a pixel outside it are
        // left out. Of the subject, the soft shade beside them goes too: the
        // outline is the device's, the rest may be the shadow about it.
        const cv::Mat added = withoutSlivers(outline & ~given);
        const double addedArea = cv::countNonZero(added);
        if (addedArea < tuning.leastAddedShare * before)
            return none([&] {
                return "il ajoute " + percent(addedArea / before) + " du sujet, moins de " +
                       percent(tuning.leastAddedShare);
            });
        if (trace) trace("  contour fermé : il ajoute " + percent(addedArea / before) + " du sujet");
        const cv::Mat kept = keptOutside();
        runsOut = runsOutBut(shadowShade);
        grown = largestFilled(outline | added | kept | runsOut);
    }
    // A shadow lies outside the device, however sharp the edges it adds to the
    // outline; its faint fringe only away from the subject's own edge.
    if (cv::countNonZero(core | fringe) > 0) {
        cv::Mat near;
        cv::dilate(given, near, slack);
        cv::Mat off = grown & (core | (fringe & ~near));
        if (cv::countNonZero(off) > 0) {
            // What the outline adds past the subject between it and the
            // shadow, beside a device no shadow could be, is the shadow's.
            const double scale = static_cast<double>(fine.cols) / std::max(1, working.small.cols);
            const int strand = std::max(1, static_cast<int>(std::lround(options.shadows.strandWidth * scale)));
            off |= shadowBetween(fine, grown & ~near & ~off, given, off, tuning.slack + 1, strand,
                                 options.shadows.anotherHue, options.shadows.darkest);
            grown = largestFilled(grown & ~off);
            // Where the outline closed around the shadow, its edge there is
            // the shadow's, not the device's: beside what it took, the
            // subject's edge holds along a device of another hue than the
            // shadow, whose blend with it is no edge of the outline's. Along
            // one of its hue the outline's edge may be the truer.
            cv::Mat besideOff, within;
            cv::dilate(off, besideOff, slack);
            cv::erode(grown, within, slack);
            grown &= ~shadowBetween(fine, grown & besideOff & ~given & ~within, given, off, tuning.slack + 1, 0,
                                    options.shadows.anotherHue, 0.0);
        }
    }
    // Along the outline, what is the wall's: the blur's blend of device and
    // wall, and a shadow too thin for the working size (a flash's, crisp,
    // peeking out beside an arm or under a foot).
    const cv::Mat mixed = wallAlongOutline(fine, grown, options.edgeMix, options.shadows);
    if (trace) trace("  contour fermé : " + traced(cv::countNonZero(mixed)) + " px le long du bord, du mur");
    const double wallTaken = cv::countNonZero(grown & mixed);
    grown = largestFilled(grown & ~mixed);
    const double after = cv::countNonZero(grown);
    // The soft shade taken off is no loss of the device, nor is the wall.
    if ((!wholeDevice && !(after + wallTaken > tuning.leastKeptShare * (before - shade))) ||
        after > tuning.largestGrowth * before)
        return none([&] { return "le sujet passerait à " + percent(after / before) + " de lui-même"; });
    // Within a subject nearly all the wall's shade, the shade may well pass the
    // device: it is a shadow larger than its device, as a lamp's or a fan's
    // standing off the wall.
    if (standing != SubjectStanding::mostlyShade && shade > tuning.largestShadeShare * after)
        return none([&] {
            return "l'ombre douce ôtée, " + traced(static_cast<int>(shade)) + " px, passe ce qui reste : l'appareil";
        });
    // Elsewhere than where the subject runs out of the photo, an outline at
    // the photo's edge was closed by the edge, not by the device.
    cv::Mat outOfFrame, atFrame;
    const int atFrameCount = cv::connectedComponents(given & frame, atFrame, 8, CV_32S);
    cv::dilate(runsOut | regionsMarked(atFrame, regionsHolding(atFrame, atFrameCount, crossing)), outOfFrame, slack);
    if (cv::countNonZero(grown & frame & ~outOfFrame) > 0) return none([] { return "il touche le bord de la photo"; });
    cv::Mat small;
    cv::resize(grown, small, working.small.size(), 0, 0, cv::INTER_AREA);
    small = largestFilled(small >= SubjectMask::insideThreshold);
    if (cv::countNonZero(small) == 0 || !plausibleSubject(working.small, small, small, options.gate, sink))
        return none([] { return "le sujet qu'il ferme est refusé"; });
    if (trace) trace("  contour fermé : retenu, " + traced(static_cast<int>(after)) + " px");
    return grown;
}

cv::Mat withinClosedOutline(const WorkingPhoto& working, const cv::Mat& subject, const CutOutOptions& options,
                            const TraceSink& sink, const CastShadows& cast, SubjectStanding standing) {
    return closedOutlineAround(working, subject, options, sink, cast, standing).value_or(subject);
}

}  // namespace photo_analysis::cut_out

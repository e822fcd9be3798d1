#include "mask/shadows.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <opencv2/imgproc.hpp>
#include <queue>
#include <utility>
#include <vector>

#include "mask/cast_outline.hpp"
#include "mask/shadow_cues.hpp"
#include "mask/shadow_wall.hpp"
#include "mask/stage_trace.hpp"
#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

using platform::largestFilled;
using platform::WorkingPhoto;

namespace {

constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The pinholes of a mask: stretches outside it (4-connected) of at most
// `largest` pixels that it encloses, away from the photo's edge, every pixel
// of them within `within`.
std::vector<cv::Point> pinholes(const cv::Mat& mask, const cv::Mat& within, int largest) {
    cv::Mat holes, stats, centroids;
    const int count = cv::connectedComponentsWithStats(~mask, holes, stats, centroids, 4, CV_32S);
    std::vector<char> small(static_cast<std::size_t>(count), 0);
    for (int k = 1; k < count; ++k) {
        const int left = stats.at<int>(k, cv::CC_STAT_LEFT), top = stats.at<int>(k, cv::CC_STAT_TOP);
        small[static_cast<std::size_t>(k)] = stats.at<int>(k, cv::CC_STAT_AREA) <= largest && left > 0 && top > 0 &&
                                             left + stats.at<int>(k, cv::CC_STAT_WIDTH) < mask.cols &&
                                             top + stats.at<int>(k, cv::CC_STAT_HEIGHT) < mask.rows;
    }
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (!within.at<std::uint8_t>(y, x)) small[static_cast<std::size_t>(holes.at<int>(y, x))] = 0;
    std::vector<cv::Point> points;
    for (int y = 0; y < mask.rows; ++y)
        for (int x = 0; x < mask.cols; ++x)
            if (small[static_cast<std::size_t>(holes.at<int>(y, x))]) points.emplace_back(x, y);
    return points;
}

// The device is one piece: what the peel cut off the largest piece that
// stays, lighter than the wall for at least `share` of it and at least a
// strand's square in pixels, is the device's too (a lamp's lit foot, parted
// from its arm where the arm's shadow falls across it), and so is the shade
// the peel took across the gap between them, no wider than a strand: no
// shadow is lighter than the wall.
cv::Mat withPiecesCutOff(const cv::Mat& kept, const cv::Mat& rest, const cv::Mat& lighter, const cv::Mat& peeled,
                         int strandWidth, double share) {
    const int strand = 2 * strandWidth + 1;
    const cv::Mat own = platform::regionsHoldingEnough(rest & ~kept, lighter, strand * strand, share);
    return cv::countNonZero(own) > 0 ? platform::joinedAcross(kept, own, peeled, strand) : kept;
}

// The median colour of `rgb` under `mask`: a vivid mark on a device (a lamp,
// a print) is none of its colour.
std::array<float, 3> medianColour(const cv::Mat& rgb, const cv::Mat& mask) {
    std::array<std::vector<std::uint8_t>, 3> channels;
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x)
            if (mask.at<std::uint8_t>(y, x))
                for (std::size_t c = 0; c < 3; ++c) channels[c].push_back(rgb.at<cv::Vec3b>(y, x)[static_cast<int>(c)]);
    std::array<float, 3> median{};
    for (std::size_t c = 0; c < 3; ++c) {
        auto& values = channels[c];
        if (values.empty()) continue;
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        median[c] = *middle;
    }
    return median;
}

}  // namespace

Peel withoutShadows(const WorkingPhoto& working, const BackgroundField& field, const cv::Mat& distance,
                    const cv::Mat& subject, const ShadowOptions& options, const TraceSink& sink) {
    const cv::Mat& small = working.small;
    const ShadowCues cues(small, field, distance, options);
    const auto inside = [&](int x, int y) { return cues.inside(x, y); };
    const auto inWallsShade = [&](int x, int y) { return cues.inWallsShade(x, y); };
    // What departs from the wall within the subject: the wall it encloses (seen
    // between a thin arm and the shadow it casts, say) is wall too, and a shadow
    // is reached from whichever side it darkens.
    const cv::Mat departing = subject & (distance > field.departure);
    // How deep each pixel lies in what departs, for the fringe along its rim.
    cv::Mat rimDepth;
    cv::distanceTransform(departing, rimDepth, cv::DIST_L2, 3);
    const double fringeDepth = options.fringeDepthShare * std::max(small.cols, small.rows);
    // Pixels of the subject that may be shadow: in the wall's shade, without a
    // sharp edge, departing from the wall (those the subject merely encloses
    // are a device of the wall's own shade).
    const auto shadowColoured = [&](int x, int y) {
        return !cues.sharp(x, y) && cues.departs(x, y) && cues.inWallsShade(x, y);
    };
    // The shadow's faint outer fringe is all but flat: there, along the
    // subject's rim, a pixel barely darker than the wall passes without the
    // ramp.
    const auto inFringe = [&](int x, int y) {
        return cues.barelyDark(x, y, options.fringeSpreads) && rimDepth.at<float>(y, x) <= fringeDepth;
    };
    const auto shareAt = [&](int x, int y) { return cues.share(x, y); };
    const auto riseAt = [&](int x, int y) { return cues.rise(x, y); };

    // A shadow deepens towards what casts it: from its fringe on the wall to the
    // device its share of the wall's light only falls. The peel is a widest-path
    // flood that carries the darkest share met on the way in, and a pixel lighter
    // than that by more than the noise is no deeper shadow but the device beyond
    // it (a face of the shadow's own shade lit by a highlight, say).
    cv::Mat peeled = cv::Mat::zeros(small.size(), CV_8U);
    cv::Mat darkestOn(small.size(), CV_32F, cv::Scalar(0));
    // The wall seen within the subject (as a thin part and the shadow it
    // casts close it in) is reached too, each stretch of it a region of its own.
    cv::Mat regions;
    const std::vector<char> outer =
        platform::regionsOnBorder(regions, cv::connectedComponents(~departing, regions, 4, CV_32S));
    cv::Mat origin(small.size(), CV_32S, cv::Scalar(0)), reachOn(small.size(), CV_32S, cv::Scalar(0));
    struct Step {
        float darkest;
        int x, y, reach, from;
        bool operator<(const Step& other) const { return darkest < other.darkest; }
    };
    std::priority_queue<Step> queue;
    const auto visit = [&](int x, int y, float darkest, int reach, int from) {
        if (!inside(x, y) || !departing.at<std::uint8_t>(y, x) || peeled.at<std::uint8_t>(y, x)) return;
        if (!shadowColoured(x, y) || shareAt(x, y) > darkest + riseAt(x, y)) return;
        if (!cues.onRamp(x, y) && !inFringe(x, y)) return;
        peeled.at<std::uint8_t>(y, x) = 255;
        darkestOn.at<float>(y, x) = std::min(darkest, shareAt(x, y));
        origin.at<int>(y, x) = from;
        reachOn.at<int>(y, x) = reach;
        queue.push({darkestOn.at<float>(y, x), x, y, reach, from});
    };
    // From the stretches of wall the test picks, each pixel reached at most
    // `limit` pixels away.
    const auto flood = [&](bool fromOuter, int limit) {
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const int r = regions.at<int>(y, x);
                if (r == 0 || (outer[static_cast<std::size_t>(r)] != 0) != fromOuter) continue;
                for (const auto& d : around)
                    visit(x + d[0], y + d[1], std::numeric_limits<float>::max(), 1, fromOuter ? 0 : r);
            }
        while (!queue.empty()) {
            const Step p = queue.top();
            queue.pop();
            if (p.reach >= limit) continue;
            for (const auto& d : around) visit(p.x + d[0], p.y + d[1], p.darkest, p.reach + 1, p.from);
        }
    };
    // From the wall the border reaches first.
    flood(true, std::numeric_limits<int>::max());
    // Noise leaves pinholes in what the flood took, each a pixel or two of
    // the wall's shade it enclosed but did not enter: they are of the shadow,
    // and its rim is its outline, not theirs.
    const int pinhole = (options.strandWidth + 1) * (options.strandWidth + 1);
    cv::Mat wallsShade(small.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (inWallsShade(x, y)) wallsShade.at<std::uint8_t>(y, x) = 255;
    const cv::Mat shadeDeparting = departing & wallsShade;
    for (const cv::Point& p : pinholes(peeled, shadeDeparting, pinhole)) {
        peeled.at<std::uint8_t>(p) = 255;
        darkestOn.at<float>(p) = shareAt(p.x, p.y);
    }

    // The lit wall the border reaches, and the outlines along it, steps as
    // steep against a wider window too: where a device's face meets the wall,
    // which a shadow meets softly.
    cv::Mat lit = cv::Mat::zeros(small.size(), CV_8U);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (const int r = regions.at<int>(y, x); r != 0 && outer[static_cast<std::size_t>(r)])
                lit.at<std::uint8_t>(y, x) = 255;
    cv::Mat wallEdge;
    cv::dilate(lit, wallEdge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    wallEdge &= cues.outlineEdges();
    cv::dilate(wallEdge, wallEdge, cv::Mat());

    // A shadow fades into the lit wall along its outer rim; a device's shaded
    // side, which the flood may enter where its edge is faint, is parted from
    // the lit wall by its outline, a sharp step, all but where it entered.
    // Each stretch the flood took is judged by the share of its rim open to
    // the lit wall, unless it meets a device of another hue along its rim:
    // the wall's shade is no side of that one.
    {
        cv::Mat stretches;
        const int count = cv::connectedComponents(peeled, stretches, 4, CV_32S);
        std::vector<int> rim(static_cast<std::size_t>(count), 0), open(rim), foreign(rim);
        // Past the blend along the device's edge, a pixel or two wide.
        cv::Mat nearHue;
        cv::dilate(departing & cues.anotherHue(), nearHue, strandDisc(options.strandWidth));
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const int k = stretches.at<int>(y, x);
                if (k == 0) continue;
                const auto at = static_cast<std::size_t>(k);
                bool onRim = false, toWall = false, hue = false;
                for (const auto& d : around) {
                    const int u = x + d[0], v = y + d[1];
                    // Past the photo's edge lies nothing seen: no rim.
                    if (!inside(u, v) || stretches.at<int>(v, u) == k) continue;
                    onRim = true;
                    toWall = toWall || lit.at<std::uint8_t>(v, u);
                    hue = hue || nearHue.at<std::uint8_t>(v, u);
                }
                rim[at] += onRim;
                open[at] += toWall;
                foreign[at] += hue;
            }
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
                if (k != 0 && open[k] < options.sideEdgeShare * rim[k] && foreign[k] < options.sideEdgeShare * rim[k])
                    peeled.at<std::uint8_t>(y, x) = 0;
            }
    }

    // A shadow's core may be flat, past the ramp of its penumbra: a flat stretch
    // of the wall's shade, plainly darker than the wall (a face barely under
    // the wall's level is no shadow's core), no lighter than the ramp beside it, that the ramp
    // taken borders along `coreShare` of its rim at least, and that meets the
    // lit wall along no edge. A device's flat face of the wall's shade meets
    // the wall along its edge.
    {
        cv::Mat cores;
        cv::Mat candidate(small.size(), CV_8U, cv::Scalar(0));
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x)
                if (departing.at<std::uint8_t>(y, x) && !peeled.at<std::uint8_t>(y, x) && shadowColoured(x, y) &&
                    cues.plainlyDark(x, y))
                    candidate.at<std::uint8_t>(y, x) = 255;
        for (const cv::Point& p : pinholes(candidate, shadeDeparting & ~peeled, pinhole))
            candidate.at<std::uint8_t>(p) = 255;
        // A core's rim is where it meets the ramp, the wall or a device: the
        // pinholes left in it, of any colour (a speck of grain as steep as an
        // edge), meet nothing, and a device is no pinhole.
        cv::Mat specks = cv::Mat::zeros(small.size(), CV_8U);
        for (const cv::Point& p : pinholes(candidate, cv::Mat(small.size(), CV_8U, cv::Scalar(255)), pinhole))
            specks.at<std::uint8_t>(p) = 255;
        cv::Mat coreStats, coreCentres;
        const int count = cv::connectedComponentsWithStats(candidate, cores, coreStats, coreCentres, 4, CV_32S);
        std::vector<int> rim(static_cast<std::size_t>(count), 0), bordered(rim), reach(rim), edged(rim);
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const auto k = static_cast<std::size_t>(cores.at<int>(y, x));
                if (k == 0) continue;
                bool onRim = false, beside = false;
                for (const auto& d : around) {
                    const int u = x + d[0], v = y + d[1];
                    if (!inside(u, v) || cores.at<int>(v, u) == static_cast<int>(k) || specks.at<std::uint8_t>(v, u))
                        continue;
                    onRim = true;
                    if (peeled.at<std::uint8_t>(v, u) && shareAt(x, y) <= darkestOn.at<float>(v, u) + riseAt(x, y)) {
                        beside = true;
                        reach[k] = std::max(reach[k], reachOn.at<int>(v, u) + 1);
                    }
                }
                rim[k] += onRim;
                bordered[k] += beside;
                edged[k] += onRim && wallEdge.at<std::uint8_t>(y, x);
            }
        // A core running off the photo, whose ramp may lie past its edge, is
        // still the shadow where its colour is the wall's in less light and no
        // shade of the device's along its rim: beside a white device on a
        // tinted wall, say, white being no hue.
        std::vector<char> wallNotDevice(rim.size(), 0);
        const int deviceReach = options.strandWidth + 2;
        const cv::Mat nearDisc = strandDisc(deviceReach);
        const auto apart = [&](std::size_t k) {
            const cv::Rect within(coreStats.at<int>(static_cast<int>(k), cv::CC_STAT_LEFT),
                                  coreStats.at<int>(static_cast<int>(k), cv::CC_STAT_TOP),
                                  coreStats.at<int>(static_cast<int>(k), cv::CC_STAT_WIDTH),
                                  coreStats.at<int>(static_cast<int>(k), cv::CC_STAT_HEIGHT));
            if (within.x > 0 && within.y > 0 && within.br().x < small.cols && within.br().y < small.rows) return false;
            const cv::Rect box = platform::grownWithin(within, deviceReach, small.size());
            const cv::Mat core = cores(box) == static_cast<int>(k);
            // The device along its rim: what departs within a few pixels outside
            // it (a print it holds is no rim), neither shadow taken nor of the
            // wall's shade.
            const cv::Mat filled = platform::largestFilled(core);
            cv::Mat device;
            cv::dilate(filled, device, nearDisc);
            device &= ~filled & departing(box) & ~candidate(box) & ~peeled(box);
            const double along = cv::countNonZero(device);
            device &= ~wallsShade(box);
            if (cv::countNonZero(device) == 0 || cv::countNonZero(device) < options.coreOwnShare * along) return false;
            // A strand of the wall's shade along a device is the blur's blend
            // of the two, no shadow's core.
            cv::Mat deep;
            cv::erode(core, deep, strandDisc(options.strandWidth));
            if (cv::countNonZero(deep) == 0) return false;
            const auto colour = meanColour<std::uint8_t>(small(box), core);
            const auto wallLevels = meanColour<float>(cues.nearWall()(box), core);
            const double offDevice = shadeFit(colour.data(), medianColour(small(box), device).data()).off;
            return offDevice > options.coreApartLevels &&
                   shadeFit(colour.data(), wallLevels.data()).off < options.coreApartShare * offDevice;
        };
        for (std::size_t k = 1; k < rim.size(); ++k)
            wallNotDevice[k] =
                bordered[k] < options.coreShare * rim[k] && edged[k] < options.wallEdgeShare * rim[k] && apart(k);
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const auto k = static_cast<std::size_t>(cores.at<int>(y, x));
                if (k == 0) continue;
                if (!wallNotDevice[k] && (bordered[k] < options.coreShare * rim[k] ||
                                          edged[k] >= options.wallEdgeShare * (edged[k] + bordered[k])))
                    continue;
                peeled.at<std::uint8_t>(y, x) = 255;
                darkestOn.at<float>(y, x) = shareAt(x, y);
                reachOn.at<int>(y, x) = reach[k];
            }
    }

    // Beside a device of another hue than the wall's, the wall's shade is
    // shadow wherever the lit wall reaches it softly: what the wall reaches
    // through the wall's shade beyond the peel, lighter again or flat (a thin
    // part's shadow beyond the darker one of a larger part), and meeting no
    // device but of colours no shadow has, is shadow too, unless its rim runs
    // along an edge against the wall as a face's does.
    {
        // The wall's shade the lit wall and the peel reach, past neither a sharp edge nor another colour.
        cv::Mat reached = peeled.clone();
        std::vector<cv::Point> stack;
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x)
                if (lit.at<std::uint8_t>(y, x) || peeled.at<std::uint8_t>(y, x)) stack.push_back({x, y});
        while (!stack.empty()) {
            const cv::Point p = stack.back();
            stack.pop_back();
            for (const auto& d : around) {
                const int u = p.x + d[0], v = p.y + d[1];
                if (!inside(u, v) || reached.at<std::uint8_t>(v, u) || !departing.at<std::uint8_t>(v, u) ||
                    !shadowColoured(u, v))
                    continue;
                reached.at<std::uint8_t>(v, u) = 255;
                stack.push_back({u, v});
            }
        }
        cv::Mat beyond;
        const int count = cv::connectedComponents(reached & ~peeled, beyond, 4, CV_32S);
        // Where each stretch meets the wall's side, lit wall or the shadow met
        // before: along an edge against the wall, or softly. And what device it
        // meets: only one no shadow is (of another hue than the wall's, or
        // darker than the wall in a colour none of its shades has, as a vivid
        // device's dull side is), or of the wall's shade too, as a device's
        // own side may be, indistinguishable from a shadow. The blend along a
        // device's edge is that device's. A device of the wall's shade has a
        // face beyond its outline: edges alone (the blur along an outline, a
        // crisp shadow's step from the wall, a speck of grain as steep) are no
        // device, and a stretch meeting nothing but those (the outline of a
        // device of the wall's shade) meets no device of another hue. And a
        // shadow lies beside its device, never around it: what the shade
        // encloses (a lamp on a face, the face's print) is no device it lies
        // beside.
        const cv::Mat rest = departing & ~reached;
        const cv::Mat blend = strandDisc(options.strandWidth);
        const cv::Mat hued = huedWithItsBlend(cues, rest, blend);
        const cv::Mat meetable =
            rest & ~edgesAlone(rest & ~hued, cues.sharpEdges(), blend) & ~platform::regionsEnclosedBy(rest, reached);
        std::vector<int> soft(static_cast<std::size_t>(count), 0), edged(soft), device(soft), foreign(soft),
            strands(soft);
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const auto k = static_cast<std::size_t>(beyond.at<int>(y, x));
                if (k == 0) continue;
                bool meets = false;
                for (const auto& d : around) {
                    const int u = x + d[0], v = y + d[1];
                    if (!inside(u, v)) continue;
                    meets = meets || lit.at<std::uint8_t>(v, u) || peeled.at<std::uint8_t>(v, u);
                    if (meetable.at<std::uint8_t>(v, u)) {
                        ++device[k];
                        foreign[k] += hued.at<std::uint8_t>(v, u) != 0 || (!inWallsShade(u, v) && shareAt(u, v) < 1);
                    } else {
                        strands[k] += rest.at<std::uint8_t>(v, u) != 0;
                    }
                }
                // The photo's edge is no edge against the wall: where the
                // stretch runs off the photo, it runs on past what the photo
                // shows, as a shadow framed close does.
                const bool offThePhoto = x == 0 || y == 0 || x == small.cols - 1 || y == small.rows - 1;
                if (wallEdge.at<std::uint8_t>(y, x))
                    ++edged[k];
                else
                    soft[k] += meets || offThePhoto;
            }
        for (int y = 0; y < small.rows; ++y)
            for (int x = 0; x < small.cols; ++x) {
                const auto k = static_cast<std::size_t>(beyond.at<int>(y, x));
                if (k == 0 || soft[k] == 0 || edged[k] >= options.wallEdgeShare * (edged[k] + soft[k]) ||
                    foreign[k] < options.foreignDevice * device[k] || (device[k] == 0 && strands[k] > 0))
                    continue;
                peeled.at<std::uint8_t>(y, x) = 255;
                darkestOn.at<float>(y, x) = shareAt(x, y);
            }
    }

    // Close to the wall a shadow is crisp, and no ramp leads into it: it is
    // told by its shape, the device's outline moved along the light.
    const int crisp = crispShadowsBesideOwnColours(cues, departing, lit, peeled, options);

    // The foot of a shadow: where it meets a device lighter than its darkest,
    // the last pixels of its ramp fall as steeply as an edge. They are taken
    // when the shadow keeps darkening into them, a few pixels at most, and the
    // device rises from where it stops; a darker device's own edge falls onto
    // a plateau as dark, and stays.
    const int footDepth =
        std::max(1, static_cast<int>(std::lround(options.footDepthShare * std::max(small.cols, small.rows))));
    cv::Mat foot = cv::Mat::zeros(small.size(), CV_8U);
    const auto open = [&](int x, int y) {
        return inside(x, y) && departing.at<std::uint8_t>(y, x) && !peeled.at<std::uint8_t>(y, x) &&
               !foot.at<std::uint8_t>(y, x);
    };
    struct Reach {
        int x, y, depth;
        float darkest;
    };
    std::vector<Reach> frontier;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (peeled.at<std::uint8_t>(y, x)) frontier.push_back({x, y, 0, darkestOn.at<float>(y, x)});
    while (!frontier.empty()) {
        const Reach r = frontier.back();
        frontier.pop_back();
        if (r.depth >= footDepth) continue;
        for (const auto& d : around) {
            const int x = r.x + d[0], y = r.y + d[1];
            if (!open(x, y) || !cues.departs(x, y) || !inWallsShade(x, y) || !(shareAt(x, y) < r.darkest)) continue;
            foot.at<std::uint8_t>(y, x) = 255;
            frontier.push_back({x, y, r.depth + 1, shareAt(x, y)});
        }
    }
    // Each piece of foot is judged at its darkest pixels beside the device: the
    // device rises from them when its lightest pixel a couple of pixels on,
    // past the blur of its own edge, is lighter by more than the noise.
    cv::Mat pieces;
    const int count = cv::connectedComponents(foot, pieces, 4, CV_32S);
    std::vector<int> judged(static_cast<std::size_t>(count), 0), rising(static_cast<std::size_t>(count), 0);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            const auto piece = static_cast<std::size_t>(pieces.at<int>(y, x));
            if (piece == 0) continue;
            bool beside = false, darkest = true;
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (!inside(u, v) || !departing.at<std::uint8_t>(v, u) || peeled.at<std::uint8_t>(v, u)) continue;
                beside = beside || !foot.at<std::uint8_t>(v, u);
                darkest = darkest && !(shareAt(u, v) < shareAt(x, y));
            }
            if (!beside || !darkest) continue;
            float lightest = 0;
            for (int v = y - 2; v <= y + 2; ++v)
                for (int u = x - 2; u <= x + 2; ++u)
                    if (open(u, v)) lightest = std::max(lightest, shareAt(u, v));
            ++judged[piece];
            rising[piece] += lightest > shareAt(x, y) + riseAt(x, y);
        }
    int feet = 0;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            const auto piece = static_cast<std::size_t>(pieces.at<int>(y, x));
            if (piece == 0 || judged[piece] == 0 || 2 * rising[piece] < judged[piece]) continue;
            peeled.at<std::uint8_t>(y, x) = 255;
            ++feet;
        }

    // What the peel took within the device's hull, but in a bend of it that
    // holds wall, is the device's own shading.
    cv::Mat outerWall(small.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (const int r = regions.at<int>(y, x); r != 0 && outer[static_cast<std::size_t>(r)])
                outerWall.at<std::uint8_t>(y, x) = 255;
    // Only a face of the wall's shade, its hue and no lighter than it, may
    // hold a highlight that fades like a shadow: the peel never enters a face
    // lighter than the wall. A pixel beside one of another hue is a blend of
    // the two, along the device's edge with its shadow: its hue tells nothing.
    cv::Mat blended;
    cv::dilate(cues.anotherHue(), blended, cv::Mat());
    const int withinHull =
        giveBackWithinHull(departing & ~peeled, peeled, outerWall, departing & ~peeled & ~blended & wallsShade,
                           cues.sharpEdges(), options.strandWidth, options.bendWallShare, options.edgedShadowShare);
    // Then from the wall the subject encloses, no farther than the shadows met
    // from the border reach: a shadow cast by a thin part is no wider than the
    // rest of its shadow.
    int farthest = 0;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (peeled.at<std::uint8_t>(y, x)) farthest = std::max(farthest, reachOn.at<int>(y, x));
    cv::Mat fromOutside = peeled.clone();
    flood(false, farthest);
    Enclosed enclosed = enclosedWall(departing, peeled, regions, outer, origin, options.passageShare);
    // The device is one piece and its shadow lies beside it: a peel from the
    // wall it encloses that cuts a piece off what stays went through the
    // device, down the shading of a face of the wall's own level, and is
    // undone.
    {
        Enclosed alone = enclosedWall(departing, fromOutside, regions, outer, origin, options.passageShare);
        const cv::Mat kept = largestFilled((departing & ~fromOutside) | alone.faces);
        const cv::Mat parted = kept & departing & ~peeled & ~largestFilled((departing & ~peeled) | enclosed.faces);
        if (cv::countNonZero(parted) > options.partedShare * cv::countNonZero(kept)) {
            peeled = fromOutside;
            enclosed = std::move(alone);
        }
    }
    const cv::Mat& ownWall = enclosed.faces;
    const int whole = cv::countNonZero(subject);
    const StageTrace trace(sink);
    // What the peel leaves in other colours than the wall's shade: a device.
    int ownColours = 0;
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            ownColours += departing.at<std::uint8_t>(y, x) && !peeled.at<std::uint8_t>(y, x) && !inWallsShade(x, y);
    if (const int taken = cv::countNonZero(peeled);
        taken > options.largestPeel * whole && ownColours < options.leastOwnColours * whole) {
        if (trace)
            trace("  ombres : " + traced(taken) + " px sur " + traced(whole) + ", plus de " +
                  percent(options.largestPeel) + " sans appareil d'autres couleurs : le sujet lui-même, gardé entier");
        const cv::Mat none = cv::Mat::zeros(subject.size(), CV_8U);
        return {subject, none, {none, none}, taken >= options.onlyShade * whole, true, cues.nearWall()};
    }
    if (trace)
        trace("  ombres : " + traced(cv::countNonZero(peeled)) + " px ôtés sur " + traced(whole) + ", dont " +
              traced(feet) + " au pied d'un appareil plus clair et " + traced(crisp) +
              " nets, le contour de l'appareil déplacé ; " + traced(withinHull) +
              " rendus, dans l'enveloppe de ce qui reste sans mur qui les prolonge");
    // The wall the peel opened to the rest of the wall goes with it; what the
    // device encloses stays, and so does a face of the wall's own shade.
    Peel peel;
    peel.nearWall = cues.nearWall();
    cv::Mat lighter = cv::Mat::zeros(small.size(), CV_8U);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x)
            if (cues.departsLighter(x, y)) lighter.at<std::uint8_t>(y, x) = 255;
    peel.subject = withPiecesCutOff(largestFilled((departing & ~peeled) | ownWall), departing & ~peeled, lighter,
                                    peeled, options.strandWidth, options.ownPieceShare);
    peel.shadows = subject & ~peel.subject;
    // Of what was taken off, the shadow beside a device of other colours than
    // the wall's shade (another hue, lighter than the wall, darker than any
    // shadow), and the wall seen past a thin part with the shadow around it,
    // are plainly no device. Beside a device of the wall's shade its own side
    // looks the same as its shadow, and it is sure only where it meets the
    // device along the device's outline, a sharp step, nearly all the way: a
    // face's own shading fades into the rest of the face. Beside a device of
    // another hue, the shadow's faint fringe is no device either; a pixel or
    // two from such a device, the blend along its edge tells no hue.
    cv::Mat shadowPieces, nearHue;
    const int pieceCount = cv::connectedComponents(peel.shadows, shadowPieces, 4, CV_32S);
    std::vector<char> sure(static_cast<std::size_t>(pieceCount), 0), besideHue(sure);
    std::vector<int> contact(sure.size(), 0), edged(sure.size(), 0);
    // The peel may take the blend along the device's edge: the step lies a
    // pixel on.
    cv::Mat nearEdge;
    cv::dilate(cues.sharpEdges(), nearEdge, cv::Mat());
    cv::dilate(cues.anotherHue() & peel.subject, nearHue, cv::Mat(), cv::Point(-1, -1), 2);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            const auto piece = static_cast<std::size_t>(shadowPieces.at<int>(y, x));
            if (piece == 0) continue;
            bool beside = enclosed.wall.at<std::uint8_t>(y, x) != 0, meets = false, alongEdge = false;
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (!inside(u, v) || !peel.subject.at<std::uint8_t>(v, u)) continue;
                beside = beside || !inWallsShade(u, v);
                meets = true;
                alongEdge = alongEdge || nearEdge.at<std::uint8_t>(y, x) || nearEdge.at<std::uint8_t>(v, u);
            }
            sure[piece] = sure[piece] || beside;
            besideHue[piece] = besideHue[piece] || nearHue.at<std::uint8_t>(y, x) != 0;
            contact[piece] += meets;
            edged[piece] += alongEdge;
        }
    for (std::size_t piece = 1; piece < sure.size(); ++piece)
        sure[piece] = sure[piece] || (contact[piece] > 0 && edged[piece] > options.edgedShadowShare * contact[piece]);

    peel.cast.core = cv::Mat::zeros(small.size(), CV_8U);
    peel.cast.fringe = cv::Mat::zeros(small.size(), CV_8U);
    for (int y = 0; y < small.rows; ++y)
        for (int x = 0; x < small.cols; ++x) {
            const auto piece = static_cast<std::size_t>(shadowPieces.at<int>(y, x));
            if (!sure[piece]) continue;
            if (cues.plainlyDark(x, y) || enclosed.wall.at<std::uint8_t>(y, x))
                peel.cast.core.at<std::uint8_t>(y, x) = 255;
            else if (besideHue[piece])
                peel.cast.fringe.at<std::uint8_t>(y, x) = 255;
        }
    return peel;
}

}  // namespace photo_analysis::cut_out

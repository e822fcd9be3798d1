#include "mask/cast_outline.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <vector>

#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

namespace {

constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

bool at(const cv::Mat& binary, int x, int y) {
    return x >= 0 && y >= 0 && x < binary.cols && y < binary.rows && binary.at<std::uint8_t>(y, x) != 0;
}

// For every step (dx, dy) within `reach`, how many of the pixels marked in
// `marks` (a window of the photo) land on `image` when moved on by it, at
// (reach + dy, reach + dx); a pixel landing past the photo counts `outside`.
// One correlation for all the steps rather than a walk over the pixels for
// each, over the marks' own bounds.
cv::Mat landingCounts(const cv::Mat& marks, cv::Rect window, const cv::Mat& image, int reach, float outside) {
    const cv::Rect used = cv::boundingRect(marks);
    if (used.empty()) return cv::Mat(2 * reach + 1, 2 * reach + 1, CV_32S, cv::Scalar(0));
    window = used + window.tl();
    const cv::Rect grown(window.x - reach, window.y - reach, window.width + 2 * reach, window.height + 2 * reach);
    cv::Mat padded(grown.size(), CV_32F, cv::Scalar(outside));
    const cv::Rect within = grown & cv::Rect(0, 0, image.cols, image.rows);
    image(within).convertTo(padded(within - grown.tl()), CV_32F, 1.0 / 255);
    cv::Mat ones, sums;
    marks(used).convertTo(ones, CV_32F, 1.0 / 255);
    cv::matchTemplate(padded, ones, sums, cv::TM_CCORR);
    // The sums are whole counts; the transform behind the correlation leaves
    // them a little off.
    cv::Mat counts;
    sums.convertTo(counts, CV_32S);
    return counts;
}

// Where the device beside a stretch lands for every step within `reach`:
// past itself (`past`), and of that in the wall's shade (`inShade`).
struct Landings {
    cv::Mat past, inShade;
    int reach;

    // Whether the device moved on by (`dx`, `dy`) lands in the wall's shade
    // for `share` of what lands past the device. A smaller part of the device
    // lands on a larger one from some step too, but then the larger one, moved
    // on, lands on lit wall.
    bool inShadeFor(int dx, int dy, double share) const {
        return inShade.at<int>(reach + dy, reach + dx) >= share * past.at<int>(reach + dy, reach + dx);
    }
};

// Whether a step longer than the blur along the device's edge (`blur`) and
// within `reach` pixels either way casts `stretch`: moved back by it, `share`
// of the stretch lands on the device (`landed`, counted for each step moved
// on, as `landingCounts` gives), and the device moved on lands in the wall's
// shade (`deviceLandings()`, counted once a step lands the stretch).
template <typename DeviceLandings>
bool castByAStep(const cv::Mat& landed, int total, const DeviceLandings& deviceLandings, int blur, int reach,
                 double share) {
    const auto least = static_cast<int>(std::ceil(share * total));
    std::optional<Landings> device;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            if (std::max(std::abs(dx), std::abs(dy)) <= blur || landed.at<int>(reach - dy, reach - dx) < least)
                continue;
            if (!device) device = deviceLandings();
            if (device->inShadeFor(dx, dy, share)) return true;
        }
    return false;
}

// How far `p`, walked back along (`cx`, `cy`), goes before it meets the
// device: more than `reach` when it does not within that.
int lengthBack(cv::Point p, double cx, double cy, const cv::Mat& device, int reach) {
    int length = 1;
    while (length <= reach && !at(device, p.x - static_cast<int>(std::lround(length * cx)),
                                  p.y - static_cast<int>(std::lround(length * cy))))
        ++length;
    return length;
}

// The device beside a stretch, and what lies beyond its edge.
struct Beside {
    std::vector<cv::Point> near;  // the device's pixels within a step of the stretch
    const cv::Mat& device;        // all of it
    const cv::Mat& shade;         // the wall's shade and the shadow peeled
    const cv::Mat& lit;           // the lit wall

    // Whether the shadow lies all along the device's side away from the light
    // (`cx`, `cy`): walked on that way from each pixel of its edge there, past
    // the blend along the edge (`blur` pixels, of the wall's shade beside a
    // dark device whatever lies beyond), the shade comes before the lit wall,
    // within `reach`, for `share` of the edge. Whatever the depth each part
    // stands off the wall by, its shadow begins where it ends; a device lit
    // from the other side has the lit wall there.
    bool shadowBeyond(double cx, double cy, int blur, int reach, double share) const {
        const auto stepped = [&](cv::Point p, int length) {
            return cv::Point(p.x + static_cast<int>(std::lround(length * cx)),
                             p.y + static_cast<int>(std::lround(length * cy)));
        };
        int edge = 0, shaded = 0;
        for (const cv::Point& p : near) {
            if (const cv::Point next = stepped(p, 1); at(device, next.x, next.y)) continue;
            for (int length = blur + 1; length <= reach; ++length) {
                const cv::Point q = stepped(p, length);
                if (q.x < 0 || q.y < 0 || q.x >= device.cols || q.y >= device.rows || at(device, q.x, q.y)) break;
                if (at(shade, q.x, q.y) || at(lit, q.x, q.y)) {
                    ++edge;
                    shaded += at(shade, q.x, q.y);
                    break;
                }
            }
        }
        return edge > 0 && shaded >= share * edge;
    }
};

// The direction along which a device with depth casts `stretch`, if it does:
// its shadow is then its outline swept along the light, from where it meets
// the wall to its front, so each pixel of the stretch, walked back towards the
// light, meets the device within some length of the way. The length within
// which `share` of the stretch meets it must be longer than the blur, and the
// shadow lies beyond the device's side away from the light. Parts standing
// off the wall by different depths (a plug's body, and its cable lying on
// the wall) cast shadows of different lengths: no one step moves the whole
// device onto its shadow.
std::optional<cv::Point2d> sweptAlong(const std::vector<cv::Point>& stretch, const Beside& beside, int blur, int reach,
                                      double share) {
    const cv::Mat& device = beside.device;
    constexpr int directions = 64;
    const auto total = static_cast<int>(stretch.size());
    const auto least = static_cast<int>(std::ceil(share * total));
    if (least == 0) return std::nullopt;
    std::vector<int> lengths;
    lengths.reserve(stretch.size());
    for (int direction = 0; direction < directions; ++direction) {
        const double angle = 2.0 * CV_PI * direction / directions, cx = std::cos(angle), cy = std::sin(angle);
        lengths.clear();
        int missed = 0;
        for (const cv::Point& p : stretch) {
            if (const int length = lengthBack(p, cx, cy, device, reach); length <= reach)
                lengths.push_back(length);
            else if (++missed > total - least)
                break;
        }
        if (static_cast<int>(lengths.size()) < least) continue;
        std::nth_element(lengths.begin(), lengths.begin() + (least - 1), lengths.end());
        const int length = lengths[static_cast<std::size_t>(least - 1)];
        const int dx = static_cast<int>(std::lround(length * cx)), dy = static_cast<int>(std::lround(length * cy));
        if (std::max(std::abs(dx), std::abs(dy)) > blur && beside.shadowBeyond(cx, cy, blur, reach, share))
            return cv::Point2d(cx, cy);
    }
    return std::nullopt;
}

// Of the stretches labelled in `stretches` (`count` labels), those whose mean
// colour is the wall's beside them in less light and plainly no shade of the
// mean colour of the device they meet (`meetable`): a tint per pixel lost in
// the noise, over a whole stretch told apart.
std::vector<char> apartInTint(const ShadowCues& cues, const cv::Mat& stretches, std::size_t count,
                              const cv::Mat& meetable, const ShadowOptions& options) {
    std::vector<cv::Vec3d> own(count), wall(count), device(count);
    std::vector<int> area(count, 0), met(count, 0);
    const cv::Mat& rgb = cues.rgb();
    const cv::Mat& nearWall = cues.nearWall();
    for (int y = 0; y < stretches.rows; ++y)
        for (int x = 0; x < stretches.cols; ++x) {
            const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
            if (k == 0) continue;
            own[k] += cv::Vec3d(rgb.at<cv::Vec3b>(y, x));
            wall[k] += cv::Vec3d(nearWall.at<cv::Vec3f>(y, x));
            ++area[k];
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (!cues.inside(u, v) || !meetable.at<std::uint8_t>(v, u)) continue;
                device[k] += cv::Vec3d(rgb.at<cv::Vec3b>(v, u));
                ++met[k];
            }
        }
    std::vector<char> apart(count, 0);
    for (std::size_t k = 1; k < count; ++k) {
        if (met[k] == 0) continue;
        std::array<std::uint8_t, 3> colour{};
        std::array<float, 3> wallColour{}, deviceColour{};
        for (int c = 0; c < 3; ++c) {
            colour[c] = cv::saturate_cast<std::uint8_t>(own[k][c] / area[k]);
            wallColour[c] = static_cast<float>(wall[k][c] / area[k]);
            deviceColour[c] = static_cast<float>(device[k][c] / met[k]);
        }
        const double offDevice = shadeFit(colour.data(), deviceColour.data()).off;
        apart[k] = offDevice > options.tintApartLevels &&
                   shadeFit(colour.data(), wallColour.data()).off < options.coreApartShare * offDevice;
    }
    return apart;
}

}  // namespace

int crispShadowsBesideOwnColours(const ShadowCues& cues, const cv::Mat& departing, const cv::Mat& lit, cv::Mat& peeled,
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
    // The device whose shadow the wall's shade may be: of another hue, darker
    // than any shadow, or of a tint no shade of the wall has, with the blend
    // along its edge.
    const cv::Mat rest = departing & ~peeled & ~shade;
    cv::Mat device(departing.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x)
            if (rest.at<std::uint8_t>(y, x) && (cues.share(x, y) < options.darkest || cues.ofOwnTint(x, y)))
                device.at<std::uint8_t>(y, x) = 255;
    const cv::Mat blend = strandDisc(options.strandWidth);
    const cv::Mat hued = huedWithItsBlend(cues, rest, blend);
    cv::dilate(device, device, blend);
    device = (device & rest) | hued;
    // What else departs beside the shade without being any thicker than a
    // strand is the blur along the shadow's own edge, or a speck of noise in
    // it, and no device it meets: even joined to a device of another hue,
    // whose colours it lacks. Joined to a dark device of the wall's hue, it
    // may be that device's rim.
    const cv::Mat meetable = rest & ~blurAlone(rest & ~hued, device & ~hued, blend);

    // Each stretch: its pixels, whether it meets the lit wall or the shadow
    // peeled, and along the device it meets, how much of it is of another hue
    // or too dark for a shade, and how much of it an outline: a sharp step, or
    // a step in hue. A device's face of the wall's shade runs on into its own
    // darker side without one.
    std::vector<std::vector<cv::Point>> pixels(static_cast<std::size_t>(count));
    std::vector<int> meetsWall(pixels.size(), 0), meets(pixels.size(), 0), foreign(pixels.size(), 0),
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
                if (!meetable.at<std::uint8_t>(v, u)) continue;
                ++meets[k];
                foreign[k] += device.at<std::uint8_t>(v, u) != 0;
                outlined[k] += cues.sharp(u, v) || cues.sharp(x, y) || hued.at<std::uint8_t>(v, u);
            }
        }
    // Beside a device of a tint of its own too faint to tell pixel by pixel,
    // the stretch told apart from it as a whole meets only a device no shadow
    // could be: all it meets counts so, and each piece of that device is one
    // its shadow's step may land on.
    {
        const std::vector<char> apart = apartInTint(cues, stretches, pixels.size(), meetable, options);
        cv::Mat pieces;
        std::vector<char> met;
        for (std::size_t k = 1; k < pixels.size(); ++k) {
            if (!apart[k] || foreign[k] >= options.foreignDevice * meets[k]) continue;
            foreign[k] = meets[k];
            if (pieces.empty())
                met.assign(static_cast<std::size_t>(cv::connectedComponents(rest, pieces, 8, CV_32S)), 0);
            for (const cv::Point& p : pixels[k])
                for (const auto& d : around)
                    if (const int u = p.x + d[0], v = p.y + d[1]; cues.inside(u, v) && meetable.at<std::uint8_t>(v, u))
                        met[static_cast<std::size_t>(pieces.at<int>(v, u))] = 1;
        }
        if (!pieces.empty()) {
            met[0] = 0;
            device |= platform::regionsMarked(pieces, met);
        }
    }
    // A device stands off the wall by a share of its own size: framed close,
    // its shadow lies further off than the photo's share tells.
    const cv::Rect subject = cv::boundingRect(departing);
    const int nearReach =
        std::max(1, static_cast<int>(std::lround(options.castReach * std::max(departing.cols, departing.rows))));
    const int farReach = std::max(
        nearReach, static_cast<int>(std::lround(options.castReachOfSubject * std::max(subject.width, subject.height))));
    const cv::Mat shadeOrShadow = shade | peeled;
    cv::Mat deviceBlur;
    cv::dilate(device, deviceBlur, blend);
    // Where the device, moved on, lands past itself, and there in shade.
    const cv::Mat pastDevice = ~device, pastDeviceInShade = pastDevice & shadeOrShadow;
    int added = 0;
    for (std::size_t k = 1; k < pixels.size(); ++k) {
        if (meetsWall[k] == 0 || foreign[k] < options.foreignDevice * meets[k] ||
            outlined[k] < options.castEdgeShare * meets[k])
            continue;
        // A shadow spans the step that casts it, along the light; a speck of
        // the wall's shade is no shadow cast from afar.
        const cv::Rect box = cv::boundingRect(pixels[k]);
        const int reach = std::clamp(std::max(box.width, box.height), nearReach, farReach);
        // The device within a step of the stretch.
        const cv::Rect window = platform::grownWithin(box, reach, departing.size());
        cv::Mat apart, close;
        cv::distanceTransform(stretches(window) != static_cast<int>(k), apart, cv::DIST_L2, cv::DIST_MASK_PRECISE);
        cv::compare(apart, reach, close, cv::CMP_LE);
        const cv::Mat deviceNear = close & device(window);
        const auto landings = [&] {
            return Landings{landingCounts(deviceNear, window, pastDevice, reach, 1),
                            landingCounts(deviceNear, window, pastDeviceInShade, reach, 0), reach};
        };
        cv::Mat stretch(box.size(), CV_8U, cv::Scalar(0));
        std::vector<cv::Point>& cast = pixels[k];
        for (const cv::Point& p : cast) stretch.at<std::uint8_t>(p.y - box.y, p.x - box.x) = 255;
        const cv::Mat landed = landingCounts(stretch, box, device, reach, 0);
        if (!castByAStep(landed, static_cast<int>(cast.size()), landings, options.strandWidth, reach,
                         options.castShare)) {
            // The blur along the device's edge lies on every side of it, and
            // tells nothing of a swept outline; of it, only what lies on the
            // shadow's side, the device towards the light, is the shadow's.
            std::vector<cv::Point> beyond;
            std::copy_if(cast.begin(), cast.end(), std::back_inserter(beyond),
                         [&](const cv::Point& p) { return !at(deviceBlur, p.x, p.y); });
            Beside beside{{}, device, shadeOrShadow, lit};
            cv::findNonZero(deviceNear, beside.near);
            for (cv::Point& p : beside.near) p += window.tl();
            const auto light = sweptAlong(beyond, beside, options.strandWidth, reach, options.castShare);
            if (!light) continue;
            std::erase_if(cast, [&](const cv::Point& p) {
                return at(deviceBlur, p.x, p.y) && lengthBack(p, light->x, light->y, device, reach) > reach;
            });
        }
        for (const cv::Point& p : cast) peeled.at<std::uint8_t>(p.y, p.x) = 255;
        added += static_cast<int>(cast.size());
    }
    return added;
}

}  // namespace photo_analysis::cut_out

/*
 * Decides which peeled pixels go back to the device and which enclosed pockets are wall or face,
 * writing into `peeled` in place. giveBackWithinHull works inside the convex hull of the thick
 * part of `rest`: it groups peeled and wall pixels into 4-connected stretches and returns the
 * peeled pixels of any stretch that meets the own-hue face along at least half its contacts and
 * shows neither enough wall nor enough edges. enclosedWall sorts the regions not flagged `outer`
 * into faces or wall by how much of their rim opens, through peeled pixels, onto a pocket reaching
 * the image border, then clears peeled pixels whose origin region is a face.
 */
#include "mask/shadow_wall.hpp"

#include <cstddef>
#include <cstdint>
#include <opencv2/imgproc.hpp>

#include "platform/mask_ops.hpp"

namespace photo_analysis::cut_out {

using platform::largestFilled;

namespace {

// The 4-neighbour offsets shared by both scans, so contacts are counted across sides only, never
// across corners.
constexpr int around[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// The hull of what the peel leaves, without the strands of shadow it leaves
// along the edges, and deeper in than they are thick: where the device may
// have a face.
cv::Mat hullOfTheRest(const cv::Mat& rest, int strandWidth) {
    // The disc's diameter, e.g. strandWidth 2 gives a 5-pixel ellipse; opening with it drops every
    // part of `rest` narrower than the disc.
    const int strand = 2 * strandWidth + 1;
    const cv::Mat strands = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(strand, strand));
    cv::Mat opened;
    cv::morphologyEx(rest, opened, cv::MORPH_OPEN, strands);
    cv::Mat inHull = cv::Mat::zeros(rest.size(), CV_8U);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(largestFilled(opened), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
    // With nothing left after the opening, the hull is empty and no stretch lies in it, so nothing
    // is given back.
    if (contours.empty()) return inHull;
    std::vector<cv::Point> hull;
    // Only the first external contour is hulled.
    cv::convexHull(contours.front(), hull);
    cv::fillConvexPoly(inHull, hull, cv::Scalar(255));
    // Eroding by the same disc keeps the hull's rim, where the strands lay, out of it.
    cv::erode(inHull, inHull, strands);
    return inHull;
}

}  // namespace

int giveBackWithinHull(const cv::Mat& rest, cv::Mat& peeled, const cv::Mat& wall, const cv::Mat& ownHue,
                       const cv::Mat& edges, int strandWidth, double bendWallShare, double edgedShare) {
    const cv::Mat inHull = hullOfTheRest(rest, strandWidth);
    // A face is wider than the strands and rims along an outline: a vivid
    // device's darker rim may read as the wall's hue, yet no highlight fades
    // across it. The face's own edge, which the opening rounds off, counts.
    const int strand = 2 * strandWidth + 1;
    cv::Mat face;
    cv::morphologyEx(ownHue, face, cv::MORPH_OPEN,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(strand, strand)));
    // Dilating by one pixel and masking with ownHue restores the face's edge that the opening
    // rounded off, without growing past the hue.
    cv::dilate(face, face, cv::Mat());
    face &= ownHue;
    cv::Mat stretches;
    // Label 0 is everything outside the hull or outside peeled and wall; it is never judged.
    const int count = cv::connectedComponents(inHull & (peeled | wall), stretches, 4, CV_32S);
    std::vector<int> wallArea(static_cast<std::size_t>(count), 0), peelArea(wallArea);
    for (int y = 0; y < rest.rows; ++y)
        for (int x = 0; x < rest.cols; ++x) {
            const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
            // Within a stretch every pixel is wall or peel, since the stretch is their union.
            ++(wall.at<std::uint8_t>(y, x) ? wallArea : peelArea)[k];
        }
    std::vector<int> touching(static_cast<std::size_t>(count), 0), touchingOwnHue(touching), edged(touching);
    for (int y = 0; y < rest.rows; ++y)
        for (int x = 0; x < rest.cols; ++x) {
            const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
            // Contacts are counted only from peeled pixels toward pixels of `rest`, so `touching`
            // is the number of peel-to-rest neighbour pairs.
            if (k == 0 || !peeled.at<std::uint8_t>(y, x)) continue;
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (u < 0 || v < 0 || u >= rest.cols || v >= rest.rows || !rest.at<std::uint8_t>(v, u)) continue;
                ++touching[k];
                touchingOwnHue[k] += face.at<std::uint8_t>(v, u) != 0;
                edged[k] += edges.at<std::uint8_t>(y, x) || edges.at<std::uint8_t>(v, u);
            }
        }
    // A highlight fades across its face and meets the rest of it softly; a
    // shadow fallen into a bend meets the device along its outline, an edge.
    std::vector<char> onWall(static_cast<std::size_t>(count), 0), besideOwnHue(onWall);
    for (std::size_t k = 1; k < onWall.size(); ++k) {
        // E.g. bendWallShare 0.5 with 30 wall and 100 peeled pixels fails (30 < 50), but
        // edgedShare 0.25 with 12 edged of 40 contacts passes (12 > 10).
        onWall[k] = wallArea[k] >= bendWallShare * peelArea[k] || edged[k] > edgedShare * touching[k];
        // At least half the contacts must land on the face: 20 of 40 qualifies, 19 does not.
        besideOwnHue[k] = 2 * touchingOwnHue[k] >= touching[k];
    }
    int given = 0;
    for (int y = 0; y < rest.rows; ++y)
        for (int x = 0; x < rest.cols; ++x) {
            const auto k = static_cast<std::size_t>(stretches.at<int>(y, x));
            if (k == 0 || onWall[k] || !besideOwnHue[k] || !peeled.at<std::uint8_t>(y, x)) continue;
            peeled.at<std::uint8_t>(y, x) = 0;
            ++given;
        }
    // The count of pixels removed from `peeled`.
    return given;
}

Enclosed enclosedWall(const cv::Mat& departing, cv::Mat& peeled, const cv::Mat& regions, const std::vector<char>& outer,
                      const cv::Mat& origin, double passageShare) {
    cv::Mat open;
    // Computed once before `peeled` changes, so every region is judged against the same peel.
    const std::vector<char> reachesWall =
        platform::regionsOnBorder(open, cv::connectedComponents(~departing | peeled, open, 4, CV_32S));
    // Labels in `regions` and `origin` must be below outer.size().
    const std::size_t count = outer.size();
    std::vector<int> rim(count, 0), passage(count, 0);
    const auto inside = [&](int x, int y) { return x >= 0 && y >= 0 && x < departing.cols && y < departing.rows; };
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x) {
            const auto r = static_cast<std::size_t>(regions.at<int>(y, x));
            if (r == 0 || outer[r]) continue;
            bool onRim = false, crossed = false;
            for (const auto& d : around) {
                const int u = x + d[0], v = y + d[1];
                if (!inside(u, v) || !departing.at<std::uint8_t>(v, u)) continue;
                onRim = true;
                // A rim pixel adds one passage however many of its neighbours open onto the
                // border.
                crossed = crossed ||
                          (peeled.at<std::uint8_t>(v, u) && reachesWall[static_cast<std::size_t>(open.at<int>(v, u))]);
            }
            rim[r] += onRim;
            passage[r] += crossed;
        }
    Enclosed enclosed{cv::Mat(departing.size(), CV_8U, cv::Scalar(0)), cv::Mat(departing.size(), CV_8U, cv::Scalar(0))};
    for (int y = 0; y < departing.rows; ++y)
        for (int x = 0; x < departing.cols; ++x) {
            const auto r = static_cast<std::size_t>(regions.at<int>(y, x));
            const auto from = static_cast<std::size_t>(origin.at<int>(y, x));
            const auto isFace = [&](std::size_t k) {
                // E.g. passageShare 0.25 with 5 passages on a rim of 40 gives 5 < 10, a face.
                return k != 0 && !outer[k] && passage[k] < passageShare * rim[k];
            };
            if (r != 0 && !outer[r]) (isFace(r) ? enclosed.faces : enclosed.wall).at<std::uint8_t>(y, x) = 255;
            // Origin 0 or an outer region never counts as a face, so those peeled pixels stay
            // peeled.
            if (peeled.at<std::uint8_t>(y, x) && isFace(from)) peeled.at<std::uint8_t>(y, x) = 0;
        }
    return enclosed;
}

}  // namespace photo_analysis::cut_out

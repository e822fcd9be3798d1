// Each stage of the cut-out on a photo of a few tens of pixels, drawn here, and
// what it decides there.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mask/alpha_subject.hpp"
#include "mask/band_cut.hpp"
#include "mask/closed_outline.hpp"
#include "mask/cut_out.hpp"
#include "mask/edge_bridging.hpp"
#include "mask/field_subject.hpp"
#include "mask/finer_edge.hpp"
#include "mask/hue_side.hpp"
#include "mask/outline_weighing.hpp"
#include "mask/plausibility_gate.hpp"
#include "mask/product_shot.hpp"
#include "mask/refined_map.hpp"
#include "mask/seeded_cut.hpp"
#include "mask/shadow_cues.hpp"
#include "mask/shadows.hpp"
#include "mask/soft_shade.hpp"
#include "mask/wall_field.hpp"
#include "mask/wall_model.hpp"
#include "photo_analysis/photo_analysis_error.hpp"
#include "photo_analysis/subject_extraction.hpp"
#include "platform/mask_ops.hpp"
#include "platform/working_photo.hpp"

namespace photo_analysis {
namespace {

using namespace cut_out;

const cv::Scalar lightWall(230, 230, 230);

// An 8-bit RGB image of one colour with the given rectangles painted over it.
cv::Mat image(int width, int height, cv::Scalar wall, std::vector<std::pair<cv::Rect, cv::Scalar>> painted = {}) {
    cv::Mat rgb(height, width, CV_8UC3, wall);
    for (const auto& [box, colour] : painted) rgb(box).setTo(colour);
    return rgb;
}

cv::Mat region(cv::Size size, cv::Rect box) {
    cv::Mat mask = cv::Mat::zeros(size, CV_8U);
    mask(box).setTo(255);
    return mask;
}

double overlap(const cv::Mat& a, const cv::Mat& b) {
    return static_cast<double>(cv::countNonZero(a & b)) / cv::countNonZero(a | b);
}

// What the mask holds as the subject.
cv::Mat insideOf(const SubjectMask& mask) {
    cv::Mat inside(mask.height, mask.width, CV_8U);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            inside.at<uchar>(y, x) = mask.coverageAt(x, y) >= SubjectMask::insideThreshold ? 255 : 0;
    return inside;
}

Photo photoOf(const cv::Mat& rgb) {
    std::vector<std::uint8_t> rgba(rgb.total() * 4);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const cv::Vec3b p = rgb.at<cv::Vec3b>(y, x);
            std::uint8_t* q = &rgba[(static_cast<std::size_t>(y) * rgb.cols + x) * 4];
            q[0] = p[0], q[1] = p[1], q[2] = p[2], q[3] = 255;
        }
    return Photo(rgb.cols, rgb.rows, std::move(rgba));
}

platform::WorkingPhoto workingOf(const cv::Mat& rgb) {
    return {rgb, rgb};
}

// Sets or clears FACE_DEBUG for one test and collects the lines its sink gets.
struct Trace {
    explicit Trace(bool on) {
        if (on) {
            setenv("FACE_DEBUG", "1", 1);
        } else {
            unsetenv("FACE_DEBUG");
        }
    }
    ~Trace() { unsetenv("FACE_DEBUG"); }
    TraceSink sink() {
        return [this](std::string_view line) {
            text.append(line);
            text += '\n';
        };
    }
    std::string text;
};

// The refining copy of a large photo is taken by whole blocks first: every
// block size, with rows and columns left over, each pixel its block's mean.
TEST(WorkingPhoto, EachPixelOfAWholeBlockShrinkIsItsBlocksMean) {
    std::mt19937 random(11);
    for (int block = 2; block <= 17; ++block) {
        const int columns = 40 + block % 3, rows = 30, width = columns * block + block / 2, height = rows * block + 1;
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
        for (std::size_t i = 0; i < rgba.size(); ++i)
            if (i % 4 != 3) rgba[i] = static_cast<std::uint8_t>(random() % 256);
        const platform::WorkingPhoto working = platform::workingPhoto(Photo(width, height, rgba), 16, columns);
        ASSERT_EQ(working.refine.size(), cv::Size(columns, rows)) << block;
        for (int y = 0; y < rows; ++y) {
            for (int x = 0; x < columns; ++x) {
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int v = 0; v < block; ++v)
                        for (int u = 0; u < block; ++u)
                            sum += rgba[(static_cast<std::size_t>(y * block + v) * width + x * block + u) * 4 + c];
                    const double mean = sum / (block * block);
                    ASSERT_NEAR(working.refine.at<cv::Vec3b>(y, x)[c], mean, 0.5 + 1e-4)
                        << "block " << block << " at " << x << ", " << y;
                }
            }
        }
    }
}

TEST(WideGaussianBlur, StaysWithinALevelOfTheExactBlurWhateverItsWidth) {
    // A wall's colours with a device and its shadow on it, hard-edged, and
    // noise, as the wall beside the subject is read from; every width from a
    // plain blur's to a sixth of the photo.
    cv::Mat image(240, 320, CV_32FC3, cv::Scalar(200, 190, 170));
    image(cv::Rect(120, 60, 60, 110)).setTo(cv::Scalar(40, 60, 200));
    cv::circle(image, {230, 150}, 40, cv::Scalar(140, 133, 119), cv::FILLED);
    cv::Mat noise(image.size(), CV_32FC3);
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 3);
    image += noise;
    for (double sigma = 1.0; sigma <= 40.0; sigma *= 1.5) {
        cv::Mat exact;
        cv::GaussianBlur(image, exact, cv::Size(0, 0), sigma);
        double worst = 0;
        const cv::Mat difference = cv::abs(platform::wideGaussianBlur(image, sigma) - exact);
        cv::minMaxLoc(difference.reshape(1), nullptr, &worst);
        EXPECT_LT(worst, 1.0) << sigma;
    }
}

TEST(LargestRegion, IsFilledWhereTheWallCannotReachAndOpenWhereItCan) {
    const cv::Size size(200, 120);
    // A frame holding a hole of one pixel and a grid of a hundred holes, a bay
    // open to the wall on its right, and a smaller ring that is dropped.
    cv::Mat mask = region(size, {20, 20, 100, 80});
    mask.at<std::uint8_t>(30, 30) = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) mask(cv::Rect(50 + 4 * x, 40 + 4 * y, 2, 2)).setTo(0);
    mask(cv::Rect(100, 30, 20, 10)).setTo(0);
    cv::Mat smaller = region(size, {150, 20, 30, 30});
    smaller(cv::Rect(160, 30, 10, 10)).setTo(0);
    const cv::Mat filled = platform::largestFilled(mask | smaller);
    cv::Mat expected = region(size, {20, 20, 100, 80});
    expected(cv::Rect(100, 30, 20, 10)).setTo(0);
    EXPECT_EQ(cv::countNonZero(filled != expected), 0);

    // A bay reaching the photo's edge is the wall's, a hole beside it the region's.
    cv::Mat atEdge = region(size, {0, 20, 60, 60});
    atEdge(cv::Rect(0, 40, 30, 10)).setTo(0);
    atEdge(cv::Rect(40, 60, 5, 5)).setTo(0);
    cv::Mat edgeExpected = region(size, {0, 20, 60, 60});
    edgeExpected(cv::Rect(0, 40, 30, 10)).setTo(0);
    EXPECT_EQ(cv::countNonZero(platform::largestFilled(atEdge) != edgeExpected), 0);

    EXPECT_EQ(cv::countNonZero(platform::largestFilled(cv::Mat::zeros(size, CV_8U))), 0);
}

TEST(LargestRegion, APiecePartedByANarrowGapIsJoinedAcrossItAndAFarOneIsNot) {
    const cv::Size size(200, 120);
    const cv::Mat kept = region(size, {20, 20, 60, 60});
    const cv::Mat near = region(size, {83, 40, 20, 20}), far = region(size, {130, 40, 20, 20});
    const cv::Mat joined = platform::joinedAcross(kept, near | far, cv::Mat(size, CV_8U, cv::Scalar(255)), 5);
    EXPECT_EQ(cv::countNonZero(joined & near), cv::countNonZero(near));
    EXPECT_EQ(cv::countNonZero(joined & far), 0);
    // Of what the pixels between hold, only a narrow bridge across the gap.
    const int bridge = cv::countNonZero(joined & ~kept & ~near);
    EXPECT_GT(bridge, 0);
    EXPECT_LT(bridge, cv::countNonZero(near) / 2);
}

// A side's mean about each pixel, on images of odd and even sizes: read at
// every pixel it is the mean of the side's pixels within reach, and none where
// none is; read in blocks it is still the side's own colour, to the last row
// and column.
TEST(MeansAbout, IsTheMeanOfTheSidesPixelsWithinReachReadEveryPixelOrInBlocks) {
    std::mt19937 random(7);
    for (const cv::Size size : {cv::Size(23, 17), cv::Size(24, 18)}) {
        cv::Mat values(size, CV_32FC3), side(size, CV_8U);
        cv::randu(values, 0.0, 1.0);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) side.at<std::uint8_t>(y, x) = random() % 5 == 0 ? 255 : 0;
        const int half = 3;
        const platform::MeansAbout means(values, side, half);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                cv::Vec3d sum;
                int count = 0;
                for (int v = std::max(0, y - half); v <= std::min(size.height - 1, y + half); ++v)
                    for (int u = std::max(0, x - half); u <= std::min(size.width - 1, x + half); ++u)
                        if (side.at<std::uint8_t>(v, u)) {
                            sum += cv::Vec3d(values.at<cv::Vec3f>(v, u));
                            ++count;
                        }
                const auto mean = means.at(x, y);
                ASSERT_EQ(mean.has_value(), count > 0) << x << ", " << y;
                for (int c = 0; c < 3 && count > 0; ++c) EXPECT_NEAR((*mean)[c], sum[c] / count, 1e-4);
            }

        const cv::Mat painted(size, CV_32FC3, cv::Scalar(0.2, 0.5, 0.9));
        const platform::MeansAbout inBlocks(painted, side, half, 2);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const auto mean = inBlocks.at(x, y);
                if (side.at<std::uint8_t>(y, x)) {
                    ASSERT_TRUE(mean.has_value()) << x << ", " << y;
                }
                EXPECT_NEAR(mean.value_or(cv::Vec3f::all(0.9f))[2], 0.9, 1e-5);
            }
    }
}

TEST(WallField, FollowsAGradedWallThatASubjectCrossesTheBorderOf) {
    // Light falling off across the wall by 40 levels, a dark device across the
    // top border: the field is the wall's, under the device too.
    cv::Mat rgb(36, 48, CV_8UC3);
    const auto wallAt = [](int x, int y) { return 190.0 + 0.5 * x + 0.01 * (x - 24) * (y - 18); };
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x)
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(wallAt(x, y)));
    rgb(cv::Rect(18, 0, 12, 20)).setTo(cv::Scalar::all(40));
    const BackgroundField field = fittedField(rgb, 0.04);
    double worst = 0;
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x)
            worst = std::max(worst, std::abs(field.colours.at<cv::Vec3f>(y, x)[0] - wallAt(x, y)));
    EXPECT_LT(worst, 1.0);
    EXPECT_LT(field.noise, 1.0);
    EXPECT_EQ(field.departure, FieldOptions{}.minimumDeparture);
}

TEST(WallField, FollowsTheLightBehindTheSubjectWhereTheBordersCurveFallsShort) {
    // A wall lit more in the middle than at its edges (a lens's fall-off, a
    // lamp's or a flash's pool of light) and across it from one side, in
    // linear light, then encoded: no quadratic of the border says the middle.
    // A dark device in the middle. Whatever the light, only the device departs.
    const cv::Rect device(120, 85, 80, 70);
    for (double falloff : {0.08, 0.16, 0.24})
        for (double slope : {0.0, 0.06})
            for (int turn = 0; turn < 8; ++turn) {
                const double angle = turn * std::numbers::pi / 4;
                cv::Mat rgb(240, 320, CV_8UC3);
                for (int y = 0; y < rgb.rows; ++y)
                    for (int x = 0; x < rgb.cols; ++x) {
                        const double u = (x - 160.0) / 200, v = (y - 120.0) / 200;
                        const double light = (1 + slope * (u * std::cos(angle) + v * std::sin(angle)) / 0.8) *
                                             (1 - falloff * (u * u + v * v));
                        rgb.at<cv::Vec3b>(y, x) =
                            cv::Vec3b::all(cv::saturate_cast<uchar>(255 * std::pow(0.8 * light, 1 / 2.2)));
                    }
                rgb(device).setTo(cv::Scalar::all(40));
                const BackgroundField field = fittedField(rgb, 0.04);
                const cv::Mat departs = fieldSubject(rgb, fieldDistance(rgb, field, 1.0), field);
                cv::Mat near = region(rgb.size(), device);
                cv::dilate(near, near, cv::Mat(), cv::Point(-1, -1), 2);
                EXPECT_EQ(cv::countNonZero(departs & ~near), 0)
                    << "fall-off " << falloff << ", slope " << slope << " at " << turn * 45 << "°";
            }
}

TEST(WallField, ADeviceOfTheWallsLightnessIsToldByItsTintAndLeftOutOfTheWall) {
    // Walls of every paint, lit more in the middle (a flash's pool of light),
    // and in the middle a plate of the wall's lightness whose tint is off by
    // 2.5 levels, under the least departure: light the field does not follow
    // changes a wall's lightness, never its tint. The wall's fit leaves the
    // plate out, so that the field under it is the wall's to a tenth of a
    // level, and at the refining size the plate departs as a patch lighter by
    // as much would not.
    const cv::Rect plate(110, 80, 100, 80);
    const cv::Vec3d off(1.77, 0, -1.77);  // cooler, at the same lightness
    for (const cv::Vec3d& paint : {cv::Vec3d(236, 234, 230), cv::Vec3d(205, 205, 207), cv::Vec3d(222, 208, 182),
                                   cv::Vec3d(166, 181, 150), cv::Vec3d(120, 150, 190)}) {
        cv::Mat rgb(240, 320, CV_8UC3);
        cv::Mat wall(rgb.size(), CV_64FC3);
        for (int y = 0; y < rgb.rows; ++y)
            for (int x = 0; x < rgb.cols; ++x) {
                const double u = (x - 160.0) / 200, v = (y - 120.0) / 200;
                wall.at<cv::Vec3d>(y, x) = paint * (1 + 0.12 * (0.3 - u * u - v * v));
                const cv::Vec3d colour = wall.at<cv::Vec3d>(y, x) + (plate.contains({x, y}) ? off : cv::Vec3d());
                for (int c = 0; c < 3; ++c) rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(colour[c]);
            }
        const BackgroundField field = fittedField(rgb, 0.04);
        double worst = 0;
        for (int y = plate.y; y < plate.br().y; ++y)
            for (int x = plate.x; x < plate.br().x; ++x)
                for (int c = 0; c < 3; ++c)
                    worst =
                        std::max(worst, std::abs(field.colours.at<cv::Vec3f>(y, x)[c] - wall.at<cv::Vec3d>(y, x)[c]));
        EXPECT_LT(worst, 0.1) << paint;
        // Over the plate, where the rounding to whole levels averages out.
        const double weight = FinerEdgeOptions{}.tintWeight;
        const auto departure = [&](const cv::Mat& photo) {
            return cv::mean(fieldDistance(photo, field, 0, weight)(plate))[0];
        };
        EXPECT_GT(departure(rgb), field.departure) << paint;
        cv::Mat lighter = rgb.clone();
        const double brighter = std::sqrt(off.dot(off) / paint.dot(paint));
        for (int y = plate.y; y < plate.br().y; ++y)
            for (int x = plate.x; x < plate.br().x; ++x)
                for (int c = 0; c < 3; ++c)
                    lighter.at<cv::Vec3b>(y, x)[c] =
                        cv::saturate_cast<uchar>(wall.at<cv::Vec3d>(y, x)[c] + brighter * paint[c]);
        EXPECT_LT(departure(lighter), field.departure) << paint;
    }
}

TEST(WallField, TellsAPlainOrGradedWallFromATexturedOneAndAProductShotFromAWall) {
    const SizeOptions sizes;
    const cv::Rect device(16, 12, 16, 12);
    const Photo flat = photoOf(image(48, 36, lightWall, {{device, cv::Scalar::all(90)}}));
    const WallModel flatWall = wallModel(flat, sizes);
    EXPECT_FALSE(flatWall.textured);
    EXPECT_TRUE(flatWall.fieldHolds());
    EXPECT_TRUE(isProductShot(flat));

    cv::Mat graded = image(48, 36, lightWall, {{device, cv::Scalar::all(90)}});
    for (int x = 0; x < 48; ++x) graded.col(x) -= cv::Scalar::all(x / 3);
    const WallModel gradedWall = wallModel(photoOf(graded), sizes);
    EXPECT_TRUE(gradedWall.fieldHolds());
    EXPECT_FALSE(isProductShot(photoOf(graded)));

    cv::Mat wood = image(48, 36, lightWall);
    cv::RNG grain(3);
    cv::Mat noise(wood.size(), CV_8UC3);
    grain.fill(noise, cv::RNG::UNIFORM, 0, 80);
    wood -= noise;
    const WallModel texturedWall = wallModel(photoOf(wood), sizes);
    EXPECT_TRUE(texturedWall.textured);
    EXPECT_FALSE(texturedWall.fieldHolds());

    EXPECT_TRUE(wallModel(photoOf(image(6, 6, lightWall)), sizes).field.colours.empty()) << "too small to judge";
}

TEST(ProductShot, ItsWhiteMayBeCrossedByTheDeviceAndTheShadowUnderItButAWallsNoiseStraysEverywhere) {
    // A product framed tight on white: its cable runs off the left side, the
    // soft shadow under it off the bottom, over a quarter of the border.
    cv::Mat shot = image(120, 90, cv::Scalar::all(255), {{cv::Rect(30, 20, 60, 40), cv::Scalar(40, 60, 160)}});
    shot(cv::Rect(0, 38, 30, 4)).setTo(cv::Scalar::all(30));
    for (int y = 60; y < 90; ++y)
        for (int x = 0; x < 120; ++x) {
            const double across = (x - 60.0) / 70, down = (y - 95.0) / 30;
            const double shade = 40 * std::max(0.0, 1 - across * across - down * down);
            shot.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(255 - shade));
        }
    EXPECT_TRUE(isProductShot(photoOf(shot)));

    // A plain wall a little noisier than that flatness strays from its colour
    // at a pixel here and there all round, a fifth of the border or so: no
    // product shot.
    cv::Mat wall = image(120, 90, lightWall, {{cv::Rect(30, 20, 60, 40), cv::Scalar::all(90)}});
    cv::Mat noise(wall.size(), CV_16SC3);
    cv::RNG(5).fill(noise, cv::RNG::NORMAL, 0, 1.2);
    cv::Mat noisy;
    wall.convertTo(noisy, CV_16SC3);
    noisy += noise;
    noisy.convertTo(wall, CV_8UC3);
    EXPECT_FALSE(isProductShot(photoOf(wall)));
}

TEST(FieldSubject, KeepsWhatDepartsFromTheWallWithoutTheThinLinesLeadingOff) {
    // A device 15 levels off the wall, a seam of its colour from it to the
    // border, and a stain 2 levels off.
    const cv::Rect device(12, 10, 12, 10);
    const cv::Mat rgb = image(40, 30, lightWall,
                              {{device, cv::Scalar::all(215)},
                               {cv::Rect(24, 15, 16, 1), cv::Scalar::all(215)},
                               {cv::Rect(30, 22, 5, 5), cv::Scalar::all(228)}});
    const BackgroundField field = fittedField(rgb, 0.04);
    const cv::Mat subject = fieldSubject(rgb, fieldDistance(rgb, field, 1.0), field);
    EXPECT_GT(overlap(subject, region(rgb.size(), device)), 0.8);
    EXPECT_EQ(subject.at<uchar>(15, 34), 0) << "the seam";
    EXPECT_EQ(subject.at<uchar>(24, 32), 0) << "the stain";
}

TEST(Shadows, ASoftShadowIsPeeledAndTheDeviceKept) {
    // A dark device with sharp edges and, down and to its right, its soft
    // shadow in the wall's own grey.
    cv::Mat darkness = cv::Mat::zeros(36, 48, CV_32F);
    darkness(cv::Rect(14, 13, 16, 14)).setTo(60);
    cv::GaussianBlur(darkness, darkness, cv::Size(0, 0), 3);
    cv::Mat grey, rgb;
    cv::Mat(200 - darkness).convertTo(grey, CV_8U);
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    const cv::Rect device(10, 10, 12, 14);
    rgb(device).setTo(cv::Scalar::all(50));
    const BackgroundField field = fittedField(rgb, 0.04);
    const cv::Mat departs = fieldSubject(rgb, fieldDistance(rgb, field, 1.0), field);
    const cv::Mat shadow = departs & ~region(rgb.size(), device);
    ASSERT_GT(cv::countNonZero(shadow), device.area() / 2) << "the shadow departs from the wall";
    const cv::Mat kept = withoutShadows(workingOf(rgb), field, fieldDistance(rgb, field, 1.0), departs).subject;
    EXPECT_EQ(cv::countNonZero(kept(device)), device.area());
    // Only the pixel or two along the device's sharp edge stay.
    EXPECT_LT(cv::countNonZero(kept & shadow), cv::countNonZero(shadow) / 4);

    // Nothing but the ramp: the peel would take it all, so it was no shadow.
    cv::Mat alone = image(48, 36, cv::Scalar::all(200));
    for (int x = 8; x < 40; ++x) alone(cv::Rect(x, 8, 1, 20)).setTo(cv::Scalar::all(150 + 50 * std::abs(x - 24) / 16));
    const BackgroundField wall = fittedField(alone, 0.04);
    const cv::Mat ramp = fieldSubject(alone, fieldDistance(alone, wall, 1.0), wall);
    ASSERT_GT(cv::countNonZero(ramp), 0);
    EXPECT_EQ(
        cv::countNonZero(withoutShadows(workingOf(alone), wall, fieldDistance(alone, wall, 1.0), ramp).subject != ramp),
        0);
}

// A device on a 230 wall at the working size, lit from the lower right: a soft
// shadow on its upper left, darker the nearer it comes, and on the other sides
// the wall right up to it. `shadowAt` gives the darkening at a distance outside
// the device, `deviceAt` the device's colour at a distance in from its edge.
template <typename Shadow, typename Device>
cv::Mat shadedDevice(cv::Rect device, Shadow shadowAt, Device deviceAt) {
    cv::Mat rgb(240, 320, CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const double outside = std::max(
                {device.x - x, x - (device.x + device.width - 1), device.y - y, y - (device.y + device.height - 1), 0});
            const double inside = std::min(
                {x - device.x, device.x + device.width - 1 - x, y - device.y, device.y + device.height - 1 - y});
            const bool shaded = x < device.x + device.width / 2 && y < device.y + device.height / 2;
            rgb.at<cv::Vec3b>(y, x) =
                outside > 0 ? cv::Vec3b::all(cv::saturate_cast<uchar>(230 - (shaded ? shadowAt(outside) : 0.0)))
                            : deviceAt(inside);
        }
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
    return rgb;
}

TEST(Shadows, APeelStopsAtADeviceOfTheWallsShadeAndTakesTheFootOfItsShadow) {
    const cv::Rect device(100, 70, 120, 100);
    const int shadedRim = device.width + device.height;
    struct Peeled {
        int device, outside;
    };
    const auto peel = [&](const cv::Mat& rgb) {
        const BackgroundField field = fittedField(rgb, 0.04);
        const cv::Mat distance = fieldDistance(rgb, field, 1.0);
        const cv::Mat departs = fieldSubject(rgb, distance, field);
        const cv::Mat kept = withoutShadows(workingOf(rgb), field, distance, departs).subject;
        return Peeled{cv::countNonZero(kept(device)), cv::countNonZero(kept) - cv::countNonZero(kept(device))};
    };
    // The shadow's foot falls as steeply as an edge.
    const auto contact = [](double r) { return r > 12 ? 0.0 : 2.0 * (12 - r) + 25.0 * std::exp(-(r - 1) / 1.5); };
    const auto softly = [](double r) { return std::max(0.0, 2.0 * (12 - r)); };
    // A face two levels darker than the wall in a tint of its own (cream on
    // white): it stays whole, and the shadow goes, foot and all, to a pixel
    // along the shadowed rim.
    const Peeled cream = peel(shadedDevice(device, contact, [](double) { return cv::Vec3b(231, 228, 220); }));
    EXPECT_EQ(cream.device, device.area());
    EXPECT_LT(cream.outside, shadedRim);
    // A face of the wall's own colour three levels darker: the peel takes its
    // rim at most, not the flat face deeper in, and the shadow goes.
    const Peeled flat = peel(shadedDevice(device, softly, [](double) { return cv::Vec3b::all(227); }));
    EXPECT_GT(flat.device, 0.9 * device.area());
    EXPECT_LT(flat.outside, shadedRim);
    // A face of the shadow's darkest shade where they meet, lit towards its
    // middle: a shadow only darkens on the way in, so the peel does not climb it.
    const Peeled lit =
        peel(shadedDevice(device, contact, [](double in) { return cv::Vec3b::all(183 + 2 * std::min(in, 15.0)); }));
    EXPECT_GT(lit.device, 0.98 * device.area());
    // A face eight levels under the wall, brought up to it by a highlight at
    // its unshaded corner that fades as a shadow would: what lies within the
    // device's hull is no shadow, and the face keeps all it departs with.
    cv::Mat glare = shadedDevice(device, softly, [](double) { return cv::Vec3b::all(222); });
    for (int y = device.y; y < device.y + device.height; ++y)
        for (int x = device.x; x < device.x + device.width; ++x) {
            const double r = std::hypot(x - device.br().x + 6, y - device.br().y + 6);
            glare.at<cv::Vec3b>(y, x) =
                cv::Vec3b::all(cv::saturate_cast<uchar>(222 + 8 * std::clamp((35 - r) / 15, 0.0, 1.0)));
        }
    const BackgroundField field = fittedField(glare, 0.04);
    const cv::Mat distance = fieldDistance(glare, field, 1.0);
    const cv::Mat departs = fieldSubject(glare, distance, field);
    const cv::Mat kept = withoutShadows(workingOf(glare), field, distance, departs).subject;
    EXPECT_LT(cv::countNonZero(departs(device) & ~kept(device)), device.area() / 40);
}

// The subject left once a scene's shadows are peeled, at the working size.
cv::Mat peeledSubject(const cv::Mat& rgb) {
    const BackgroundField field = fittedField(rgb, 0.04);
    const cv::Mat distance = fieldDistance(rgb, field, 1.0);
    return withoutShadows(workingOf(rgb), field, distance, fieldSubject(rgb, distance, field)).subject;
}

// A soft dark band on a 210 wall, `width` wide, darkest at x = `middle`.
void castBand(cv::Mat& rgb, cv::Rect along, int middle, double width) {
    for (int y = along.y; y < along.y + along.height; ++y)
        for (int x = along.x; x < along.x + along.width; ++x) {
            const double d = (x - middle) / (0.5 * width);
            const double dark = 1.0 - 0.35 * std::exp(-d * d);
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(210 * dark));
        }
}

TEST(Shadows, AThinPartsShadowGoesWithTheWallItClosesIn) {
    // A red lamp: a head above, a foot below, a thin arm between, and the
    // arm's shadow falling to its right with lit wall between the two.
    const cv::Scalar red(200, 30, 35);
    cv::Mat rgb = image(120, 100, cv::Scalar::all(210));
    castBand(rgb, cv::Rect(50, 30, 30, 44), 66, 10);
    rgb(cv::Rect(30, 18, 50, 12)).setTo(red);  // head
    rgb(cv::Rect(40, 30, 5, 44)).setTo(red);   // arm
    rgb(cv::Rect(30, 74, 50, 8)).setTo(red);   // foot
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
    const cv::Mat kept = peeledSubject(rgb);
    const cv::Mat lamp = region(rgb.size(), cv::Rect(30, 18, 50, 12)) | region(rgb.size(), cv::Rect(40, 30, 5, 44)) |
                         region(rgb.size(), cv::Rect(30, 74, 50, 8));
    EXPECT_GT(cv::countNonZero(kept & lamp), 0.95 * cv::countNonZero(lamp));
    // Neither the band nor the wall between it and the arm.
    EXPECT_LT(cv::countNonZero(kept & region(rgb.size(), cv::Rect(47, 32, 28, 40))), 60);
}

TEST(Shadows, AValveOfTheWallsGreyStaysWholeAndTheShadowInItsBendsGoesWhereverTheLightFallsFrom) {
    // A light T valve of the wall's own grey lit from above: each pipe a
    // cylinder at the wall's level where the light meets it, shaded down to
    // its edge, drawn by a darker rim, and its soft shadow cast below it. The
    // lit faces are wall the device encloses; a peel from them down the
    // shading must not part the valve.
    const double wall = 230;
    const cv::Size size(120, 100);
    const cv::Rect pipe(20, 22, 80, 16), branch(52, 38, 16, 40);
    const cv::Mat valve = region(size, pipe) | region(size, branch);
    cv::Mat rim;
    cv::morphologyEx(valve, rim, cv::MORPH_GRADIENT, cv::Mat());
    rim &= valve;
    for (const double shading : {40.0, 50.0, 60.0})
        for (const int dx : {-8, -4, 0, 4, 8})
            for (const int dy : {4, 8, 10}) {
                cv::Mat cast, darkness;
                const cv::Mat along = (cv::Mat_<double>(2, 3) << 1, 0, dx, 0, 1, dy);
                cv::warpAffine(valve, cast, along, size);
                cast.convertTo(darkness, CV_32F, 40.0 / 255);
                cv::GaussianBlur(darkness, darkness, cv::Size(0, 0), 3);
                const auto cylinder = [&](double t) { return wall - shading * std::pow(std::max(0.0, t), 2); };
                cv::Mat rgb(size, CV_8UC3);
                for (int y = 0; y < size.height; ++y)
                    for (int x = 0; x < size.width; ++x) {
                        double level = wall - darkness.at<float>(y, x);
                        if (pipe.contains({x, y}))
                            level = cylinder((y - pipe.y - 0.3 * pipe.height) / (0.7 * pipe.height));
                        else if (branch.contains({x, y}))
                            level = cylinder(std::abs(x - branch.x - 0.5 * branch.width) / (0.5 * branch.width));
                        rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(level));
                    }
                rgb.setTo(cv::Scalar::all(wall - 45), rim);
                cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
                const cv::Mat kept = peeledSubject(rgb);
                const cv::Mat shadow = cast & ~valve;
                const std::string scene = "shading " + std::to_string(shading) + ", shadow moved by (" +
                                          std::to_string(dx) + ", " + std::to_string(dy) + ")";
                EXPECT_GT(cv::countNonZero(kept & valve), 0.9 * cv::countNonZero(valve)) << scene;
                EXPECT_LT(3 * cv::countNonZero(kept & shadow), 2 * cv::countNonZero(shadow)) << scene;
                // Shaded no deeper than its shadow, the valve meets the shadow
                // filling its bends along its edge: that shadow goes too.
                if (shading == 40.0) {
                    EXPECT_LT(4 * cv::countNonZero(kept & shadow), cv::countNonZero(shadow)) << scene;
                }
            }
}

// An L bracket of one shade drawn on a wall, its arms 12 and 10 pixels thick,
// its edges softened as a lens does.
cv::Mat withL(cv::Mat rgb, int shade) {
    rgb(cv::Rect(24, 20, 12, 60)).setTo(cv::Scalar::all(shade));
    rgb(cv::Rect(24, 70, 60, 10)).setTo(cv::Scalar::all(shade));
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
    return rgb;
}

TEST(Shadows, AShadowInABendOfTheDeviceGoesAndAFacesHighlightStays) {
    // A light grey L whose inner corner holds a soft shadow and lit wall.
    cv::Mat rgb = image(120, 100, cv::Scalar::all(210));
    castBand(rgb, cv::Rect(36, 20, 14, 50), 36, 12);
    castBand(rgb, cv::Rect(36, 58, 50, 12), 36, 0.1);  // no shadow there
    const cv::Mat kept = peeledSubject(withL(rgb, 170));
    EXPECT_LT(cv::countNonZero(kept & region(rgb.size(), cv::Rect(38, 22, 10, 44))), 40);
    EXPECT_GT(cv::countNonZero(kept & region(rgb.size(), cv::Rect(24, 20, 12, 60))), 0.95 * 12 * 60);
}

TEST(Shadows, AShadowFillingTheBendOfADeviceLighterThanTheWallGoes) {
    // A white L lighter than the wall whose inner corner a soft shadow fills:
    // no face of it could hold a highlight the peel would take for a shadow.
    cv::Mat rgb = image(120, 100, cv::Scalar::all(210));
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const double r2 = std::pow(x - 36, 2) + std::pow(y - 70, 2);
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(210 * (1 - 0.35 * std::exp(-r2 / 1500))));
        }
    const cv::Mat kept = peeledSubject(withL(rgb, 245));
    EXPECT_LT(cv::countNonZero(kept & region(rgb.size(), cv::Rect(38, 40, 30, 28))), 40);
    EXPECT_GT(cv::countNonZero(kept & region(rgb.size(), cv::Rect(24, 20, 12, 60))), 0.95 * 12 * 60);
}

TEST(Shadows, TheShadowUnderAVividDevicesPipeGoesThoughItsEdgeBlendsIntoIt) {
    // A red T on a blue wall: the pipe's shadow falls below it on each side of
    // the branch, within the T's hull; along the pipe's lower edge the blur
    // blends red into the shadow's dark blue. A darker rim a pixel wide in the
    // wall's own hue is no face whose highlight could fade as the shadow does.
    const cv::Vec3d wall(140, 166, 204);
    for (const double rim : {0.0, 0.3, 0.45, 0.6}) {
        cv::Mat rgb(100, 120, CV_8UC3);
        for (int y = 0; y < rgb.rows; ++y)
            for (int x = 0; x < rgb.cols; ++x) {
                const double below = y - 34, shade = x >= 22 && x < 98 && below >= 0 ? 0.4 * std::exp(-below / 7) : 0;
                rgb.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(wall[0] * (1 - shade)),
                                                    cv::saturate_cast<uchar>(wall[1] * (1 - shade)),
                                                    cv::saturate_cast<uchar>(wall[2] * (1 - shade)));
            }
        const cv::Rect pipe(20, 22, 80, 12), branch(54, 34, 12, 40);
        if (rim > 0) {
            const cv::Scalar edge(wall[0] * rim, wall[1] * rim, wall[2] * rim);
            rgb(pipe).setTo(edge);
            rgb(branch).setTo(edge);
        }
        const int in = rim > 0 ? 1 : 0;
        const cv::Scalar red(200, 30, 35);
        rgb(cv::Rect(pipe.x + in, pipe.y + in, pipe.width - 2 * in, pipe.height - 2 * in)).setTo(red);
        rgb(cv::Rect(branch.x + in, branch.y - in, branch.width - 2 * in, branch.height)).setTo(red);
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
        const cv::Mat kept = peeledSubject(rgb);
        const cv::Mat valve = region(rgb.size(), pipe) | region(rgb.size(), branch);
        EXPECT_GT(cv::countNonZero(kept & valve), 0.95 * cv::countNonZero(valve)) << "rim " << rim;
        EXPECT_LT(cv::countNonZero(kept & (region(rgb.size(), cv::Rect(24, 36, 26, 13)) |
                                           region(rgb.size(), cv::Rect(70, 36, 26, 13)))),
                  40)
            << "rim " << rim;
    }
}

// A disc 210 px across framed close on a 225 wall, its soft shadow `step`
// away running off the photo, out of focus by `focus`, with a grain of one
// level; its side, where `side` is not zero, shows that far towards the
// shadow in `sideColour`.
struct DiscFramedClose {
    cv::Mat rgb, device, shadow;
};
DiscFramedClose discFramedClose(const cv::Scalar& colour, cv::Point step, double focus, cv::Point side = {},
                                const cv::Scalar& sideColour = {}) {
    const cv::Point centre(120, 115);
    const int radius = 105;
    cv::Mat darkness = cv::Mat::zeros(240, 240, CV_32F);
    cv::circle(darkness, centre + step, radius, cv::Scalar(0.3), cv::FILLED);
    cv::GaussianBlur(darkness, darkness, cv::Size(0, 0), 5);
    cv::Mat light, rgb;
    cv::Mat(1 - darkness).convertTo(light, CV_8U, 225);
    cv::cvtColor(light, rgb, cv::COLOR_GRAY2RGB);
    DiscFramedClose scene{{}, cv::Mat::zeros(rgb.size(), CV_8U), cv::Mat::zeros(rgb.size(), CV_8U)};
    if (side != cv::Point()) {
        cv::circle(rgb, centre + side, radius, sideColour, cv::FILLED);
        cv::circle(scene.device, centre + side, radius, cv::Scalar(255), cv::FILLED);
    }
    cv::circle(rgb, centre, radius, colour, cv::FILLED);
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), focus);
    cv::Mat grain(rgb.size(), CV_16S), noise;
    cv::RNG(7).fill(grain, cv::RNG::NORMAL, 0, 1);
    cv::merge(std::vector<cv::Mat>{grain, grain, grain}, noise);
    cv::add(rgb, noise, scene.rgb, cv::noArray(), CV_8UC3);
    cv::circle(scene.device, centre, radius, cv::Scalar(255), cv::FILLED);
    cv::circle(scene.shadow, centre + step, radius, cv::Scalar(255), cv::FILLED);
    scene.shadow &= ~scene.device;
    return scene;
}

// Whether the peel keeps the disc, and of its shadow no more than the blend
// `blend` pixels across along its edge.
void expectDiscWithoutItsShadow(const DiscFramedClose& scene, int blend, const std::string& name) {
    const cv::Mat kept = peeledSubject(scene.rgb);
    EXPECT_GT(cv::countNonZero(kept & scene.device), 0.95 * cv::countNonZero(scene.device)) << name;
    cv::Mat edge;
    cv::dilate(scene.device, edge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(blend, blend)));
    EXPECT_LT(cv::countNonZero(kept & scene.shadow & ~edge), 0.05 * cv::countNonZero(scene.shadow)) << name;
}

TEST(Shadows, AShadowRunningOffThePhotoBesideAVividDeviceGoesThoughTheDevicesBlendAndTheNoiseMeetIt) {
    // A disc framed close on a light wall, its edge out of focus, its soft
    // shadow running off the photo down and to the side, with the sensor's
    // grain: no ramp leads into the shadow from beyond the photo, and the edge
    // is too soft to outline a crisp shadow. Along it the disc's colour blends
    // into the shade, and the grain leaves specks in the shade that depart as
    // a device's pixels would; neither is a device of the wall's shade. Only
    // the blend along the device's edge stays, as wide as its blur.
    const double focus = 2.5;
    for (const cv::Scalar& colour : {cv::Scalar(230, 200, 40), cv::Scalar(200, 40, 40), cv::Scalar(40, 80, 200)})
        for (const cv::Point step : {cv::Point(70, 55), cv::Point(-70, 55)}) {
            std::ostringstream name;
            name << colour << " step " << step;
            expectDiscWithoutItsShadow(discFramedClose(colour, step, focus),
                                       2 * static_cast<int>(std::ceil(2 * focus)) + 1, name.str());
        }
}

TEST(Shadows, AShadowRunningOffThePhotoBesideAVividDevicesDullSideGoesToo) {
    // The disc turned so that its side shows towards its shadow: the side is
    // the disc's colour in less light and duller, of no clear hue, but darker
    // than the wall in a colour none of the wall's shades has. The side is the
    // device the shade meets.
    for (const cv::Scalar& colour : {cv::Scalar(40, 160, 70), cv::Scalar(200, 40, 40), cv::Scalar(40, 80, 200)})
        for (const cv::Point step : {cv::Point(70, 55), cv::Point(-70, 55)}) {
            std::ostringstream name;
            name << colour << " step " << step;
            const cv::Point side(step.x > 0 ? 12 : -12, 0);
            expectDiscWithoutItsShadow(discFramedClose(colour, step, 2.5, side, 0.12 * colour + cv::Scalar::all(90)),
                                       11, name.str());
        }
}

TEST(Shadows, ACrispShadowIsTheDevicesOutlineMovedAlongTheLight) {
    // An L close to the wall, at the working size, its shadow crisp, down and
    // to the right. On a 210 wall: orange, dark, and yellow as light as the
    // shadow is. On a sage wall: a pale grey lighter than the wall, barely of
    // another hue, yet of a tint no shade of the wall has; and, at the rule's
    // edge, the wall's own tint in more light, whose side the wall's shade
    // beside it may be, which stays. On a warm white wall: a cool white, its
    // tint too faint to tell pixel by pixel, told by the whole shadow's.
    const cv::Rect upright(110, 50, 24, 130), foot(110, 156, 100, 24);
    const cv::Point step(8, 6);
    const cv::Scalar sage(175, 188, 160), sageShade(139, 149, 127);
    struct Scene {
        cv::Scalar wall, shade, colour;
        bool shadowGoes;
    };
    for (const Scene& scene :
         {Scene{cv::Scalar::all(210), cv::Scalar::all(185), cv::Scalar(220, 110, 30), true},
          Scene{cv::Scalar::all(210), cv::Scalar::all(185), cv::Scalar(30, 30, 32), true},
          Scene{cv::Scalar::all(210), cv::Scalar::all(185), cv::Scalar(235, 200, 40), true},
          Scene{sage, sageShade, cv::Scalar::all(215), true}, Scene{sage, sageShade, cv::Scalar(197, 211, 180), false},
          Scene{cv::Scalar(234, 233, 229), cv::Scalar(176, 175, 172), cv::Scalar(229, 230, 233), true}}) {
        cv::Mat rgb = image(320, 240, scene.wall, {{upright + step, scene.shade}, {foot + step, scene.shade}});
        rgb(upright).setTo(scene.colour);
        rgb(foot).setTo(scene.colour);
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
        const cv::Mat device = region(rgb.size(), upright) | region(rgb.size(), foot);
        const cv::Mat shadow = (region(rgb.size(), upright + step) | region(rgb.size(), foot + step)) & ~device;
        const cv::Mat kept = peeledSubject(rgb);
        EXPECT_GT(cv::countNonZero(kept & device), 0.95 * cv::countNonZero(device)) << scene.colour;
        // Only the blend along the device's edge stays.
        cv::Mat edge;
        cv::dilate(device, edge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        if (scene.shadowGoes)
            EXPECT_LT(cv::countNonZero(kept & shadow & ~edge), 0.05 * cv::countNonZero(shadow)) << scene.colour;
        else
            EXPECT_GT(cv::countNonZero(kept & shadow), 0.95 * cv::countNonZero(shadow)) << scene.colour;
    }
    // Parts of the wall's shade no step casts stay: a grey body around an
    // orange face, and a grey face that darkens softly into the device's dark
    // underside.
    const auto keeps = [](const cv::Mat& rgb, cv::Rect part, const char* what) {
        cv::Mat blurred;
        cv::GaussianBlur(rgb, blurred, cv::Size(0, 0), 0.8);
        EXPECT_GT(cv::countNonZero(peeledSubject(blurred)(part)), 0.95 * part.area()) << what;
    };
    const cv::Rect body(100, 70, 100, 90);
    keeps(image(320, 240, cv::Scalar::all(210),
                {{body, cv::Scalar::all(126)}, {cv::Rect(120, 90, 60, 50), cv::Scalar(220, 110, 30)}}),
          body, "grey body");
    cv::Mat pipe = image(320, 240, cv::Scalar::all(210));
    const cv::Rect face(75, 90, 150, 60);
    for (int y = face.y; y < face.br().y; ++y)
        pipe(cv::Rect(face.x, y, face.width, 1)).setTo(cv::Scalar::all(160 - 110.0 * (y - face.y) / face.height));
    keeps(pipe, face, "grey face");
}

TEST(Shadows, ACrispShadowIsToldHoweverCloseThePhotoIsFramed) {
    // A dark box standing off a 210 wall by a share of its own size, framed
    // closer and closer until it fills two thirds of the working photo: its
    // crisp shadow lies as far off, for its size, at every framing.
    for (const int zoom : {1, 2, 3, 4})
        for (const cv::Point light : {cv::Point(10, 8), cv::Point(-10, 8)}) {
            const cv::Size size(40 * zoom, 30 * zoom);
            const cv::Point step = light * zoom;
            const cv::Rect box(cv::Point(160, 100) - cv::Point(size.width / 2, size.height / 2) - step / 2, size);
            cv::Mat rgb = image(320, 240, cv::Scalar::all(210), {{box + step, cv::Scalar::all(185)}});
            rgb(box).setTo(cv::Scalar(30, 30, 32));
            cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
            const cv::Mat device = region(rgb.size(), box), shadow = region(rgb.size(), box + step) & ~device;
            const cv::Mat kept = peeledSubject(rgb);
            const std::string scene = "zoom " + std::to_string(zoom) + ", light " + std::to_string(light.x);
            EXPECT_GT(cv::countNonZero(kept & device), 0.95 * box.area()) << scene;
            // Only the blend along the device's edge stays.
            cv::Mat edge;
            cv::dilate(device, edge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
            EXPECT_LT(cv::countNonZero(kept & shadow & ~edge), 0.05 * cv::countNonZero(shadow)) << scene;
        }
}

TEST(Shadows, AShadowMeetingADeviceOfTheWallsShadeAlongItsOutlineIsNoneOfTheDevice) {
    // A plate of the wall's own grey, a little darker, at the working size:
    // its shadow, cast from any light above, meets it along its sharp outline
    // and fades into the wall beyond. Whatever edges the shadow draws, the
    // outline closed around them takes none of it back but the blend along the
    // device's edge.
    const cv::Rect plate(100, 70, 110, 80);
    const auto cutOut = [&](int grey, cv::Point step) {
        cv::Mat darkness = cv::Mat::zeros(240, 320, CV_32F);
        darkness(plate + step).setTo(55);
        cv::GaussianBlur(darkness, darkness, cv::Size(0, 0), 2.5);
        cv::Mat wall, rgb;
        cv::Mat(230 - darkness).convertTo(wall, CV_8U);
        cv::cvtColor(wall, rgb, cv::COLOR_GRAY2RGB);
        rgb(plate).setTo(cv::Scalar::all(grey));
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
        const BackgroundField field = fittedField(rgb, 0.04);
        const cv::Mat distance = fieldDistance(rgb, field, 1.0);
        const Peel peel = withoutShadows(workingOf(rgb), field, distance, fieldSubject(rgb, distance, field));
        return closedOutlineAround(workingOf(rgb), peel.subject, {}, {}, peel.cast).value_or(peel.subject);
    };
    const cv::Mat device = region({320, 240}, plate);
    cv::Mat blend;
    cv::dilate(device, blend, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    for (const int grey : {210, 216, 222})
        for (const cv::Point step :
             {cv::Point(-9, 5), cv::Point(-5, 9), cv::Point(0, 7), cv::Point(5, 9), cv::Point(9, 5)}) {
            const cv::Mat grown = cutOut(grey, step);
            const cv::Mat shadow = region(grown.size(), plate + step) & ~device;
            const std::string scene =
                std::to_string(grey) + " (" + std::to_string(step.x) + ", " + std::to_string(step.y) + ")";
            EXPECT_GT(cv::countNonZero(grown & device), 0.95 * plate.area()) << scene;
            // Only the blend along the device's edge stays.
            EXPECT_LT(cv::countNonZero(grown & shadow & ~blend), 0.05 * cv::countNonZero(shadow)) << scene;
        }
}

TEST(Shadows, ACrispShadowOfADeviceWithDepthIsItsOutlineSweptAlongTheLight) {
    // A box standing out from a 210 wall, lit from up and to the right: its
    // shadow runs from where it meets the wall to where its front falls, further
    // than one step of its outline covers. Orange, dark, and yellow as light as
    // the shadow; with and without a strand of the compression's ringing, at
    // the wall's own level, along the shadow's lower edge, and for the vivid
    // ones along all of it up to the device, joined to its blend.
    const cv::Rect box(130, 70, 24, 24);
    const cv::Point step(-20, 15);
    std::vector<cv::Point> corners;
    for (const cv::Point& corner : {box.tl(), cv::Point(box.br().x, box.y), box.br(), cv::Point(box.x, box.br().y)}) {
        corners.push_back(corner);
        corners.push_back(corner + step);
    }
    std::vector<cv::Point> sweep;
    cv::convexHull(corners, sweep);
    for (const cv::Scalar& colour : {cv::Scalar(220, 110, 30), cv::Scalar(30, 30, 32), cv::Scalar(235, 200, 40)})
        for (const int ringing : {0, 1, colour[0] - colour[2] > 50 ? 2 : 1}) {
            cv::Mat rgb = image(320, 240, cv::Scalar::all(210));
            cv::fillConvexPoly(rgb, sweep, cv::Scalar::all(185));
            rgb(box).setTo(colour);
            cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
            const cv::Point below(0, 1);
            if (ringing > 0)
                cv::line(rgb, cv::Point(box.x, box.br().y) + step + below, box.br() + step + below,
                         cv::Scalar(214, 206, 196));
            if (ringing > 1)
                cv::line(rgb, box.br() + step + below, box.br() + cv::Point(1, 1), cv::Scalar(214, 206, 196));
            const cv::Mat device = region(rgb.size(), box);
            cv::Mat shadow = cv::Mat::zeros(rgb.size(), CV_8U);
            cv::fillConvexPoly(shadow, sweep, 255);
            shadow &= ~device;
            const cv::Mat kept = peeledSubject(rgb);
            EXPECT_GT(cv::countNonZero(kept & device), 0.95 * cv::countNonZero(device)) << colour << ringing;
            cv::Mat edge;
            cv::dilate(device, edge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
            EXPECT_LT(cv::countNonZero(kept & shadow & ~edge), 0.05 * cv::countNonZero(shadow)) << colour << ringing;
            // The blur on the lit side, the device's own, stays.
            const cv::Mat litBlur = region(rgb.size(), cv::Rect(box.x + 2, box.y - 1, box.width - 4, 1)) |
                                    region(rgb.size(), cv::Rect(box.br().x, box.y + 2, 1, box.height - 4));
            EXPECT_GT(cv::countNonZero(kept & litBlur), 0.9 * cv::countNonZero(litBlur)) << colour << ringing;
        }
}

TEST(Shadows, PartsStandingOffTheWallByDifferentDepthsCastOneShadowAlongOneLight) {
    // A plug standing out from a 210 wall, lit from up and to the right, and
    // its cable lying on the wall: the body's shadow runs far down, the
    // cable's lies just beside it, and the two are one stretch of the wall's
    // shade that no one step moves the whole device onto. Orange, red, blue
    // and dark.
    const cv::Rect body(120, 40, 40, 36);
    const cv::Point cableFrom(140, 76), cableTo(200, 225), swept(-10, 40), beside(-4, 5);
    std::vector<cv::Point> corners;
    for (const cv::Point& corner :
         {body.tl(), cv::Point(body.br().x, body.y), body.br(), cv::Point(body.x, body.br().y)}) {
        corners.push_back(corner);
        corners.push_back(corner + swept);
    }
    std::vector<cv::Point> sweep;
    cv::convexHull(corners, sweep);
    for (const cv::Scalar& colour :
         {cv::Scalar(220, 110, 30), cv::Scalar(200, 30, 35), cv::Scalar(40, 70, 190), cv::Scalar(30, 30, 32)}) {
        cv::Mat rgb = image(320, 240, cv::Scalar::all(210));
        cv::fillConvexPoly(rgb, sweep, cv::Scalar::all(185));
        cv::line(rgb, cableFrom + beside, cableTo + beside, cv::Scalar::all(185), 8);
        rgb(body).setTo(colour);
        cv::line(rgb, cableFrom, cableTo, colour, 8);
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
        cv::Mat device = region(rgb.size(), body);
        cv::line(device, cableFrom, cableTo, cv::Scalar(255), 8);
        cv::Mat shadow = cv::Mat::zeros(rgb.size(), CV_8U);
        cv::fillConvexPoly(shadow, sweep, 255);
        cv::line(shadow, cableFrom + beside, cableTo + beside, cv::Scalar(255), 8);
        shadow &= ~device;
        const cv::Mat kept = peeledSubject(rgb);
        EXPECT_GT(cv::countNonZero(kept & device), 0.95 * cv::countNonZero(device)) << colour;
        cv::Mat edge;
        cv::dilate(device, edge, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
        EXPECT_LT(cv::countNonZero(kept & shadow & ~edge), 0.05 * cv::countNonZero(shadow)) << colour;
    }
    // At the rule's edge: a dark spot with no shadow, its grey pin of the
    // wall's shade hanging below it. Beside a dark device the blend along its
    // edge is of the wall's shade whatever lies beyond; past it, under the
    // spot, lies lit wall, and the pin stays.
    cv::Mat spot = image(320, 240, cv::Scalar::all(210), {{cv::Rect(120, 60, 70, 60), cv::Scalar(30, 30, 32)}});
    const cv::Rect pin(170, 120, 7, 30);
    spot(pin).setTo(cv::Scalar::all(170));
    cv::GaussianBlur(spot, spot, cv::Size(0, 0), 0.8);
    EXPECT_GT(cv::countNonZero(peeledSubject(spot)(pin)), 0.95 * pin.area());
}

TEST(ShadowCues, TheWallsShadeIsItsColourInLessLightWhateverTheHue) {
    // A pink wall and its shadow at half its linear light: encoded levels do
    // not scale alike, yet it is the wall's shade; a grey of the same
    // brightness is not, and a vivid red is of another hue.
    const cv::Vec3b wall(244, 195, 196), shade(182, 143, 144), grey(158, 158, 158), red(200, 30, 35);
    cv::Mat rgb(1, 4, CV_8UC3);
    rgb.at<cv::Vec3b>(0, 0) = shade;
    rgb.at<cv::Vec3b>(0, 1) = grey;
    rgb.at<cv::Vec3b>(0, 2) = red;
    rgb.at<cv::Vec3b>(0, 3) = wall;
    BackgroundField field;
    field.colours = cv::Mat(1, 4, CV_32FC3, cv::Scalar(wall[0], wall[1], wall[2]));
    field.noise = 1;
    field.departure = 4;
    const cv::Mat distance = fieldDistance(rgb, field, 0);
    const ShadowCues cues(rgb, field, distance, ShadowOptions{});
    EXPECT_TRUE(cues.inWallsShade(0, 0));
    EXPECT_FALSE(cues.inWallsShade(1, 0));
    EXPECT_FALSE(cues.ofAnotherHue(0, 0));
    EXPECT_TRUE(cues.ofAnotherHue(2, 0));
    EXPECT_TRUE(cues.plainlyDark(0, 0));
    EXPECT_FALSE(cues.departs(3, 0));
    // The grey is of a tint no shade of the wall has; the shade and the wall are not.
    EXPECT_TRUE(cues.ofOwnTint(1, 0));
    EXPECT_FALSE(cues.ofOwnTint(0, 0));
    EXPECT_FALSE(cues.ofOwnTint(3, 0));
}

TEST(ShadowCues, AShadowIsTheWallBesideItInLessLight) {
    // A beige wall whose hue drifts towards the middle, less than it departs
    // by, where no field fitted along the border follows it, and a shadow there
    // at half its linear light: the wall beside the shadow is read from the lit
    // wall around it, the drift with it.
    const auto linear = [](double v) {
        v /= 255;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const auto level = [](double l) {
        return 255 * (l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055);
    };
    const auto wallAt = [](int x, int y) {
        const double drift = 2.5 * std::exp(-(std::pow(x - 32, 2) + std::pow(y - 24, 2)) / 400);
        return cv::Vec3d(226, 212 - drift / 2, 188 - drift);
    };
    cv::Mat rgb(48, 64, CV_8UC3);
    const cv::Rect shadow(28, 20, 8, 8);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const double light = shadow.contains(cv::Point(x, y)) ? 0.5 : 1.0;
            for (int c = 0; c < 3; ++c)
                rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(level(light * linear(wallAt(x, y)[c])));
        }
    FieldOptions alongTheBorder;
    alongTheBorder.wholeWallFits = 0;
    const BackgroundField field = fittedField(rgb, 0.04, alongTheBorder);
    const cv::Mat beside = wallBeside(rgb, field, fieldDistance(rgb, field, 0), ShadowOptions{});
    const cv::Vec3f fitted = field.colours.at<cv::Vec3f>(24, 32), near = beside.at<cv::Vec3f>(24, 32);
    ASSERT_GT(std::abs(fitted[2] - wallAt(32, 24)[2]), 1.2) << "the field misses the drift";
    EXPECT_LT(std::abs(near[2] - wallAt(32, 24)[2]), 0.7);
    EXPECT_LT(std::abs(near[1] - wallAt(32, 24)[1]), 0.7);
}

// What the wall's shade meets: a band of sharp pixels with no face beyond it
// (a crisp shadow's step from the wall) and a mark alone are edges; the same
// band with a face beyond it is a device's outline.
TEST(ShadowCues, EdgesWithNoFaceBeyondThemAreNoDevice) {
    const cv::Size size(120, 80);
    const cv::Mat step = region(size, {20, 5, 5, 30}), outline = region(size, {20, 45, 5, 30});
    const cv::Mat face = region(size, {25, 45, 40, 30}), mark = region(size, {80, 10, 6, 6});
    const cv::Mat sharp = step | outline | mark;
    const cv::Mat edges = edgesAlone(step | outline | face | mark, sharp, strandDisc(2));
    EXPECT_EQ(cv::countNonZero(edges), cv::countNonZero(step | mark));
    EXPECT_EQ(cv::countNonZero(edges & (outline | face)), 0);
}

// An arm twelve pixels wide, blurred by the optics, and beside it a band the
// subject took along, up to eight pixels wide: the arm's crisp shadow, or the
// arm's own side turned from the light. Devices of every colour on walls of
// every paint, where the device's colour stands off the wall's shades.
TEST(ShadowCues, AlongTheOutlineTheShadowBesideAPartIsTheWallsAndThePartsOwnShadeIsNot) {
    const cv::Size size(80, 60);
    const cv::Rect arm(30, 5, 12, 50);
    const std::vector<cv::Scalar> devices{{225, 110, 40}, {40, 150, 70}, {40, 80, 190}, {200, 30, 35}, {230, 200, 40}};
    const std::vector<cv::Scalar> walls{cv::Scalar::all(236), {222, 208, 178}, {190, 205, 180}, {150, 170, 210}};
    for (const cv::Scalar& wall : walls)
        for (const cv::Scalar& device : devices)
            for (const int width : {2, 5, 8}) {
                const cv::Rect band(42, 5, width, 50);
                const cv::Mat subject = region(size, arm | band);
                const auto judged = [&](cv::Scalar beside) {
                    cv::Mat rgb = image(size.width, size.height, wall, {{arm, device}, {band, beside}});
                    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 1.0);
                    return wallAlongOutline(rgb, subject, EdgeMixOptions{}, ShadowOptions{});
                };
                const auto scene = ::testing::Message() << device << " on " << wall << ", " << width << " px";
                // Of the shadow, all but the column the blur mixed with the arm.
                const cv::Mat shadow = judged(wall * 0.6);
                const cv::Rect clear(43, 12, width - 1, 36);
                EXPECT_EQ(cv::countNonZero(shadow(clear)), clear.area()) << "the shadow beside " << scene;
                EXPECT_EQ(cv::countNonZero(shadow(arm)), 0) << "the arm beside its shadow, " << scene;
                EXPECT_EQ(cv::countNonZero(judged(device * 0.45)(cv::Rect(30, 12, 12 + width, 36))), 0)
                    << "the arm's side in shade, " << scene;
                // A grey is a shade of a white wall, but not of a tinted one.
                // Within the blur's reach of the arm it may be a mix of the two.
                const std::uint8_t grey[3] = {120, 120, 120};
                const float wallLevels[3] = {static_cast<float>(wall[0]), static_cast<float>(wall[1]),
                                             static_cast<float>(wall[2])};
                if (shadeFit(grey, wallLevels).off > 2 * EdgeMixOptions{}.mostOff && width > EdgeMixOptions{}.blend) {
                    EXPECT_EQ(cv::countNonZero(judged(cv::Scalar::all(120))(clear)), 0) << "a grey trim, " << scene;
                }
                // No shadow is lighter than the wall: a face lighter than it is the
                // device's, whatever its colour.
                if (width > EdgeMixOptions{}.blend) {
                    EXPECT_EQ(cv::countNonZero(judged(wall * 1.15)(clear)), 0) << "a light face, " << scene;
                }
            }
    // A grey arm is the wall in some light as its shadow is: nothing is told.
    const cv::Rect band(42, 5, 5, 50);
    cv::Mat rgb = image(size.width, size.height, cv::Scalar::all(236),
                        {{arm, cv::Scalar::all(110)}, {band, cv::Scalar::all(142)}});
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 1.0);
    const cv::Mat judged = wallAlongOutline(rgb, region(size, arm | band), EdgeMixOptions{}, ShadowOptions{});
    EXPECT_EQ(cv::countNonZero(judged), 0);
}

TEST(LargestRegion, APieceIsEnclosedOnlyWhenAllAroundItIsTheEnclosingMask) {
    const cv::Size size(120, 80);
    const cv::Mat shade = region(size, {10, 10, 60, 60});
    const cv::Mat lamp = region(size, {30, 30, 8, 8}), beside = region(size, {60, 30, 20, 8});
    const cv::Mat atEdge = region(size, {100, 0, 8, 8});
    const cv::Mat pieces = lamp | beside | atEdge;
    const cv::Mat enclosed = platform::regionsEnclosedBy(pieces, shade | atEdge);
    EXPECT_EQ(cv::countNonZero(enclosed), cv::countNonZero(lamp));
}

TEST(AlphaSubject, APhotoWithRealTransparencyIsCutOutByItsAlpha) {
    // A box in the middle, or a disc the photo is trimmed to, touching its
    // four sides.
    const auto photoWith = [](std::uint8_t around, std::uint8_t inside, bool trimmed = false) {
        std::vector<std::uint8_t> rgba(40 * 30 * 4, 0);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool in =
                    trimmed ? std::hypot(x - 19.5, (y - 14.5) * 4 / 3) < 20.5 : x >= 10 && x < 30 && y >= 8 && y < 22;
                const std::uint8_t a = in ? inside : around;
                std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 40 + x) * 4];
                p[0] = p[1] = p[2] = static_cast<std::uint8_t>(a * 9 / 10);  // premultiplied, a light grey
                p[3] = a;
            }
        return Photo(40, 30, std::move(rgba));
    };
    const auto cut = alphaSubject(photoWith(0, 255));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->boundingBox(), (icon_geometry::Rect{10, 8, 20, 14}));
    const auto trimmed = alphaSubject(photoWith(0, 255, true));
    ASSERT_TRUE(trimmed) << "a cut-out trimmed to what it holds";
    EXPECT_EQ(trimmed->boundingBox(), (icon_geometry::Rect{0, 0, 40, 30}));
    // Whatever the colour of what it holds, white on nothing included.
    EXPECT_FALSE(alphaSubject(photoWith(255, 255))) << "opaque all over";
    EXPECT_FALSE(alphaSubject(photoWith(0, 0))) << "transparent all over";
    EXPECT_FALSE(alphaSubject(photoWith(0, 100))) << "nothing opaque enough to be inside";
}

TEST(ProductShot, AWhiteBodyInsideItsGreyRimIsTheProduct) {
    // A white sensor on the maker's white: only a one-pixel grey rim draws it.
    cv::Mat rgb = image(60, 40, cv::Scalar::all(255));
    cv::rectangle(rgb, cv::Rect(12, 10, 36, 20), cv::Scalar::all(215), 1);
    rgb(cv::Rect(14, 24, 6, 3)).setTo(cv::Scalar(90, 95, 100));  // its print
    const Photo photo = photoOf(rgb);
    ASSERT_TRUE(isProductShot(photo));
    const SubjectMask mask = productSubject(photo);
    EXPECT_EQ(mask.boundingBox(), (icon_geometry::Rect{12, 10, 36, 20}));
    EXPECT_GE(mask.coverageAt(30, 20), SubjectMask::insideThreshold) << "the white body the rim encloses";
}

TEST(ProductShot, ARimFadingForAStretchStillClosesTheProduct) {
    // The light grazes the top of the rim: there it departs from the white by
    // about five levels only, under the tolerance of six, over the three the
    // background keeps to.
    cv::Mat rgb = image(60, 40, cv::Scalar::all(255));
    cv::rectangle(rgb, cv::Rect(12, 10, 36, 20), cv::Scalar::all(215), 1);
    rgb(cv::Rect(20, 10, 12, 1)).setTo(cv::Scalar::all(252));
    // A faint stain alone on the background, and the faint fringe of a contact
    // shadow under the rim.
    rgb(cv::Rect(2, 2, 4, 4)).setTo(cv::Scalar::all(252));
    rgb(cv::Rect(16, 30, 20, 3)).setTo(cv::Scalar::all(252));
    const SubjectMask mask = productSubject(photoOf(rgb));
    EXPECT_GE(mask.coverageAt(30, 20), SubjectMask::insideThreshold) << "the white body within the faded rim";
    EXPECT_GE(mask.coverageAt(40, 11), SubjectMask::insideThreshold);
    EXPECT_LT(mask.coverageAt(25, 10), SubjectMask::insideThreshold) << "the faded stretch is no device";
    EXPECT_EQ(mask.coverageAt(3, 3), 0) << "a stain alone on the background";
    EXPECT_LT(mask.coverageAt(25, 31), SubjectMask::insideThreshold) << "the fringe under the rim";
}

// A product shot on the maker's white: a box whose face is drawn by a
// one-pixel rim darker than it, a shaded side beside it on its right, of the
// face's colour in less light the lower it lies (on a white box it fades into
// the white at the top), and a soft contact shadow under both in the
// background's grey.
cv::Mat productShot(const cv::Rect& device, cv::Vec3b face) {
    cv::Mat shade(240, 320, CV_32F, cv::Scalar(0));
    cv::ellipse(shade, cv::Point(device.x + device.width / 2, device.br().y), cv::Size(device.width * 2 / 3, 10), 0, 0,
                360, cv::Scalar(1), cv::FILLED);
    cv::GaussianBlur(shade, shade, cv::Size(0, 0), 6);
    cv::Mat rgb(shade.size(), CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x)
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(255 - 40 * shade.at<float>(y, x)));
    const cv::Rect front(device.x, device.y, device.width - 10, device.height);
    rgb(front).setTo(face * 0.85);
    rgb(cv::Rect(front.x + 1, front.y + 1, front.width - 2, front.height - 2)).setTo(face);
    for (int y = device.y; y < device.br().y; ++y) {
        const double light = 1 - 0.3 * (y - device.y) / device.height;
        rgb(cv::Rect(front.br().x, y, 10, 1)).setTo(face * light);
    }
    return rgb;
}

TEST(ProductShadows, AShadowOnTheBackgroundGoesAndTheDevicesShadedSideStays) {
    const cv::Rect device(110, 50, 100, 130);
    for (const cv::Vec3b& face : {cv::Vec3b(40, 90, 200), cv::Vec3b::all(255)}) {
        const Photo photo = photoOf(productShot(device, face));
        for (const Segmentation way : {Segmentation::grabCut, Segmentation::none}) {
            const SubjectMask mask = run(photo, CutOutOptions{}, way);
            int inDevice = 0, outside = 0;
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x) {
                    const bool in = mask.coverageAt(x, y) >= SubjectMask::insideThreshold;
                    (device.contains(cv::Point(x, y)) ? inDevice : outside) += in;
                }
            EXPECT_GT(inDevice, 0.97 * device.area()) << "face " << int(face[0]) << ": the side stays";
            EXPECT_LT(outside, device.width) << "face " << int(face[0]) << ": the shadow goes";
        }
    }
}

TEST(ProductShot, ADeviceFramedTightMayFillAllButTheBackgroundAlongTheBorder) {
    // A maker's photo cropped close: the device fills 92 % of it, a white one
    // drawn by its grey rim as well as a dark one.
    const cv::Rect device(6, 5, 308, 230);
    for (const cv::Scalar& face : {cv::Scalar(40, 45, 50), cv::Scalar::all(255)}) {
        cv::Mat rgb = image(320, 240, cv::Scalar::all(255), {{device, face}});
        if (face[0] == 255) cv::rectangle(rgb, device, cv::Scalar::all(200), 1);
        const SubjectMask mask = run(photoOf(rgb), CutOutOptions{}, Segmentation::grabCut);
        EXPECT_EQ(mask.boundingBox(), (icon_geometry::Rect{6, 5, 308, 230})) << face;
        EXPECT_GE(mask.coverageAt(160, 120), SubjectMask::insideThreshold) << face;
    }
}

TEST(SeededCut, GrabCutFromTheFieldsSubjectFindsTheDevice) {
    const cv::Rect device(12, 9, 16, 12);
    const cv::Mat rgb = image(40, 30, lightWall, {{device, cv::Scalar(90, 100, 120)}});
    const BackgroundField field = fittedField(rgb, 0.04);
    const cv::Mat distance = fieldDistance(rgb, field, 1.0);
    // Started from a subject a pixel short on every side.
    const cv::Mat seed = region(rgb.size(), cv::Rect(13, 10, 14, 10));
    const cv::Mat cut = seededCut(rgb, distance, field, seed, cv::Mat::zeros(rgb.size(), CV_8U), 2);
    EXPECT_GT(overlap(cut, region(rgb.size(), device)), 0.95);
}

TEST(BandCut, ATextureAloneHasNoForeignColoursAndADeviceOnItIsCut) {
    // A checked texture of two browns filling the frame, and the same with a
    // blue device in it.
    cv::Mat wood(36, 48, CV_8UC3);
    for (int y = 0; y < wood.rows; ++y)
        for (int x = 0; x < wood.cols; ++x)
            wood.at<cv::Vec3b>(y, x) = (x / 3 + y / 3) % 2 ? cv::Vec3b(150, 110, 70) : cv::Vec3b(110, 80, 50);
    EXPECT_EQ(foreignShare(wood, 0.04), 0.0);
    const cv::Rect device(16, 10, 16, 14);
    cv::Mat withDevice = wood.clone();
    withDevice(device).setTo(cv::Scalar(40, 60, 200));
    EXPECT_GT(foreignShare(withDevice, 0.04), 0.1);
    cv::Mat raw;
    const cv::Mat subject = bandCut(withDevice, 0.03, 2, 0.0, raw);
    EXPECT_GT(overlap(subject, region(withDevice.size(), device)), 0.9);
}

TEST(FinerEdge, PlacesTheEdgeAtTheRefiningSize) {
    // A faint device whose edges fall between the working pixels.
    const cv::Rect device(13, 9, 35, 29);
    const cv::Mat fine = image(64, 48, lightWall, {{device, cv::Scalar::all(205)}});
    cv::Mat small;
    cv::resize(fine, small, cv::Size(32, 24), 0, 0, cv::INTER_AREA);
    const BackgroundField field = fittedField(small, 0.04);
    const cv::Mat coarse = fieldSubject(small, fieldDistance(small, field, 1.0), field);
    const cv::Mat finer = finerFieldSubject({fine, small}, field, coarse, 1.0);
    ASSERT_EQ(finer.size(), fine.size());
    EXPECT_GT(overlap(finer, region(fine.size(), device)), 0.97);
    // At one size there is nothing finer to find.
    EXPECT_EQ(cv::countNonZero(finerFieldSubject({small, small}, field, coarse, 1.0) != coarse), 0);

    // Beside a shadow the working size took off, the edge stays where it was:
    // the shadow departs from the wall as the device does.
    const cv::Rect shadow(device.x - 8, device.y, 8, device.height);
    const cv::Mat shaded = image(64, 48, lightWall, {{device, cv::Scalar::all(205)}, {shadow, cv::Scalar::all(214)}});
    cv::resize(shaded, small, cv::Size(32, 24), 0, 0, cv::INTER_AREA);
    const cv::Mat departs = fieldSubject(small, fieldDistance(small, field, 1.0), field);
    const cv::Mat peeled = region(small.size(), cv::Rect(shadow.x / 2, shadow.y / 2, shadow.width / 2, 15));
    const cv::Mat withoutShadow = departs & ~peeled;
    const cv::Mat shadowFine = region(fine.size(), shadow);
    const int takenBack = cv::countNonZero(finerFieldSubject({shaded, small}, field, withoutShadow, 1.0) & shadowFine);
    ASSERT_GT(takenBack, shadow.area() / 4) << "the threshold alone takes the shadow's inner side back";
    EXPECT_LT(cv::countNonZero(finerFieldSubject({shaded, small}, field, withoutShadow, 1.0, {}, {}, departs & peeled) &
                               shadowFine),
              takenBack / 2);
}

TEST(FinerEdge, BesideAShadowADevicesOwnColoursEndWhereItsEdgeIs) {
    // A thin part nine pixels wide and its shadow beside it, the working size
    // having placed the edge a pixel and a half into the shadow: a part of
    // another hue or darker than any shadow ends where its colours do; one of
    // the wall's own shade keeps the working size's edge, its side and its
    // shadow being alike.
    const cv::Rect part(20, 8, 9, 30), shadow(29, 8, 8, 30);
    const cv::Mat coarse = region(cv::Size(32, 24), cv::Rect(10, 4, 6, 15));
    const cv::Mat shadows = region(cv::Size(32, 24), cv::Rect(16, 4, 3, 15));
    const auto finer = [&](cv::Scalar colour) {
        const cv::Mat fine = image(64, 48, lightWall, {{part, colour}, {shadow, cv::Scalar::all(196)}});
        cv::Mat small;
        cv::resize(fine, small, coarse.size(), 0, 0, cv::INTER_AREA);
        return finerFieldSubject({fine, small}, fittedField(small, 0.04), coarse, 1.0, {}, {}, shadows);
    };
    EXPECT_GT(overlap(finer(cv::Scalar(40, 70, 190)), region(cv::Size(64, 48), part)), 0.95) << "blue";
    EXPECT_GT(overlap(finer(cv::Scalar::all(40)), region(cv::Size(64, 48), part)), 0.95) << "dark";
    cv::Mat placed;
    cv::resize(coarse, placed, cv::Size(64, 48), 0, 0, cv::INTER_NEAREST);
    EXPECT_GT(overlap(finer(cv::Scalar::all(160)), placed), 0.95) << "grey";
}

TEST(FinerEdge, BesideItsShadowABlurredThinPartKeepsItsWholeWidth) {
    // A cable twelve pixels wide on a beige wall, its shadow beside it, blurred
    // by the optics, the working size having kept only its core: the pixels
    // along its edges are mixes of its colour and the shadow's or the wall's,
    // and those more cable than not are the cable, on both sides, whether it
    // is grey or vivid. Of the shadow, no more than the blur is taken.
    const cv::Scalar beige(222, 208, 178), shade(156, 145, 124);
    const cv::Rect part(40, 8, 12, 80), shadow(52, 8, 16, 80);
    const cv::Mat coarse = region(cv::Size(32, 24), cv::Rect(10, 2, 2, 20));
    const cv::Mat shadows = region(cv::Size(32, 24), cv::Rect(12, 2, 5, 20));
    const cv::Mat truth = region(cv::Size(128, 96), part);
    for (const cv::Scalar& colour : {cv::Scalar::all(125), cv::Scalar::all(40), cv::Scalar(40, 70, 190),
                                     cv::Scalar(200, 40, 30), cv::Scalar(50, 150, 60)}) {
        cv::Mat fine = image(128, 96, beige, {{part, colour}, {shadow, shade}});
        cv::GaussianBlur(fine, fine, cv::Size(0, 0), 1.5);
        cv::Mat small;
        cv::resize(fine, small, coarse.size(), 0, 0, cv::INTER_AREA);
        const cv::Mat found = finerFieldSubject({fine, small}, fittedField(small, 0.04), coarse, 1.0, {}, {}, shadows);
        EXPECT_LT(cv::countNonZero(truth & ~found), 0.03 * part.area()) << colour;
        EXPECT_LE(cv::countNonZero(found & region(found.size(), shadow)), 3 * shadow.height) << colour;
    }
}

TEST(FinerEdge, ACableWhoseColoursPassTheHueTestInSpecksStaysWhole) {
    // A grey plug on a grey wall, its cable leaving it beside the cable's
    // shadow; along the cable's edge a few dashes of another hue, as a neutral
    // device's colours on a muted wall pass the hue test in specks. The edge
    // they place holds only the dashes: the cable below them stays as the
    // working size placed it.
    const cv::Rect body(36, 4, 32, 20), cable(48, 24, 8, 68), shadow(56, 24, 14, 68);
    std::vector<std::pair<cv::Rect, cv::Scalar>> parts{
        {body, cv::Scalar::all(200)}, {cable, cv::Scalar::all(200)}, {shadow, cv::Scalar::all(170)}};
    for (const int y : {36, 44}) parts.push_back({cv::Rect(cable.x, y, 2, 4), cv::Scalar(40, 70, 190)});
    const cv::Mat fine = image(128, 96, lightWall, parts);
    cv::Mat small;
    cv::resize(fine, small, cv::Size(32, 24), 0, 0, cv::INTER_AREA);
    const cv::Mat coarse = region(small.size(), cv::Rect(9, 1, 8, 5)) | region(small.size(), cv::Rect(12, 6, 2, 17));
    const cv::Mat shadows = region(small.size(), cv::Rect(14, 6, 3, 17));
    const cv::Mat found = finerFieldSubject({fine, small}, fittedField(small, 0.04), coarse, 1.0, {}, {}, shadows);
    const cv::Mat below = region(found.size(), cv::Rect(cable.x, 60, cable.width, 32));
    EXPECT_GT(cv::countNonZero(found & below), 0.9 * cv::countNonZero(below));
}

TEST(EdgeBridging, JoinsBrokenEdgesAcrossGapsCornersAndSides) {
    const cv::Mat noBody = cv::Mat::zeros(60, 60, CV_8U);
    const auto bridged = [&](const std::vector<std::pair<cv::Point, cv::Point>>& lines, const cv::Mat& body) {
        cv::Mat edges = cv::Mat::zeros(60, 60, CV_8U);
        for (const auto& [a, b] : lines) cv::line(edges, a, b, cv::Scalar(255));
        bridgeGaps(edges, body, noBody, 4, 20, 30);
        return edges;
    };
    // One straight edge broken over 12 pixels, but not where the gap lies
    // across the subject's body: two edges lined up across it are not one.
    EXPECT_GT(bridged({{{5, 30}, {20, 30}}, {{33, 30}, {50, 30}}}, noBody).at<uchar>(30, 26), 0);
    EXPECT_EQ(bridged({{{5, 30}, {20, 30}}, {{33, 30}, {50, 30}}}, region(cv::Size(60, 60), cv::Rect(25, 26, 4, 8)))
                  .at<uchar>(30, 23),
              0);
    // A side broken down to a rounded corner, drawn twice (a rim and the body
    // behind it), whose inner edge already turns with the rounding where it
    // ends; not where that edge's end meets another (a print's line run up to
    // it): the outline goes on there, nothing is missing beyond it.
    const auto roundedCorner = [&](const std::vector<std::pair<cv::Point, cv::Point>>& more) {
        cv::Mat edges = cv::Mat::zeros(60, 60, CV_8U);
        cv::line(edges, {40, 5}, {40, 32}, cv::Scalar(255));
        for (const int radius : {10, 16}) {
            cv::ellipse(edges, {30, 40}, {radius, radius}, 0, 60, 90, cv::Scalar(255));
            cv::line(edges, {30, 40 + radius}, {5, 40 + radius}, cv::Scalar(255));
        }
        for (const auto& [a, b] : more) cv::line(edges, a, b, cv::Scalar(255));
        bridgeGaps(edges, noBody, noBody, 8, 20, 30);
        return cv::countNonZero(edges(cv::Rect(35, 38, 5, 6)));
    };
    EXPECT_GT(roundedCorner({}), 0);
    EXPECT_EQ(roundedCorner({{{31, 43}, {35, 46}}}), 0);
    // A corner lost: two edges that, run on, meet at (40, 40).
    EXPECT_GT(bridged({{{10, 40}, {30, 40}}, {{40, 10}, {40, 30}}}, noBody).at<uchar>(40, 40), 0);
    // ...but not across the subject's body...
    const cv::Mat body = region(cv::Size(60, 60), cv::Rect(33, 33, 10, 10));
    EXPECT_EQ(bridged({{{10, 40}, {30, 40}}, {{40, 10}, {40, 30}}}, body).at<uchar>(40, 40), 0);
    // ...nor where the two edges bend into the subject's hull, as two parts
    // meeting do.
    cv::Mat inward = cv::Mat::zeros(60, 60, CV_8U);
    for (const auto& [a, b] : std::vector<std::pair<cv::Point, cv::Point>>{{{10, 40}, {30, 40}}, {{40, 10}, {40, 30}}})
        cv::line(inward, a, b, cv::Scalar(255));
    bridgeGaps(inward, noBody, region(cv::Size(60, 60), cv::Rect(20, 20, 40, 40)), 4, 20, 30);
    EXPECT_EQ(inward.at<uchar>(40, 40), 0);
    // A side lost whole between two edges running down side by side, 24 apart.
    const cv::Mat side = bridged({{{18, 5}, {18, 40}}, {{42, 5}, {42, 40}}}, noBody);
    EXPECT_GT(side.at<uchar>(40, 30), 0);
    // The same two edges run up to within a pixel of a third, as a print's or
    // a part's lines run up to the outline: sealing joins their ends there, and
    // no side is drawn between them; their lower ends still close a side.
    const cv::Mat ledge = bridged({{{5, 10}, {55, 10}}, {{18, 12}, {18, 40}}, {{42, 12}, {42, 40}}}, noBody);
    EXPECT_EQ(ledge.at<uchar>(12, 30), 0);
    EXPECT_GT(ledge.at<uchar>(40, 30), 0);
    // The loose ends of a texture's edges are left as they are.
    std::vector<std::pair<cv::Point, cv::Point>> dashes;
    for (int y = 2; y < 58; y += 3)
        for (int x = 2; x < 58; x += 4) dashes.push_back({{x, y}, {x + 1, y}});
    cv::Mat texture = cv::Mat::zeros(60, 60, CV_8U);
    for (const auto& [a, b] : dashes) cv::line(texture, a, b, cv::Scalar(255));
    const cv::Mat before = texture.clone();
    bridgeGaps(texture, noBody, noBody, 4, 20, 30);
    EXPECT_EQ(cv::countNonZero(texture != before), 0);
}

TEST(SoftShade, AShadowBesideTheOutlineIsDroppedAndASideOfItsOwnKept) {
    // The outline's reach on the left; beside it a piece in the wall's grey,
    // darker, along no edge (a soft shadow), or in a colour of its own (a side).
    const cv::Size size(60, 40);
    const cv::Mat reach = region(size, cv::Rect(5, 5, 25, 30));
    const cv::Rect piece(30, 8, 10, 24);
    const cv::Mat rest = region(size, piece);
    const cv::Mat subject = reach | rest;
    const cv::Mat noEdges = cv::Mat::zeros(size, CV_8U);
    const cv::Mat shade = image(60, 40, cv::Scalar::all(220), {{piece, cv::Scalar::all(190)}});
    EXPECT_EQ(cv::countNonZero(withoutSoftShade(shade, rest, subject, noEdges, reach)), 0);
    const cv::Mat side = image(60, 40, cv::Scalar::all(220), {{piece, cv::Scalar(120, 150, 190)}});
    EXPECT_EQ(cv::countNonZero(withoutSoftShade(side, rest, subject, noEdges, reach)), piece.area());
    // A piece whose rim runs along the photo's edges is a side, whatever its colour.
    cv::Mat edges = cv::Mat::zeros(size, CV_8U);
    cv::rectangle(edges, cv::Rect(piece.x - 1, piece.y - 1, piece.width + 2, piece.height + 2), cv::Scalar(255));
    EXPECT_EQ(cv::countNonZero(withoutSoftShade(shade, rest, subject, edges, reach)), piece.area());
}

TEST(SoftShade, AShadowFallenIntoABendOfTheOutlineIsDroppedAndAFaceThereKept) {
    // The outline's reach is a U open at the bottom; within it a piece in the
    // wall's grey, darker: a shadow cast into the bend, fading into the wall
    // towards its open side, or a face there, as dark at its edge as within.
    const cv::Size size(100, 80);
    const cv::Mat reach = region(size, cv::Rect(20, 10, 60, 12)) | region(size, cv::Rect(20, 22, 12, 40)) |
                          region(size, cv::Rect(68, 22, 12, 40));
    const cv::Rect piece(32, 22, 36, 30);
    const cv::Mat rest = region(size, piece);
    const cv::Mat subject = reach | rest;
    const cv::Mat noEdges = cv::Mat::zeros(size, CV_8U);
    cv::Mat shadow = image(100, 80, cv::Scalar::all(200));
    for (int y = piece.y; y < piece.br().y; ++y)
        shadow(cv::Rect(piece.x, y, piece.width, 1))
            .setTo(cv::Scalar::all(200 - 60 * (piece.br().y - y) / piece.height));
    EXPECT_EQ(cv::countNonZero(withoutSoftShade(shadow, rest, subject, noEdges, reach)), 0);
    const cv::Mat face = image(100, 80, cv::Scalar::all(200), {{piece, cv::Scalar::all(160)}});
    EXPECT_EQ(cv::countNonZero(withoutSoftShade(face, rest, subject, noEdges, reach)), piece.area());
}

TEST(SoftShade, TheWallBetweenADevicesPartsGoesInShadeAndTheirOwnColourStays) {
    // A device in a U, open at the bottom, wraps a piece flat to its edges: the
    // wall's colour in less light between grey parts goes, whatever the wall's
    // hue; the same piece between parts of the wall's own shade, or a shade of
    // the device's grey, may be the device and stays.
    const cv::Size size(100, 80);
    const cv::Rect top(20, 10, 60, 12), left(20, 22, 12, 40), right(68, 22, 12, 40);
    const cv::Mat reach = region(size, top) | region(size, left) | region(size, right);
    const cv::Rect piece(32, 22, 36, 30);
    const cv::Mat rest = region(size, piece);
    const cv::Mat subject = reach | rest;
    const cv::Mat noEdges = cv::Mat::zeros(size, CV_8U);
    const auto kept = [&](const cv::Scalar& wall, const cv::Scalar& device, const cv::Scalar& between) {
        const cv::Mat photo = image(100, 80, wall, {{top, device}, {left, device}, {right, device}, {piece, between}});
        return cv::countNonZero(withoutSoftShade(photo, rest, subject, noEdges, reach));
    };
    const cv::Scalar grey = cv::Scalar::all(128);
    for (const cv::Scalar& wall : {cv::Scalar(160, 178, 148), cv::Scalar(205, 195, 170), cv::Scalar(150, 170, 200)})
        EXPECT_EQ(kept(wall, grey, wall * 0.7), 0) << wall;
    const cv::Scalar sage(160, 178, 148);
    EXPECT_EQ(kept(sage, sage * 0.85, sage * 0.7), piece.area());
    EXPECT_EQ(kept(cv::Scalar::all(220), grey, cv::Scalar::all(150)), piece.area());
    EXPECT_EQ(kept(sage, grey, grey * 0.8), piece.area());
}

TEST(HueSide, ASideOfAnotherHueBesideTheOutlineIsFoundAndAShadowIsNot) {
    // A grey face on a blue wall, and just right of its outline a strip of a
    // hue no blend of the two makes, or the wall's own shade.
    const cv::Size size(60, 40);
    const cv::Rect face(10, 8, 30, 24);
    const cv::Mat outline = region(size, face);
    const cv::Rect strip(40, 8, 2, 24);
    const cv::Mat side =
        image(60, 40, cv::Scalar(60, 90, 200), {{face, cv::Scalar::all(200)}, {strip, cv::Scalar(170, 160, 150)}});
    const cv::Mat found = sideOfAnotherHue(side, outline);
    EXPECT_GT(cv::countNonZero(found(strip)), strip.area() / 2);
    EXPECT_EQ(cv::countNonZero(found) - cv::countNonZero(found(strip)), 0);
    const cv::Mat shadow =
        image(60, 40, cv::Scalar(60, 90, 200), {{face, cv::Scalar::all(200)}, {strip, cv::Scalar(42, 63, 140)}});
    EXPECT_EQ(cv::countNonZero(sideOfAnotherHue(shadow, outline)), 0);
}

TEST(ClosedOutline, GrowsAFaintSubjectToTheOutlineItsEdgesClose) {
    // A light device a few levels off a light wall, with a darker rim: the
    // field found only part of it, the outline holds it all.
    const cv::Rect device(14, 10, 36, 28);
    cv::Mat rgb = image(64, 48, cv::Scalar::all(236), {{device, cv::Scalar::all(229)}});
    cv::rectangle(rgb, device, cv::Scalar::all(200));
    const cv::Mat part = region(rgb.size(), cv::Rect(16, 12, 18, 24));
    const auto grown = closedOutlineAround(workingOf(rgb), part);
    ASSERT_TRUE(grown);
    // The whole device, and the edge's outer pixel.
    EXPECT_EQ(cv::countNonZero((*grown)(device)), device.area());
    EXPECT_GT(overlap(*grown, region(rgb.size(), device)), 0.85);

    // Without edges around it there is no outline, and the subject stays as it is.
    const cv::Mat plain = image(64, 48, cv::Scalar::all(236), {{device, cv::Scalar::all(229)}});
    EXPECT_FALSE(closedOutlineAround(workingOf(plain), part));
    EXPECT_EQ(cv::countNonZero(withinClosedOutline(workingOf(plain), part) != part), 0);
}

TEST(ClosedOutline, AShadowsFaintFringeStaysOffSaveAlongTheDevicesEdge) {
    // A red device, and beside it wall closed in by its shadow's crisp edge:
    // the outline holds both. The shadow's fringe taken off it stays off but
    // for a pixel or two along the device, where its edge blends.
    const cv::Rect device(14, 10, 16, 28), closedIn(30, 10, 20, 28);
    cv::Mat rgb = image(64, 48, cv::Scalar::all(236), {});
    cv::rectangle(rgb, cv::Rect(14, 10, 36, 28), cv::Scalar::all(170));
    rgb(device).setTo(cv::Scalar(200, 30, 35));
    const cv::Mat subject = region(rgb.size(), device);
    const auto unaware = closedOutlineAround(workingOf(rgb), subject);
    ASSERT_TRUE(unaware);
    EXPECT_GT(cv::countNonZero((*unaware)(closedIn)), closedIn.area() / 2);
    CastShadows cast{cv::Mat::zeros(rgb.size(), CV_8U), region(rgb.size(), closedIn)};
    const auto grown = closedOutlineAround(workingOf(rgb), subject, {}, {}, cast);
    ASSERT_TRUE(grown);
    EXPECT_GE(cv::countNonZero((*grown)(device)), 0.98 * device.area());
    EXPECT_EQ(cv::countNonZero((*grown)(cv::Rect(34, 10, 16, 28))), 0);
}

TEST(ClosedOutline, WhatLiesBetweenADeviceAndItsCrispShadowGoesWithTheShadow) {
    // A device, then the lighter edge of its crisp shadow, `width` wide, then
    // the shadow, whose sharp outer edge closes the outline around all three.
    // What lies between goes with the shadow beside a device no shadow could
    // be: red, or darker than any shadow. A strand no wider than a shadow
    // leaves along a device's edge goes beside any device darker than the
    // shadow. A broader piece beside a grey darker than the shadow, or
    // anything beside a face of the wall's shade lighter than the shadow, may
    // be the device's and stays.
    struct Case {
        cv::Scalar colour;
        int width;
        bool goes;
    };
    for (const Case& scene : {Case{cv::Scalar(200, 30, 35), 12, true}, Case{cv::Scalar::all(60), 12, true},
                              Case{cv::Scalar::all(120), 5, true}, Case{cv::Scalar::all(120), 12, false},
                              Case{cv::Scalar::all(226), 12, false}}) {
        const cv::Rect device(20, 14, 16, 40), between(36, 14, scene.width, 40);
        const cv::Rect shadow(between.br().x, 14, 16, 40), beyondTheSubject(38, 14, scene.width - 2, 40);
        const cv::Mat rgb =
            image(96, 72, cv::Scalar::all(236),
                  {{device, scene.colour}, {between, cv::Scalar::all(205)}, {shadow, cv::Scalar::all(170)}});
        const CastShadows cast{region(rgb.size(), shadow), cv::Mat::zeros(rgb.size(), CV_8U)};
        const auto grown = closedOutlineAround(workingOf(rgb), region(rgb.size(), device), {}, {}, cast);
        ASSERT_TRUE(grown) << scene.colour << scene.width;
        EXPECT_GE(cv::countNonZero((*grown)(device)), 0.98 * device.area()) << scene.colour << scene.width;
        EXPECT_EQ(cv::countNonZero((*grown)(shadow)), 0) << scene.colour << scene.width;
        EXPECT_EQ(cv::countNonZero((*grown)(beyondTheSubject)), scene.goes ? 0 : beyondTheSubject.area())
            << scene.colour << scene.width;
    }
}

TEST(ClosedOutline, WhereItClosesAroundTheShadowTheSubjectsEdgeHoldsBesideADeviceOfAnotherHue) {
    // A device, the blend of its edge with its crisp shadow two pixels wide,
    // then the shadow: the outline closes around all three, the subject is the
    // device alone. Beside a red device the blend is no edge of the outline's
    // and goes with the shadow; beside a grey one of the shadow's hue it
    // may be the device's own edge, and stays.
    for (const auto& [colour, goes] :
         {std::pair{cv::Scalar(200, 30, 35), true}, std::pair{cv::Scalar::all(110), false}}) {
        const cv::Rect device(20, 14, 16, 40), blend(36, 14, 2, 40), shadow(38, 14, 16, 40);
        const cv::Mat rgb =
            image(96, 72, cv::Scalar::all(236),
                  {{device, colour}, {blend, (colour + cv::Scalar::all(170)) / 2}, {shadow, cv::Scalar::all(170)}});
        const CastShadows cast{region(rgb.size(), shadow), cv::Mat::zeros(rgb.size(), CV_8U)};
        const auto grown = closedOutlineAround(workingOf(rgb), region(rgb.size(), device), {}, {}, cast);
        ASSERT_TRUE(grown) << colour;
        EXPECT_GE(cv::countNonZero((*grown)(device)), 0.98 * device.area()) << colour;
        EXPECT_EQ(cv::countNonZero((*grown)(shadow)), 0) << colour;
        const cv::Rect inner(blend.x, blend.y + 2, blend.width, blend.height - 4);
        EXPECT_EQ(cv::countNonZero((*grown)(inner)), goes ? 0 : inner.area()) << colour;
    }
}

TEST(ClosedOutline, AFlashsCrispShadowUnderAPartComesOffThoughTheSubjectHeldIt) {
    // An orange device and, under it and beside it, its shadow six pixels
    // deep, crisp as a flash casts it: the subject holds both, and so does
    // the outline. With a grey trim along its right side and its foot, the
    // trim stays: a grey is no shade of a beige wall.
    const cv::Rect body(24, 18, 48, 36), shadow(30, 54, 48, 6), beside(72, 24, 6, 30);
    const cv::Rect side(66, 18, 6, 36), foot(24, 48, 48, 6);
    const cv::Scalar wall(222, 208, 178), orange(225, 110, 40), grey = cv::Scalar::all(120);
    for (const bool trimmed : {false, true}) {
        cv::Mat rgb = image(112, 80, wall, {{body, orange}, {shadow, wall * 0.6}, {beside, wall * 0.6}});
        if (trimmed) {
            rgb(side).setTo(grey);
            rgb(foot).setTo(grey);
        }
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 1.0);
        const auto grown =
            closedOutlineAround(workingOf(rgb), region(rgb.size(), body | shadow) | region(rgb.size(), beside));
        ASSERT_TRUE(grown) << trimmed;
        // All of it but a line along its edge, where the blur blends it with
        // the wall.
        EXPECT_GE(cv::countNonZero((*grown)(body)), body.area() - body.width - body.height) << trimmed;
        EXPECT_LE(cv::countNonZero((*grown)(shadow)), shadow.width) << trimmed;
        EXPECT_LE(cv::countNonZero((*grown)(beside)), beside.height) << trimmed;
    }
}

TEST(ClosedOutline, ACableRunningOutOfThePhotoStaysHoweverThin) {
    // A device with sharp edges, and its cable, faint on the wall, running out
    // past the photo's right edge: the outline closes around the device and
    // never around the cable, whose strand the subject holds up to the edge.
    for (const int width : {2, 3, 5}) {
        const cv::Rect device(24, 18, 36, 32), cable(60, 32, 68, width);
        const cv::Mat rgb =
            image(128, 72, cv::Scalar::all(236), {{device, cv::Scalar(60, 90, 200)}, {cable, cv::Scalar::all(228)}});
        const cv::Mat given = region(rgb.size(), device) | region(rgb.size(), cable);
        const cv::Mat grown = withinClosedOutline(workingOf(rgb), given);
        EXPECT_GE(cv::countNonZero(grown(device)), 0.98 * device.area()) << width;
        EXPECT_GE(cv::countNonZero(grown(cable)), 0.9 * cable.area()) << width;
    }
}

TEST(ClosedOutline, WhereTheSubjectRunsOutOfThePhotoThePhotosEdgeClosesItsOutline) {
    // A device and its green cable, banded just before it leaves the photo on
    // the right: the band closes the outline around the cable, and the stub
    // past it, closed by the photo's edge alone, is the cable's too, however
    // short.
    for (const int stub : {3, 6, 10}) {
        const cv::Rect device(24, 18, 36, 32), cable(60, 30, 68, 6);
        const cv::Rect band(128 - stub - 2, 30, 2, 6), end(128 - stub, 30, stub, 6);
        const cv::Mat rgb = image(
            128, 72, cv::Scalar::all(236),
            {{device, cv::Scalar(60, 90, 200)}, {cable, cv::Scalar(40, 150, 60)}, {band, cv::Scalar(20, 60, 25)}});
        // The subject ran onto the wall below the device, past its outline.
        const cv::Rect wall(24, 52, 36, 8);
        const cv::Mat given = region(rgb.size(), device) | region(rgb.size(), cable) | region(rgb.size(), wall);
        const auto grown = closedOutlineAround(workingOf(rgb), given);
        ASSERT_TRUE(grown) << stub;
        EXPECT_GE(cv::countNonZero((*grown)(device)), 0.98 * device.area()) << stub;
        EXPECT_EQ(cv::countNonZero((*grown)(end)), end.area()) << stub;
        EXPECT_LT(cv::countNonZero((*grown)(wall)), wall.width * 3) << stub;
    }
}

TEST(ClosedOutline, TakesOffTheSoftShadeBesideTheOutlineButMoreThanStaysOnlyOffAShadow) {
    // A light device with a darker rim on a 236 wall, and on its left a soft
    // shadow reaching `reach` pixels out, 10 levels deep where it meets it. The
    // subject holds the shadow and the device's left edge only.
    const cv::Rect device(90, 20, 28, 28);
    const auto shaded = [&](int reach) {
        const cv::Rect caster(device.x - reach, device.y + reach / 2, device.width, device.height - reach);
        cv::Mat rgb(72, 128, CV_8UC3);
        for (int y = 0; y < rgb.rows; ++y)
            for (int x = 0; x < rgb.cols; ++x) {
                const double dx = std::max({caster.x - x, x - (caster.x + caster.width - 1), 0});
                const double dy = std::max({caster.y - y, y - (caster.y + caster.height - 1), 0});
                const double depth = std::max(0.0, 1.0 - std::hypot(dx, dy) / (reach / 2.0));
                rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(236 - 10 * depth));
            }
        rgb(device).setTo(cv::Scalar::all(229));
        cv::rectangle(rgb, device, cv::Scalar::all(200));
        cv::Mat subject = cv::Mat::zeros(rgb.size(), CV_8U);
        for (int y = 0; y < rgb.rows; ++y)
            for (int x = 0; x < device.x; ++x) subject.at<uchar>(y, x) = rgb.at<cv::Vec3b>(y, x)[0] <= 234 ? 255 : 0;
        subject(cv::Rect(device.x, device.y, 4, device.height)).setTo(255);
        return std::pair{rgb, subject};
    };
    // A shadow narrower than the device goes, and the device is taken whole.
    const auto [narrow, beside] = shaded(12);
    const auto grown = closedOutlineAround(workingOf(narrow), beside);
    ASSERT_TRUE(grown);
    EXPECT_GT(overlap(*grown, region(narrow.size(), device)), 0.85);
    // One that would take off more than stays was the device, lit as the wall:
    // the outline is no device's, and the subject stays as it is.
    const auto [wide, around] = shaded(60);
    EXPECT_FALSE(closedOutlineAround(workingOf(wide), around));
    // Unless the subject is known to be nearly all the wall's shade: then it is
    // a shadow larger than its device, as a lamp's or a fan's standing off the
    // wall casts.
    const auto found = closedOutlineAround(workingOf(wide), around, {}, {}, {}, SubjectStanding::mostlyShade);
    ASSERT_TRUE(found);
    EXPECT_GT(overlap(*found, region(wide.size(), device)), 0.85);
}

// Framed close, a light device with a darker rim on a 236 wall, and on its
// left a soft shadow 30 levels deep, blurred over `blur` pixels, running out of
// the photo: the photo and its grey.
std::pair<cv::Mat, cv::Mat> besideAShadowRunningOut(cv::Size size, const cv::Rect& device, int shortOfDevice,
                                                    double blur) {
    cv::Mat darkness = cv::Mat::zeros(size, CV_32F);
    darkness(cv::Rect(0, device.y + 8, device.x + 4, device.height - 4 - shortOfDevice)).setTo(30);
    cv::GaussianBlur(darkness, darkness, cv::Size(0, 0), blur, blur, cv::BORDER_REPLICATE);
    cv::Mat grey, rgb;
    cv::Mat(236 - darkness).convertTo(grey, CV_8U);
    cv::cvtColor(grey, rgb, cv::COLOR_GRAY2RGB);
    rgb(device).setTo(cv::Scalar::all(229));
    cv::rectangle(rgb, device, cv::Scalar::all(200));
    return {rgb, grey};
}

TEST(ClosedOutline, ASoftShadowRunningOutOfThePhotoGoesLikeAnyOther) {
    // No cable leaving the frame, but the wall's soft shade fading into the
    // wall.
    const cv::Rect device(36, 10, 48, 48);
    const auto [rgb, grey] = besideAShadowRunningOut({128, 72}, device, 0, 4);
    cv::Mat subject = grey <= 232;
    subject(device).setTo(0);
    subject(cv::Rect(device.x, device.y, 4, device.height)).setTo(255);
    const auto grown = closedOutlineAround(workingOf(rgb), subject);
    ASSERT_TRUE(grown);
    EXPECT_GT(overlap(*grown, region(rgb.size(), device)), 0.85);
}

TEST(ClosedOutline, ASoftShadowRunningOnFromASureOneGoesThoughItsFadeIsLeftBehind) {
    // A broad shadow: the peel took its fading rim off as surely a shadow, and
    // the subject holds the rest, deep up to its edge, with no fade left in it
    // to read.
    const cv::Rect device(64, 16, 64, 64);
    const auto [rgb, grey] = besideAShadowRunningOut({160, 96}, device, 12, 10);
    cv::Mat subject = grey <= 218, sure = (grey <= 232) & ~subject;
    subject(device).setTo(0);
    subject(cv::Rect(device.x, device.y, 4, device.height)).setTo(255);
    sure(cv::Rect(device.x, 0, rgb.cols - device.x, rgb.rows)).setTo(0);
    const auto grown = closedOutlineAround(workingOf(rgb), subject, {}, {}, CastShadows{sure, {}});
    ASSERT_TRUE(grown);
    EXPECT_GT(overlap(*grown, region(rgb.size(), device)), 0.85);
}

TEST(ClosedOutline, WithinASubjectRefusedOrAllOfTheWallsShadeTheOutlineIsTheDeviceHoweverSmallAPartOfIt) {
    // A light device with a darker rim, in a broad dip of the wall's light
    // the field could not follow: the subject is the dip with the device in it,
    // its edge with the wall too faint to be a device's.
    const cv::Rect device(52, 26, 24, 20);
    cv::Mat rgb(72, 128, CV_8UC3);
    for (int y = 0; y < rgb.rows; ++y)
        for (int x = 0; x < rgb.cols; ++x) {
            const double r = std::hypot((x - 64) / 48.0, (y - 36) / 30.0);
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(240 - 6 * std::max(0.0, 1 - r * r)));
        }
    rgb(device).setTo(cv::Scalar::all(226));
    cv::rectangle(rgb, device, cv::Scalar::all(200));
    cv::Mat subject = cv::Mat::zeros(rgb.size(), CV_8U);
    cv::ellipse(subject, cv::Point(64, 36), cv::Size(40, 25), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    // Around a subject it accepted, an outline holding a small part of it
    // would lose the rest: none.
    EXPECT_FALSE(closedOutlineAround(workingOf(rgb), subject));
    const auto found = closedOutlineAround(workingOf(rgb), subject, {}, {}, {}, SubjectStanding::refused);
    ASSERT_TRUE(found);
    // The whole device, and no more than the edge's outer pixel.
    EXPECT_EQ(cv::countNonZero((*found)(device)), device.area());
    EXPECT_EQ(cv::countNonZero(*found) - cv::countNonZero((*found)(cv::Rect(51, 25, 26, 22))), 0);
    // The same where the subject, accepted, is nearly all the wall's shade: a
    // device of that shade would have an outline all round it, so the rest is
    // a shadow larger than the device, as a thin lamp's is.
    const auto shaded = closedOutlineAround(workingOf(rgb), subject, {}, {}, {}, SubjectStanding::mostlyShade);
    ASSERT_TRUE(shaded);
    EXPECT_EQ(cv::countNonZero(*shaded != *found), 0);
    // However much of such a subject the outline holds: here more than half.
    cv::Mat hugging = cv::Mat::zeros(rgb.size(), CV_8U);
    cv::ellipse(hugging, cv::Point(64, 36), cv::Size(17, 15), 0, 0, 360, cv::Scalar(255), cv::FILLED);
    const auto most = closedOutlineAround(workingOf(rgb), hugging, {}, {}, {}, SubjectStanding::mostlyShade);
    ASSERT_TRUE(most);
    EXPECT_EQ(cv::countNonZero(*most != *found), 0);
}

TEST(PlausibilityGate, JudgesASegmentationByWhatTellsADeviceFromAWall) {
    const cv::Size size(40, 30);
    const cv::Rect device(12, 9, 16, 12);
    const cv::Mat photo = image(40, 30, lightWall, {{device, cv::Scalar(90, 100, 110)}});
    const cv::Mat deviceRegion = region(size, device);
    struct Case {
        const char* what;
        cv::Mat image, raw, subject;
        bool plausible;
    };
    cv::Mat scattered = deviceRegion.clone();
    scattered(cv::Rect(0, 25, 40, 5)).setTo(255);
    scattered(cv::Rect(0, 0, 40, 5)).setTo(255);
    // At the working size, an L bracket a quarter of the photo high, its arms
    // five pixels wide: under a hundredth of the photo.
    const cv::Rect upright(140, 80, 5, 70), foot(140, 145, 60, 5), speck(150, 110, 10, 10);
    const cv::Mat thin = region({320, 240}, upright) | region({320, 240}, foot);
    const Case cases[] = {
        {"a device before its wall", photo, deviceRegion, deviceRegion, true},
        {"a thin device with the room around it",
         image(320, 240, lightWall, {{upright, cv::Scalar(90, 100, 110)}, {foot, cv::Scalar(90, 100, 110)}}), thin,
         thin, true},
        {"a speck", image(320, 240, lightWall, {{speck, cv::Scalar(90, 100, 110)}}), region({320, 240}, speck),
         region({320, 240}, speck), false},
        {"a band across the photo", image(40, 30, lightWall, {{cv::Rect(0, 5, 40, 20), cv::Scalar::all(90)}}),
         region(size, cv::Rect(0, 5, 40, 20)), region(size, cv::Rect(0, 5, 40, 20)), false},
        {"three borders held", image(40, 30, lightWall, {{cv::Rect(0, 0, 40, 20), cv::Scalar::all(90)}}),
         region(size, cv::Rect(0, 0, 40, 20)), region(size, cv::Rect(0, 0, 40, 20)), false},
        {"the wall's own colour", image(40, 30, lightWall), deviceRegion, deviceRegion, false},
        {"scattered pieces", photo, scattered, deviceRegion, false},
    };
    for (const Case& c : cases) EXPECT_EQ(plausibleSubject(c.image, c.raw, c.subject), c.plausible) << c.what;
}

TEST(PlausibilityGate, ASoftShadowBesideADeviceIsNoTextureButAGrainIs) {
    // A light plug on a white wall, its long thin cable's soft shadow a dark
    // line just below it, across the ring where the wall is read along most
    // of the outline: the device stands out. The same device on a wall of
    // fine grain as strong as the shadow is deep does not.
    const cv::Size size(240, 180);
    const cv::Rect body(30, 40, 40, 50), cable(70, 60, 150, 5);
    cv::Mat shaded(size, CV_8UC3), grained(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double below = y - cable.br().y - 2;
            const double shadow = x >= cable.x && x < cable.br().x ? 40 * std::exp(-below * below / 8) : 0;
            shaded.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<std::uint8_t>(242 - shadow));
            grained.at<cv::Vec3b>(y, x) = cv::Vec3b::all(static_cast<std::uint8_t>(x % 4 < 2 ? 205 : 242));
        }
    const cv::Mat subject = region(size, body) | region(size, cable);
    shaded.setTo(cv::Scalar::all(230), subject);
    grained.setTo(cv::Scalar::all(230), subject);
    EXPECT_TRUE(plausibleSubject(shaded, subject, subject));
    EXPECT_FALSE(plausibleSubject(grained, subject, subject));
}

TEST(RefinedMap, BringsTheSubjectBackToThePhotosSizeWithSoftEdges) {
    const cv::Mat fine = image(40, 30, lightWall, {{cv::Rect(10, 8, 20, 14), cv::Scalar::all(60)}});
    cv::Mat small;
    cv::resize(fine, small, cv::Size(20, 15), 0, 0, cv::INTER_AREA);
    const ProbabilityMap map = refinedMap({fine, small}, region(small.size(), cv::Rect(5, 4, 10, 7)), 80, 60);
    ASSERT_EQ(map.width, 80);
    ASSERT_EQ(map.height, 60);
    ASSERT_EQ(map.format, ProbabilityMap::Format::byte);
    const auto at = [&](int x, int y) { return map.bytes[static_cast<std::size_t>(y) * map.bytesPerRow + x]; };
    EXPECT_EQ(at(40, 30), 255);
    EXPECT_EQ(at(5, 5), 0);
    EXPECT_EQ(at(75, 55), 0);
    // The edge at x = 20 of the photo's 80, where the device begins.
    EXPECT_LT(at(17, 30), 128);
    EXPECT_GE(at(23, 30), 128);
}

TEST(OutlineWeighing, AnEdgePixelGetsTheShareOfTheStepItHasMade) {
    // A device of 100 on a wall of 240 whose left edge is a column half way,
    // and a cable a pixel thin leading from it.
    cv::Mat rgb = image(40, 30, cv::Scalar::all(240),
                        {{cv::Rect(11, 8, 18, 14), cv::Scalar::all(100)},
                         {cv::Rect(10, 8, 1, 14), cv::Scalar::all(170)},
                         {cv::Rect(29, 14, 8, 1), cv::Scalar::all(100)}});
    const Photo photo = photoOf(rgb);
    SubjectMask mask = SubjectExtraction::extractByBackground(photo, 12);
    ASSERT_EQ(mask.coverageAt(10, 15), 255);
    weighOutline(photo, {240, 240, 240}, mask.coverage);
    EXPECT_NEAR(mask.coverageAt(10, 15), 127, 1);
    EXPECT_EQ(mask.coverageAt(20, 15), 255);
    EXPECT_EQ(mask.coverageAt(35, 14), 255) << "the cable";
}

TEST(SubjectExtraction, APaleDeviceIsFoundBesideTheLargerShadowItCasts) {
    // A pale grey lamp on a white wall departs less from it than the soft
    // shadow it casts, which is larger: the shadow is passed over, and the
    // lamp, its head and its thin stand, is the subject.
    const cv::Size size(320, 240);
    cv::Mat lamp = cv::Mat::zeros(size, CV_8U);
    lamp(cv::Rect(120, 60, 40, 16)).setTo(255);
    lamp(cv::Rect(136, 76, 8, 90)).setTo(255);
    cv::Mat shadow = cv::Mat::zeros(size, CV_8U), shade;
    cv::Mat(lamp(cv::Rect(0, 0, 250, 210))).copyTo(shadow(cv::Rect(70, 30, 250, 210)));
    shadow.convertTo(shade, CV_32F, 1.0 / 255.0);
    cv::GaussianBlur(shade, shade, cv::Size(0, 0), 6);
    cv::Mat noise(size, CV_32F);
    cv::RNG(7).fill(noise, cv::RNG::NORMAL, 0, 1.2);
    cv::Mat rgb(size, CV_8UC3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const double wall = (232 - 0.03 * y) * (1 - 0.35 * shade.at<float>(y, x));
            const double level = (lamp.at<uchar>(y, x) ? 212 : wall) + noise.at<float>(y, x);
            rgb.at<cv::Vec3b>(y, x) = cv::Vec3b::all(cv::saturate_cast<uchar>(level));
        }
    cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
    for (const Segmentation way : {Segmentation::grabCut, Segmentation::none}) {
        EXPECT_GT(overlap(insideOf(run(photoOf(rgb), CutOutOptions{}, way)), lamp), 0.85);
    }
}

TEST(SubjectExtraction, ADeviceOfItsOwnColoursIsFoundBesideTheLargerShadowItCastsApart) {
    // A lamp standing well off the wall casts its soft shadow apart from it,
    // larger than itself. The lamp is of the wall's hue but deeper, or of
    // another hue: the shadow is passed over, whatever the peel leaves of it.
    const cv::Size size(320, 240);
    cv::Mat lamp = cv::Mat::zeros(size, CV_8U);
    cv::circle(lamp, {140, 70}, 18, cv::Scalar(255), cv::FILLED);
    cv::line(lamp, {140, 80}, {110, 170}, cv::Scalar(255), 7);
    lamp(cv::Rect(85, 168, 50, 10)).setTo(255);
    // The foot, nearer the wall, casts a crisper and deeper shadow than the
    // head: the peel stops at its step and leaves some of it.
    cv::Mat shadow = cv::Mat::zeros(size, CV_8U), shade, footShade;
    cv::resize(lamp(cv::Rect(60, 40, 120, 150)), shadow(cv::Rect(130, 62, 156, 175)), {156, 175});
    cv::Mat foot = shadow.clone();
    foot(cv::Rect(0, 0, size.width, 205)).setTo(0);
    shadow.setTo(0, foot);
    shadow.convertTo(shade, CV_32F, 0.4 / 255.0);
    foot.convertTo(footShade, CV_32F, 0.6 / 255.0);
    cv::GaussianBlur(shade, shade, cv::Size(0, 0), 5);
    cv::GaussianBlur(footShade, footShade, cv::Size(0, 0), 1);
    shade = cv::max(shade, footShade);
    cv::Mat noise(size, CV_32F);
    cv::RNG(11).fill(noise, cv::RNG::NORMAL, 0, 1.5);
    const std::pair<cv::Vec3d, cv::Vec3d> scenes[] = {
        {{60, 150, 70}, {175, 215, 185}},  // green on pale green
        {{40, 60, 170}, {190, 200, 230}},  // blue on pale blue
        {{200, 50, 40}, {230, 230, 226}},  // red on white
    };
    for (const auto& [device, wall] : scenes) {
        cv::Mat rgb(size, CV_8UC3);
        for (int y = 0; y < size.height; ++y)
            for (int x = 0; x < size.width; ++x) {
                const double light = 1 - 0.0004 * y, dark = 1 - shade.at<float>(y, x);
                const cv::Vec3d colour = lamp.at<uchar>(y, x) ? device : wall * dark;
                for (int c = 0; c < 3; ++c)
                    rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(colour[c] * light + noise.at<float>(y, x));
            }
        cv::GaussianBlur(rgb, rgb, cv::Size(0, 0), 0.8);
        for (const Segmentation way : {Segmentation::grabCut, Segmentation::none}) {
            EXPECT_GT(overlap(insideOf(run(photoOf(rgb), CutOutOptions{}, way)), lamp), 0.75)
                << device << " on " << wall;
        }
    }
}

TEST(SubjectExtraction, TracesEachStageAndWhichWayGaveTheMask) {
    const Photo photo = photoOf(image(64, 48, lightWall, {{cv::Rect(20, 14, 24, 20), cv::Scalar(70, 80, 90)}}));
    {
        Trace trace(true);
        (void)SubjectExtraction::extract(photo, NoSegmenter{}, trace.sink());
        EXPECT_NE(trace.text.find("masque : rien du segmenteur"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("  mur : "), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("  contrôle : accepté"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("photo de produit"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("masque : donné par le fond"), std::string::npos) << trace.text;
    }
    {
        cv::Mat graded = image(64, 48, lightWall, {{cv::Rect(20, 14, 24, 20), cv::Scalar(70, 80, 90)}});
        for (int x = 0; x < 64; ++x) graded.col(x) -= cv::Scalar::all(x / 3);
        Trace trace(true);
        (void)SubjectExtraction::extract(photoOf(graded), GrabCutSegmenter{}, trace.sink());
        EXPECT_NE(trace.text.find("  voie du champ"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("  GrabCut semé"), std::string::npos) << trace.text;
        EXPECT_NE(trace.text.find("masque : donné par la découpe avec GrabCut"), std::string::npos) << trace.text;
    }
    {
        Trace trace(true);
        EXPECT_THROW((void)SubjectExtraction::extract(photoOf(image(64, 48, lightWall)), NoSegmenter{}, trace.sink()),
                     PhotoAnalysisError);
        EXPECT_NE(trace.text.find("masque : aucun sujet"), std::string::npos) << trace.text;
    }
    Trace silent(false);
    (void)SubjectExtraction::extract(photo, GrabCutSegmenter{}, silent.sink());
    EXPECT_EQ(silent.text, "");
}

}  // namespace
}  // namespace photo_analysis

/*
 * Runs subject extraction end to end on rendered test photos and compares each mask with the
 * scene's truth mask by intersection over union. The scenes come from test_photo: simple backdrops
 * with a yawed device, a named sweep of wall types and photos with no device, plus hand-made
 * uniform, noisy, graded and dipped walls. The background path, the GrabCut path and the combined
 * extract, with and without a segmenter, must reach fixed overlap floors. Photos without a subject
 * must fail with noSubjectFound rather than return a mask or another error, and one test checks
 * that OpenCV's global generator does not change the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <opencv2/core.hpp>
#include <random>
#include <stdexcept>
#include <string>

#include "photo_analysis/photo_analysis_error.hpp"
#include "photo_analysis/subject_extraction.hpp"
#include "test_photo/scene.hpp"

namespace photo_analysis {
namespace {

using test_photo::Background;

// Renders a 4:3 scene, so the default width of 800 gives 800 × 600. A yawed device also gets 8
// degrees of pitch, and every backdrop except transparent goes through a JPEG round trip.
test_photo::Scene scene(Background backdrop, double yaw, unsigned seed, int width = 800) {
    test_photo::SceneOptions options;
    options.width = width;
    options.height = width * 3 / 4;
    options.backdrop = backdrop;
    options.yawDegrees = yaw;
    options.pitchDegrees = yaw > 0 ? 8 : 0;
    options.seed = seed;
    options.jpegRoundTrip = backdrop != Background::transparent;
    return test_photo::renderScene(options);
}

// True only when extractForeground throws noSubjectFound; a returned mask, or any other error
// kind, gives false, and exceptions of other types pass through.
bool findsNoSubject(const Photo& photo, const Segmenter& segmenter) {
    try {
        (void)SubjectExtraction::extractForeground(photo, segmenter);
    } catch (const PhotoAnalysisError& e) {
        return e.kind() == PhotoAnalysisError::Kind::noSubjectFound;
    }
    return false;
}

struct RouteCase {
    Background backdrop;
    double yaw;
};

// Plain backdrops, front-on and yawed, must reach at least 0.97 overlap with the truth at the
// default tolerance.
TEST(SubjectScenes, BackgroundPathMatchesTruthOnPlainBackgrounds) {
    for (const RouteCase c : {RouteCase{Background::uniform, 0},
                              {Background::uniform, 30},
                              {Background::transparent, 0},
                              {Background::transparent, 45}}) {
        const test_photo::Scene s = scene(c.backdrop, c.yaw, 3);
        const SubjectMask mask = SubjectExtraction::extractByBackground(s.photo(), SubjectExtraction::defaultTolerance);
        EXPECT_GE(mask.overlap(s.truth), 0.97) << static_cast<int>(c.backdrop) << " yaw " << c.yaw;
    }
}

// GrabCut is held to a higher floor of 0.98 and also faces the textured backdrop.
TEST(SubjectScenes, GrabCutMatchesTruthOnUniformAndTexturedBackgrounds) {
    const GrabCutSegmenter segmenter;
    for (const RouteCase c : {RouteCase{Background::uniform, 0},
                              {Background::uniform, 45},
                              {Background::textured, 0},
                              {Background::textured, 30}}) {
        const test_photo::Scene s = scene(c.backdrop, c.yaw, 5);
        const SubjectMask mask = SubjectExtraction::extractForeground(s.photo(), segmenter);
        EXPECT_GE(mask.overlap(s.truth), 0.98) << static_cast<int>(c.backdrop) << " yaw " << c.yaw;
    }
}

TEST(SubjectScenes, SubjectCutByThePhotoEdgeKeepsThatPart) {
    test_photo::SceneOptions options;
    options.width = 800;
    options.height = 600;
    options.offsetX = 0.33;  // the right side of the device leaves the photo
    options.jpegRoundTrip = true;
    const test_photo::Scene s = test_photo::renderScene(options);
    // The scene is checked first: the pixel at the right edge must belong to the device, or the
    // last expectation would test nothing.
    ASSERT_GT(s.truth.coverageAt(799, 300), 128);
    const SubjectMask mask = SubjectExtraction::extractForeground(s.photo(), GrabCutSegmenter{});
    EXPECT_GE(mask.overlap(s.truth), 0.97);
    // The part cut by the edge must stay in the mask, beyond the overall overlap.
    EXPECT_GE(mask.coverageAt(799, 300), 128);
}

TEST(SubjectScenes, GateRejectsAUniformPhotoAndNoise) {
    const int w = 400, h = 300;
    // std::size_t{w} keeps the product in size_t; four bytes per pixel.
    std::vector<std::uint8_t> uniform(std::size_t{w} * h * 4);
    std::vector<std::uint8_t> noise(uniform.size());
    std::mt19937 random(11);
    for (std::size_t i = 0; i < uniform.size(); i += 4) {
        const std::uint8_t colour[4] = {90, 140, 200, 255};
        std::copy_n(colour, 4, &uniform[i]);
        // Each colour channel gets its own random byte, so no region stands out from the rest.
        for (int c = 0; c < 3; ++c) noise[i + c] = static_cast<std::uint8_t>(random() & 0xFF);
        noise[i + 3] = 255;
    }
    const GrabCutSegmenter segmenter;
    EXPECT_TRUE(findsNoSubject(Photo(w, h, uniform), segmenter));
    EXPECT_TRUE(findsNoSubject(Photo(w, h, noise), segmenter));
}

TEST(SubjectScenes, VignettesNeverCrashEitherPath) {
    // Neither path finds this subject well (see the closing measurements); what
    // matters is an answer or noSubjectFound, never anything else.
    for (const double yaw : {0.0, 30.0}) {
        const test_photo::Scene s = scene(Background::vignette, yaw, 9, 640);
        for (int path = 0; path < 2; ++path) {
            try {
                const SubjectMask mask = path == 0 ? SubjectExtraction::extractForeground(s.photo(), GrabCutSegmenter{})
                                                   : SubjectExtraction::extractByBackground(s.photo(), 12.0);
                // A returned mask must at least have an inside pixel.
                EXPECT_TRUE(mask.boundingBox());
            } catch (const PhotoAnalysisError& e) {
                // Exceptions of other types are not caught here, so they fail the test.
                EXPECT_EQ(e.kind(), PhotoAnalysisError::Kind::noSubjectFound);
            }
        }
    }
}

const test_photo::SweepScene& sweepScene(const std::string& name) {
    // Built once, on first use, and shared by every later lookup.
    static const std::vector<test_photo::SweepScene> scenes = test_photo::backdropSweep(1200);
    const auto found = std::find_if(scenes.begin(), scenes.end(), [&](const auto& s) { return s.name == name; });
    // An unknown name throws instead of dereferencing end(), so a mistyped or renamed sweep entry
    // shows up as an error.
    if (found == scenes.end()) throw std::invalid_argument(name);
    return *found;
}

// A few of the walls users shoot, from the sweep: a white device on a wall a
// few levels whiter, under light falling off and beside its own shadow, and a
// dark one seen three-quarter on a gradient and on wood.
TEST(SubjectScenes, DevicesOnUsersWallsAreCutOut) {
    for (const char* name : {"white wall, light, front", "gradient top-bottom, light, three-quarter",
                             "gradient side-side, dark, three-quarter", "cast shadow, light, three-quarter",
                             "vignette, dark, front", "textured, dark, front"}) {
        const test_photo::Scene s = test_photo::renderScene(sweepScene(name).options);
        try {
            // A PhotoAnalysisError becomes a failure that names the scene, and the loop goes on
            // with the other names.
            EXPECT_GE(SubjectExtraction::extract(s.photo(), GrabCutSegmenter{}).overlap(s.truth), 0.95) << name;
        } catch (const PhotoAnalysisError&) {
            ADD_FAILURE() << name << ": no subject";
        }
    }
}

TEST(SubjectScenes, FallbackFollowsAGradedWall) {
    // No segmenter: the field alone, where one flat colour keeps bands of wall.
    for (const char* name : {"gradient top-bottom, light, three-quarter", "gradient side-side, light, front"}) {
        const test_photo::Scene s = test_photo::renderScene(sweepScene(name).options);
        EXPECT_GE(SubjectExtraction::extract(s.photo(), NoSegmenter{}).overlap(s.truth), 0.95) << name;
    }
}

// True only when extract throws noSubjectFound both with GrabCut and with NoSegmenter; a mask from
// either, or another error kind, gives false.
bool everyWayRefuses(const Photo& photo) {
    for (const bool segmented : {true, false}) {
        try {
            (void)(segmented ? SubjectExtraction::extract(photo, GrabCutSegmenter{})
                             : SubjectExtraction::extract(photo, NoSegmenter{}));
            return false;
        } catch (const PhotoAnalysisError& e) {
            if (e.kind() != PhotoAnalysisError::Kind::noSubjectFound) return false;
        }
    }
    return true;
}

TEST(SubjectScenes, PhotosWithoutADeviceAreRefused) {
    for (const unsigned seed : {1u, 2u})
        EXPECT_TRUE(everyWayRefuses(test_photo::noDevicePhoto(test_photo::NoDevice::granite, 1000, 750, seed)))
            << "granite " << seed;
    const int w = 400, h = 300;
    std::vector<std::uint8_t> graded(std::size_t{w} * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* p = &graded[(std::size_t(y) * w + x) * 4];
            // Rows fall from 240 at the top to 191 at the bottom (240 - 50 × 299 / 300 in
            // integers), one smooth gradient with nothing on it.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>(240 - 50 * y / h);
            p[3] = 255;
        }
    EXPECT_TRUE(everyWayRefuses(Photo(w, h, graded))) << "a graded wall alone";
}

// A subject is what stands out from the wall, whatever it is and whatever its
// colours: a vivid flower on a dark ground is cut out like a device.
TEST(SubjectScenes, ADeviceInADipOfTheWallsLightIsCutOut) {
    // A wall a few levels darker in the middle than all along its border, with
    // sensor noise: the field fitted to the border cannot follow the dip, which
    // departs with the device. The device is found whole whatever its shade.
    constexpr int width = 640, height = 480;
    // x 250..390 and y 150..330, near the middle, where the dip is deepest.
    const icon_geometry::Rect device{250, 150, 140, 180};
    for (const double depth : {5.0, 8.0})
        for (const double noise : {1.0, 1.5})
            for (const int tone : {120, 200, 235}) {
                SCOPED_TRACE(testing::Message() << "dip " << depth << ", noise " << noise << ", device " << tone);
                // Reseeded for each case, so every combination sees the same noise draws.
                std::mt19937 random(7);
                std::normal_distribution<double> grain(0.0, noise);
                // Filled with 255 so that alpha stays opaque; only the three colour channels are
                // written below.
                std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 255);
                SubjectMask truth{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x) {
                        const double dx = (x - width / 2) / (width / 2.0), dy = (y - height / 2) / (height / 2.0);
                        const bool inside = x >= device.x && x < device.x + device.width && y >= device.y &&
                                            y < device.y + device.height;
                        // The dip is depth × (1 - r²), with r the distance from the centre
                        // relative to the half sizes. The wall is therefore 250 - depth at the
                        // centre and 250 from the edge midpoints outward; depth 8, for example,
                        // gives 242 in the middle.
                        const double level =
                            inside ? tone : 250 - depth * std::max(0.0, 1 - (dx * dx + dy * dy)) + grain(random);
                        const std::size_t i = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
                        // Clamped before narrowing, so noise cannot wrap a byte past 255 or below
                        // 0.
                        std::fill_n(&rgba[i * 4], 3, static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0)));
                        truth.coverage[i] = inside ? 255 : 0;
                    }
                const Photo photo(width, height, std::move(rgba));
                EXPECT_GE(SubjectExtraction::extract(photo, GrabCutSegmenter{}).overlap(truth), 0.95);
            }
}

TEST(SubjectScenes, AVividSubjectOfAnyShapeIsCutOut) {
    const Photo flower = test_photo::noDevicePhoto(test_photo::NoDevice::flowerOnDark, 1000, 750, 1);
    for (const bool segmented : {true, false}) {
        const SubjectMask mask = segmented ? SubjectExtraction::extract(flower, GrabCutSegmenter{})
                                           : SubjectExtraction::extract(flower, NoSegmenter{});
        const auto box = mask.boundingBox();
        ASSERT_TRUE(box);
        // The petals reach about a fifth of the shorter side from the middle.
        EXPECT_GT(box->width, 200) << segmented;
        EXPECT_GT(box->height, 200) << segmented;
    }
}

TEST(SubjectScenes, MaskIsAFunctionOfThePhotoAlone) {
    const test_photo::Scene s = test_photo::renderScene(sweepScene("cast shadow, light, three-quarter").options);
    const SubjectMask first = SubjectExtraction::extract(s.photo(), GrabCutSegmenter{});
    // Reseeds OpenCV's global generator between the two runs; equal masks show the result does not
    // depend on that state.
    cv::theRNG() = cv::RNG(1234);  // whatever state the caller's generator is in
    EXPECT_EQ(SubjectExtraction::extract(s.photo(), GrabCutSegmenter{}), first);
}

}  // namespace
}  // namespace photo_analysis

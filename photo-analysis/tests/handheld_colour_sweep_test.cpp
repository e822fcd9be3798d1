// Devices of every colour and shape on walls of every paint, and the makers'
// product photos on flat white and on transparency, drawn by the handheld
// generator rather than the test-photo library: no device is ever refused, and
// the share cut out within 0.95 IoU of its truth never falls. Each shot prints
// its row: the list, the shot, the IoU and whether a device was found.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "handheld_scene.hpp"
#include "photo_analysis/photo_analysis_error.hpp"
#include "photo_analysis/subject_extraction.hpp"

namespace photo_analysis {
namespace {

using handheld_photos::Shot;
using handheld_photos::Silhouette;
using handheld_photos::Wall;

struct Tally {
    int shots = 0;
    int refused = 0;
    int whole = 0;  // within 0.95 IoU
};

// The shot framed close: cropped to the device's box grown by `margin` of its
// size on every side, so that the shadows it casts may run off the photo.
handheld_photos::HandheldPhoto framedClose(handheld_photos::HandheldPhoto taken, double margin) {
    const icon_geometry::Rect box = *taken.truth.boundingBox();
    const int width = taken.photo.width(), height = taken.photo.height();
    const int left = std::max(0, static_cast<int>(box.x - margin * box.width));
    const int top = std::max(0, static_cast<int>(box.y - margin * box.height));
    const int right = std::min(width, static_cast<int>(box.x + box.width + margin * box.width));
    const int bottom = std::min(height, static_cast<int>(box.y + box.height + margin * box.height));
    const auto source = taken.photo.pixels();
    std::vector<std::uint8_t> rgba;
    SubjectMask truth{right - left, bottom - top, {}};
    for (int y = top; y < bottom; ++y) {
        const auto row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        rgba.insert(rgba.end(), source.begin() + static_cast<std::ptrdiff_t>((row + left) * 4),
                    source.begin() + static_cast<std::ptrdiff_t>((row + right) * 4));
        truth.coverage.insert(truth.coverage.end(),
                              taken.truth.coverage.begin() + static_cast<std::ptrdiff_t>(row + left),
                              taken.truth.coverage.begin() + static_cast<std::ptrdiff_t>(row + right));
    }
    taken.photo = Photo(right - left, bottom - top, std::move(rgba));
    taken.truth = std::move(truth);
    return taken;
}

Tally judge(const char* list, const std::vector<Shot>& shots, double closeMargin = 0) {
    Tally tally;
    for (const Shot& shot : shots) {
        handheld_photos::HandheldPhoto taken = handheld_photos::take(shot);
        if (closeMargin > 0) taken = framedClose(std::move(taken), closeMargin);
        const std::string name = handheld_photos::describe(shot);
        ++tally.shots;
        try {
            const double iou = SubjectExtraction::extract(taken.photo, GrabCutSegmenter{}).overlap(taken.truth);
            std::printf("%s | %s | %.3f | found\n", list, name.c_str(), iou);
            tally.whole += iou >= 0.95;
        } catch (const PhotoAnalysisError&) {
            std::printf("%s | %s | - | refused\n", list, name.c_str());
            ++tally.refused;
            ADD_FAILURE() << name << ": no device found";
        }
    }
    std::printf("%s: %d of %d refused, %d cut out within 0.95 IoU\n", list, tally.refused, tally.shots, tally.whole);
    return tally;
}

// Vivid devices with arms, cables and brackets, and neutral ones of the wall's
// own shade, each beside the shadows its parts cast, crisp where a part lies
// close to the wall.
TEST(HandheldColourSweep, NoDeviceIsRefusedAndSevenInTenAtLeastAreCutOutWhole) {
    const Tally tally = judge("colours", handheld_photos::colourShots());
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.7 * tally.shots);
}

// The same shots framed close, a quarter of the device's size around it: the
// shadows run off the photo, and nothing past its edge tells the peel what
// they are.
TEST(HandheldColourSweep, FramedCloseNoDeviceIsRefusedAndSevenInTenAtLeastAreCutOutWhole) {
    const Tally tally = judge("colours framed close", handheld_photos::colourShots(), 0.25);
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.7 * tally.shots);
}

// One device on a wall, turned by `yaw` and tilted a little.
Shot oneOf(handheld_photos::Device device, Silhouette silhouette, Wall wall, unsigned seed, double yaw) {
    Shot shot;
    shot.device = device;
    shot.silhouette = silhouette;
    shot.wall = wall;
    shot.seed = seed;
    shot.yawDegrees = yaw;
    shot.pitchDegrees = 3;
    return shot;
}

// A light fan on a white wall: its face departs from the wall apart from its
// shaded rim, which departs with the shadow beside it. The face lies within
// that shadow's hull, so it is no device standing apart from its shadow, and
// the rim stays with it, whichever way the fan is turned.
TEST(HandheldColourSweep, ALightFansFaceStaysWithItsShadedRim) {
    for (const auto& [seed, yaw] : {std::pair{30037u, -1.5}, {30074u, 1.5}, {30111u, 30.0}}) {
        const handheld_photos::HandheldPhoto taken =
            handheld_photos::take(oneOf(handheld_photos::Device::light, Silhouette::fan, Wall::white, seed, yaw));
        SubjectMask mask;
        ASSERT_NO_THROW(mask = SubjectExtraction::extract(taken.photo, GrabCutSegmenter{})) << yaw;
        EXPECT_GE(mask.overlap(taken.truth), 0.9) << yaw;
    }
}

// A pale lamp and a pale fan on a light grey wall: the foot of each, lit on
// top, lies below a thin pole whose shaded end the peel takes with the shadow
// beside it, and GrabCut may part it where the pole meets it. The device is
// one piece: the foot stays with it.
TEST(HandheldColourSweep, APaleStandKeepsItsLitFoot) {
    for (const auto& [device, silhouette, seed, yaw] :
         {std::tuple{handheld_photos::Device::light, Silhouette::lamp, 30629u, 1.5},
          {handheld_photos::Device::pureWhite, Silhouette::fan, 31036u, -1.5}}) {
        const handheld_photos::HandheldPhoto taken =
            handheld_photos::take(oneOf(device, silhouette, Wall::lightGreyPaint, seed, yaw));
        SubjectMask mask;
        ASSERT_NO_THROW(mask = SubjectExtraction::extract(taken.photo, GrabCutSegmenter{})) << seed;
        // The foot: the device's lowest twelfth.
        const icon_geometry::Rect box = *taken.truth.boundingBox();
        const int width = taken.truth.width;
        int foot = 0, kept = 0;
        for (int y = static_cast<int>(box.y + 0.92 * box.height); y < static_cast<int>(box.y + box.height); ++y)
            for (int x = 0; x < width; ++x) {
                const auto i =
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x);
                if (taken.truth.coverage[i] < SubjectMask::insideThreshold) continue;
                ++foot;
                kept += mask.coverage[i] >= SubjectMask::insideThreshold;
            }
        EXPECT_GE(kept, foot / 2) << seed;
    }
}

// The shot framed close, at an eighth of the device's size, cut out whole.
void expectWholeFramedClose(const Shot& shot) {
    const handheld_photos::HandheldPhoto taken = framedClose(handheld_photos::take(shot), 0.125);
    SubjectMask mask;
    ASSERT_NO_THROW(mask = SubjectExtraction::extract(taken.photo, GrabCutSegmenter{})) << shot.seed;
    EXPECT_GE(mask.overlap(taken.truth), 0.95) << shot.seed;
}

// Blue devices on beige walls, framed close: the photo is small, so the
// working copy keeps more of the sensor's grain, and the grain makes slopes
// as steep as a step. Only a step that rises clear of it stops the wall
// reaching into the shadow running off the photo.
TEST(HandheldColourSweep, AVividDeviceFramedCloseKeepsNoneOfItsShadowHoweverGrainyThePhoto) {
    for (const auto& [silhouette, seed, yaw, portrait] :
         {std::tuple{Silhouette::disc, 14325u, 0.55, false}, {Silhouette::lamp, 13212u, 36.2, true}}) {
        Shot shot = oneOf(handheld_photos::Device::blue, silhouette, Wall::beige, seed, yaw);
        shot.portrait = portrait;
        expectWholeFramedClose(shot);
    }
}

// A green fan turned on a white wall, framed close: the deep core of its
// shadow is flat, and specks of grain as steep as an edge lie in it. The core
// is judged by where it meets the ramp around it, and a speck meets nothing.
TEST(HandheldColourSweep, AShadowsFlatCoreIsJudgedByItsRimNotByTheSpecksWithinIt) {
    for (const unsigned seed : {219u, 338u})
        expectWholeFramedClose(oneOf(handheld_photos::Device::green, Silhouette::fan, Wall::white, seed, 32));
}

// The same fan: its head, close to the wall, casts a shadow whose edge beside
// the pole is crisp, as steep a step from the wall as an outline. And an
// orange disc on a wall of its own hue, framed close: specks of grain as steep
// lie in its shadow. Neither has a face beyond it, so neither is a device the
// shadow meets.
TEST(HandheldColourSweep, AShadowsCrispEdgeOrASpeckOfGrainInItIsNoDeviceItMeets) {
    for (const unsigned seed : {135u, 254u})
        expectWholeFramedClose(oneOf(handheld_photos::Device::green, Silhouette::fan, Wall::white, seed, 32));
    for (const unsigned seed : {588u, 621u})
        expectWholeFramedClose(oneOf(handheld_photos::Device::orange, Silhouette::disc, Wall::ownHue, seed, 3));
}

// An orange L bracket close to a white wall, framed close: its crisp shadow
// runs along the bracket's rim, the orange dulled where the chamfer turns from
// the light. That rim is the bracket's own colour, no shade of the wall, so the
// shadow meets a device of another hue all along its outline.
TEST(HandheldColourSweep, AVividDevicesDullRimBesideItsCrispShadowIsItsOwn) {
    for (const unsigned seed : {1030u, 1147u})
        expectWholeFramedClose(oneOf(handheld_photos::Device::orange, Silhouette::lBracket, Wall::white, seed, -2));
}

// Lamps framed close, their shades' large soft shadows beside them: where a
// shadow's ramp meets the flat wall its foot is as steep as a step against
// the few pixels about it. That is no outline of a face of the wall's shade.
TEST(HandheldColourSweep, TheFootOfAShadowsRampIsNoFacesOutline) {
    expectWholeFramedClose(oneOf(handheld_photos::Device::yellow, Silhouette::lamp, Wall::beige, 132544, -9.4));
    expectWholeFramedClose(oneOf(handheld_photos::Device::orange, Silhouette::lamp, Wall::coloured, 7333, 20));
}

// Vivid devices close to the wall, framed close: their shadows run off the
// photo, and where the lit wall meets them, near the device, they are crisp.
// The rim a shadow has on the photo's edge is no edge against the wall.
TEST(HandheldColourSweep, AVividDeviceFramedCloseKeepsNoneOfAShadowRunningOffThePhoto) {
    for (const auto& [device, silhouette, wall, seed, yaw] :
         {std::tuple{handheld_photos::Device::yellow, Silhouette::disc, Wall::sageGreen, 13848u, 27.9},
          {handheld_photos::Device::green, Silhouette::lBracket, Wall::lightGreyPaint, 12445u, 1.0}})
        expectWholeFramedClose(oneOf(device, silhouette, wall, seed, yaw));
}

// Lit low from a side, a device's shadows run along the wall; lit from below,
// they rise above it. Nothing tells a shadow by the way it falls: devices of
// every colour and shape are cut out as when lit from above.
TEST(HandheldColourSweep, LitFromASideOrFromBelowNoDeviceIsRefusedAndSevenInTenAtLeastAreCutOutWhole) {
    using handheld_photos::Device;
    using handheld_photos::Light;
    constexpr Device colours[] = {Device::red,       Device::light, Device::orange,   Device::dark, Device::yellow,
                                  Device::pureWhite, Device::green, Device::paleGrey, Device::blue, Device::midGrey};
    constexpr Wall walls[] = {Wall::white,     Wall::lightGreyPaint, Wall::beige,   Wall::sageGreen,
                              Wall::bluePaint, Wall::ownHue,         Wall::coloured};
    constexpr Silhouette silhouettes[] = {Silhouette::plate, Silhouette::disc, Silhouette::lBracket, Silhouette::tValve,
                                          Silhouette::lamp,  Silhouette::plug, Silhouette::fan};
    std::vector<Shot> shots;
    for (unsigned k = 0; k < 14; ++k) {
        Shot shot = oneOf(colours[k % 10], silhouettes[k % 7], walls[(3 * k) % 7], 61001 + 37 * k,
                          (k % 2 == 0 ? 1 : -1) * 4.0 * static_cast<double>(k % 9));
        shot.light = k < 7 ? Light::fromASide : Light::fromBelow;
        shots.push_back(shot);
    }
    const Tally tally = judge("lit otherwise", shots);
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.7 * tally.shots);
}

// The phone's flash, just above the lens: a crisp, deep shadow peeks out
// below and beside each part, thin along an arm, broad under a part standing
// off the wall.
TEST(HandheldColourSweep, LitByTheFlashNoDeviceIsRefusedAndSevenInTenAtLeastAreCutOutWhole) {
    using handheld_photos::Device;
    constexpr Device colours[] = {Device::blue, Device::midGrey, Device::yellow,    Device::light,  Device::red,
                                  Device::dark, Device::green,   Device::pureWhite, Device::orange, Device::paleGrey};
    constexpr Wall walls[] = {Wall::beige,     Wall::white,  Wall::sageGreen, Wall::lightGreyPaint,
                              Wall::bluePaint, Wall::ownHue, Wall::coloured};
    constexpr Silhouette silhouettes[] = {Silhouette::lamp, Silhouette::plate,  Silhouette::fan,     Silhouette::disc,
                                          Silhouette::plug, Silhouette::tValve, Silhouette::lBracket};
    std::vector<Shot> shots;
    for (unsigned k = 0; k < 14; ++k) {
        Shot shot = oneOf(colours[k % 10], silhouettes[k % 7], walls[(2 * k) % 7], 71003 + 41 * k,
                          (k % 2 == 0 ? -1 : 1) * 3.5 * static_cast<double>(k % 10));
        shot.light = handheld_photos::Light::flash;
        shots.push_back(shot);
    }
    const Tally tally = judge("flash", shots);
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.7 * tally.shots);
}

// Thin devices photographed from further back, the room around them: a
// bracket, a valve, a lamp or a plug a fifth of the photo high fills well
// under a hundredth of it, on a wall or on the maker's white.
TEST(HandheldColourSweep, FramedWideNoThinDeviceIsRefusedAndSevenInTenAtLeastAreCutOutWhole) {
    using handheld_photos::Device;
    constexpr Device colours[] = {Device::red,    Device::dark,  Device::blue,  Device::midGrey,
                                  Device::yellow, Device::light, Device::green, Device::orange};
    constexpr Wall walls[] = {Wall::white,     Wall::beige,  Wall::sageGreen, Wall::lightGreyPaint,
                              Wall::bluePaint, Wall::ownHue, Wall::coloured};
    constexpr Silhouette silhouettes[] = {Silhouette::lBracket, Silhouette::tValve, Silhouette::lamp, Silhouette::plug};
    std::vector<Shot> shots;
    for (unsigned k = 0; k < 16; ++k) {
        Shot shot = oneOf(colours[k % 8], silhouettes[k % 4], walls[(3 * k) % 7], 81007 + 43 * k,
                          (k % 2 == 0 ? 1 : -1) * 5.0 * static_cast<double>(k % 7));
        shot.fill = 0.2;
        if (k >= 12) {
            shot.backdrop = handheld_photos::Backdrop::flatWhite;
            shot.png = k % 2 == 0;
        }
        shots.push_back(shot);
    }
    const Tally tally = judge("framed wide", shots);
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.7 * tally.shots);
}

// Framed wider still, a plug's cable or a fan's stand is a few pixels wide at
// the working size, nearly all edge there: the finer edge placed at the
// refining size is kept, and with it the thin parts' true width.
TEST(HandheldColourSweep, AThinPartFramedWideTakesItsWidthFromTheFinerEdge) {
    using handheld_photos::Device;
    using handheld_photos::Rim;
    struct Taken {
        Device device;
        Silhouette silhouette;
        Wall wall;
        unsigned seed;
        double yaw, pitch;
        int quality;
    };
    for (const Taken t : {Taken{Device::green, Silhouette::plug, Wall::beige, 10021, 33.5733, 4.8361, 75},
                          Taken{Device::red, Silhouette::fan, Wall::sageGreen, 7583, 20.322, 1.5581, 90},
                          Taken{Device::blue, Silhouette::fan, Wall::ownHue, 9173, -38.052, 5.3288, 85}}) {
        Shot shot = oneOf(t.device, t.silhouette, t.wall, t.seed, t.yaw);
        shot.pitchDegrees = t.pitch;
        shot.quality = t.quality;
        shot.rim = Rim::lighter;
        shot.fill = 0.12;
        const handheld_photos::HandheldPhoto taken = handheld_photos::take(shot);
        EXPECT_GE(SubjectExtraction::extract(taken.photo, GrabCutSegmenter{}).overlap(taken.truth), 0.95)
            << handheld_photos::describe(shot);
    }
}

TEST(HandheldProductSweep, NoProductIsRefusedAndNearlyAllAreCutOutWhole) {
    const Tally tally = judge("products", handheld_photos::productShots());
    EXPECT_EQ(tally.refused, 0);
    EXPECT_GE(tally.whole, 0.9 * tally.shots);
}

// The makers' cut-outs laid on their white as PNG, without a contact shadow:
// a white body's face may be lost in the white, but whatever of the device
// plainly stands out from it (a shaded side, a lid, a print) is kept, the
// shaded sides of a white box among them, however light.
TEST(HandheldProductSweep, WhatStandsOutFromTheMakersWhiteIsKept) {
    for (Shot shot : handheld_photos::productShots()) {
        if (shot.backdrop != handheld_photos::Backdrop::transparency) continue;
        shot.backdrop = handheld_photos::Backdrop::flatWhite;
        shot.png = true;
        const handheld_photos::HandheldPhoto taken = handheld_photos::take(shot);
        const std::string name = handheld_photos::describe(shot);
        SubjectMask mask;
        ASSERT_NO_THROW(mask = SubjectExtraction::extract(taken.photo, GrabCutSegmenter{})) << name;
        const auto pixels = taken.photo.pixels();
        int standing = 0, kept = 0;
        for (std::size_t i = 0; i < taken.truth.coverage.size(); ++i) {
            if (taken.truth.coverage[i] != 255) continue;
            int darkest = 255;
            for (std::size_t c = 0; c < 3; ++c) darkest = std::min<int>(darkest, pixels[i * 4 + c]);
            if (darkest > 235) continue;
            ++standing;
            kept += mask.coverage[i] >= SubjectMask::insideThreshold;
        }
        EXPECT_GE(kept, 0.95 * standing) << name;
    }
}

// A white lamp on a sage green wall, framed close: its broad soft shadow runs
// off the photo, its ramp past the photo's edge, and white being no hue, the
// shade meets a device of no other hue than the wall's. Yet no light makes the
// shade the lamp's colour: the shadow goes.
TEST(HandheldColourSweep, AShadowRunningOffThePhotoBesideAWhiteDeviceOnATintedWallGoes) {
    Shot shot = oneOf(handheld_photos::Device::pureWhite, Silhouette::lamp, Wall::sageGreen, 7106, -0.82);
    shot.pitchDegrees = 7.02;
    shot.quality = 90;
    shot.rim = handheld_photos::Rim::darker;
    expectWholeFramedClose(shot);
}

}  // namespace
}  // namespace photo_analysis

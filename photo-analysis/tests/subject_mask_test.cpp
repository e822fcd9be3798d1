/*
 * Tests SubjectMask, a width × height grid of 8-bit coverage where a pixel counts as inside at 128
 * or more, and the string coding of PhotoRole. Hand-built masks check boundingBox, coverageShare,
 * coverageAt and overlap, including empty masks and masks whose entry count does not match their
 * size. Seeded random masks at widths 1 to 41 compare those results with a plain per-pixel count.
 * fromPath is checked for even-odd filling, antialiased edges and y-down rows, and for refusing
 * bad sizes with renderingFailed.
 */
#include "photo_analysis/subject_mask.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "icon_geometry/json.hpp"
#include "photo/photo_role.hpp"
#include "photo/photo_role_coding.hpp"
#include "photo_analysis/photo_analysis_error.hpp"

namespace photo_analysis {
namespace {

// Builds a mask from row-major values; a well-formed mask needs width × height of them, and the
// malformed-mask test relies on passing fewer.
SubjectMask maskOf(int width, int height, std::initializer_list<std::uint8_t> values) {
    return SubjectMask{width, height, std::vector<std::uint8_t>(values)};
}

TEST(SubjectMask, BoundingBoxHoldsEveryInsidePixel) {
    // 128 and 255 are inside and 127 is not, so only (1, 1) and (2, 2) count: x runs 1..2 and y
    // runs 1..2, giving Rect{1, 1, 2, 2} as x, y, width, height.
    const SubjectMask mask = maskOf(4, 3,
                                    {0, 0, 0, 0,      //
                                     0, 128, 127, 0,  //
                                     0, 0, 255, 0});
    const auto box = mask.boundingBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(*box, (icon_geometry::Rect{1, 1, 2, 2}));
}

// Rows are read several bytes at a time: every width, and inside pixels at
// every column, near either end of a row and just under the threshold around.
TEST(SubjectMask, BoundingBoxIsThatOfTheInsidePixelsAtEveryWidth) {
    std::mt19937 random(7);
    for (int width = 1; width <= 41; ++width) {
        for (int trial = 0; trial < 20; ++trial) {
            const int height = 1 + static_cast<int>(random() % 6);
            SubjectMask mask{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
            // The background is 0 or 127, both under the threshold, so only the pixels set below
            // can enter the box.
            for (std::uint8_t& c : mask.coverage) c = random() % 3 == 0 ? 127 : 0;
            int minX = width, minY = height, maxX = -1, maxY = -1;
            // Zero to three inside pixels, tracked by their extremes; a position drawn twice does
            // no harm, since min and max ignore repeats.
            for (int n = static_cast<int>(random() % 4); n > 0; --n) {
                const int x = static_cast<int>(random() % width), y = static_cast<int>(random() % height);
                mask.coverage[static_cast<std::size_t>(y * width + x)] = random() % 2 == 0 ? 128 : 255;
                minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
            const auto box = mask.boundingBox();
            // maxX stays -1 only when no inside pixel was placed, and then no box may be returned.
            if (maxX < 0) {
                EXPECT_FALSE(box) << width << " × " << height;
                continue;
            }
            ASSERT_TRUE(box) << width << " × " << height;
            // The expected box spans whole pixels, so its width is maxX - minX + 1; inside pixels
            // at x 3 and 5, for example, give x 3 and width 3.
            EXPECT_EQ(*box,
                      (icon_geometry::Rect{static_cast<double>(minX), static_cast<double>(minY),
                                           static_cast<double>(maxX - minX + 1), static_cast<double>(maxY - minY + 1)}))
                << width << " × " << height;
        }
    }
}

TEST(SubjectMask, NothingInsideOrMalformedHasNoBox) {
    // 127 and 1 are both under the threshold, so nothing is inside.
    EXPECT_FALSE(maskOf(2, 1, {127, 1}).boundingBox());
    EXPECT_FALSE(SubjectMask{}.boundingBox());
    // Three entries for a 2 × 2 mask is malformed, so even all-255 entries give no box.
    EXPECT_FALSE(maskOf(2, 2, {255, 255, 255}).boundingBox());
}

TEST(SubjectMask, CoverageShare) {
    EXPECT_DOUBLE_EQ(maskOf(2, 1, {255, 255}).coverageShare(), 1.0);
    // One full entry of two gives a share of 0.5.
    EXPECT_DOUBLE_EQ(maskOf(2, 1, {255, 0}).coverageShare(), 0.5);
    // An empty mask has no share rather than 0 / 0.
    EXPECT_EQ(SubjectMask{}.coverageShare(), 0.0);
}

TEST(SubjectMask, CoverageAtOutsideTheMaskIsZero) {
    const SubjectMask mask = maskOf(2, 2, {1, 2, 3, 4});
    // Entries are row-major: in a 2-wide mask, (1, 0) is index 1 and (0, 1) is index 2.
    EXPECT_EQ(mask.coverageAt(1, 0), 2);
    EXPECT_EQ(mask.coverageAt(0, 1), 3);
    // Any x or y outside 0..1 reads 0 instead of indexing past the vector.
    for (auto [x, y] : {std::pair{-1, 0}, {2, 0}, {0, 2}, {0, -1}, {5, 5}}) EXPECT_EQ(mask.coverageAt(x, y), 0);
}

TEST(SubjectMask, OverlapIsIntersectionOverUnionOfInsidePixels) {
    const SubjectMask a = maskOf(2, 2, {255, 255, 0, 0});
    const SubjectMask b = maskOf(2, 2, {255, 0, 200, 0});
    // a's inside pixels are indexes 0 and 1, and b's are 0 and 2 (200 counts); they share one
    // pixel out of three in their union, so 1/3.
    EXPECT_DOUBLE_EQ(a.overlap(b), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(a.overlap(a), 1.0);
    // Two masks with no inside pixel give 0, not 0 / 0.
    EXPECT_EQ(maskOf(1, 1, {0}).overlap(maskOf(1, 1, {0})), 0.0);
    // Masks are read several pixels at a time: every length, with levels on
    // either side of the threshold.
    std::mt19937 random(5);
    // 127 and 128 sit on either side of the threshold.
    const std::uint8_t levels[] = {0, 127, 128, 255};
    for (int length = 1; length <= 41; ++length) {
        // second starts as a copy of first, so both masks have the same shape.
        SubjectMask first{length, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(length))}, second = first;
        int both = 0, either = 0;
        for (int i = 0; i < length; ++i) {
            first.coverage[static_cast<std::size_t>(i)] = levels[random() % 4];
            second.coverage[static_cast<std::size_t>(i)] = levels[random() % 4];
            const bool a = first.coverage[static_cast<std::size_t>(i)] >= 128;
            const bool b = second.coverage[static_cast<std::size_t>(i)] >= 128;
            both += a && b, either += a || b;
        }
        // The reference answer from the per-pixel counts, with 0 when neither mask has an inside
        // pixel.
        EXPECT_DOUBLE_EQ(first.overlap(second), either == 0 ? 0.0 : static_cast<double>(both) / either) << length;
    }
}

TEST(SubjectMask, OverlapOfMasksOfDifferentShapesIsZero) {
    // Same entry count, other shape; and a longer other mask, once read past this one's end.
    EXPECT_EQ(maskOf(4, 1, {255, 255, 255, 255}).overlap(maskOf(2, 2, {255, 255, 255, 255})), 0.0);
    EXPECT_EQ(maskOf(1, 1, {255}).overlap(maskOf(2, 1, {255, 255})), 0.0);
    // An empty other mask also gives 0.
    EXPECT_EQ(maskOf(2, 1, {255, 255}).overlap(SubjectMask{}), 0.0);
}

TEST(SubjectMask, FromPathFillsEvenOddWithSoftEdgesAndYDown) {
    icon_geometry::PathBuilder path;
    // Outer square 2..18 and inner square 6..14 at the top-left of a 40 × 30 mask.
    path.moveTo({2, 2});
    path.lineTo({18, 2});
    path.lineTo({18, 18});
    path.lineTo({2, 18});
    path.closeSubpath();
    path.moveTo({6, 6});
    path.lineTo({14, 6});
    path.lineTo({14, 14});
    path.lineTo({6, 14});
    path.closeSubpath();
    // A 40 × 30 mask has 1200 coverage entries.
    const SubjectMask mask = SubjectMask::fromPath(path.finish(), 40, 30);
    ASSERT_EQ(mask.coverage.size(), 1200u);
    // Pixel (3, 3) has its centre at (3.5, 3.5), inside the outer square and outside the inner
    // one; with y running up, the square would cover rows 12..28 and this pixel would be empty.
    EXPECT_EQ(mask.coverageAt(3, 3), 255);  // ring, near row 0
    EXPECT_EQ(mask.coverageAt(10, 10), 0);  // even-odd hole
    EXPECT_EQ(mask.coverageAt(30, 25), 0);
    // The box spans 2..18 on both axes, the outer square alone.
    EXPECT_EQ(mask.boundingBox(), (icon_geometry::Rect{2, 2, 16, 16}));

    icon_geometry::PathBuilder half;  // an edge through pixel centres gives half coverage
    half.moveTo({0, 0});
    half.lineTo({2.5, 0});
    half.lineTo({2.5, 4});
    half.lineTo({0, 4});
    half.closeSubpath();
    const SubjectMask soft = SubjectMask::fromPath(half.finish(), 4, 4);
    // Pixel 2 spans x 2..3 and the edge at 2.5 covers half of it, so its coverage is about 128;
    // pixel 1 lies wholly inside.
    EXPECT_NEAR(soft.coverageAt(2, 1), 128, 2);
    EXPECT_EQ(soft.coverageAt(1, 1), 255);
}

TEST(SubjectMask, FromPathRefusesSizesBeforeAllocating) {
    const icon_geometry::BezierPath path;
    // Zero, negative and oversized dimensions, among them 8193 wide and 100000 high, must all be
    // refused. The path is empty, so the size is the only thing that can be refused.
    for (auto [w, h] : {std::pair{0, 10}, {10, 0}, {-1, 5}, {8193, 10}, {10, 100000}}) {
        try {
            (void)SubjectMask::fromPath(path, w, h);
            // Reaching this line means no exception was thrown, which is a failure.
            ADD_FAILURE() << w << " x " << h;
        } catch (const PhotoAnalysisError& e) {
            EXPECT_EQ(e.kind(), PhotoAnalysisError::Kind::renderingFailed);
        }
    }
}

TEST(PhotoRole, CodesAsItsNameAndRefusesOthers) {
    namespace json = icon_geometry::json;
    // Each role encodes as a JSON string equal to its rawValue and decodes back to itself.
    for (PhotoRole role : allPhotoRoles) {
        const json::Tree tree = json::Coding<PhotoRole>::encode(role);
        EXPECT_EQ(tree.get<std::string>(), rawValue(role));
        EXPECT_EQ(json::Coding<PhotoRole>::decode(json::Decoder(tree)), role);
    }
    EXPECT_EQ(rawValue(PhotoRole::threeQuarter), "threeQuarter");
    // A differently cased name, another spelling and an empty string must each fail as corrupted
    // data rather than map to some role.
    for (const char* text : {"\"Front\"", "\"three_quarter\"", "\"\""}) {
        try {
            const json::Tree parsed = json::parse(text);
            (void)json::Coding<PhotoRole>::decode(json::Decoder(parsed));
            ADD_FAILURE() << text;
        } catch (const json::DecodingError& e) {
            EXPECT_EQ(e.kind, json::DecodingError::Kind::dataCorrupted) << text;
        }
    }
}

}  // namespace
}  // namespace photo_analysis

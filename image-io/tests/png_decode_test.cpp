/*
 * Tests the PNG decoder and encoder by building PNG files from a PngSpec with writers::writePng
 * and comparing the decoded RGBA bytes. Known-answer cases cover every colour type and bit depth,
 * palettes with tRNS, and transparent colour keys. Each case is decoded both sequentially and
 * interlaced. Further tests check premultiplication rounding, the four-pixel skip in premultiply,
 * interlaced images with empty passes, and that the encoders are deterministic, round-trip and
 * reject wrong sizes.
 */
#include <gtest/gtest.h>

#include <array>

#include "image_io/image.hpp"
#include "image_io/png_encoder.hpp"
#include "test_images.hpp"

namespace image_io {
namespace {

using test::Bytes;
using writers::PngSpec;

// One known-answer case: a spec and the straight RGBA bytes it must decode to.
struct PngCase {
    const char* name;
    PngSpec spec;
    std::vector<std::uint8_t> straight;  // the 4 pixels of a 2 × 2 image, RGBA
};

// Palette entries; index 3 is reachable only at depths of 2 or more.
std::vector<std::array<std::uint8_t, 3>> fourColours() {
    return {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {250, 0, 5}};
}

// A 2 × 2 image; samples hold one value per channel per pixel, in row order, at the given bit
// depth.
PngSpec spec(int colourType, int depth, std::vector<std::uint16_t> samples) {
    PngSpec s;
    s.width = 2;
    s.height = 2;
    s.colourType = colourType;
    s.bitDepth = depth;
    s.samples = std::move(samples);
    return s;
}

std::vector<PngCase> pngCases() {
    std::vector<PngCase> cases;
    cases.push_back(
        {"grey1", spec(0, 1, {0, 1, 1, 0}), {0, 0, 0, 255, 255, 255, 255, 255, 255, 255, 255, 255, 0, 0, 0, 255}});
    // Two-bit levels scale to 8 bits in steps of 255 / 3 = 85.
    cases.push_back(
        {"grey2", spec(0, 2, {0, 1, 2, 3}), {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
    cases.push_back(
        {"grey4", spec(0, 4, {0, 5, 10, 15}), {0, 0, 0, 255, 85, 85, 85, 255, 170, 170, 170, 255, 255, 255, 255, 255}});
    cases.push_back({"grey8",
                     spec(0, 8, {0, 100, 200, 255}),
                     {0, 0, 0, 255, 100, 100, 100, 255, 200, 200, 200, 255, 255, 255, 255, 255}});
    // Each 16-bit sample is one byte repeated (0x8080 = 128 × 257), so reducing it to 8 bits gives
    // that byte.
    cases.push_back({"grey16",
                     spec(0, 16, {0, 0x8080, 0xFFFF, 0x0101}),
                     {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255, 1, 1, 1, 255}});
    // Grey is copied into all three colour channels, and the alpha stays as given because straight
    // alpha is asked for.
    cases.push_back({"greyAlpha8",
                     spec(4, 8, {10, 0, 20, 128, 30, 255, 40, 64}),
                     {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255, 40, 40, 40, 64}});
    cases.push_back({"greyAlpha16",
                     spec(4, 16, {0x0A0A, 0, 0x1414, 0x8080, 0x1E1E, 0xFFFF, 0x2828, 0x4040}),
                     {10, 10, 10, 0, 20, 20, 20, 128, 30, 30, 30, 255, 40, 40, 40, 64}});
    cases.push_back({"rgb8",
                     spec(2, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}),
                     {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 250, 251, 252, 255}});
    cases.push_back(
        {"rgb16",
         spec(2, 16, {0x0101, 0x0202, 0x0303, 0x0404, 0x0505, 0x0606, 0x0707, 0x0808, 0x0909, 0xFAFA, 0xFBFB, 0xFCFC}),
         {1, 2, 3, 255, 4, 5, 6, 255, 7, 8, 9, 255, 250, 251, 252, 255}});
    cases.push_back({"rgba8",
                     spec(6, 8, {1, 2, 3, 0, 4, 5, 6, 100, 7, 8, 9, 200, 10, 11, 12, 255}),
                     {1, 2, 3, 0, 4, 5, 6, 100, 7, 8, 9, 200, 10, 11, 12, 255}});
    cases.push_back({"rgba16",
                     spec(6, 16,
                          {0x0101, 0x0202, 0x0303, 0, 0x0404, 0x0505, 0x0606, 0x6464, 0x0707, 0x0808, 0x0909, 0xC8C8,
                           0x0A0A, 0x0B0B, 0x0C0C, 0xFFFF}),
                     {1, 2, 3, 0, 4, 5, 6, 100, 7, 8, 9, 200, 10, 11, 12, 255}});
    // Indices 0 and 1 pick colours 0 and 1, whose tRNS alphas are 0 and 128, so every depth gives
    // the same pixels.
    for (const int depth : {1, 2, 4, 8}) {
        PngCase palette{
            "palette", spec(3, depth, {0, 1, 1, 0}), {10, 20, 30, 0, 40, 50, 60, 128, 40, 50, 60, 128, 10, 20, 30, 0}};
        palette.spec.palette = fourColours();
        // At depth 1 the palette keeps two entries, enough for the largest index used, 1.
        palette.spec.palette.resize(std::min<std::size_t>(4, std::size_t{1} << depth));
        palette.spec.paletteAlpha = {0, 128};  // entries past the tRNS list are opaque
        cases.push_back(palette);
    }
    // Only entry 0 has a tRNS alpha (7); entries 1 to 3 decode opaque.
    PngCase opaqueEntries{"paletteShortTrns",
                          spec(3, 8, {0, 1, 2, 3}),
                          {10, 20, 30, 7, 40, 50, 60, 255, 70, 80, 90, 255, 250, 0, 5, 255}};
    opaqueEntries.spec.palette = fourColours();
    opaqueEntries.spec.paletteAlpha = {7};
    cases.push_back(opaqueEntries);
    PngCase greyKey{"greyKey",
                    spec(0, 8, {0, 100, 100, 255}),
                    {0, 0, 0, 255, 100, 100, 100, 0, 100, 100, 100, 0, 255, 255, 255, 255}};
    // Only the first element of the key applies to grey: both pixels of level 100 get alpha 0 and
    // keep their colour.
    greyKey.spec.transparentKey = std::array<std::uint16_t, 3>{100, 0, 0};
    cases.push_back(greyKey);
    PngCase rgbKey{"rgbKey",
                   spec(2, 8, {1, 2, 3, 4, 5, 6, 1, 2, 3, 1, 2, 4}),
                   {1, 2, 3, 0, 4, 5, 6, 255, 1, 2, 3, 0, 1, 2, 4, 255}};
    // The last pixel differs from the key in blue alone and stays opaque.
    rgbKey.spec.transparentKey = std::array<std::uint16_t, 3>{1, 2, 3};
    cases.push_back(rgbKey);
    return cases;
}

TEST(PngDecodeTest, EveryColourTypeAndDepthGivesKnownStraightPixels) {
    for (const PngCase& c : pngCases()) {
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.spec.bitDepth) + " bits");
        // Interlacing must not change the result, so each case is decoded both ways.
        for (const bool interlaced : {false, true}) {
            PngSpec spec = c.spec;
            spec.interlaced = interlaced;
            const Bytes file = writers::writePng(spec);
            // Straight alpha is requested because the expected bytes are unpremultiplied.
            const RgbaImage image = decode(file, {.alpha = AlphaMode::straight});
            EXPECT_EQ(image.width, 2);
            EXPECT_EQ(image.height, 2);
            EXPECT_EQ(image.alpha, AlphaMode::straight);
            EXPECT_EQ(image.pixels, c.straight);
        }
    }
}

TEST(PngDecodeTest, PremultipliesRoundingHalvesAwayFromZero) {
    // 1 × 128 / 255 = 0.502 → 1; 200 × 100 / 255 = 78.4 → 78; 255 × 128 / 255 = 128.
    PngSpec s = spec(6, 8, {1, 200, 255, 128, 3, 3, 3, 0, 255, 255, 255, 255, 128, 64, 2, 100});
    // With no options, decode returns premultiplied pixels.
    const RgbaImage image = decode(writers::writePng(s));
    EXPECT_EQ(image.alpha, AlphaMode::premultiplied);
    // The last pixel at alpha 100: 128 → 50.2 → 50, 64 → 25.1 → 25, 2 → 0.78 → 1. The pixel at
    // alpha 0 becomes all zeros.
    const std::vector<std::uint8_t> expected = {1, 100, 128, 128, 0, 0, 0, 0, 255, 255, 255, 255, 50, 25, 1, 100};
    EXPECT_EQ(image.pixels, expected);
}

// Opaque pixels are passed over several at a time: one translucent pixel at
// every place in rows of every length is still premultiplied, and only it.
TEST(PngDecodeTest, PremultiplyingFindsATranslucentPixelAnywhereAmongOpaqueOnes) {
    // Lengths up to 40 pixels put the translucent pixel at every position within and after whole
    // four-pixel groups, and in tails too short for a group.
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            Bytes row;
            for (std::size_t i = 0; i < length; ++i)
                row.insert(row.end(), {200, 100, 50, static_cast<std::uint8_t>(i == at ? 128 : 255)});
            premultiply(row);
            for (std::size_t i = 0; i < length; ++i) {
                const std::uint8_t alpha = i == at ? 128 : 255;
                EXPECT_EQ(row[i * 4], premultiplyChannel(200, alpha)) << length << " " << at;
                EXPECT_EQ(row[i * 4 + 2], premultiplyChannel(50, alpha)) << length << " " << at;
                EXPECT_EQ(row[i * 4 + 3], alpha);
            }
        }
    }
}

TEST(PngDecodeTest, InterlacedLargerImageMatchesTheSequentialOne) {
    PngSpec s;
    s.width = 13;
    s.height = 11;
    s.colourType = 6;
    // The samples (i × 37) mod 256 differ from pixel to pixel, so any misplaced interlaced pixel
    // shows; the first pixel is anchored to 0, 37, 74, 111.
    for (int i = 0; i < s.width * s.height * 4; ++i) s.samples.push_back(static_cast<std::uint16_t>((i * 37) % 256));
    const RgbaImage sequential = decode(writers::writePng(s), {.alpha = AlphaMode::straight});
    s.interlaced = true;
    const RgbaImage interlaced = decode(writers::writePng(s), {.alpha = AlphaMode::straight});
    EXPECT_EQ(interlaced, sequential);
    EXPECT_EQ(std::vector<std::uint8_t>(sequential.pixels.begin(), sequential.pixels.begin() + 4),
              (std::vector<std::uint8_t>{0, 37, 74, 111}));
}

TEST(PngDecodeTest, InterlacedImagesWithEmptyPassesDecode) {
    // Narrow and short images leave some of the seven passes without a column or a row.
    for (const auto& [width, height, colourType, bitDepth] :
         std::vector<std::array<int, 4>>{{1, 1, 0, 1}, {1, 9, 2, 8}, {9, 1, 6, 16}, {3, 2, 0, 4}, {5, 7, 4, 8}}) {
        SCOPED_TRACE(std::to_string(width) + " × " + std::to_string(height));
        PngSpec s;
        s.width = width;
        s.height = height;
        s.colourType = colourType;
        s.bitDepth = bitDepth;
        // Colour type 2 is RGB, 6 is RGBA, 4 is grey with alpha, and 0 is grey.
        const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : colourType == 4 ? 2 : 1;
        // Alternating 0 and 1 are valid samples at every depth used, including 1 bit.
        for (int i = 0; i < width * height * channels; ++i) s.samples.push_back(static_cast<std::uint16_t>(i % 2));
        const RgbaImage sequential = decode(writers::writePng(s));
        s.interlaced = true;
        EXPECT_EQ(decode(writers::writePng(s)), sequential);
    }
}

TEST(PngEncoderTest, RgbAndRgbaRoundTripAndAreDeterministic) {
    const std::vector<std::uint8_t> rgba = writers::photoLike(31, 17);
    const std::vector<std::uint8_t> rgb = test::rgbOf(rgba);
    const Bytes fromRgb = encodePngRgb(31, 17, rgb);
    EXPECT_EQ(fromRgb, encodePngRgb(31, 17, rgb));
    // An RGB file with no key decodes with alpha 255, as the rgb8 case shows, so this equality
    // needs rgba to be opaque.
    EXPECT_EQ(decode(fromRgb, {.alpha = AlphaMode::straight}).pixels, rgba);

    // The first pixel keeps its colour under alpha 0, which only a straight round trip can
    // preserve.
    RgbaImage translucent{3, 1, AlphaMode::straight, {10, 20, 30, 0, 200, 100, 50, 128, 1, 2, 3, 255}};
    const Bytes fromRgba = encodePngRgba(translucent);
    EXPECT_EQ(fromRgba, encodePngRgba(translucent));
    EXPECT_EQ(decode(fromRgba, {.alpha = AlphaMode::straight}), translucent);
}

TEST(PngEncoderTest, PremultipliedInputIsWrittenStraight) {
    const RgbaImage premultiplied{2, 1, AlphaMode::premultiplied, {100, 50, 0, 128, 9, 9, 9, 255}};
    const RgbaImage written = decode(encodePngRgba(premultiplied), {.alpha = AlphaMode::straight});
    // 100 at alpha 128 unpremultiplies to (51000 + 128) / 256 = 199, and 50 to 25628 / 256 = 100.
    EXPECT_EQ(written.pixels, (std::vector<std::uint8_t>{199, 100, 0, 128, 9, 9, 9, 255}));
    // Decoding with default premultiplication maps 199 and 100 at alpha 128 back to 100 and 50.
    EXPECT_EQ(decode(encodePngRgba(premultiplied)), premultiplied);
}

TEST(PngEncoderTest, RefusesPixelsThatDoNotMatchTheSize) {
    // A 2 × 2 RGB image needs 12 bytes and a 2 × 2 RGBA image needs 16; each call gets one byte
    // too few, or a zero width.
    EXPECT_THROW((void)encodePngRgb(2, 2, std::vector<std::uint8_t>(11)), ImageIOError);
    EXPECT_THROW((void)encodePngRgb(0, 2, {}), ImageIOError);
    EXPECT_THROW((void)encodePngRgba(RgbaImage{2, 2, AlphaMode::straight, std::vector<std::uint8_t>(15)}),
                 ImageIOError);
}

}  // namespace
}  // namespace image_io

/*
 * Converts RGBA byte buffers between straight and premultiplied alpha in place, and holds the size
 * checks and buffer growth that image decoding relies on. convertAlpha chooses premultiply or
 * unpremultiply from the mode recorded on the image and then records the new mode, so the pixels
 * and that field must agree on entry. checkImageSize and checkBacked reject declared sizes by
 * throwing ImageIOError. growForRows enlarges a pixel vector as rows arrive.
 */
#include "pixels/pixels.hpp"

#include <algorithm>
#include <string>

namespace image_io {

namespace {

// Whether the four pixels at p are all opaque: photos mostly are, and are
// read whole, so their alpha is looked at four pixels at a time.
bool fourOpaque(const std::uint8_t* p) {
    return (p[3] & p[7] & p[11] & p[15]) == 255;
}

}  // namespace

void premultiply(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // A group is tested only at a 16-byte boundary with four whole pixels left, and the jump
        // of 12 plus the loop's 4 passes all four. After a group holding a translucent pixel, the
        // loop goes one pixel at a time up to the next boundary. A tail of fewer than four pixels
        // is always handled singly.
        if (i % 16 == 0 && i + 16 <= rgba.size() && fourOpaque(rgba.data() + i)) {
            i += 12;
            continue;
        }
        const std::uint8_t alpha = rgba[i + 3];
        if (alpha == 255) continue;
        rgba[i] = premultiplyChannel(rgba[i], alpha);
        rgba[i + 1] = premultiplyChannel(rgba[i + 1], alpha);
        rgba[i + 2] = premultiplyChannel(rgba[i + 2], alpha);
    }
}

void unpremultiply(std::span<std::uint8_t> rgba) {
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const unsigned alpha = rgba[i + 3];
        if (alpha == 255) continue;
        for (std::size_t c = 0; c < 3; ++c) {
            // Rounded half away from zero; a colour above its alpha (not premultiplied at all)
            // saturates.
            const unsigned value = alpha == 0 ? 0 : (rgba[i + c] * 255u * 2 + alpha) / (2 * alpha);
            // For a value of 100 at alpha 128, the line above gives (51000 + 128) / 256 = 199.
            // Alpha 0 gives 0 instead of dividing by zero.
            rgba[i + c] = static_cast<std::uint8_t>(std::min(value, 255u));
        }
    }
}

void convertAlpha(RgbaImage& image, AlphaMode wanted) {
    // Converting to the mode already held would change the pixels a second time, so it returns
    // early.
    if (image.alpha == wanted) return;
    if (wanted == AlphaMode::premultiplied) {
        premultiply(image.pixels);
    } else {
        unpremultiply(image.pixels);
    }
    image.alpha = wanted;
}

}  // namespace image_io

namespace image_io::detail {

void checkImageSize(std::int64_t width, std::int64_t height) {
    // A zero or negative side is reported as damage, not as a size too large.
    if (width <= 0 || height <= 0) throw ImageIOError(ImageErrorKind::damaged, "image has no pixels");
    const ImageSize declared{width, height};
    if (width > maxImageSide || height > maxImageSide) {
        throw ImageIOError(ImageErrorKind::tooLarge, "image side above 65535 pixels", declared);
    }
    // The sides are checked first, so this 64-bit product multiplies two sides that have already
    // passed their bound.
    if (width * height > maxImagePixels) {
        throw ImageIOError(ImageErrorKind::tooLarge, "image above 512 megapixels", declared);
    }
}

void checkBacked(std::int64_t pixels, std::uint64_t dataBytes, ImageSize declared) {
    constexpr std::int64_t pixelsAnyImageMayHold = 16'000'000;
    constexpr std::int64_t pixelsPerByte = 400;
    // The byte count is clamped before the signed cast so that a huge unsigned count cannot turn
    // negative. Up to 16 million pixels pass whatever the data. Past that, each byte backs 400
    // more: 20,000,000 pixels need 4,000,000 / 400 = 10,000 bytes, so 9,999 throws and 10,000
    // passes.
    const auto bytes = static_cast<std::int64_t>(std::min<std::uint64_t>(dataBytes, maxImagePixels));
    if (pixels > pixelsAnyImageMayHold && (pixels - pixelsAnyImageMayHold) / pixelsPerByte > bytes) {
        throw ImageIOError(ImageErrorKind::tooLarge,
                           std::to_string(pixels) + " pixels from " + std::to_string(dataBytes) + " bytes of data",
                           declared);
    }
}

std::size_t rgbaBytes(int width, int height) {
    // The multiplication is done in size_t, four bytes per pixel, so the product of two ints is
    // never formed.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

void growForRows(std::vector<std::uint8_t>& pixels, std::size_t stride, std::size_t rows, std::size_t totalRows) {
    const std::size_t needed = rows * stride;
    // The size never shrinks: rows already held stay, and the vector grows to exactly rows ×
    // stride.
    if (needed <= pixels.size()) return;
    if (needed > pixels.capacity()) {
        constexpr std::size_t firstStep = std::size_t{1} << 20;
        const std::size_t total = totalRows * stride;
        // With stride 4000 and 1000 rows (4,000,000 bytes), the first call reserves 1 MiB.
        // Doubling then reaches 2,097,152, which is at least half the image, so 4,000,000 is
        // reserved at once. The outer max keeps the reservation at least equal to what is needed
        // if rows runs past totalRows.
        std::size_t next = std::max({needed, pixels.capacity() * 2, firstStep});
        // Past half the image, the rest at once: the peak stays under one and a half images.
        if (next >= total / 2) next = total;
        pixels.reserve(std::max(next, needed));
    }
    pixels.resize(needed);
}

}  // namespace image_io::detail

/*
 * Answers queries on an 8-bit coverage mask stored row by row. Every query first checks
 * `isWellFormed` and returns nothing, or 0, for a malformed mask instead of indexing into it.
 * `boundingBox` finds the first and last rows with inside pixels, then narrows the columns row by
 * row with the coverage-row helpers. `overlap` is the share of inside pixels common to two
 * same-sized masks out of those in either. `fromPath` builds a mask by rasterising a path with the
 * even-odd rule.
 */
#include "photo_analysis/subject_mask.hpp"

#include <bit>
#include <cstddef>

#include "icon_geometry/raster.hpp"
#include "mask/coverage_rows.hpp"
#include "photo_analysis/photo.hpp"
#include "photo_analysis/photo_analysis_error.hpp"

namespace photo_analysis {

bool SubjectMask::isWellFormed() const {
    // The product is taken in 64 bits, so a large width times height cannot overflow before it is
    // compared. A coverage vector of any other length makes the mask malformed.
    return width > 0 && height > 0 &&
           static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) == coverage.size();
}

std::optional<icon_geometry::Rect> SubjectMask::boundingBox() const {
    using coverage_rows::firstInside, coverage_rows::lastInside;
    if (!isWellFormed()) return std::nullopt;
    const auto row = [this](int y) {
        return coverage.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    };
    int minY = 0;
    while (minY < height && firstInside(row(minY), 0, width) == width) ++minY;
    if (minY == height) return std::nullopt;
    int maxY = height - 1;
    while (firstInside(row(maxY), 0, width) == width) --maxY;
    // Within those rows only the columns left of the box so far and right of it
    // are still to be read.
    int minX = width, maxX = -1;
    for (int y = minY; y <= maxY; ++y) {
        // Only columns left of the current `minX` are searched. When none of them is inside, the
        // search end (`minX`) comes back, just as `width` does for an empty row above.
        minX = firstInside(row(y), 0, minX);
        maxX = lastInside(row(y), maxX + 1, width);
    }
    // Both ends are inclusive, so columns 3 to 7 give a width of 5.
    return icon_geometry::Rect{static_cast<double>(minX), static_cast<double>(minY),
                               static_cast<double>(maxX - minX + 1), static_cast<double>(maxY - minY + 1)};
}

double SubjectMask::coverageShare() const {
    if (!isWellFormed()) return 0;
    std::uint64_t sum = 0;
    for (std::uint8_t c : coverage) sum += c;
    // This is the mean coverage as a share of full: all pixels at 255 give 1.0, and half at 255
    // with half at 0 give 0.5.
    return static_cast<double>(sum) / 255.0 / static_cast<double>(coverage.size());
}

std::uint8_t SubjectMask::coverageAt(int x, int y) const {
    // Positions outside the mask read as 0, meaning not covered.
    if (!isWellFormed() || x < 0 || y < 0 || x >= width || y >= height) return 0;
    return coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
}

double SubjectMask::overlap(const SubjectMask& other) const {
    if (!isWellFormed() || !other.isWellFormed() || width != other.width || height != other.height) return 0;
    // Eight pixels at a time by their inside bits; most of a photo is outside both.
    using coverage_rows::topBits, coverage_rows::wordAt;
    std::uint64_t both = 0, either = 0;
    std::size_t i = 0;
    for (; i + 8 <= coverage.size(); i += 8) {
        const std::uint64_t a = wordAt(coverage.data() + i) & topBits, b = wordAt(other.coverage.data() + i) & topBits;
        if ((a | b) == 0) continue;
        both += static_cast<std::uint64_t>(std::popcount(a & b));
        either += static_cast<std::uint64_t>(std::popcount(a | b));
    }
    // This picks up the pixels left after the last full block of eight; a 10 × 10 mask leaves 4 of
    // its 100 here.
    for (; i < coverage.size(); ++i) {
        const bool a = coverage[i] >= insideThreshold;
        const bool b = other.coverage[i] >= insideThreshold;
        both += a && b;
        either += a || b;
    }
    // When neither mask has any inside pixel, the result is 0 rather than a division by zero.
    return either == 0 ? 0.0 : static_cast<double>(both) / static_cast<double>(either);
}

}  // namespace photo_analysis

namespace photo_analysis {

SubjectMask SubjectMask::fromPath(const icon_geometry::BezierPath& path, int width, int height) {
    // Sizes are checked against `Photo::maxSide` before any rasterising is attempted.
    if (width <= 0 || height <= 0 || width > Photo::maxSide || height > Photo::maxSide)
        throw PhotoAnalysisError::renderingFailed();
    std::vector<std::uint8_t> coverage = icon_geometry::rasterizeEvenOdd(
        {path}, width, height, icon_geometry::AffineTransform::identity(), icon_geometry::Antialiasing::smooth);
    // An empty result from the rasteriser is treated as a rendering failure.
    if (coverage.empty()) throw PhotoAnalysisError::renderingFailed();
    return SubjectMask{width, height, std::move(coverage)};
}

}  // namespace photo_analysis

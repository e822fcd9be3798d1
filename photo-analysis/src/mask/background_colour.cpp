#include "mask/background_colour.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <opencv2/core.hpp>
#include <vector>

#include "mask/stage_trace.hpp"
#include "photo_analysis/photo_analysis_error.hpp"

namespace photo_analysis::cut_out {

namespace {

// A premultiplied channel over white, as a double.
inline double channelOverWhite(std::uint8_t c, std::uint8_t a) {
    return static_cast<double>(c) + 255.0 * (1.0 - static_cast<double>(a) / 255.0);
}

// Border samples: top and bottom row by x, then left and right column by y.
std::vector<std::size_t> borderSamples(const Photo& photo) {
    const std::size_t width = static_cast<std::size_t>(photo.width());
    const std::size_t height = static_cast<std::size_t>(photo.height());
    std::vector<std::size_t> samples;
    samples.reserve(2 * (width + height));
    for (std::size_t x = 0; x < width; ++x) {
        samples.push_back(x);
        samples.push_back((height - 1) * width + x);
    }
    for (std::size_t y = 0; y < height; ++y) {
        samples.push_back(y * width);
        samples.push_back(y * width + width - 1);
    }
    return samples;
}

// The background colour over white: per channel, the upper median of the samples.
std::array<double, 3> backgroundColour(const Photo& photo, const std::vector<std::size_t>& samples) {
    const std::uint8_t* rgba = photo.pixels().data();
    std::array<double, 3> background{};
    std::vector<double> values(samples.size());
    for (int c = 0; c < 3; ++c) {
        for (std::size_t k = 0; k < samples.size(); ++k)
            values[k] = channelOverWhite(rgba[samples[k] * 4 + c], rgba[samples[k] * 4 + 3]);
        const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
        std::nth_element(values.begin(), middle, values.end());
        background[static_cast<std::size_t>(c)] = *middle;
    }
    return background;
}

}  // namespace

std::array<double, 3> backgroundColour(const Photo& photo) {
    return backgroundColour(photo, borderSamples(photo));
}

std::optional<ChannelSquares> squaredDepartures(const std::array<double, 3>& colour) {
    if (!std::all_of(colour.begin(), colour.end(), [](double v) { return v == std::floor(v); })) return std::nullopt;
    ChannelSquares squares{};
    for (std::size_t c = 0; c < 3; ++c) {
        const int level = static_cast<int>(colour[c]);
        for (int v = 0; v < 256; ++v) squares[c][static_cast<std::size_t>(v)] = (v - level) * (v - level);
    }
    return squares;
}

SubjectMask backgroundMask(const Photo& photo, double tolerance, double faint, const TraceSink& sink) {
    if (photo.isEmpty()) throw PhotoAnalysisError::noSubjectFound();
    const std::size_t width = static_cast<std::size_t>(photo.width());
    const std::size_t height = static_cast<std::size_t>(photo.height());
    const std::size_t count = width * height;
    const std::uint8_t* rgba = photo.pixels().data();
    const auto colour = [&](std::size_t i, int c) { return channelOverWhite(rgba[i * 4 + c], rgba[i * 4 + 3]); };

    const std::vector<std::size_t> samples = borderSamples(photo);
    const std::array<double, 3> background = backgroundColour(photo, samples);

    // Whether each pixel differs, on a grid framed by one cell that counts as
    // differing: the fill then needs no bounds checks and no division.
    const std::size_t stride = width + 2;
    std::vector<std::uint8_t> blocked(stride * (height + 2), 1);
    const std::optional<ChannelSquares> squares = squaredDepartures(background);
    // The smallest whole squared distance whose root exceeds a level; for opaque
    // pixels and a whole background colour the test stays exact in integers.
    const bool fast = squares && tolerance >= 0 && tolerance < 1000;
    const auto firstBeyond = [](double level) {
        std::int64_t first = std::max<std::int64_t>(0, static_cast<std::int64_t>(level * level) - 2);
        while (!(std::sqrt(static_cast<double>(first)) > level)) ++first;
        return first;
    };
    const double faintLevel = std::clamp(faint, 0.0, tolerance);
    const std::int64_t firstFar = fast ? firstBeyond(tolerance) : 0;
    const std::int64_t firstFaint = fast ? firstBeyond(faintLevel) : 0;
    // A cell departing by more than the faint level only: 3, until it is known
    // whether it continues one that departs by more than the tolerance.
    constexpr std::uint8_t faintCell = 3;
    bool anyFaint = false;
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* cells = blocked.data() + (y + 1) * stride + 1;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t i = y * width + x;
            const std::uint8_t* p = rgba + i * 4;
            bool far = false, faintOnly = false;
            if (fast && p[3] == 255) {
                const std::int64_t squared = (*squares)[0][p[0]] + (*squares)[1][p[1]] + (*squares)[2][p[2]];
                far = squared >= firstFar;
                faintOnly = !far && faintLevel < tolerance && squared >= firstFaint;
            } else {
                const double dr = colour(i, 0) - background[0];
                const double dg = colour(i, 1) - background[1];
                const double db = colour(i, 2) - background[2];
                const double distance = std::sqrt(dr * dr + dg * dg + db * db);
                far = distance > tolerance;
                faintOnly = !far && distance > faintLevel;
            }
            cells[x] = far ? 1 : faintOnly ? faintCell : 0;
            anyFaint = anyFaint || faintOnly;
        }
    }
    // Turns the cells holding `from` joined (4-connected) to those on the stack
    // into `to`, a run of a row at a time: each cell taken reaches along its
    // row as far as `from` goes, and the rows above and below that run are
    // searched for more, one cell pushed per run found there.
    std::vector<std::uint32_t> stack;
    const auto spread = [&](std::uint8_t from, std::uint8_t to) {
        while (!stack.empty()) {
            std::size_t first = stack.back(), last = first;
            stack.pop_back();
            while (blocked[first - 1] == from) blocked[--first] = to;
            while (blocked[last + 1] == from) blocked[++last] = to;
            for (const std::size_t row : {first - stride, first + stride}) {
                for (std::size_t cell = row, end = row + (last - first); cell <= end; ++cell) {
                    if (blocked[cell] != from) continue;
                    blocked[cell] = to;
                    stack.push_back(static_cast<std::uint32_t>(cell));
                    while (cell < end && blocked[cell + 1] == from) ++cell;
                }
            }
        }
    };
    // The cells holding `from` beside one holding `beside` become `to` and
    // start a spread. Rows are read eight cells at a time for any `from`.
    const auto seedBeside = [&](std::uint8_t from, std::uint8_t beside, std::uint8_t to) {
        const std::uint64_t ones = 0x0101010101010101ull, everyFrom = ones * from;
        const auto holdsFrom = [&](std::size_t cell) {
            std::uint64_t word = 0;
            std::memcpy(&word, blocked.data() + cell, sizeof word);
            word ^= everyFrom;  // a byte of zero where the cell holds `from`
            return ((word - ones) & ~word & (ones << 7)) != 0;
        };
        for (std::size_t y = 1; y <= height; ++y)
            for (std::size_t cell = y * stride + 1; cell <= y * stride + width; ++cell) {
                if (cell + 8 <= y * stride + width + 1 && !holdsFrom(cell)) {
                    cell += 7;
                    continue;
                }
                if (blocked[cell] == from && (blocked[cell - 1] == beside || blocked[cell + 1] == beside ||
                                              blocked[cell - stride] == beside || blocked[cell + stride] == beside)) {
                    blocked[cell] = to;
                    stack.push_back(static_cast<std::uint32_t>(cell));
                }
            }
    };

    // A device's rim may fade under the tolerance for a stretch (a white body's
    // light grey outline where the light grazes it). Where a faint departure
    // continues one beyond the tolerance, it closes the outline for the fill, so
    // that the background does not leak in through it; it is no device itself
    // (the fading fringe of a contact shadow, the ringing beside an edge), and
    // is given back to the background once the fill is done. The faint
    // departures alone on the background stay background.
    constexpr std::uint8_t rimCell = 5;
    if (anyFaint) {
        // The frame blocks the fill but is no departure a rim continues.
        constexpr std::uint8_t frameCell = 4;
        for (std::size_t x = 0; x < stride; ++x) blocked[x] = blocked[(height + 1) * stride + x] = frameCell;
        for (std::size_t y = 0; y < height + 2; ++y) blocked[y * stride] = blocked[y * stride + width + 1] = frameCell;
        seedBeside(faintCell, 1, rimCell);
        spread(faintCell, rimCell);
        cv::Mat all(1, static_cast<int>(blocked.size()), CV_8U, blocked.data());
        all.setTo(0, all == faintCell);
    }

    // The fill marks a visited cell 2: visited and no longer open.
    const auto framed = [&](std::size_t i) { return (i / width + 1) * stride + i % width + 1; };
    for (const std::size_t i : samples)
        if (const std::size_t cell = framed(i); blocked[cell] == 0) {
            blocked[cell] = 2;
            stack.push_back(static_cast<std::uint32_t>(cell));
        }
    spread(0, 2);
    // The faint rim the fill met goes back to the background, and so does any
    // of it joined to that.
    if (anyFaint) {
        seedBeside(rimCell, 2, 2);
        spread(rimCell, 2);
    }

    SubjectMask mask{photo.width(), photo.height(), std::vector<std::uint8_t>(count)};
    const cv::Mat cells(photo.height() + 2, photo.width() + 2, CV_8U, blocked.data());
    cv::compare(cells(cv::Rect(1, 1, photo.width(), photo.height())), 2,
                cv::Mat(photo.height(), photo.width(), CV_8U, mask.coverage.data()), cv::CMP_NE);
    if (const StageTrace trace(sink); trace) {
        const auto unreached = std::count(mask.coverage.begin(), mask.coverage.end(), std::uint8_t{255});
        trace("  couleur du fond (" + traced(background[0], 1) + ", " + traced(background[1], 1) + ", " +
              traced(background[2], 1) + "), tolérance " + traced(tolerance, 1) + " : " +
              traced(static_cast<int>(unreached)) + " px hors d'atteinte du bord");
    }
    return mask;
}

}  // namespace photo_analysis::cut_out

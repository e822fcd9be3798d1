/*
 * Turns a photo into a subject mask. `extract` first asks the segmenter for its own mask, unless
 * the segmenter is a stage of the cut-out. If that fails, or if it is a stage, `extract` runs the
 * cut-out pipeline, with GrabCut for a stage and without it otherwise. Any failure along either
 * path reaches the caller as `noSubjectFound`. `maskFromProbability` checks a probability map's
 * size and row stride, turns its float or byte values into 8-bit coverage, and hands the result to
 * `finishedMask`, as `extractByBackground` also does with a background mask.
 */
#include "photo_analysis/subject_extraction.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

#include "mask/background_colour.hpp"
#include "mask/clean_up.hpp"
#include "mask/cut_out.hpp"
#include "mask/stage_trace.hpp"
#include "photo_analysis/photo_analysis_error.hpp"

namespace photo_analysis {

namespace {

// 255 for 1 and above and for NaN, else 255 × max(v, 0) truncated.
std::uint8_t coverageOf(float v) {
    // `!(v < 1.0f)` is also true for NaN, since every comparison with NaN is false. For example,
    // 0.5 gives 127.5, which is truncated to 127, and −0.2 is clamped to 0.
    if (!(v < 1.0f)) return 255;
    return static_cast<std::uint8_t>(255.0f * std::max(v, 0.0f));
}

}  // namespace

SubjectMask SubjectExtraction::extractForeground(const Photo& photo, const Segmenter& segmenter,
                                                 const TraceSink& trace) {
    // An empty photo is rejected before any segmenter runs.
    if (photo.isEmpty()) throw PhotoAnalysisError::noSubjectFound();
    ProbabilityMap map;
    try {
        map = segmenter.segment(photo, trace);
    } catch (const PhotoAnalysisError&) {
        throw PhotoAnalysisError::noSubjectFound();
    } catch (const std::exception&) {
        // A segmentation library's own failure means no subject here.
        throw PhotoAnalysisError::noSubjectFound();
    }
    return maskFromProbability(map, photo.width(), photo.height());
}

SubjectMask SubjectExtraction::extract(const Photo& photo, const Segmenter& segmenter, const TraceSink& sink) {
    const cut_out::StageTrace trace(sink);
    // A segmenter that is a stage of the cut-out runs it whole, once; any other
    // has its turn first, the background path after.
    const bool stage = segmenter.isCutOutStage();
    // A failure here is only traced; control falls through to the cut-out with
    // `Segmentation::none`.
    if (!stage) {
        try {
            SubjectMask mask = extractForeground(photo, segmenter, sink);
            if (trace) trace("masque : donné par le segmenteur");
            return mask;
        } catch (const PhotoAnalysisError&) {
            if (trace) trace("masque : rien du segmenteur, le fond seul");
        }
    }
    try {
        SubjectMask mask = cut_out::run(photo, segmenter.cutOutOptions(),
                                        stage ? cut_out::Segmentation::grabCut : cut_out::Segmentation::none, sink);
        if (trace) trace(stage ? "masque : donné par la découpe avec GrabCut" : "masque : donné par le fond");
        return mask;
    } catch (const std::exception&) {
        // No subject; an image library's own failure means none here either.
        if (trace) trace("masque : aucun sujet");
        throw PhotoAnalysisError::noSubjectFound();
    }
}

SubjectMask SubjectExtraction::maskFromProbability(const ProbabilityMap& map, int width, int height) {
    if (width <= 0 || height <= 0 || map.width != width || map.height != height)
        throw PhotoAnalysisError::noSubjectFound();
    const std::size_t valueSize = map.format == ProbabilityMap::Format::float32 ? 4 : 1;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * valueSize;
    // Every row but the last must fit at the `bytesPerRow` stride, and the last needs only its own
    // values. For a float map 10 wide and 3 high with a stride of 48, that is 48 × 2 + 40 = 136
    // bytes.
    if (map.bytesPerRow < rowBytes ||
        map.bytes.size() < map.bytesPerRow * static_cast<std::size_t>(height - 1) + rowBytes)
        throw PhotoAnalysisError::noSubjectFound();

    // Byte maps go through a table of the same single-precision steps.
    std::array<std::uint8_t, 256> byteCoverage{};
    // The table is built on each call, so a byte map gets exactly what the float path gives the
    // same value; for example, 255 becomes 1.0f and then 255.
    for (int b = 0; b < 256; ++b)
        byteCoverage[static_cast<std::size_t>(b)] = coverageOf(static_cast<float>(b) / 255.0f);
    SubjectMask mask{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height)};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = map.bytes.data() + map.bytesPerRow * static_cast<std::size_t>(y);
        std::uint8_t* out = mask.coverage.data() + static_cast<std::size_t>(y) * width;
        if (valueSize == 1) {
            // The input advances by the stride, while the output rows are packed at exactly
            // `width` bytes.
            for (int x = 0; x < width; ++x) out[x] = byteCoverage[row[x]];
            continue;
        }
        for (int x = 0; x < width; ++x) {
            float v;
            // `memcpy` reads the float whatever the alignment of `row + 4x`, which depends on the
            // caller's stride.
            std::memcpy(&v, row + static_cast<std::size_t>(x) * 4, 4);
            out[x] = coverageOf(v);
        }
    }
    return finishedMask(std::move(mask));
}

SubjectMask SubjectExtraction::extractByBackground(const Photo& photo, double tolerance) {
    // The same tolerance is passed for both of `backgroundMask`'s tolerance arguments.
    return finishedMask(cut_out::backgroundMask(photo, tolerance, tolerance));
}

}  // namespace photo_analysis

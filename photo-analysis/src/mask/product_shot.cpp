/*
 * Decides whether a photo is a product shot on a plain background, and builds its subject mask.
 * The decision walks the frame's border once and measures how much of it, in how many stretches,
 * strays from the background colour. The mask comes from the background colour, is finished, and
 * then has its outline weighed against that same colour.
 */
#include "mask/product_shot.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "mask/background_colour.hpp"
#include "mask/clean_up.hpp"
#include "mask/outline_weighing.hpp"
#include "mask/stage_trace.hpp"

namespace photo_analysis::cut_out {

bool isProductShot(const Photo& photo, const ProductShotOptions& options, const TraceSink& sink) {
    if (photo.isEmpty()) return false;
    const std::array<double, 3> colour = backgroundColour(photo);
    const std::size_t width = static_cast<std::size_t>(photo.width());
    const std::size_t height = static_cast<std::size_t>(photo.height());
    const std::uint8_t* rgba = photo.pixels().data();
    // Round the border once, counting the pixels off its colour and the
    // stretches they make.
    std::size_t border = 0, stray = 0, stretches = 0;
    bool first = false, last = false;
    const auto count = [&](std::size_t x, std::size_t y) {
        const std::uint8_t* p = rgba + (y * width + x) * 4;
        double squared = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            const double d = p[c] + 255.0 - p[3] - colour[c];
            squared += d * d;
        }
        const bool off = std::sqrt(squared) > options.flatLevels;
        // The first pixel's state is kept so that a stretch wrapping round the starting corner can
        // be merged at the end.
        if (border == 0) first = off;
        // A stretch is counted where an off pixel follows an on one.
        stretches += off && !last;
        last = off;
        ++border;
        stray += off;
    };
    // The four loops each visit a border pixel once; a 4 × 3 photo gives 4 + 2 + 3 + 1 = 10
    // pixels.
    for (std::size_t x = 0; x < width; ++x) count(x, 0);
    for (std::size_t y = 1; y < height; ++y) count(width - 1, y);
    for (std::size_t x = width - 1; x-- > 0;) count(x, height - 1);
    for (std::size_t y = height - 1; y-- > 1;) count(0, y);
    if (first && last && stretches > 1) --stretches;  // one stretch round the first corner
    const double share = static_cast<double>(stray) / static_cast<double>(border);
    // A device crossing the frame strays in a few long stretches, so a larger stray share is
    // allowed when the stretches are few.
    const bool flat = share <= options.strayShare ||
                      (stretches <= static_cast<std::size_t>(options.crossings) && share <= options.crossedShare);
    if (const StageTrace trace(sink); trace)
        trace("  bord : " + percent(share) + " à plus de " + traced(options.flatLevels, 1) +
              " niveaux de sa couleur, en " + traced(static_cast<int>(stretches)) + " morceaux" +
              (flat ? ", une couleur unie : une photo de produit" : ""));
    return flat;
}

SubjectMask productSubject(const Photo& photo, const ProductShotOptions& options, const WeighingOptions& weighing,
                           const TraceSink& sink) {
    SubjectMask mask = finishedMask(backgroundMask(photo, options.tolerance, options.faintRim, sink));
    // The mask is finished before weighing, so the outline being weighed is the final one.
    weighOutline(photo, backgroundColour(photo), mask.coverage, weighing, sink);
    return mask;
}

}  // namespace photo_analysis::cut_out

#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "photo_analysis/photo.hpp"
#include "photo_analysis/subject_mask.hpp"
#include "photo_analysis/trace_sink.hpp"

namespace photo_analysis::cut_out {

// The background colour over white: per channel, the upper median of the
// border's pixels (top and bottom row by x, then left and right column by y).
std::array<double, 3> backgroundColour(const Photo& photo);

// Each channel's squared departure from a colour, by level, when the colour is
// of whole levels: an opaque pixel's squared distance from it is then a sum of
// three whole squares, exact in integers. None when a channel is not whole.
using ChannelSquares = std::array<std::array<std::int32_t, 256>, 3>;
std::optional<ChannelSquares> squaredDepartures(const std::array<double, 3>& colour);

// The subject as what the background colour cannot reach from the border
// through pixels within `tolerance` of it (4-connected): 255 there, 0 on the
// background, before any clean-up. A pixel departing by more than `faint` only
// blocks the way where it continues, through others like it, one departing by
// more than `tolerance`. Throws PhotoAnalysisError (noSubjectFound) for an
// empty photo.
SubjectMask backgroundMask(const Photo& photo, double tolerance, double faint, const TraceSink& sink = {});

}  // namespace photo_analysis::cut_out

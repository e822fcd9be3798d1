#pragma once

#include <opencv2/core.hpp>

#include "mask/shadow_cues.hpp"
#include "photo_analysis/cut_out_options.hpp"

namespace photo_analysis::cut_out {

// A shadow is the device's outline moved along the light. Close to the wall
// it is crisp, its edges as sharp as the device's own, and the peel's ramps
// miss it; what tells it is its shape. A stretch of the wall's shade within
// `departing`, not yet `peeled`, is a shadow when it meets the lit wall
// (`lit`) or the shadow peeled, meets the device along an outline (a sharp
// step or a step in hue, `castEdgeShare` of the way), and only a device no
// shadow here could be (of another hue, darker than any shadow, or of a tint
// no shade of the wall has; `foreignDevice` of the way; a strand of blur is
// no device it meets), and
// when one step, longer than the blur of an edge and within `castReach` of
// the longer side (for a stretch spanning more, within its span and
// `castReachOfSubject` of the subject's longer side), casts it: moved back by
// the step it lands on that device, and the device beside it moved on lands
// past itself in the wall's shade; or
// walked back along it meets the device within the step (the shadow of a
// device with depth, its outline swept), and walked on from the device's
// side away from the light meets the wall's shade before the lit wall (parts
// standing off the wall by different depths cast shadows of different
// lengths); each for `castShare` at least. A part of the wall's shade around
// a coloured face, or beside a larger part of the device on one side, falls
// from no such step. What is a shadow is added to `peeled`; the pixels added
// are returned.
int crispShadowsBesideOwnColours(const ShadowCues& cues, const cv::Mat& departing, const cv::Mat& lit, cv::Mat& peeled,
                                 const ShadowOptions& options);

}  // namespace photo_analysis::cut_out

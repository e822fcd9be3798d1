#pragma once

#include <opencv2/core.hpp>

#include "mask/wall_model.hpp"
#include "photo_analysis/cut_out_options.hpp"
#include "photo_analysis/photo.hpp"
#include "photo_analysis/subject_mask.hpp"
#include "photo_analysis/trace_sink.hpp"

namespace photo_analysis::cut_out {

// A product shot's mask without the shadows it holds: the background in less
// light under or beside the device (a maker's soft contact shadow) is no
// device, as a wall's shadow is none. The shadows are told at the working size
// as on a wall, then taken off at the photo's own size where a pixel is of the
// background's shade, so that the edge of a device of another colour stays
// where the photo draws it. `subject` is the mask at the working size, as
// workingSubject gives it. The mask comes back as given when no shadow is
// found.
SubjectMask withoutBackgroundShadows(const Photo& photo, const WallModel& wall, SubjectMask mask,
                                     const cv::Mat& subject, const CutOutOptions& options = {},
                                     const TraceSink& sink = {});

}  // namespace photo_analysis::cut_out

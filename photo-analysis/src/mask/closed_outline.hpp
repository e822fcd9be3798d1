#pragma once

#include <opencv2/core.hpp>
#include <optional>

#include "mask/shadows.hpp"
#include "photo_analysis/cut_out_options.hpp"
#include "photo_analysis/trace_sink.hpp"
#include "platform/working_photo.hpp"

namespace photo_analysis::cut_out {

// The subject grown to the closed outline around it, at the refining size: on
// a plain wall a light device meets a light wall along a faint rim, a shading
// step or its own cast edge that no colour threshold follows all the way round,
// but that closes an outline of edges. The wall is what the border reaches
// without crossing an edge; what it leaves around the subject is the device.
// A subject that lies around such an outline rather than within it (the shade
// and the darker side of a device the wall's shade hides) gives way to it.
// A side just outside the outline in a hue no blur of wall and device makes
// (a grey side on a blue wall of its shade) stays with the device.
// The cast shadows taken off the subject stay off, whatever edges their
// outline has. Nothing when no such outline holds it, or the grown one would
// reach the border or be no plausible subject.
// Whether the gate accepted the subject an outline is sought around. One it
// refused, its edge with the wall too faint to be a device's, is no measure of
// how much of it an outline within it may leave out.
// One the gate accepted that is nearly all the wall's shade, a device of that
// shade or a shadow larger than its device, is no measure either: a device of
// that shade has an outline all round it, so one within it that holds little
// of it closes all there is of the device, the rest its shadow.
enum class SubjectStanding { accepted, refused, mostlyShade };

std::optional<cv::Mat> closedOutlineAround(const platform::WorkingPhoto& working, const cv::Mat& subject,
                                           const CutOutOptions& options = {}, const TraceSink& sink = {},
                                           const CastShadows& cast = {},
                                           SubjectStanding standing = SubjectStanding::accepted);
// The subject grown to its closed outline, or as given where none holds it.
cv::Mat withinClosedOutline(const platform::WorkingPhoto& working, const cv::Mat& subject,
                            const CutOutOptions& options = {}, const TraceSink& sink = {}, const CastShadows& cast = {},
                            SubjectStanding standing = SubjectStanding::accepted);

}  // namespace photo_analysis::cut_out

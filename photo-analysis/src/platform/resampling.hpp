#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace photo_analysis::platform {

// Writes row y (width × 4 bytes) of a premultiplied RGBA source image.
using SourceRow = std::function<void(int y, std::uint8_t* rgba)>;

// Draws a width × height premultiplied RGBA image, read a row at a time, scaled
// by `scale` with its top-left corner at (originX, originY) into a canvasWidth ×
// canvasHeight canvas of premultiplied float RGBA (4 floats a pixel, 0…255) that
// starts transparent. Shrinking averages every source pixel by the area it
// covers (no aliasing from 8192 to 75) and holds one source row at a time;
// enlarging interpolates cubically.
void drawScaled(const SourceRow& source, int width, int height, double scale, double originX, double originY,
                int canvasWidth, int canvasHeight, std::vector<float>& canvas);

}  // namespace photo_analysis::platform

#include "platform/working_photo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <opencv2/core/hal/intrin.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace photo_analysis::platform {

namespace {

// Each block × block square of a four-channel image averaged, rounded as an
// area resize by a whole factor rounds: the sum times 1 / block² in single
// precision, to the nearest, ties to even. Rows are summed in 16 bits (up to
// 16 × 16 × 255), two output pixels at a time; OpenCV's own whole-factor path
// reads the photo pixel by pixel for any factor but two.
cv::Mat blockMean(const cv::Mat& image, int block) {
    const int outWidth = image.cols / block, outHeight = image.rows / block;
    cv::Mat out(outHeight, outWidth, CV_8UC4);
    const int n = outWidth * block * 4;  // bytes of each row that are read
    std::vector<std::uint16_t> sums(static_cast<std::size_t>(n));
    const float scale = 1.0f / static_cast<float>(block * block);
    const cv::v_float32x4 scales = cv::v_setall_f32(scale);
    for (int y = 0; y < outHeight; ++y) {
        const auto row = [&](int k) { return image.ptr<std::uint8_t>(y * block + k); };
        int i = 0;
        for (; i + 16 <= n; i += 16) {
            cv::v_uint16x8 low, high;
            cv::v_expand(cv::v_load(row(0) + i), low, high);
            for (int k = 1; k < block; ++k) {
                cv::v_uint16x8 l, h;
                cv::v_expand(cv::v_load(row(k) + i), l, h);
                low += l, high += h;
            }
            cv::v_store(sums.data() + i, low);
            cv::v_store(sums.data() + i + 8, high);
        }
        for (; i < n; ++i) {
            int sum = 0;
            for (int k = 0; k < block; ++k) sum += row(k)[i];
            sums[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(sum);
        }
        std::uint8_t* q = out.ptr<std::uint8_t>(y);
        const std::uint16_t* s = sums.data();
        int x = 0;
        for (; x + 2 <= outWidth; x += 2) {
            cv::v_uint16x8 sum = cv::v_setzero_u16();
            for (int k = 0; k < block; ++k)
                sum += cv::v_load_halves(s + (x * block + k) * 4, s + ((x + 1) * block + k) * 4);
            cv::v_uint32x4 first, second;
            cv::v_expand(sum, first, second);
            const cv::v_int32x4 a = cv::v_round(cv::v_cvt_f32(cv::v_reinterpret_as_s32(first)) * scales);
            const cv::v_int32x4 b = cv::v_round(cv::v_cvt_f32(cv::v_reinterpret_as_s32(second)) * scales);
            cv::v_pack_u_store(q + x * 4, cv::v_pack(a, b));
        }
        for (; x < outWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                int sum = 0;
                for (int k = 0; k < block; ++k) sum += s[(x * block + k) * 4 + c];
                q[x * 4 + c] = cv::saturate_cast<std::uint8_t>(static_cast<float>(sum) * scale);
            }
        }
    }
    return out;
}

cv::Mat shrunkTo(const cv::Mat& image, int longer) {
    const int side = std::max(image.cols, image.rows);
    if (side <= longer) return image;
    const double f = static_cast<double>(longer) / side;
    const cv::Size size(std::max(1, static_cast<int>(std::lround(image.cols * f))),
                        std::max(1, static_cast<int>(std::lround(image.rows * f))));
    // Averaging whole blocks first is several times faster than one area
    // resize by an uneven factor, and averages the same pixels.
    const int block = side / longer;
    cv::Mat source = image;
    if (block >= 2 && image.cols / block >= size.width && image.rows / block >= size.height) {
        const cv::Rect whole(0, 0, image.cols / block * block, image.rows / block * block);
        if (image.type() == CV_8UC4 && block >= 3 && block <= 16)
            source = blockMean(image(whole), block);
        else
            cv::resize(image(whole), source, cv::Size(whole.width / block, whole.height / block), 0, 0, cv::INTER_AREA);
    }
    cv::Mat out;
    cv::resize(source, out, size, 0, 0, cv::INTER_AREA);
    return out;
}

// Premultiplied RGBA over white as RGB: C + 255 − A.
cv::Mat overWhite(const cv::Mat& rgba) {
    cv::Mat rgb(rgba.size(), CV_8UC3);
    for (int y = 0; y < rgba.rows; ++y) {
        const std::uint8_t* p = rgba.ptr<std::uint8_t>(y);
        std::uint8_t* q = rgb.ptr<std::uint8_t>(y);
        for (int x = 0; x < rgba.cols; ++x, p += 4, q += 3)
            for (int c = 0; c < 3; ++c) q[c] = static_cast<std::uint8_t>(std::min(p[c] + 255 - p[3], 255));
    }
    return rgb;
}

}  // namespace

WorkingPhoto workingPhoto(const Photo& photo, int workingSide, int refineSide) {
    const cv::Mat rgba(photo.height(), photo.width(), CV_8UC4, const_cast<std::uint8_t*>(photo.pixels().data()));
    // One pass over the full photo: the refining copy, and the working copy from it.
    WorkingPhoto working;
    working.refine = overWhite(shrunkTo(rgba, std::max(refineSide, workingSide)));
    working.small = shrunkTo(working.refine, workingSide).clone();
    return working;
}

}  // namespace photo_analysis::platform

#pragma once

// Reading a row of coverage for inside pixels eight bytes at a time. Inside is
// the top bit of a coverage byte, and the masks at a photo's size are read
// whole: mostly outside, with the subject in long inside runs.
#include <cstdint>
#include <cstring>

#include "photo_analysis/subject_mask.hpp"

namespace photo_analysis::coverage_rows {

static_assert(SubjectMask::insideThreshold == 0x80);
inline constexpr std::uint64_t topBits = 0x8080808080808080ull;

inline std::uint64_t wordAt(const std::uint8_t* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The first column of [from, to) whose inside is `inside`, or `to`.
inline int firstWhere(bool inside, const std::uint8_t* row, int from, int to) {
    const std::uint64_t flip = inside ? 0 : topBits;
    int x = from;
    for (; x + 8 <= to; x += 8)
        if (((wordAt(row + x) ^ flip) & topBits) != 0) break;
    for (; x < to; ++x)
        if ((row[x] >= SubjectMask::insideThreshold) == inside) return x;
    return to;
}

inline int firstInside(const std::uint8_t* row, int from, int to) {
    return firstWhere(true, row, from, to);
}
inline int firstOutside(const std::uint8_t* row, int from, int to) {
    return firstWhere(false, row, from, to);
}

// The last inside column of [from, to), or from − 1.
inline int lastInside(const std::uint8_t* row, int from, int to) {
    int x = to;
    for (; x - 8 >= from; x -= 8)
        if ((wordAt(row + x - 8) & topBits) != 0) break;
    for (; x > from; --x)
        if (row[x - 1] >= SubjectMask::insideThreshold) return x - 1;
    return from - 1;
}

}  // namespace photo_analysis::coverage_rows

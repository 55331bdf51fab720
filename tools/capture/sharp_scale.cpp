/*
 * Scales the frame into a centred 4:3 area of the output in two separable passes, using
 * precomputed integer tap tables. make_sharp_scaler fits the picture and builds the across and
 * down taps, plus a division table when the totals are small. sharp_scale first blends each source
 * row across into a static buffer of weighted sums. It then blends those rows down and divides
 * once by the product of both totals. The black borders are written again on every call.
 */
#include "tools/capture/sharp_scale.h"

#include <algorithm>
#include <cstring>
#include <numeric>

PictureArea fit_picture(ScaledSize output) {
    // 4:3 at the full height, unless that is wider than the output.
    int32_t width = static_cast<int32_t>(static_cast<int64_t>(output.height) * 4 / 3);
    int32_t height = output.height;
    if (width > output.width) {
        width = output.width;
        // For 1000x1000 the height-based width of 1333 is too wide, so the picture is 1000x750 at
        // y 125.
        height = static_cast<int32_t>(static_cast<int64_t>(output.width) * 3 / 4);
    }
    return PictureArea{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

AxisTaps axis_taps(int32_t source_size, int32_t target_size) {
    AxisTaps axis;
    // This is the ceiling of target / source, at least 1 when shrinking. For 480 rows to 1080,
    // (1080 + 479) / 480 = 3 and total = 1440.
    axis.repeat = std::max<int32_t>(1, (target_size + source_size - 1) / source_size);
    axis.total = source_size * axis.repeat;
    // Measured in 1/target of a repeated pixel, destination pixel d spans
    // [d * total, (d + 1) * total) and source pixel s spans
    // [s * repeat * target, (s + 1) * repeat * target).
    const int64_t source_span = static_cast<int64_t>(axis.repeat) * target_size;
    for (int32_t d = 0; d < target_size; ++d) {
        axis.first.push_back(static_cast<int32_t>(axis.taps.size()));
        const int64_t begin = static_cast<int64_t>(d) * axis.total;
        const int64_t end = begin + axis.total;
        // The scan starts at the source pixel holding begin and stops at the first that starts at
        // or past end.
        for (int64_t s = begin / source_span; s < source_size && s * source_span < end; ++s) {
            const int64_t overlap =
                std::min(end, (s + 1) * source_span) - std::max(begin, s * source_span);
            if (overlap > 0)
                axis.taps.push_back(Tap{static_cast<int32_t>(s), static_cast<int32_t>(overlap)});
        }
    }
    // A closing entry, so first[d + 1] is valid for the last destination pixel too.
    axis.first.push_back(static_cast<int32_t>(axis.taps.size()));
    // The same shares in the coarsest units that express them all exactly.
    int32_t unit = axis.total;
    // For 480 to 1080, destination row 2 spans [2880, 4320). It takes 360 from row 0 and 1080 from
    // row 1. Every weight is a multiple of 360, so the total becomes 4 and those weights become 1
    // and 3.
    for (const Tap& t : axis.taps) unit = std::gcd(unit, t.weight);
    for (Tap& t : axis.taps) t.weight /= unit;
    axis.total /= unit;
    return axis;
}

SharpScaler make_sharp_scaler(ScaledSize output) {
    const PictureArea picture = fit_picture(output);
    SharpScaler scaler{output,
                       picture,
                       axis_taps(frame_width, picture.width),
                       axis_taps(frame_height, picture.height),
                       {}};
    const int64_t total = static_cast<int64_t>(scaler.across.total) * scaler.down.total;
    // The table exists only while the total is at most 65536, which caps it at 255 x 65536 + 1
    // bytes. With totals 4 and 4 it has 4081 entries.
    if (total <= 1 << 16) {
        scaler.quotient.resize(static_cast<size_t>(255 * total + 1));
        for (int64_t sum = 0; sum <= 255 * total; ++sum) {
            scaler.quotient[static_cast<size_t>(sum)] =
                static_cast<uint8_t>((sum + total / 2) / total);
        }
    }
    return scaler;
}

namespace {

// Every source row blended across to the picture's width, per channel, still
// multiplied by the horizontal total.
void scale_rows_across(const SharpScaler& scaler, const Pixel* frame, uint32_t* rows) {
    const int32_t width = scaler.picture.width;
    for (int32_t sy = 0; sy < frame_height; ++sy) {
        const Pixel* source = frame + sy * frame_width;
        // Each source row holds the picture width times 3 channel sums, each at most 255 x
        // across.total.
        uint32_t* row = rows + static_cast<size_t>(sy) * width * 3;
        for (int32_t x = 0; x < width; ++x) {
            uint32_t r = 0, g = 0, b = 0;
            for (int32_t t = scaler.across.first[x]; t < scaler.across.first[x + 1]; ++t) {
                const Pixel p = source[scaler.across.taps[t].source];
                const uint32_t w = static_cast<uint32_t>(scaler.across.taps[t].weight);
                r += w * ((p >> 16) & 0xff);
                g += w * ((p >> 8) & 0xff);
                b += w * (p & 0xff);
            }
            row[3 * x] = r;
            row[3 * x + 1] = g;
            row[3 * x + 2] = b;
        }
    }
}

// Black around the picture.
void clear_borders(const SharpScaler& scaler, Pixel* out) {
    const PictureArea& a = scaler.picture;
    const int64_t w = scaler.output.width;
    // This clears the rows above and below the picture, then the left and right spans of each
    // picture row; every picture pixel is written later.
    std::fill(out, out + a.y * w, Pixel{0});
    std::fill(out + (a.y + a.height) * w, out + scaler.output.height * w, Pixel{0});
    for (int32_t y = a.y; y < a.y + a.height; ++y) {
        std::fill(out + y * w, out + y * w + a.x, Pixel{0});
        std::fill(out + y * w + a.x + a.width, out + (y + 1) * w, Pixel{0});
    }
}

}  // namespace

void sharp_scale(const SharpScaler& scaler, const Pixel* frame, Pixel* out) {
    const PictureArea& area = scaler.picture;
    clear_borders(scaler, out);
    // The buffer is static and reused; it is resized on each call because scalers can differ in
    // picture width.
    static std::vector<uint32_t> rows;
    rows.resize(static_cast<size_t>(frame_height) * area.width * 3);
    scale_rows_across(scaler, frame, rows.data());
    // Then down, dividing by both totals with the half rounded up. A row
    // made from one source row alone is the same as the one above it when
    // that came from the same source row.
    const uint64_t total =
        static_cast<uint64_t>(scaler.across.total) * static_cast<uint64_t>(scaler.down.total);
    const uint8_t* quotient = scaler.quotient.empty() ? nullptr : scaler.quotient.data();
    for (int32_t y = 0; y < area.height; ++y) {
        Pixel* target = out + static_cast<int64_t>(area.y + y) * scaler.output.width + area.x;
        const int32_t t0 = scaler.down.first[y], t1 = scaler.down.first[y + 1];
        // The copy reads the output row just written above it, so rows must be produced from top
        // to bottom.
        if (y > 0 && t1 - t0 == 1 && scaler.down.first[y] - scaler.down.first[y - 1] == 1 &&
            scaler.down.taps[t0].source == scaler.down.taps[t0 - 1].source) {
            std::memcpy(target, target - scaler.output.width,
                        sizeof(Pixel) * static_cast<size_t>(area.width));
            continue;
        }
        for (int32_t x = 0; x < area.width; ++x) {
            uint64_t c[3] = {0, 0, 0};
            for (int32_t t = t0; t < t1; ++t) {
                const uint32_t* row =
                    rows.data() + static_cast<size_t>(scaler.down.taps[t].source) * area.width * 3;
                const uint64_t w = static_cast<uint64_t>(scaler.down.taps[t].weight);
                c[0] += w * row[3 * x];
                c[1] += w * row[3 * x + 1];
                c[2] += w * row[3 * x + 2];
            }
            // A channel sum is at most 255 x total, so it always indexes inside the table.
            for (uint64_t& v : c) v = quotient != nullptr ? quotient[v] : (v + total / 2) / total;
            // After division each channel is 0 to 255, so the top byte stays zero like the
            // frame's.
            target[x] = static_cast<Pixel>(c[0] << 16 | c[1] << 8 | c[2]);
        }
    }
}

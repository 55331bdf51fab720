#include "tools/capture/sharp_scale.h"

#include <algorithm>

PictureArea fit_picture(ScaledSize output) {
    // 4:3 at the full height, unless that is wider than the output.
    int32_t width = static_cast<int32_t>(static_cast<int64_t>(output.height) * 4 / 3);
    int32_t height = output.height;
    if (width > output.width) {
        width = output.width;
        height = static_cast<int32_t>(static_cast<int64_t>(output.width) * 3 / 4);
    }
    return PictureArea{(output.width - width) / 2, (output.height - height) / 2, width, height};
}

AxisTaps axis_taps(int32_t source_size, int32_t target_size) {
    AxisTaps axis;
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
        for (int64_t s = begin / source_span; s < source_size && s * source_span < end; ++s) {
            const int64_t overlap = std::min(end, (s + 1) * source_span) - std::max(begin, s * source_span);
            if (overlap > 0) axis.taps.push_back(Tap{static_cast<int32_t>(s), static_cast<int32_t>(overlap)});
        }
    }
    axis.first.push_back(static_cast<int32_t>(axis.taps.size()));
    return axis;
}

SharpScaler make_sharp_scaler(ScaledSize output) {
    const PictureArea picture = fit_picture(output);
    return SharpScaler{output, picture, axis_taps(frame_width, picture.width),
                       axis_taps(frame_height, picture.height)};
}

void sharp_scale(const SharpScaler& scaler, const Pixel* frame, Pixel* out) {
    const PictureArea& area = scaler.picture;
    std::fill(out, out + static_cast<int64_t>(scaler.output.width) * scaler.output.height, Pixel{0});
    // First across: every source row blended to the picture's width, per
    // channel, still multiplied by the horizontal total.
    static std::vector<uint32_t> rows;
    rows.resize(static_cast<size_t>(frame_height) * area.width * 3);
    for (int32_t sy = 0; sy < frame_height; ++sy) {
        const Pixel* source = frame + sy * frame_width;
        uint32_t* row = rows.data() + static_cast<size_t>(sy) * area.width * 3;
        for (int32_t x = 0; x < area.width; ++x) {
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
    // Then down, dividing by both totals with the half rounded up.
    const uint64_t total = static_cast<uint64_t>(scaler.across.total) * static_cast<uint64_t>(scaler.down.total);
    for (int32_t y = 0; y < area.height; ++y) {
        Pixel* target = out + static_cast<int64_t>(area.y + y) * scaler.output.width + area.x;
        const int32_t t0 = scaler.down.first[y], t1 = scaler.down.first[y + 1];
        for (int32_t x = 0; x < area.width; ++x) {
            uint64_t r = 0, g = 0, b = 0;
            for (int32_t t = t0; t < t1; ++t) {
                const uint32_t* row = rows.data() + static_cast<size_t>(scaler.down.taps[t].source) * area.width * 3;
                const uint64_t w = static_cast<uint64_t>(scaler.down.taps[t].weight);
                r += w * row[3 * x];
                g += w * row[3 * x + 1];
                b += w * row[3 * x + 2];
            }
            r = (r + total / 2) / total;
            g = (g + total / 2) / total;
            b = (b + total / 2) / total;
            target[x] = static_cast<Pixel>(r << 16 | g << 8 | b);
        }
    }
}

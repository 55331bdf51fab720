// Picks the converter whose layout matches the display exactly.
#include "display/converters.h"

namespace {

// One supported display layout: the depth and three channel masks that must all match, and the
// converter that writes that layout.
struct ConverterRow {
    uint32_t bit_count, red_mask, green_mask, blue_mask;
    PixelConverter converter;
};

// Each depth has an RGB row and its red-blue mirror; the two 16-bit forms differ in the green
// mask, 0x7E0 for 565 against 0x3E0 for 555.
const ConverterRow converter_rows[] = {
    {32, 0xFF0000, 0xFF00, 0xFF, convert_xrgb32}, {32, 0xFF, 0xFF00, 0xFF0000, convert_xbgr32},
    {24, 0xFF0000, 0xFF00, 0xFF, convert_rgb24},  {24, 0xFF, 0xFF00, 0xFF0000, convert_bgr24},
    {16, 0xF800, 0x7E0, 0x1F, convert_rgb565},    {16, 0x1F, 0x7E0, 0xF800, convert_bgr565},
    {16, 0x7C00, 0x3E0, 0x1F, convert_rgb555},    {16, 0x1F, 0x3E0, 0x7C00, convert_bgr555},
};

}  // namespace

PixelConverter select_converter(uint32_t bit_count, uint32_t red_mask, uint32_t green_mask,
                                uint32_t blue_mask) {
    // First exact match wins; no match gives nullptr, on which display_open returns 0.
    for (const ConverterRow& row : converter_rows) {
        if (row.bit_count == bit_count && row.red_mask == red_mask &&
            row.green_mask == green_mask && row.blue_mask == blue_mask) {
            return row.converter;
        }
    }
    return nullptr;
}

// PLACEHOLDER until the font lands: there is no atlas.
#include "raster/font.h"

Pixel* load_font_atlas() { return nullptr; }

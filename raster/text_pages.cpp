// The pages of the invitation. Lines are broken by hand: each one must fit the
// 484 pixels between x = 156 and the frame's right edge, its shadow included,
// and only characters of the font may appear (line feeds apart). line_offset
// counts line heights above row 368, so a page of n lines with offset n sits
// with its last line right above that row.
#include "raster/font.h"

const TextPage text_pages[text_page_count] = {
    // No timeline event shows this one.
    {"", 1},
    {"Quorvel 2002\n"
     "the lakeside demo party\n"
     "\n"
     "friday 16th until sunday\n"
     "the 18th of august 2002\n"
     "in the old ferry hall by\n"
     "the harbour of Vellmo\n"
     "(Lake Orrin, west shore).",
     9},
    {"there is room for 400\n"
     "computers, a big screen\n"
     "with a loud sound\n"
     "system, a quiet\n"
     "sleeping room and hot\n"
     "showers for all of you\n"
     "who still need them.",
     9},
    {"power for all:\n"
     "a socket at each seat,\n"
     "but please, leave all your\n"
     "saunas at home!",
     7},
    {"48 hours of non-stop\n"
     "fun until sunday\n"
     "\n"
     "each night we show\n"
     "all the demos on a big\n"
     "screen, live and loud",
     8},
    {"competitions: pc demo,\n"
     "64k intro, 4k intro,\n"
     "c64 demos, graphics, wild\n"
     "demo, tracked music,\n"
     "mp3 music,\n"
     "fast coding!",
     8},
    {"we run our workshops\n"
     "for new sceners: learn\n"
     "code, 2d art and music",
     7},
    {"contact us:\n"
     " www.vellmo.example.org/\n"
     " quorvel@example.com",
     7},
    {"code, gfx and music:\n"
     "  Nyxel and\n"
     "  Tarnwick.\n",
     7},
};

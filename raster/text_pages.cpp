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
     "friday 16th to sunday\n"
     "18th of august 2002\n"
     "in the old ferry hall\n"
     "by the harbour of\n"
     "Vellmo, Lake Orrin",
     9},
    {"there will be places\n"
     "for 400 computers, a\n"
     "big screen and a loud\n"
     "sound system, a quiet\n"
     "sleeping room and hot\n"
     "showers for all of you\n"
     "who still need them",
     9},
    {"power for everyone:\n"
     "230 volts at every seat.\n"
     "leave your fridge and\n"
     "your sauna at home!",
     7},
    {"48 hours of non-stop\n"
     "partying, day and night\n"
     "\n"
     "demo shows on the big\n"
     "screen every evening,\n"
     "the best of the year",
     8},
    {"competitions: pc demo,\n"
     "64k intro, 4k intro,\n"
     "oldskool demo, music,\n"
     "tracked and streamed,\n"
     "graphics, wild demo\n"
     "and fast coding",
     8},
    {"workshops for newbies:\n"
     "coding, pixeling and\n"
     "tracking from scratch",
     7},
    {"contact and news:\n"
     " www.example.org/quorvel\n"
     " quorvel@example.com",
     7},
    {"invitation by:\n"
     "  code: Nyxel\n"
     "  gfx and music: Tarnwick\n",
     7},
};

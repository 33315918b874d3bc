// The text of the sample document and of prnctl print --text.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

// The sample's text on page `page` (0-based); page 1 also sets more than 250 distinct glyphs of
// a Latin face and of the Japanese face.
bool draw_sample_text(HDC dc, int page);

// The sample's page in the printer's fonts: fonts asked by name, the stand-ins substituted, the
// Japanese face horizontal and vertical, and an installed Type 1 font when there is one.
bool draw_printer_fonts(HDC dc);

struct TextOptions {
    std::u16string face = u"Courier New";
    double points = 10;
    bool bold = false;
    bool italic = false;
    int charset = -1;  // DEFAULT_CHARSET
};
// Prints lines as a word processor does: each line one ExtTextOutW at the printable area's left
// edge with a dx array from GetCharWidth32W, lines tmHeight + tmExternalLeading apart, new pages
// as needed (StartPage/EndPage inside an open document). 0 on success; *pages the pages printed.
int print_text_lines(HDC dc, const std::vector<std::u16string>& lines, const TextOptions& o, int* pages);

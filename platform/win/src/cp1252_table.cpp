// Windows-1252, bytes 0x80..0x9F, one row per byte. The five bytes the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control
// character with the same number, both ways.
#include "cp1252_table.h"

namespace win_standin::detail {

const std::array<char16_t, 32> kCp1252HighControls = {
    u'\u20AC',  // 0x80 euro sign
    u'\u0081',  // 0x81 (undefined)
    u'\u201A',  // 0x82 single low-9 quotation mark
    u'\u0192',  // 0x83 f with hook
    u'\u201E',  // 0x84 double low-9 quotation mark
    u'\u2026',  // 0x85 horizontal ellipsis
    u'\u2020',  // 0x86 dagger
    u'\u2021',  // 0x87 double dagger
    u'\u02C6',  // 0x88 modifier circumflex
    u'\u2030',  // 0x89 per mille sign
    u'\u0160',  // 0x8A S with caron
    u'\u2039',  // 0x8B single left angle quotation mark
    u'\u0152',  // 0x8C ligature OE
    u'\u008D',  // 0x8D (undefined)
    u'\u017D',  // 0x8E Z with caron
    u'\u008F',  // 0x8F (undefined)
    u'\u0090',  // 0x90 (undefined)
    u'\u2018',  // 0x91 left single quotation mark
    u'\u2019',  // 0x92 right single quotation mark
    u'\u201C',  // 0x93 left double quotation mark
    u'\u201D',  // 0x94 right double quotation mark
    u'\u2022',  // 0x95 bullet
    u'\u2013',  // 0x96 en dash
    u'\u2014',  // 0x97 em dash
    u'\u02DC',  // 0x98 small tilde
    u'\u2122',  // 0x99 trade mark sign
    u'\u0161',  // 0x9A s with caron
    u'\u203A',  // 0x9B single right angle quotation mark
    u'\u0153',  // 0x9C ligature oe
    u'\u009D',  // 0x9D (undefined)
    u'\u017E',  // 0x9E z with caron
    u'\u0178',  // 0x9F Y with diaeresis
};

}  // namespace win_standin::detail

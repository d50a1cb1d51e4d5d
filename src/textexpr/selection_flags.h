// The flags of the browser's filter (TTextExpressions::Selection), as the
// browser builds them from its "show:" box.
#pragma once

#include <string_view>

constexpr int kSelectTextual = 1;       // definitions in text fonts
constexpr int kSelectMusical = 2;       // definitions in music fonts
constexpr int kSelectPlayback = 4;      // only definitions with a playback type
constexpr int kSelectSearch = 8;        // only definitions holding the search text
constexpr int kSelectUsageUnit = 16;    // the usage mode times this
constexpr int kSelectUsageMask = 0x70;  // the bits of the usage mode
constexpr int kSelectMetatools = 256;   // only definitions with a metatool key
constexpr int kSelectNothing = kSelectTextual + kSelectMusical;  // these flags filter nothing

// Usage modes: 0 any, 5 no item chosen (no condition either).
constexpr int kUsageAtMost = 1;   // used once up to "at most" times
constexpr int kUsageAtLeast = 2;  // used at least "at least" times
constexpr int kUsageUnused = 3;
constexpr int kUsageUsed = 4;

// The search text that looks for empty definitions, upper-cased, in both
// languages (the last entry of the browser's search list).
constexpr std::string_view kSearchEmptyEnglish = "(EMPTY EXPRESSIONS)";
constexpr std::string_view kSearchEmptyGerman = "(LEERE BEZEICHNUNGEN)";

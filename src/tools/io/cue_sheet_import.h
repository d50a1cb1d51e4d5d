// Cue-sheet import, the "Auricle" page of "QD &Import..." (utility 59): the
// comma-separated text form of a cue sheet written into the open document as
// measure expressions on one staff (a header, tempo marks, SMPTE and elapsed
// times, visuals, streamer texts and the hits with their streamers) and as the
// time signatures of its measures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "forms/option_rows.h"

class TMiscKernel;

namespace cue_sheet_rows {
inline constexpr TextRow kFileName{"cue file name", 0, u"Filename"};
inline constexpr CheckRow kImprovedStyle{"improved style", 1, u"Improved style"};
inline constexpr NumberRow kHits{"hits offset", 2, u"position for hits (0=don't import)"};
inline constexpr NumberRow kTempo{"tempo offset", 3, u"... for BPM tempo"};
inline constexpr NumberRow kElapsed{"elapsed time offset", 4, u"... for elapsed time"};
inline constexpr NumberRow kSmpte{"SMPTE time offset", 5, u"... for SMPTE time"};
inline constexpr NumberRow kVisuals{"visuals offset", 6, u"... for visuals"};
inline constexpr NumberRow kStreamers{"streamers offset", 7, u"... for streamers"};
inline constexpr TextRow kFont{"cue font", 8, u"Font"};
inline constexpr NumberRow kFontSize{"cue font size", 9, u"Font size"};
inline constexpr NumberRow kStreamerLength{"streamer length", 10, u"Streamer symbol length (EDUs)"};
}  // namespace cue_sheet_rows

// The longest field kept; the rest of a longer one is dropped.
inline constexpr size_t kMaxCueField = 255;

// The lines of a cue-sheet text, each split into its fields (at most ten).
// Lines end at any byte below 32, and a run of such bytes ends one line;
// bytes 128 to 255 are text.
std::vector<std::vector<std::string>> SplitCueSheet(const std::string& text);

// The import; true when the file was read and written into the document.
bool ImportAuricle(TMiscKernel& run);

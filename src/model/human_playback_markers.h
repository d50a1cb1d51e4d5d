// Hidden marker expressions that switch Finale's Human Playback off and on
// for a staff: a one-staff measure expression whose definition has the
// playback type 17 (off) or 16 (on).
#pragma once

#include <functional>
#include <string>

constexpr int kPlaybackTypeHumanPlaybackOn = 16;
constexpr int kPlaybackTypeHumanPlaybackOff = 17;

// Asks the user a yes/no question (the text in the user's language); true
// for yes.
using YesNoQuestion = std::function<bool(const std::string& question)>;

// Puts a marker expression on a staff at the start of a measure: a
// definition found by its playback type (or made, in the default font of
// text expressions, else Times New Roman 16; hidden with `hidden`), an
// assignment on one staff 76 EVPU above the top line, and flag 0x4000 of
// the measure. Finale's answer to saving the measure; false, with nothing
// assigned, when no definition could be made.
bool AddLabel(const std::u16string& text, int staff, int measure, int playbackType, bool hidden);

// Deletes the staff's text expressions of playback type 17 in the measure,
// asking `question` once before the first (`asked` and `answer` keep the
// answer across calls; an earlier no removes nothing). True when one was
// removed.
bool RemoveHPoffExpressions(int measure, int staff, bool& asked, bool& answer, const std::string& question,
                            const YesNoQuestion& ask);

// Adds "<HP off>" to the staff at the measure unless Human Playback is
// already off there: the last marker in the 25 measures before is an off
// marker, or the measure has one (its on markers are removed). True when
// the marker was added.
bool TurnHumanPlaybackOff(int staff, int measure);

// Adds "<HP on>" unless the measure already holds a marker of the staff.
void TurnHumanPlaybackOn(int staff, int measure);

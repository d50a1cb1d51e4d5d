// The calls that the score walks and their tools make into subsystems and
// tools that are not built yet: the beat-chart and lyrics tools, the parts
// tools and the playback tools. Each is a named seat, empty (null) until the
// subsystem or tool that owns it registers its function here
// (RegisterLaterSubsystems); an empty seat does nothing and reports no
// change. The kernel's methods of the same names (misc_kernel.h) call them.
#pragma once

#include <finale_plugin.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/dialog_field.h"

class TMiscKernel;

struct LaterSubsystemCalls {
  // ---- layout, spacing and lyrics tools ----
  // The beat chart of `measure` into run.BeatChart, which the kernel has
  // emptied and given the measure; and the horizontal positions of its
  // points (with skipMarked, points marked for removal are passed over).
  void (*LoadBeatChart)(TMiscKernel& run, int measure) = nullptr;
  void (*logBC)(TMiscKernel& run, bool skipMarked) = nullptr;
  // The per-measure step of the beat-chart utilities and of Reset on the
  // kernel's current measure and spec; sets skip to end the measure.
  void (*DoMeasureStuff)(TMiscKernel& run, bool& skip, int depth) = nullptr;
  // Find: whether a syllable of that lyric kind on the entry contains the
  // (upper-cased) text.
  bool (*EntryHasSyllable)(TMiscKernel& run, int measure, const EXENTRY& entry, EXTAG assignmentTag, EXTAG textTag,
                           const std::string& text) = nullptr;
  // Rows of the lyrics utilities 17, 88, 56 and 5/13/20 (their seats call
  // them once they take their seats).
  bool (*ShiftLyrics)(TMiscKernel& run, EXENTRY& entry, EXTAG assignmentTag, EXTAG textTag) = nullptr;
  bool (*CopyLyricsAssignments)(TMiscKernel& run, EXENTRY& entry) = nullptr;
  bool (*RemoveLyrics)(TMiscKernel& run, EXENTRY& entry) = nullptr;
  bool (*HandleBeatOneLyrics)(TMiscKernel& run, EXENTRY& entry, EXTAG assignmentTag) = nullptr;
  // The syllable that a lyric assignment's syllable number names in the
  // lyric's text (caret commands stripped), with where it stands in that
  // text: from unit `place`, `length` units; empty when there is none.
  std::u16string (*GetSyllable)(const EDTLyricAssign& assignment, EXTAG textTag, const std::u16string& text,
                                size_t& place, size_t& length) = nullptr;

  // ---- parts and arrangement tools ----
  // Rests: removes rests by lengthening the notes before them or merging
  // tied entries; true when it changed the frame.
  bool (*MinimizeRests)(TMiscKernel& run, EXTGF2005a& frame, int index, int nextIndex, bool allowTies,
                        bool resolveTies, EDTMeasureSpec2014& spec) = nullptr;
  // Shift's sixth page, run instead of the walk.
  bool (*RotateMusic)(TMiscKernel& run) = nullptr;
  // Fill's rhythm pages, run instead of the staff walk.
  bool (*FillWithPatterns)(TMiscKernel& run) = nullptr;
  // Inserts at `index` of the frame rests that together last `duration`
  // (values from `maximum` down by halving; one whole rest with `whole`;
  // dotted where `dotted` allows; hidden with `hidden`; placed on staff
  // `staff` with `placed`). The index behind the last new rest plus 1.
  int (*PadRests)(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int maximum, bool dotted,
                  int spare, bool placed, int staff) = nullptr;

  // ---- playback tools ----
  // The playback of the entry's articulations (`staffWalk`: called by the
  // staff-major walk): clears `go` when a playback write fails, which stops
  // the walk.
  bool (*PlaybackArticulation)(TMiscKernel& run, int measure, int staff, int layer, EXENTRY& entry, bool& go,
                               uint16_t concertKey, bool staffWalk) = nullptr;


  // ---- playback of note marks ----
  // Hidden playback notes for `span` (an entry as long as the notes should
  // sound) into a free layer of the staff's measure, recorded in
  // run.PlaybackLayers; for a tremolo they alternate between the notes of
  // `first` and `second` every `hitLength` EDU. `values` are the playback
  // options as utility 67 reads them. False after its own message when no
  // layer is free.
  bool (*PlayGlissTrill)(TMiscKernel& run, const EXENTRY& entry, const EXENTRY& span, int measure, int staff,
                         const TOptionValues& values, int hitLength, const EXENTRY& first, const EXENTRY& second,
                         int layer) = nullptr;
};

// The syllable of a lyric assignment in `text`; empty while the seat is empty.
std::u16string GetSyllable(const EDTLyricAssign& assignment, EXTAG textTag, const std::u16string& text,
                           size_t& place, size_t& length);

// Fill's call of PadRests: `index` back (nothing inserted) while the seat is empty.
int PadRests(EXTGF2005a& frame, int32_t duration, int index, bool hidden, bool whole, int maximum, bool dotted,
             int spare, bool placed, int staff);

// Installs the one set of seats: the subsystems register theirs when the
// plug-in starts (tests register doubles; the library's reset registers an
// empty set).
void RegisterLaterSubsystems(const LaterSubsystemCalls& calls);
// The set registered last; empty until the first registration.
const LaterSubsystemCalls& LaterSubsystems();

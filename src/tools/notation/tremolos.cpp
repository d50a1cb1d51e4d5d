/*
 * Gives the engine the seat of the tremolo utility, whose one hook here is a yes or no check that
 * reads the option values itself and changes no music.
 */
#include "tools/notation/tremolos.h"

#include <vcl.h>

#include "engine/misc_kernel.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/host_globals.h"
#include "model/human_playback.h"

namespace {

constexpr int kFirstYearWithHumanPlayback = 2004;

// The options of Tremolos the question reads, by field.
struct TremolosOptions {
  bool deleteExisting = false;        // 6 "Delete existing tremolos?"
  bool createPlaybackNotes = false;   // 7 "/Playback/Create playback notes?"
  bool overrideHumanPlayback = false; // 10 "Override Human Playback?"

  static TremolosOptions Read(const TData (&values)[30]) {
    TremolosOptions options;
    options.deleteExisting = values[6].Value != 0;
    // Only the value 1 counts as ticked here, while the other two options take any value but 0.
    options.createPlaybackNotes = values[7].Value == 1;
    options.overrideHumanPlayback = values[10].Value != 0;
    return options;
  }
};

}  // namespace

bool ConfirmTremolosRun(TMiscKernel& run) {
  const TremolosOptions options = TremolosOptions::Read(run.OptionValues);
  // The host year is tested first, so a 2003 host goes on without Human Playback being queried.
  // Any one of these conditions is enough to skip the question.
  if (FinaleVersion < kFirstYearWithHumanPlayback || !options.createPlaybackNotes || options.deleteExisting ||
      options.overrideHumanPlayback || !IsHumanPlaybackOnFor(HPTrillsAndTremolos))
    return true;
  const AnsiString question(
      "Since Human Playback is on, creating playback notes will have no effect unless you select to override Human "
      "Playback. Continue anyway?");
  return _Question(0, question, question, 0, 0);
}

ToolSeat TremolosSeat() {
  return {.utility = kUtilityTremolos, .kind = RunKind::MeasureWalk, .confirmRun = ConfirmTremolosRun};
}

// Control interface of the Finale stand-in: recording what a run reads and
// writes through Finale's functions, call by call. Off by default; while off
// every call pays one null test. The benchmarks build a tool's floor from one
// recorded run (bench/support/derived_floor.h). Product code never includes
// this header.
#pragma once

#include <finale_plugin.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace finale_standin {

// A frame FX_LoadTGF handed out: the staff list and slot it was asked for,
// the staff they named, the measure and layer.
struct FrameRead {
  uint16_t staffList;
  int16_t slot;
  int16_t staff;
  int16_t measure;
  int16_t layer;
  int16_t loadOption;
};

// A record FX_LoadEData or FX_NextEData read (or looked for): the tag as
// asked for, the key normalised to the tag's shape, the layout and the
// capacity of the caller's buffer (0: the call asked for existence or size
// only). `missed` marks an FX_NextEData that found nothing after `key`.
struct RecordRead {
  EXTAG tag;
  EDataID key;
  EVERSION version;
  uint32_t capacity;
  bool missed;
};

// A cell (staff, measure, layer) an FX_SaveTGF stored.
struct CellSaved {
  int16_t staff;
  int16_t measure;
  int16_t layer;
};

// A record FX_SaveEData, FX_CreateEData or FX_DeleteEData changed (the stored
// tag and the normalised key; a created record at the key it got).
struct RecordWritten {
  EXTAG tag;
  EDataID key;
};

// What a run read and wrote: each piece once, in the order first reached,
// and the number of every call.
struct RunRecording {
  std::vector<FrameRead> frames;         // by (staff, measure, layer)
  std::vector<RecordRead> records;       // by (tag asked for, key); misses by (tag, key, missed)
  std::vector<CellSaved> savedCells;
  std::vector<RecordWritten> writtenRecords;
  long frameLoads = 0;
  long frameSaves = 0;
  long recordReads = 0;   // FX_LoadEData and FX_NextEData
  long recordWrites = 0;  // FX_SaveEData, FX_CreateEData and FX_DeleteEData that succeeded
};

// Starts a recording (a new one when one is on) of the calls on any document.
// With `atHandOver`, the recording is cut where the run hands the document to
// one of Finale's own commands that change it (FX_ExecuteMenuItem of an
// update of the layout, a respacing, the note spacing or the check of
// accidentals), before the command acts: what was recorded since the start or
// the last cut goes to `atHandOver` as a recording of its own (nothing is
// recorded while it runs, so it may look at the document), and the recording
// goes on afresh. It is cut the same way where Finale invokes the plug-in
// again from its message loop (a run that goes on over several invocations,
// one step each), before the plug-in is called, unless nothing was recorded
// since the start or the last cut: the plug-in keeps nothing across the
// message loop. An invocation the plug-in makes from within one (its own
// command sent to Finale) does not cut. Without `atHandOver` a run is
// recorded whole.
void StartRecordingRun(std::function<void(RunRecording)> atHandOver = nullptr);
// Ends the recording and hands it over (since the last cut, if any); an empty
// one when none was on.
RunRecording StopRecordingRun();

}  // namespace finale_standin

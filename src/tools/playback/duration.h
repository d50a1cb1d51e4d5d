// Calculate Duration (utility 83): the playing time of the selected region,
// from the tempo changes that govern it (the tempo tool's records and the
// text or shape expressions that carry a playback tempo).
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>
#include <vector>

#include "engine/tool_seat.h"

class TGetDuration {
 public:
  // A tempo in force from (measure, position) on, in quarter notes per minute.
  struct TempoChange {
    char kind = 't';  // 't' the tempo tool, 'e' an expression
    int32_t measure = 0;
    int32_t position = 0;  // EDU in the measure
    double tempo = 0;
  };

  // `resource` names the conflict warning's format text; 0 the built-in one.
  explicit TGetDuration(int32_t resource);

  // Inserts `change` in (measure, position) order; one at the same point is
  // replaced, and tempos 2 or more apart there are reported once per object.
  void AddTempoChange(const TempoChange& change, HWND window);
  // The tempo in force at (measure, position); a change exactly there is in
  // force. `next` and `index` receive the first change after the point (null
  // and 0 when there is none).
  double GetCurrentTempo(int32_t measure, int32_t position, const TempoChange** next = nullptr,
                         size_t* index = nullptr) const;
  // Adds the tempo of a tempo expression; true when it did. A definition
  // that does not load, is no tempo mark or gives no positive tempo adds
  // nothing.
  bool InterpretExpression(int32_t measure, int32_t position, bool shape, int definition, TempoChange* change,
                           HWND window);
  // Collects the tempo changes that govern `region`: false when the user
  // cancelled (the list then holds what was read so far).
  bool ReadTempoChanges(const EREGION& region, HWND window);
  // The region's duration in seconds; with `show` it is told in Finale's
  // alert. 1.0 after an internal-error alert.
  double GetDuration(const EREGION& region, bool show, HWND window);

  const std::vector<TempoChange>& Changes() const { return changes_; }
  // The tempo before any change, from the playback preferences.
  double DefaultTempo() const { return defaultTempo_; }

 private:
  std::vector<TempoChange> changes_;
  bool conflictReported_ = false;
  int32_t resource_ = 0;
  double defaultTempo_ = 0;
};

ToolSeat CalculateDurationSeat();

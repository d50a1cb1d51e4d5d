// The writer of playback notes: Playback writes its trills, tremolos and
// glissandi with it, Tremolos the hidden notes that sound a tremolo pair
// (options set by Playback's rows, playback_options.h; the run's state,
// playback_state.h). It is Playback's own work and is defined with that tool
// (tools/playback/gliss_trill.cpp); other tool groups reach it through this
// declaration.
#pragma once

#include <finale_plugin.h>

#include "forms/dialog_field.h"

class TMiscKernel;
class TSmartShape;

// Writes the playback of one glissando, trill or tremolo from `start` (note
// `startNote`) to `end` (note `endNote`). With `rate` the notes repeat every
// `rate` EDU; with models the playback notes copy their notes (main and
// auxiliary). `writtenLayer` is the layer of the written music. False when
// the run must stop (the user cancelled, or no layer was free, after its
// message).
bool PlayGlissTrill(TMiscKernel& run, EXENTRY& start, EXENTRY end, int startMeasure, int endMeasure, int startStaff,
                    int endStaff, int startNote, int endNote, TOptionValues& options, bool trill,
                    const TSmartShape* shape, bool tremolo, int rate, const EXENTRY* mainModel,
                    const EXENTRY* auxModel, int writtenLayer);

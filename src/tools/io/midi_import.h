// MIDI import, the "Midi" page of "QD &Import..." (utility 59): the file's
// time signatures checked against the document (or copied into it), a click
// staff with one note per beat, and the file's markers as measure expressions
// at their beats.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "forms/dialog_field.h"
#include "forms/option_rows.h"
#include "tools/io/midi_reader.h"

class TMiscKernel;

// The rows of the Midi page the import reads.
namespace midi_import_rows {
inline constexpr TextRow kFileName{"midi file name", 11, u"Filename"};
inline constexpr CheckRow kNewClickTrack{"create new click track", 12, u"Create new click track"};
inline constexpr CheckRow kClearStaff{"clear staff", 13, u"Clear staff"};
inline constexpr CheckRow kImportTimeSigs{"import time signatures", 14, u"Import Time Signatures"};
inline constexpr NumberRow kMarkerVertical{"marker vertical", 15, u"Midi marker position: vertical"};
inline constexpr NumberRow kMarkerHorizontal{"marker horizontal", 16, u"Horizontal (m/a=EDUs, n/a=EVPUs):"};
inline constexpr NumberRow kHitSize{"hit point notehead size", 17, u"Hit point notehead size %"};
inline constexpr NumberRow kHitSymbol{"hit point symbol", 18, u"Symbol"};
inline constexpr CheckRow kBeatDecimals{"beat decimals", 19, u"TEXT - Add beat decimal information"};
inline constexpr TextRow kFont{"marker font", 20, u"Font"};
inline constexpr NumberRow kSize{"marker size", 21, u"Size"};
inline constexpr CheckRow kBold{"marker bold", 22, u"Bold"};
inline constexpr CheckRow kItalics{"marker italics", 23, u"Italics"};
}  // namespace midi_import_rows

// The messages of the import.
namespace midi_import_messages {
inline constexpr const char* kProcessingError = "There was an error processing the file.";
inline constexpr const char* kProcessingErrorGerman = "Fehler beim Lesen der Datei.";
inline constexpr const char* kFromBeyondFile =
    "Chosen 'from' measure is greater than the number of measures in the Midi file.";
inline constexpr const char* kNotEnoughMeasures = "Not enough measures in Finale document.";
inline constexpr const char* kMismatch = "Time signature mismatch at measure %1";
inline constexpr const char* kInPart = "Cannot add staves when editing a part";
inline constexpr const char* kInPartGerman = "In der Stimmenansicht k\xF6nnen keine Systeme hinzugef\xFCgt werden";
inline constexpr const char* kNoNewStaff = "The click track staff could not be created.";
inline constexpr const char* kNoNewStaffGerman = "Das System der Klickspur konnte nicht erzeugt werden.";
}  // namespace midi_import_messages

// The value as fixed-point text with `digits` decimals and "." as the point.
std::string MyFloatToStr(double value, int precision, int digits);

// The import; true when the markers were attached, as far as the document
// reaches. A run that fails changes nothing.
bool ImportMidi(TMiscKernel& run);

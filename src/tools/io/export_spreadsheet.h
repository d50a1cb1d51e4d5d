// Export to spreadsheet (utility 37, "QD &Export to spreadsheet..."): writes
// the rhythm and pitches of layer 1 of every staff of the region into a text
// file of separated columns, five rows per staff (measure, position, pitch,
// MIDI pitch, duration), one column per note or rest.
#pragma once

#include <cstdint>
#include <string>

#include "engine/tool_seat.h"
#include "forms/option_rows.h"

class TMiscKernel;

// A position or duration in thousandths of an EDU as the file shows it:
// truncated to `digits` decimals (0 to 3), always with three decimals, the
// point written as `point`.
std::string FormatExportValue(int64_t thousandths, int digits, char point);
// Where the file goes: a name without a folder lies in the plug-in's own folder.
std::string ExportFilePath(const std::string& name);

// The run: true when the file was written and closed without an error.
bool Export(TMiscKernel& run, int arg);
ToolOptionRows ExportOptionRows();
ToolSeat ExportSeat();

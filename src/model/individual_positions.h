// The individual positioning records ('otDI') of a measure's items.
#pragma once

// The largest position (the 16-bit word at byte 2) among the 'otDI' records
// of `measure`: the record (measure, 0) and those after it while their first
// key stays the measure; at least 0.
int GetMaxIndivPos(int measure);

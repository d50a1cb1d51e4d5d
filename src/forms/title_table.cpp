#include "forms/title_table.h"

// 8-bit texts in Windows-1252.
const char* const CTitles[kTitleCount][2] = {
    {"Explorer for Text Expressions", "Explorer f\xfcr Vortragsbezeichnungen"},  // 1
    {"Quodeck Keyboard Remapper", "Quodeck Tastaturumbelegung"},  // 2
    {"qdsort.lst not found", "qdsort.lst konnte nicht gefunden werden"},  // 3
    {"ERROR - Sorting aborted", "FEHLER - Sortieren abgebrochen"},  // 4
    {"", ""},  // 5
    {"One measure not processed", "Ein Takt wurde nicht verarbeitet"},  // 6
    {"Quodeck Beat Chart Optimizer", "Quodeck Optimierer f\xfcr Taktschlagtabellen"},  // 7
    {"QD Staff List Manager", "Quodeck Systemlisten-Manager"},  // 8
    {"QD New Spacing", "QD Neue Ausrichtung"},  // 9
    {"", ""},  // 10
};

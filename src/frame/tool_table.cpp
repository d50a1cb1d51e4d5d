#include "frame/tool_table.h"

// Rows: tool id, English text, German text, host flag, separator after,
// English / German submenu title, last in submenu, submenu number.
// The comment gives the row number and the utility/variant of tool ids above 10.
const TExtensionEntry kToolTable[81] = {
    {  5, u"QD &Browser...", u"QD &Browser...", 0, 1, nullptr, nullptr, 0, 0},  //  0 frame
    {  1, u"QD &Harmonics...", u"QD &Flageolette...", 0, 0, u"M&usic", u"&Noten", 0, 0},  //  1 frame
    {  2, u"QD &Beam Breaker...", u"QD &Balkenunterbrechung...", 0, 0, nullptr, nullptr, 0, 0},  //  2 frame
    {123, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  //  3 23/1 (from NamesUnicode)
    {142, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  //  4 42/1 (from NamesUnicode)
    {141, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  //  5 41/1 (from NamesUnicode)
    {149, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  //  6 49/1 (from NamesUnicode)
    {144, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  //  7 44/1 (from NamesUnicode)
    {146, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  //  8 46/1 (from NamesUnicode)
    {161, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  //  9 61/1 (from NamesUnicode)
    {136, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 10 36/1 (from NamesUnicode)
    {185, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 11 85/1 (from NamesUnicode)
    {181, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 12 81/1 (from NamesUnicode)
    {187, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 13 87/1 (from NamesUnicode)
    {100, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 14 0/1 (from NamesUnicode)
    {200, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 0},  // 15 0/2 (from NamesUnicode)
    {103, nullptr, nullptr, 0, 0, u"&Spacing", u"&Ausrichtung", 0, 0},  // 16 3/1 (from NamesUnicode)
    {104, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 17 4/1 (from NamesUnicode)
    {118, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 18 18/1 (from NamesUnicode)
    {119, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 19 19/1 (from NamesUnicode)
    {138, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 20 38/1 (from NamesUnicode)
    {107, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 21 7/1 (from NamesUnicode)
    {102, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 22 2/1 (from NamesUnicode)
    {106, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 0},  // 23 6/1 (from NamesUnicode)
    {  3, u"QD Staff &List Manager...", u"QD &Manager für optimierte Akkoladen...", 0, 0, u"Layou&t", u"&Systemlayout", 0, 0},  // 24 frame
    {153, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 25 53/1 (from NamesUnicode)
    {145, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 26 45/1 (from NamesUnicode)
    {134, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 27 34/1 (from NamesUnicode)
    {174, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 28 74/1 (from NamesUnicode)
    {168, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 29 68/1 (from NamesUnicode)
    {114, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 30 14/1 (from NamesUnicode)
    {154, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 31 54/1 (from NamesUnicode)
    {116, nullptr, nullptr, 0, 1, nullptr, nullptr, 1, 0},  // 32 16/1 (from NamesUnicode)
    {129, nullptr, nullptr, 0, 0, u"Mo&dify", u"Ve&rändern", 0, 0},  // 33 29/1 (from NamesUnicode)
    {167, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 34 67/1 (from NamesUnicode)
    {101, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 35 1/1 (from NamesUnicode)
    {158, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 36 58/1 (from NamesUnicode)
    {165, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 37 65/1 (from NamesUnicode)
    {166, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 38 66/1 (from NamesUnicode)
    {169, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 39 69/1 (from NamesUnicode)
    {172, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 40 72/1 (from NamesUnicode)
    {175, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 41 75/1 (from NamesUnicode)
    {173, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 42 73/1 (from NamesUnicode)
    {157, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 43 57/1 (from NamesUnicode)
    {182, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 44 82/1 (from NamesUnicode)
    {155, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 0},  // 45 55/1 (from NamesUnicode)
    {120, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 46 20/1 (from NamesUnicode)
    {105, nullptr, nullptr, 0, 0, u"&Lyrics", u"&Liedtext", 0, 0},  // 47 5/1 (from NamesUnicode)
    {205, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 48 5/2 (from NamesUnicode)
    {117, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 49 17/1 (from NamesUnicode)
    {156, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 50 56/1 (from NamesUnicode)
    {188, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 51 88/1 (from NamesUnicode)
    {162, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 52 62/1 (from NamesUnicode)
    {206, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 0},  // 53 6/2 (from NamesUnicode)
    {126, nullptr, nullptr, 0, 0, u"&Parts", u"S&timmen", 0, 0},  // 54 26/1 (from NamesUnicode)
    {184, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 55 84/1 (from NamesUnicode)
    {127, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 56 27/1 (from NamesUnicode)
    {135, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 57 35/1 (from NamesUnicode)
    {124, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 58 24/1 (from NamesUnicode)
    {125, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 59 25/1 (from NamesUnicode)
    {147, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 60 47/1 (from NamesUnicode)
    {160, nullptr, nullptr, 0, 0, nullptr, nullptr, 1, 0},  // 61 60/1 (from NamesUnicode)
    {  4, u"QD &Text Expression Sorter...", u"QD Sortieren der &Vortragsbezeichnungen...", 0, 0, u"&Miscellaneous", u"Vers&chiedenes", 0, 0},  // 62 frame
    {115, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 63 15/1 (from NamesUnicode)
    {130, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 64 30/1 (from NamesUnicode)
    {132, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 65 32/1 (from NamesUnicode)
    {164, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 66 64/1 (from NamesUnicode)
    {183, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 67 83/1 (from NamesUnicode)
    {163, nullptr, nullptr, 0, 1, nullptr, nullptr, 0, 0},  // 68 63/1 (from NamesUnicode)
    {137, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 69 37/1 (from NamesUnicode)
    {159, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 70 59/1 (from NamesUnicode)
    {139, nullptr, nullptr, 0, 1, nullptr, nullptr, 1, 0},  // 71 39/1 (from NamesUnicode)
    {  8, u"QD P&rint Multiple Files...", u"QD &Dateien drucken...", 0, 0, nullptr, nullptr, 0, 0},  // 72 frame
    { 10, u"QD Save Multiple Files As Audio...", u"QD &Dateien als Audio speichern...", 0, 0, nullptr, nullptr, 0, 0},  // 73 frame
    {  6, u"QD &Options...", u"QD Einste&llungen...", 0, 0, nullptr, nullptr, 0, 0},  // 74 frame
    {  9, u"QD Us&er Manual", u"QD &Handbuch", 0, 1, nullptr, nullptr, 0, 0},  // 75 frame
    {  7, u"QD A&bout...", u"QD &Über Quodeck...", 0, 0, nullptr, nullptr, 0, 0},  // 76 frame
    {  0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 77 end
    {  0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 78 end
    {  0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 79 end
    {  0, nullptr, nullptr, 0, 0, nullptr, nullptr, 0, 0},  // 80 end
};

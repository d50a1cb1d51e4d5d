#include "frame/program_options.h"

// The key names, in the order of the key combo boxes.
const TKeyName KeyNameTable[kKeyNameCount] = {
    {"(none)", 0},    //  0
    {"TAB", 9},       //  1
    {"CARET", 220},   //  2
    {"NUM .", 110},   //  3
    {"PREV", 33},     //  4
    {"NEXT", 34},     //  5
    {"END", 35},      //  6
    {"HOME", 36},     //  7
    {"LEFT", 37},     //  8
    {"UP", 38},       //  9
    {"RIGHT", 39},    // 10
    {"DOWN", 40},     // 11
    {"PRINT", 42},    // 12
    {"INS", 45},      // 13
    {"DEL", 46},      // 14
    {"GRAY *", 106},  // 15
    {"GRAY +", 107},  // 16
    {"GRAY -", 109},  // 17
    {"GRAY /", 111},  // 18
    {"SCROLL", 145},  // 19
    {"BACKSP", 8},    // 20
    {"F1", 112},      // 21
    {"F2", 113},      // 22
    {"F3", 114},      // 23
    {"F4", 115},      // 24
    {"F5", 116},      // 25
    {"F6", 117},      // 26
    {"F7", 118},      // 27
    {"F8", 119},      // 28
    {"F9", 120},      // 29
    {"F10", 121},     // 30
    {"F11", 122},     // 31
    {"F12", 123},     // 32
};

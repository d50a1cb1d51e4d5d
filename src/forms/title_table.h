// Titles of the numbered messages: 10 (English, German) pairs of 8-bit texts,
// 1-based title id. An empty text stands for the default title.
#pragma once

constexpr int kTitleCount = 10;
constexpr int kTitleAskRegion = 5;  // empty: default title

extern const char* const CTitles[kTitleCount][2];

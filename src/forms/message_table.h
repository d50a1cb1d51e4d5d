// The numbered messages: 50 (English, German) pairs of 8-bit texts in the ANSI
// code page, addressed by a 1-based message id (row id - 1, column language).
#pragma once

constexpr int kMessageCount = 50;
constexpr int kFreeTextMessage = 2;  // the free-text slot: filled for the duration of a call
constexpr int kDefaultMessage = 5;   // the message that id 0 shows

// Only the pointers of the free-text slot change, and only for the duration
// of one free-text alert or question.
extern const char* CMessages[kMessageCount][2];

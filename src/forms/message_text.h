// Texts of the numbered messages and their titles in the current language.
#pragma once

#include <string>

// The text of message `id` (1 to 50); an id outside the table gives the empty
// text. With `englishWhenEmpty`, an empty German text falls back to English.
std::string MessageText(int id, bool englishWhenEmpty);

// Title `title` (1 to 10) in the current language, or the default title
// "Quodeck" + QDVersion for 0, an id outside the table or an empty text.
std::string MessageTitle(int title);

// Replaces the first "%n" (`placeholder`, e.g. "%1") by `value` in decimal.
std::string ReplaceFirst(std::string text, const std::string& placeholder, int value);
// Replaces every `placeholder`, each time searching again from the start.
std::string ReplaceEvery(std::string text, const std::string& placeholder, int value);

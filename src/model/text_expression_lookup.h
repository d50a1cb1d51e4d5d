// Finding a text expression definition by its visible text and font, or by
// its playback type, and making one (raw text, text block and definition)
// when none matches.
#pragma once

#include <string>

// Font words: the font number in the low byte, the size in the high byte;
// the style is the host's effects word (0x80 hides the text).

// The first definition of 1 to 999 (numbers the document lacks are passed
// over, so a deleted definition hides none above it) whose plain text has
// the length of `text` and that
// matches: by playback type (its flag word's low byte) with
// `byPlaybackType`, else by font, size and style, by the attribute 30 at
// byte 4 with `requireKind30`, and by the plain text itself. 0 for none.
int FindTextExpression(const std::u16string& text, int fontWord, int style, int playbackType, bool byPlaybackType,
                       bool requireKind30);

// The number of a matching definition, or of a new one: the text without
// line feeds and with carriage returns as blanks, after the font, size and
// style commands; layout words from marking category `category` with
// `fromCategory`. 0 when Finale refuses the raw text, text block or
// definition.
int CreateTextExpression(std::u16string text, int fontWord, int style, int playbackType, bool byPlaybackType,
                         bool requireKind30, bool fromCategory, int category);

// The playback type of definition `number` (its flag word's low byte); -1
// when the document lacks it.
int DefinitionPlaybackType(int number);

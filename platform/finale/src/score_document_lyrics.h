// Lyrics in score documents: installing the raw texts and the syllables'
// assignments, and reading them back. Used by score_document_standin.cpp.
#pragma once

#include <cstdint>
#include <set>
#include <tuple>

#include "score_document.h"

namespace scoredoc::detail {

// An entry by its place: staff, measure, layer (1..4), entry (1 = the cell's first).
using EntryPlace = std::tuple<int, int, int, int>;

// The entries that carry syllables: loading sets their lyric flag
// (0x00100000), and reading the music back leaves that flag out of their
// notation again.
std::set<EntryPlace> EntriesWithSyllables(const Lyrics& lyrics);

// The raw texts (UTF-16, ending in one 0), under (number, 0) of their kind's
// tag, then each syllable in order: a 20-byte assignment (text, syllable,
// offsets, extension, the rest zero) at the next inci of its entry under its
// kind's tag. Throws DocumentError naming a syllable whose entry is not in
// the document.
void InstallLyrics(const Lyrics& lyrics);

// The lyrics of the current document that loading would make again, byte for
// byte: a raw text numbered 1..32767 under inci 0 that reads as text; the
// assignments of an entry with the lyric flag, kind by kind, when every one
// of that kind (incis 0, 1, 2 ...) names a text and a syllable from 1 and has
// zeros after the extension. The others stay raw records.
Lyrics CaptureLyrics();

}  // namespace scoredoc::detail

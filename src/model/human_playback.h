// Whether the document's Human Playback applies to a kind of playback.
#pragma once

// The kinds the playback tools and the dispatch ask about.
enum HPTypes {
  HPTrillsAndTremolos = 0,
  HPGlissandi = 1,
  HPHairpins = 2,
};

// False before 2004. Then true when the document has no Human Playback
// record ('O\x03hp' 1), false when it is switched off, true on a 2004 host;
// later hosts: true for every kind but trills and tremolos, which follow the
// record's bit 0x8000.
bool IsHumanPlaybackOnFor(int playbackKind);

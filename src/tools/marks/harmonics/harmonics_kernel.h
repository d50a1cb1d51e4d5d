// Harmonics: string harmonics written as two-note intervals get their
// finished form over the selected region: a diamond on the upper note,
// playback prepared so that the harmonic's real pitch sounds, and on request
// that pitch added as a smaller note, in parentheses. Harp harmonics, single
// notes marked with a circle, are taken on request. A run is one undo step
// "QD Harmonics" with Finale's progress display; it walks the region itself.
#pragma once

// Which intervals a run takes (the dialog's "process" choices).
enum HarmonicsMode {
  kHarmonicsTheoretical = 0,      // every theoretical harmonic
  kHarmonicsViolin = 1,           // the violin's: thirds, fourths, fifths and sixths
  kHarmonicsFourthsToSixths = 2,  // fourths, fifths and sixths
  kHarmonicsFourthsFifths = 3,    // fourths and fifths
  kHarmonicsOneInterval = 4,      // the interval of the "Interval" field
  kHarmonicsAllIntervals = 5,
};

// Whether a mode takes an interval of `steps` diatonic steps (2 a second, 8
// an octave) and `semitones` semitones.
bool TakesInterval(int mode, int interval, int steps, int semitones);

// One run over the region Finale has selected (asking whether to take the
// whole document when nothing is); no region: nothing happens. `size` is the
// added note's size in percent. Says so when no interval was found.
void HarmonicsKernel(int interval, int mode, bool overwrite, bool playback, bool addSoundingPitch, bool parenthesize,
                     int size, bool harp);

/*
 * Switches playback on or off for one staff by placing hidden text expressions as markers in a
 * measure, and finds them again through the playback type of their definitions. The on and off
 * functions first look at the markers already there, so that a measure holding one gets no second,
 * and then hand over to AddLabel, which creates definition, expression and measure flag in that
 * order. Loops that delete keep the same inci, since later expressions move down.
 */
#include "model/human_playback_markers.h"

#include <finale_plugin.h>

#include <algorithm>

#include "host/fx_records.h"
#include "host/score_expression_wrap.h"
#include "model/text_expression_lookup.h"

namespace {

constexpr int kLookBack = 25;
constexpr int16_t kMarkerHeight = 76;  // EVPU above the top staff line
constexpr int kDefaultFontOfTextExpressions = 15;  // 'pfdf' item
constexpr int kMarkerSize = 16;
constexpr int kHiddenStyle = 0x80;
constexpr int kLastInci = 32767;

// Which markers a measure holds for a staff (one-staff text expressions).
struct Markers {
  bool on = false;
  bool off = false;
};

bool IsStaffText(const EDTScoreExpressionWrap& e, int staff) {
  return e.getinst() == staff && (e.getflag() & kExprShape) == 0;
}

// The playback type of a one-staff text expression of the staff; 0 for any other.
int MarkerType(const EDTScoreExpressionWrap& e, int staff) {
  if (!IsStaffText(e, staff) || !e.isoneinstonly()) return 0;
  const int type = DefinitionPlaybackType(e.getdynumber());
  return type == kPlaybackTypeHumanPlaybackOn || type == kPlaybackTypeHumanPlaybackOff ? type : 0;
}

Markers MarkersIn(int measure, int staff) {
  Markers markers;
  EDTScoreExpressionWrap e{};
  for (int inci = 0; inci <= kLastInci && e.fxload(measure, inci); ++inci) {
    const int type = MarkerType(e, staff);
    markers.on |= type == kPlaybackTypeHumanPlaybackOn;
    markers.off |= type == kPlaybackTypeHumanPlaybackOff;
  }
  return markers;
}

bool MarkMeasureHasExpressions(int measure) {
  EDTMeasureSpec2014 spec{};
  if (!fx_loadmeasurespec(static_cast<short>(measure), spec)) return false;
  // Added to the flags just loaded, so the measure's other settings survive the save.
  spec.flags |= kMeasureHasExpressions;
  return fx_savemeasurespec(static_cast<short>(measure), spec);
}

}  // namespace

bool AddLabel(const std::u16string& text, int staff, int measure, int playbackType, bool hidden) {
  int fontWord = 0;
  int style = 0;
  EEnigmaFont font{};
  if (fx_loadglobal(kTagDefaultFonts, kDefaultFontOfTextExpressions, &font, sizeof font)) {
    // Font number in the low byte, size in the high byte: font 3 at size 12 gives 3 + 12 x 256 =
    // 3075.
    fontWord = (font.font & 0xFF) | ((font.size & 0xFF) << 8);
    style = font.effects | (hidden ? kHiddenStyle : 0);
  } else {
    fontWord = (FX_FontNameToNum_UTF16(u"Times New Roman", kVersionCurrent) & 0xFF) | (kMarkerSize << 8);
    style = hidden ? kHiddenStyle : 0;
  }
  const int definition = CreateTextExpression(text, fontWord, style, playbackType, true, true, false, 0);
  if (definition == 0) return false;
  EDTScoreExpressionWrap marker{};
  marker.setdynumber(definition);
  marker.vOffset = kMarkerHeight;
  marker.staff = static_cast<int16_t>(staff);
  // On one staff, so that a later run recognises the marker.
  marker.flags = kExprOneStaff;
  int inci = kNewInci;
  marker.fxcreate(measure, inci);
  return MarkMeasureHasExpressions(measure);
}

bool RemoveHPoffExpressions(int measure, int staff, bool& asked, bool& answer, const std::string& question,
                            const YesNoQuestion& ask) {
  // The caller owns asked and answer, which carry one reply through a series of calls; after a no,
  // later measures are not even searched.
  if (asked && !answer) return false;
  bool removed = false;
  EDTScoreExpressionWrap e{};
  for (int inci = 0; inci <= kLastInci && e.fxload(measure, inci);) {
    if (!IsStaffText(e, staff) || DefinitionPlaybackType(e.getdynumber()) != kPlaybackTypeHumanPlaybackOff) {
      ++inci;
      continue;
    }
    if (!asked) {
      answer = ask(question);
      asked = true;
    }
    if (!answer) return false;
    // The following expressions move down into this inci.
    if (!fx_deleteother(kTagScoreExpressionOther, measure, inci)) break;
    removed = true;
  }
  return removed;
}

bool TurnHumanPlaybackOff(int staff, int measure) {
  // For measure 30 this visits 29 down to 5. The nearest marker decides: an earlier off still
  // holds and makes a new one needless, while an on ends the search. Where one measure has both,
  // the on counts.
  for (int m = measure - 1; m >= std::max(1, measure - kLookBack); --m) {
    const Markers markers = MarkersIn(m, staff);
    if (markers.on) break;
    if (markers.off) return false;
  }
  bool offThere = false;
  EDTScoreExpressionWrap e{};
  for (int inci = 0; inci <= kLastInci && e.fxload(measure, inci);) {
    const int type = MarkerType(e, staff);
    // Only a successful deletion keeps the inci; after a failed one the loop must step on or it
    // would never end.
    if (type == kPlaybackTypeHumanPlaybackOn && fx_deleteother(kTagScoreExpressionOther, measure, inci)) continue;
    offThere |= type == kPlaybackTypeHumanPlaybackOff;
    ++inci;
  }
  if (offThere) return false;
  AddLabel(u"<HP off>", staff, measure, kPlaybackTypeHumanPlaybackOff, true);
  return true;
}

void TurnHumanPlaybackOn(int staff, int measure) {
  const Markers markers = MarkersIn(measure, staff);
  // An off marker blocks the new label too, not just an existing on.
  if (markers.on || markers.off) return;
  AddLabel(u"<HP on>", staff, measure, kPlaybackTypeHumanPlaybackOn, true);
}

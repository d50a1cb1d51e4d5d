// Add Cue Notes: the copy of a source layer into an empty layer of each
// destination staff, measure by measure, with the details of every entry.
#include "tools/parts/cue_notes.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/misc_kernel.h"
#include "engine/sel_region.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/entry_frames.h"
#include "host/entry_geometry.h"
#include "host/fx_calls.h"
#include "host/fx_records.h"
#include "host/host_globals.h"
#include "host/host_texts.h"
#include "host/loaded_frame.h"
#include "model/marking_categories.h"
#include "model/smart_shape_records.h"
#include "tools/parts/cue_label.h"
#include "tools/common/rest_padding.h"

namespace {

constexpr OptionRow kOptionRows[] = {kCueFromLayer,        kCueIntoLayer,       kCueStems,           kCueTies,
                                     kCueSize,             kCueAbbreviated,     kCueRemoveKey,       kCueName,
                                     kCueCopyClefs,        kCueCopyArticulations, kCueCopyExpressions, kCueNoteShapes,
                                     kCueMeasureShapes,    kCueCopyLyrics,      kCueCopyChords,      kCueResetAccidentals};

constexpr int16_t kLoadOption = 1;
constexpr int kLastLayer = 3;
// The upper position limit in each selected measure before the last one; it is so large that the
// test in CopyMeasure leaves their later entries in.
constexpr int32_t kEndOfSelectedTime = 0x7FFFFF9B;
constexpr int32_t kWholeRest = 4096;
constexpr int32_t kLongestPaddingRest = 8192;
constexpr int kFirstHostWithChordRecords = 2010;
constexpr int kDetailSize = 10;
constexpr int kArticulationSize = 12;
constexpr int kAccidentalSize = 20;
constexpr int kLyricSize = 20;
constexpr int kTieSize = 30;
// Byte offset inside an accidental record of the 16-bit value that is zeroed when accidental
// positions are reset; the other bytes are copied as they are.
constexpr size_t kAccidentalHOffset = 6;
constexpr size_t kKeyWordLength = 50;
constexpr size_t kFullNameKeyLength = 20;
constexpr size_t kNameAfterKeyLength = 40;

// Stems of the copies.
constexpr uint32_t kStemFrozenDown = kEntryFreezeStem;
constexpr uint32_t kStemFrozenUp = kEntryFreezeStem | kEntryStemUp;

// The entry details copied with an entry: which flag says it has them, and
// the record tags.
constexpr EXTAG kTagBeamAltDownSecondary = MakeExtag('e', 'd', 'b', 'L');
constexpr EXTAG kTagBeamAltUpSecondary = MakeExtag('e', 'd', 'b', 'H');
// One entry flag, kEntryHasStemDetails, covers all of these tags, so each is tried in turn and a
// tag without records copies nothing.
constexpr EXTAG kStemAndBeamTags[] = {kTagStemAlteration,    kTagStemLengths,          kTagBeamAlterationDown,
                                      kTagBeamAlterationUp,  kTagBeamAltDownSecondary, kTagBeamAltUpSecondary,
                                      kTagStemUpCustom,      kTagStemDownCustom};
constexpr EXTAG kLyricTags[] = {kTagVerseAssign, kTagSectionAssign, kTagChorusAssign};

// The host's mass edit with progress for one run; ended when it goes.
class CProgress {
 public:
  CProgress(const EREGION& region, int32_t total) : handle_(FX_StartMassEdit(&region, total, kVersionCurrent)) {}
  // Ending in the destructor closes the mass edit on every way out of CreateCueNotes, including
  // the early return for a layer that is not empty.
  ~CProgress() { FX_EndMassEdit(handle_, cancelled_ ? 1 : 0, kVersionCurrent); }
  CProgress(const CProgress&) = delete;
  CProgress& operator=(const CProgress&) = delete;

  bool Canceled() const { return cancelled_; }
  // False once the user has cancelled; the host is not asked again then.
  bool CheckProgress(int32_t step, int measure, int slot, int32_t reserved) {
    if (cancelled_) return false;
    // The host takes the slot before the measure, the reverse of this method's own parameter
    // order.
    if (FX_MassEditProgress(handle_, step, static_cast<int16_t>(slot), static_cast<int16_t>(measure), reserved,
                            kVersionCurrent) == 0)
      cancelled_ = true;
    return !cancelled_;
  }

 private:
  FXMASSEDIT handle_;
  bool cancelled_ = false;
};

// Copies the records of `tag` under one entry to another, index by index
// until one is missing; `edit` may change each before it is written.
template <typename Edit>
void CopyRecords(EXTAG tag, int32_t from, int32_t to, int size, Edit edit) {
  std::vector<uint8_t> record(static_cast<size_t>(size));
  // Indexes must run from 0 without gaps, since the first failed load ends the copy. The size has
  // to fit the tag, because one buffer of that size serves every record.
  for (int inci = 0; fx_loadentrydetail(tag, from, inci, record.data(), size); ++inci) {
    edit(record);
    int created = kNewInci;
    fx_createentrydetail(tag, static_cast<uint32_t>(to), created, record.data(), size, kVersionCurrent);
  }
}
void CopyRecords(EXTAG tag, int32_t from, int32_t to, int size) {
  CopyRecords(tag, from, to, size, [](std::vector<uint8_t>&) {});
}

// The 10-byte entry details of one tag.
void CopyEntryDetail(EXTAG tag, int32_t from, int32_t to) { CopyRecords(tag, from, to, kDetailSize); }

// The largest tuplet the entry starts (its notes count), 0 without one.
int TupletSize(const EXENTRY& entry) {
  if ((entry.flags & kEntryHasTuplets) == 0) return 0;
  int largest = 0;
  EDTTuplet2005 tuplet{};
  // Several tuplets can start on one entry, as when they are nested. With counts 3 and 6 the
  // result is 6, so callers look ahead over the widest one.
  for (short inci = 0; fx_loadtuplet(entry.entryNumber, inci, tuplet); ++inci) largest = std::max<int>(largest, tuplet.count);
  return largest;
}

// Serves one destination: CreateCueNotes makes a new object for each, calls PadFirstLayer, then
// FillInNotes, which sets both staff numbers and the label state. The entry lists and shape
// numbers it gathers stay in the shared CueNotesData for CopySmartShapes.
class CueCopy {
 public:
  // `sourceClefs`: the source staff's clefs over the region, read once a run
  // (unused unless clefs are copied).
  CueCopy(CueNotesData& data, const EREGION& region, CProgress& progress, int category, const StaffClefs& sourceClefs)
      : data_(data), region_(region), progress_(progress), category_(category), sourceClefs_(sourceClefs) {}

  // Completes layer 1 of the destination with rests in every selected measure.
  void PadFirstLayer(int slot, bool placed, int staff) {
    const int list = region_.start.staffList;
    for (int m = region_.start.measure; m <= region_.end.measure; ++m) {
      LoadedFrame frame(list, slot, m, 0, kLoadOption);
      if (frame.get() == nullptr) continue;
      const bool empty = frame->entryCount <= 0;
      // An empty frame counts as duration 0, so the whole measure is missing. In a measure of 4096
      // EDU with entries worth 3072, the rests have to fill 1024.
      const int32_t missing = FX_GetMeasureDuration(frame->staff, static_cast<int16_t>(m), kVersionCurrent) -
                              (empty ? 0 : FX_GetTGFDuration(frame.get(), kVersionCurrent));
      if (missing <= 0) continue;
      // A negative staff means the frame's own. When clefs are to be copied the caller passes the
      // source staff instead, because the destination gets those clefs only later, in FillInNotes.
      const int restStaff = staff < 0 ? frame->staff : staff;
      PadRests(*frame.get(), missing, frame->entryCount, false, empty, kLongestPaddingRest, true, placed, restStaff);
      FX_SaveTGF(frame.get(), kVersionCurrent);
    }
  }

  // Copies the music of the source layer into the cue layer of one destination.
  void FillInNotes(int slot) {
    const int list = region_.start.staffList;
    const int first = region_.start.measure;
    const int last = region_.end.measure;
    sourceStaff_ = FX_SlotToInst(region_.start.slot, static_cast<uint16_t>(list), kVersionCurrent);
    destinationStaff_ = FX_SlotToInst(static_cast<int16_t>(slot), static_cast<uint16_t>(list), kVersionCurrent);
    if (data_.copyClefs) CopyClefs(sourceClefs_, destinationStaff_);
    if (data_.measureShapes) CopyMASmartShapes(sourceStaff_, destinationStaff_, first, last);
    if (data_.copyChords && Host.FinaleVersion >= kFirstHostWithChordRecords)
      Copy2010Chords(sourceStaff_, destinationStaff_, first, last);
    // An empty cue name counts as a label already placed, so CopyMeasure never tries to make one.
    labelPlaced_ = data_.cueName.empty();
    for (int m = first; m <= last; ++m) {
      // Asked before a measure is begun, so a cancel never leaves one half copied; measures
      // already done keep their cue notes.
      if (!progress_.CheckProgress(1, m, slot, -1)) return;
      CopyMeasure(list, slot, m);
    }
  }

  int SourceStaff() const { return sourceStaff_; }
  int DestinationStaff() const { return destinationStaff_; }

 private:
  void CopyMeasure(int list, int slot, int m) {
    // Only the first and last measures are narrowed by the selection; if they are the same
    // measure, both limits apply to it. Both limits are inclusive, so an entry exactly at the end
    // position still counts as selected.
    const int32_t lo = m == region_.start.measure ? region_.start.position : 0;
    const int32_t hi = m == region_.end.measure ? region_.end.position : kEndOfSelectedTime;
    LoadedFrame source(list, region_.start.slot, m, data_.fromLayer, kLoadOption);
    // Returning before the cue frame is loaded leaves the destination as it is when the source
    // measure has no music, including rests that PadFirstLayer put there.
    if (source.get() == nullptr || source->entryCount <= 0) return;
    LoadedFrame cue(list, slot, m, data_.intoLayer, kLoadOption);
    if (cue.get() == nullptr) return;
    // CreateCueNotes found this layer empty, but if the cue goes into layer 1, PadFirstLayer has
    // since filled it with rests. They must go, or the entry count after the save would exceed the
    // source's and the check below would fail.
    if (cue->entryCount > 0) FX_DeleteEXENTRY(cue.get(), 0, cue->entryCount, kVersionCurrent);

    // Every copy goes in first, without a number; one save gives them their
    // numbers, then the details follow from the source entries to the copies.
    // The frame makes room for all of them at once.
    const int count = source->entryCount;
    if (!FX_InsertEXENTRY(cue.get(), 0, static_cast<int16_t>(count), kVersionCurrent)) {
      AlertCueProblem();
      return;
    }
    const auto inside = [&](int j) {
      const int32_t position = source->entries[j].position;
      return position >= lo && position <= hi;
    };
    // Entries outside the selection become hidden rests, unless a tuplet crosses the limit. Take a
    // triplet at indexes 2 to 4. If the selection starts at 3, entry 2 finds 3 inside and stays
    // visible as a rest, and this becomes 4. If the selection ends at 3, entry 2 sets it to 4, so
    // entry 4 is a visible rest too.
    int visibleThrough = -1;  // copies up to this index stay visible: a tuplet reaching in or out
    for (int j = 0; j < count; ++j) {
      const int tuplet = TupletSize(source->entries[j]);
      bool hide = false;
      if (!inside(j)) {
        hide = j > visibleThrough;
        // Looks only at the entries after j that the tuplet's count reaches, and stops at the end
        // of the measure.
        for (int k = 1; k < tuplet && j + k < count; ++k)
          if (inside(j + k)) {
            hide = false;
            visibleThrough = std::max(visibleThrough, j + tuplet - 1);
          }
      } else if (tuplet > 0) {
        visibleThrough = std::max(visibleThrough, j + tuplet - 1);
      }
      CopyCueEntry(*cue.get(), *source.get(), j, !inside(j), hide);
    }
    // The loop below pairs source entry j with cue entry j by index alone, so a frame whose entry
    // count differs after the save must not go on to it.
    if (!FX_SaveTGF(cue.get(), kVersionCurrent) || cue->entries == nullptr || cue->entryCount != count) {
      AlertCueProblem();
      return;
    }
    for (int j = 0; j < count; ++j) {
      const EXENTRY& from = source->entries[j];
      const EXENTRY& to = cue->entries[j];
      // Needs the save above, since details are filed under the copy's entry number and that was 0
      // until then.
      CopyCueDetails(from, to, m);
      // The label goes to the first entry inside the selection, not to a rest standing for music
      // before it. The mark is set before the attempt, so a label that could not be made is not
      // tried again at later entries.
      if (!labelPlaced_ && inside(j)) {
        labelPlaced_ = true;
        AddCueName(data_.cueName, category_, destinationStaff_, m, to.position, data_.intoLayer);
      }
      MakeSize(to.entryNumber);
    }
    // Works on the whole measure: the selection's start and end positions are not passed on. The
    // layer is 0-based here and 1-based there, hence the added 1.
    if (data_.copyExpressions) CopyExpressions(m, sourceStaff_, destinationStaff_, data_.intoLayer + 1);
  }

  static void AlertCueProblem() {
    _AlertMessage(0, AnsiString("There was a problem creating the cue notes"),
                  AnsiString("Fehler beim Erstellen der Stichnoten"), 0, 0);
  }

  // Source entry j into the cue frame's place j (made for it), without a
  // number yet.
  void CopyCueEntry(EXTGF2005a& cue, const EXTGF2005a& source, int j, bool makeRest, bool hide) {
    EXENTRY& copy = cue.entries[j];
    copy = source.entries[j];
    // The assignment above also brought the source's entry number; zeroing it lets the save give
    // the copy a number of its own.
    copy.entryNumber = 0;
    // Clearing the flag turns the entry into a rest but keeps its duration, so the entries after
    // it hold their place in the measure.
    if (makeRest && (copy.flags & kEntryHasNotes) != 0) copy.flags &= ~kEntryHasNotes;
    if (hide) copy.flags |= kEntryHidden;
    // The up bit must be cleared as well as the freeze bit set, because the source entry may have
    // had its stem up. With the default direction neither line acts and the source's stem flags
    // stay.
    if (data_.stems == kCueDirectionDown) copy.flags = (copy.flags | kStemFrozenDown) & ~kEntryStemUp;
    if (data_.stems == kCueDirectionUp) copy.flags |= kStemFrozenUp;
    // Announces the tie records that CopyCueDetails writes for the copy once it has a number; the
    // source entry may have had none.
    if (data_.ties > kCueDirectionDefault) copy.flags |= kEntryHasTieAlterations;
  }

  // The details of the source entry under the copy's number, and the lists.
  void CopyCueDetails(const EXENTRY& from, const EXENTRY& to, int m) {
    const int32_t src = from.entryNumber;
    const int32_t dst = to.entryNumber;
    if ((from.flags & kEntryHasTuplets) != 0) {
      EDTTuplet2005 tuplet{};
      for (short inci = 0; fx_loadtuplet(src, inci, tuplet); ++inci) {
        int created = kNewInci;
        fx_createentrydetail(kTagTuplet, static_cast<uint32_t>(dst), created, &tuplet, sizeof tuplet, kVersionCurrent);
      }
    }
    // The three lists grow together, one element per copied entry, hidden rests included.
    // ReplaceEntry depends on this to turn a source entry number into its copy's.
    data_.measures.push_back(m);
    data_.sourceEntries.push_back(src);
    data_.cueEntries.push_back(dst);
    // A chosen tie direction is written for both the start and the end of the ties of each note.
    // The source's own tie alterations are then left out further down, so the two kinds do not
    // meet on one note.
    if (data_.ties > kCueDirectionDefault) {
      const bool up = data_.ties == kCueDirectionUp;
      for (int n = 0; n < std::min<int>(to.noteCount, kMaxNotesPerEntry); ++n) {
        FreezeTies(kTagTieStart, dst, to.notes[n].noteID, up);
        FreezeTies(kTagTieEnd, dst, to.notes[n].noteID, up);
      }
    }
    if ((from.flags & kEntryHasArticulations) != 0 && data_.copyArticulations)
      CopyRecords(kTagArticulationAssign, src, dst, kArticulationSize);
    if ((from.flags & kEntryHasSecBeamBreaks) != 0) CopyEntryDetail(kTagSecBeamBreak, src, dst);
    if ((from.flags & kEntryHasStemDetails) != 0)
      for (EXTAG tag : kStemAndBeamTags) CopyEntryDetail(tag, src, dst);
    if ((from.flags & kEntryHasBeamExtension) != 0) {
      CopyEntryDetail(kTagBeamExtensionDown, src, dst);
      CopyEntryDetail(kTagBeamExtensionUp, src, dst);
    }
    if ((from.flags & kEntryHasTieAlterations) != 0 && data_.ties == kCueDirectionDefault) {
      CopyRecords(kTagTieStart, src, dst, kTieSize);
      CopyRecords(kTagTieEnd, src, dst, kTieSize);
    }
    if ((from.flags & kEntryHasNoteDetails) != 0)
      CopyRecords(kTagAccidentalMods, src, dst, kAccidentalSize, [&](std::vector<uint8_t>& record) {
        if (data_.resetAccidentals) std::memset(record.data() + kAccidentalHOffset, 0, sizeof(int16_t));
      });
    if ((from.flags2 & kEntry2HasSmartShapes) != 0 && data_.noteShapes) {
      EDTSmartShapeEntMarkNative mark{};
      for (int inci = 0; fx_loadentrydetail(kTagSmartShapeEntMark, src, inci, &mark, sizeof mark); ++inci) {
        const int32_t shape = ShapeNumberOf(mark);
        // A shape can be marked on more than one entry, for instance at both its ends, and must be
        // recreated only once. The numbers are just collected here, because the other end may lie
        // in a measure that has not been copied yet.
        if (std::find(data_.shapes.begin(), data_.shapes.end(), shape) == data_.shapes.end())
          data_.shapes.push_back(shape);
      }
    }
    if ((from.flags & kEntryHasLyrics) != 0 && data_.copyLyrics)
      for (EXTAG tag : kLyricTags) CopyRecords(tag, src, dst, kLyricSize);
  }

  // The copy's size record, made with the cue size. The copy has none yet:
  // its number was handed out by the save that made it, and a size record
  // leaves the document with the entry it belongs to, so no record of an
  // earlier entry can wait under that number.
  void MakeSize(int32_t entry) const {
    EDTEntrySize size{};
    size.sizePercent = data_.size;
    int inci = kNewInci;
    fx_createentrydetail(kTagEntrySize, static_cast<uint32_t>(entry), inci, &size, sizeof size, kVersionCurrent);
  }

  // Held by reference, so the lists filled here are what CreateCueNotes passes to CopySmartShapes
  // afterwards.
  CueNotesData& data_;
  const EREGION& region_;
  // Shared by all destinations of the run, so a cancel during one also keeps the following ones
  // from starting.
  CProgress& progress_;
  int category_;
  const StaffClefs& sourceClefs_;
  int sourceStaff_ = 0;
  int destinationStaff_ = 0;
  bool labelPlaced_ = false;
};

// The null test comes first because building a std::string from a null pointer is undefined.
std::string Name8(const char* text) { return text == nullptr ? std::string() : std::string(text); }

// Returns false only when there is no selection or it spans more than one staff. Once
// CreateCueNotes has been called the result is true, even if that refused the run with its own
// alert.
bool RunAddCueNotes(TMiscKernel& run, int) {
  EREGION* region = SelRegion(false, 0);
  if (region == nullptr) return false;
  if (region->start.slot != region->end.slot) {
    _AlertMessage(0, AnsiString("Please select one staff as source for the the cue notes"),
                  AnsiString("Bitte markieren Sie ein System als Quelle f\xFCr die Zielnoten"), 0, 0);
    return false;
  }
  const TOptionValues& values = run.OptionValues;
  const int slot = region->start.slot;
  const uint16_t list = region->start.staffList;
  // A name typed in the dialog is used as it stands; the abbreviation and key options act only on
  // a name taken from the staff.
  std::string name = kCueName.Text(values);
  if (name.empty()) {
    if (run.Instruments == nullptr) run.LoadLists();
    const int staves = run.Instruments == nullptr ? 0 : run.Instruments->Count();
    // Slots count from 1. Outside the instrument list the name stays empty, and the cue is then
    // made without a label.
    if (slot >= 1 && slot <= staves) {
      const int16_t staff = FX_SlotToInst(static_cast<int16_t>(slot), list, kVersionCurrent);
      name = kCueAbbreviated.Checked(values) ? Name8(fx_getabbrevinstname(staff)) : Name8(fx_getinstname(staff));
      // The full name goes along even when the abbreviated one is used, since an abbreviation such
      // as "Cl. Bb" has no " in " to show where its key stands.
      if (kCueRemoveKey.Checked(values)) name = RemoveInstrumentKey(name, Name8(fx_getinstname(staff)));
    }
  }
  CueNotesData data = CueNotesRequest(values, slot, run.ListSelection, name);
  CreateCueNotes(data, *region);
  return true;
}

}  // namespace

std::string RemoveInstrumentKey(std::string name, const std::string& fullName) {
  if (const size_t p = name.find(" in "); p != std::string::npos) {
    const std::string tail = name.substr(p + 4, kKeyWordLength);
    // Counted from the start of the key, so it equals the key's length. For "Clarinet in Bb 1", p
    // is 8 and blank is 2; six characters are erased from 8 on and the blank before the 1 remains.
    const size_t blank = tail.find(' ');
    if (blank == std::string::npos) return name.substr(0, p);
    // " in ", the key and the blank behind it go; what follows stays.
    name.erase(p, blank + 4);
    return name;
  }
  // Reached only when the name itself has no " in "; the key is then read from the full name and
  // looked for in the name.
  const size_t inFull = fullName.find(" in ");
  if (inFull == std::string::npos) return name;
  std::string key = fullName.substr(inFull + 4, kFullNameKeyLength);
  if (const size_t blank = key.find(' '); blank != std::string::npos) key.resize(blank);
  // An empty key, from a full name with nothing or a second blank after " in ", would match at the
  // end of any name.
  if (key.empty()) return name;
  const size_t k = key.size();
  // Where the key would begin if the name ended with it (0-based).
  if (name.size() > k + 1 && name.compare(name.size() - k, k, key) == 0) {
    const char before = name[name.size() - k - 1];
    // Requiring a blank or a period before the key keeps a word that merely ends in the same
    // letters whole. The separator stays: "Cl. Bb" gives "Cl. " and "Cl.Bb" gives "Cl.".
    if (before == ' ' || before == '.') return name.substr(0, name.size() - k);
  }
  // Handles a key in front: "Bb Cl." with key "Bb" becomes "Cl.". The blank in the comparison
  // keeps longer words that begin with the key from matching.
  if (name.compare(0, k + 1, key + " ") == 0) return name.substr(k + 1, kNameAfterKeyLength);
  // A key in the middle goes with the blank behind it, while the separator in front stays. In "Cl.
  // Bb 1" the match is at 3, three characters go from 4 on, and "Cl. 1" is left.
  size_t p = name.find(" " + key + " ");
  if (p == std::string::npos) p = name.find("." + key + " ");
  if (p != std::string::npos) name.erase(p + 1, k + 1);
  return name;
}

CueNotesData CueNotesRequest(const TOptionValues& values, int sourceSlot, const std::vector<int>& selectedRows,
                             std::string cueName) {
  CueNotesData data;
  const int sourceRow = sourceSlot - 1;
  // Rows are 0-based while slots start at 1, so targets hold row numbers and CreateCueNotes adds 1
  // again. Rows past the limit of kMaxCueTargets are dropped without a message.
  for (size_t row = 0; row < selectedRows.size() && data.targets.size() < kMaxCueTargets; ++row)
    if (selectedRows[row] != 0 && static_cast<int>(row) != sourceRow) data.targets.push_back(static_cast<int>(row));
  data.size = static_cast<int16_t>(kCueSize.Value(values));
  // The dialog counts layers from 1, the records from 0. Values out of range move to the nearest
  // layer: 0 becomes layer index 0, and 9 becomes 3.
  data.intoLayer = static_cast<int16_t>(std::clamp(kCueIntoLayer.Value(values) - 1, 0, kLastLayer));
  data.fromLayer = static_cast<int16_t>(std::clamp(kCueFromLayer.Value(values) - 1, 0, kLastLayer));
  data.copyClefs = kCueCopyClefs.Checked(values);
  data.copyArticulations = kCueCopyArticulations.Checked(values);
  data.copyExpressions = kCueCopyExpressions.Checked(values);
  data.noteShapes = kCueNoteShapes.Checked(values);
  data.measureShapes = kCueMeasureShapes.Checked(values);
  data.copyLyrics = kCueCopyLyrics.Checked(values);
  data.resetAccidentals = kCueResetAccidentals.Checked(values);
  data.copyChords = kCueCopyChords.Checked(values);
  data.stems = kCueStems.Value(values);
  data.ties = kCueTies.Value(values);
  if (cueName.size() > kMaxCueNameLength) cueName.resize(kMaxCueNameLength);
  data.cueName = std::move(cueName);
  return data;
}

int CreateCueNotes(CueNotesData& data, const EREGION& region) {
  const int category = FindOrCreateMarkingCategory(u"Cues", u"Cue", u"cue", u"CUE", u"Stich");
  const int measures = region.end.measure - region.start.measure + 1;
  const int list = region.start.staffList;
  // One step for each measure of each destination, matching the single step FillInNotes reports
  // per measure: 2 destinations over measures 3 to 5 make 6.
  CProgress progress(region, static_cast<int32_t>(data.targets.size()) * measures);

  // Nothing changes unless every destination layer is empty.
  for (const int target : data.targets) {
    // All destinations are tested before the first is written, so a filled layer in a later one
    // cannot leave earlier ones already changed.
    for (int m = region.start.measure; m <= region.end.measure && !progress.Canceled(); ++m) {
      LoadedFrame cue(list, target + 1, m, data.intoLayer, kLoadOption);
      if (cue.get() != nullptr && cue->entryCount > 0) {
        _AlertMessage(0, AnsiString("Cue notes can only be entered in an empty layer.  Please select a layer with no entries!"),
                      AnsiString("Stichnoten k\xF6nnen nur in eine leere Ebene eingef\xFCgt werden. Bitte geben Sie im "
                                 "Dialogfenster eine Ebene an, die keine Eintr\xE4ge enth\xE4lt!"),
                      0, 0);
        return 0;
      }
    }
  }

  const int sourceStaff = FX_SlotToInst(region.start.slot, static_cast<uint16_t>(list), kVersionCurrent);
  // The copies leave the source staff's clefs as they are: read once for
  // every destination.
  const StaffClefs sourceClefs =
      data.copyClefs ? ReadClefs(sourceStaff, region.start.measure, region.end.measure) : StaffClefs{};
  for (const int target : data.targets) {
    if (progress.Canceled()) break;
    // The entry pairs hold for one destination only. Left in place, they would let ReplaceEntry
    // find the copy on an earlier staff, and shapes would be attached there.
    data.measures.clear();
    data.sourceEntries.clear();
    data.cueEntries.clear();
    data.shapes.clear();
    CueCopy copy(data, region, progress, category, sourceClefs);
    // Padding has to come before the notes: when the cue goes into layer 1, CopyMeasure removes
    // these rests from each measure it fills.
    copy.PadFirstLayer(target + 1, data.stems == kCueDirectionUp, data.copyClefs ? sourceStaff : -1);
    copy.FillInNotes(target + 1);
    // Must follow FillInNotes, because a shape is recreated only if both its ends are among the
    // copied entries. After a cancel it still runs, on the entries copied up to then.
    CopySmartShapes(data, copy.SourceStaff(), copy.DestinationStaff());
  }
  // Also reached after a cancel; 0 is kept for a destination layer that was not empty.
  return 1;
}

ToolSeat AddCueNotesSeat() {
  return {.utility = kUtilityAddCueNotes, .kind = RunKind::EngineRun, .run = RunAddCueNotes};
}

ToolOptionRows AddCueNotesOptionRows() { return {kUtilityAddCueNotes, kOptionRows}; }

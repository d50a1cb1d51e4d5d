/*
 * Prepares the part distribution engine for a run and holds the small checks its planning calls
 * on. The constructor limits the host's selection to the staves that exist and reads the options;
 * InitGroup then points the engine at one group and must run again for each further group. StaffAt
 * counts from the FirstSlot that InitGroup sets, so the staff specs loaded there and the entry
 * check in HasEntries both depend on that call. The two alerts only inform the user and change
 * nothing in the plan.
 */
#include "tools/parts/part_distribution.h"

#include <algorithm>
#include <cstring>

#include "engine/misc_kernel.h"
#include "forms/action_options.h"
#include "forms/messages.h"
#include "forms/utility_ids.h"
#include "host/fx_records.h"
#include "host/host_globals.h"

namespace {

constexpr int kLayers = 4;
constexpr int kFrameHolderBytes = 12;
// A byte offset, despite the name: four 2-byte frame numbers from byte 4 on end exactly at byte
// 12, the size of the holder.
constexpr size_t kFirstFrameWord = 4;

constexpr OptionRow kDistributionRows[] = {
    kDistUnisonInDoubt, kDistInherit,       kDistIgnoreLayers, kDistAlignDynamics, kDistAlignPhrases,
    kDistRestartAlignment, kDistRemoveNumbers, kDistPlayers,   kDistSoloTutti,     kDistNewStaves,
    kDistLeaveOriginals, kDistMostParts,    kDistCopyClefs,    kDistDoubleBottom,
};
// The page's other rows are listed with Process extracted parts, which reads them too.
constexpr OptionRow kPageRows[] = {kPageSynonyms};

}  // namespace

ToolOptionRows SmartDistributionOptionRows() { return {kUtilitySmartDistribution, kDistributionRows}; }
ToolOptionRows SmartExplosionOptionRows() { return {kUtilitySmartExplosion, kDistributionRows}; }
ToolOptionRows PartDistributionPageOptionRows() { return {kUtilityMore28, kPageRows}; }

PartDistributionOptions PartDistributionOptions::Read(const TOptionValues& values, const TExtraValues& extra) {
  PartDistributionOptions o;
  o.unisonInDoubt = kDistUnisonInDoubt.Checked(values);
  o.inherit = kDistInherit.Checked(values);
  o.ignoreLayers = kDistIgnoreLayers.Text(values);
  o.alignDynamics = kDistAlignDynamics.Checked(values);
  o.alignPhrases = kDistAlignPhrases.Checked(values);
  o.restartAlignment = kDistRestartAlignment.Value(values);
  o.removeNumbers = kDistRemoveNumbers.Checked(values);
  o.players = kDistPlayers.Checked(values);
  o.soloTutti = kDistSoloTutti.Checked(values);
  o.newStaves = kDistNewStaves.Checked(values);
  o.leaveOriginals = kDistLeaveOriginals.Checked(values);
  o.mostParts = kDistMostParts.Value(values);
  o.copyClefs = kDistCopyClefs.Checked(values);
  o.doubleBottom = kDistDoubleBottom.Checked(values);
  // The rows below come from the first set of extra values. Row numbers repeat between the two
  // sets: 11 is leaveOriginals in `values` but synonyms here, so reading from the wrong set would
  // give another option's value.
  const TOptionValues& page = extra[0];
  o.voiceOrder = kPageVoiceOrder.Checked(page);
  o.layerOrder = kPageLayerOrder.Checked(page);
  o.midMeasureChanges = kPageMidMeasureChanges.Checked(page);
  o.ignoreHidden = kPageIgnoreHidden.Checked(page);
  o.synonyms = kPageSynonyms.Text(page);
  return o;
}

TPartDistribution::TPartDistribution(TMiscKernel& kernel) : Instruments(0), Kernel(&kernel) {
  const auto staves = static_cast<int16_t>(Instruments.Count());
  if (Host.PSelRegion != nullptr) {
    // A reference, so the limit is written back to the host's own region; with 5 staves, an end
    // slot of 9 becomes 5. Selected is copied afterwards and keeps its default when there is no
    // region.
    EREGION& selection = *Host.PSelRegion;
    selection.start.slot = std::min(int16_t{selection.start.slot}, staves);
    selection.end.slot = std::min(int16_t{selection.end.slot}, staves);
    Selected = selection;
  }
  Selection = kernel.ListSelection;
  IsDistribution = kernel.Utility == kUtilitySmartDistribution;
  ActionOptions(kUtilityAlignMove, 1, AlignOptions, nullptr, nullptr, false, nullptr, false, true, nullptr);
  Options = PartDistributionOptions::Read(kernel.OptionValues, kernel.ExtraValues);
}

TPartDistribution::~TPartDistribution() = default;

int TPartDistribution::StaffAt(int index) const { return Instruments.SlotToInst(FirstSlot + index); }

void TPartDistribution::InitGroup(const EREGION& region) {
  Region = region;
  const int previous = StaffCount;
  StaffCount = region.end.slot - region.start.slot + 1;
  if (StaffCount > kMostGroupStaves) {
    StaffCount = kMostGroupStaves;
    TooManyStavesAlert();
  }
  // A region whose end slot lies above its start gives no staves: slots 5 to 2 count as -2, then
  // 0.
  StaffCount = std::max(StaffCount, 0);
  // Has to precede the loop, since StaffAt adds it to the index.
  FirstSlot = region.start.slot;
  for (int i = 0; i < StaffCount; ++i) {
    // Cleared first so that a record that fails to load does not leave the previous group's spec
    // in place.
    StaffSpecs[static_cast<size_t>(i)] = EDTStaffSpec2014{};
    fx_loadother(kTagStaffSpec, StaffAt(i), 0, &StaffSpecs[static_cast<size_t>(i)], sizeof(EDTStaffSpec2014));
  }
  GroupStart = region.start;
  GroupEnd = region.end;
  // Tables are kept from group to group. After groups of 6 and 4 staves, one of 8 starts at index
  // 4, finds 4 and 5 still there and makes only 6 and 7.
  for (int i = std::min(previous, StaffCount); i < StaffCount; ++i)
    if (!StepTables[static_cast<size_t>(i)]) StepTables[static_cast<size_t>(i)] = std::make_unique<TNInfo>();
  CurrentRegion = 0;
}

void TPartDistribution::TooManyStavesAlert() {
  _AlertMessage(0, AnsiString("Instrumental group found with more than the maximum supported number of staves (%1)."),
                AnsiString("Eine Instrumentengruppe hat mehr als die maximal %1 unterst\xFCtzen Systeme pro Gruppe."), 0,
                kMostGroupStaves);
}

// Looks at the first SourceCount staves only, and a count of 0 gives false. One nonzero frame
// number in any of the four layers is enough; a staff without a holder record is passed over.
bool TPartDistribution::HasEntries(int measure) const {
  for (int s = 0; s < SourceCount; ++s) {
    uint8_t holder[kFrameHolderBytes] = {};
    if (!fx_loaddetail(kTagFrameHolder, StaffAt(s), measure, holder, kFrameHolderBytes, 0)) continue;
    for (int layer = 0; layer < kLayers; ++layer) {
      int16_t frame = 0;
      std::memcpy(&frame, holder + kFirstFrameWord + 2 * static_cast<size_t>(layer), sizeof frame);
      if (frame != 0) return true;
    }
  }
  return false;
}

void TPartDistribution::MidMeasureWarning(int measure) {
  // Remembers just the last measure warned about: calls for 7, 7, 8 alert twice, and a later
  // return to 7 alerts again.
  if (LastMidMeasureWarning == measure) return;
  _AlertMessage(0,
                AnsiString("Warning: cannot handle a special case of a mid-measure part change in measure %1. "
                           "Please correct that measure after completion of this process!"),
                AnsiString("Warnung: kann eine bestimmte Art Stimmenwechsel innerhalb des Taktes %1 nicht "
                           "verarbeiten. Bitte nachher korrigieren!"),
                0, measure);
  LastMidMeasureWarning = measure;
}

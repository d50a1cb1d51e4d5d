// The Beam Breaker dialog: three pages of settings, their enabling rules, and
// the run on "&OK".
#include "tools/slurs_beams/beam_breaker/sbb_form.h"

#include <initializer_list>
#include <string>

#include "engine/misc_kernel.h"
#include "forms/designed_control.h"
#include "forms/utility_ids.h"
#include "host/fx_calls.h"
#include "host/host_globals.h"
#include "host/scope_guard.h"
#include "host/window_properties.h"

namespace {

// Builds the Beam Breaker dialog in code, keeps its controls enabled or greyed to match the ticks,
// and runs the kernel with what they hold. The constructor creates all controls before anything
// reads them; FormShow then loads the settings and applies the three enabling rules, which the
// click handlers apply again after each change. OK saves the settings, copies the controls into
// the form's own kernel and calls Go inside an edit block. ShowBeamBreaker owns the form's life:
// create, show modally, delete.
constexpr int kImageOff = 1;  // the page's main option is off
constexpr int kImageOn = 2;
// Covers the indices 0 to 2; the pages use only 1 and 2, so index 0 is just a placeholder that
// makes those two valid.
constexpr int kImages = 3;
constexpr int kTupletRuleFirst = 1;   // tuplets of 1 to 32 notes take a partition rule
constexpr int kTupletRuleLast = 32;
// Selectors stored in the kernel's tupletTable under the tuplet size: kRule1 goes with rule1Parts,
// kRule2 with rule2Parts.
constexpr int32_t kRule1 = -1;
constexpr int32_t kRule2 = -2;
// An empty partition field becomes 0, so a rule with fewer parts than fields is padded with zeros.
constexpr int kNoPart = 0;             // a part field that holds no number
constexpr int kDefaultParts = 2;       // a parts field that holds no number
constexpr int kDefaultPrimaryBeat = 1024;
constexpr int kDefaultNoteLimit = 512;
constexpr int kMaxGroupParts = 12;
constexpr int kGermanBreakPrimaryWidth = 150;
constexpr int kGermanLabelGap = 5;

// Rows of the parts fields and the tuplet rules.
constexpr int kPartsRowTop[] = {20, 42, 64, 86};
constexpr int kRuleRowTop[] = {56, 78};  // the row of rule 2 above that of rule 1
// Five fields start at 152, 188, 224, 260 and 296. Each is 25 wide, so the step of 36 leaves 11
// pixels for the plus sign between two of them.
constexpr int kRuleFieldLeft = 152;
constexpr int kRuleFieldStep = 36;

TCheckBox* MakeCheck(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                     const char16_t* caption, bool checked) {
  auto* check = MakeControl<TCheckBox>(owner, parent, name, left, top, width, 17);
  check->SetCaption(caption);
  check->SetChecked(checked);
  return check;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                  const char16_t* caption) {
  auto* label = MakeControl<TLabel>(owner, parent, name, left, top, width, 13);
  label->SetCaption(caption);
  return label;
}

TEdit* MakeEdit(TComponent* owner, TWinControl* parent, const char16_t* name, int left, int top, int width,
                const char16_t* text) {
  auto* edit = MakeControl<TEdit>(owner, parent, name, left, top, width, 21);
  edit->SetText(text);
  return edit;
}

// Arrows beside an edit, within min..max.
TUpDown* MakeArrows(TComponent* owner, TWinControl* parent, const char16_t* name, TEdit* edit, int min, int max) {
  // The arrows take their place and height from the edit, so the edit must already have its bounds
  // and its text.
  auto* arrows = MakeControl<TUpDown>(owner, parent, name, edit->Left() + edit->Width(), edit->Top(), 15,
                                      edit->Height());
  arrows->SetMin(min);
  arrows->SetMax(max);
  arrows->SetThousands(false);
  // The start position comes from the edit's text, for example 7 from "7", or min when the text is
  // no number. It is set after the range and before the edit is associated, so the arrows already
  // hold the right number when the two are tied together.
  arrows->SetPosition(StrToIntDef(edit->Text(), min));
  arrows->SetAssociate(edit);
  return arrows;
}

// Only text that is not a number gives the fallback; a number outside the expected range comes
// back as typed, and a caller that needs a range must test it.
int NumberIn(const TEdit* edit, int fallback) { return StrToIntDef(edit->Text(), fallback); }

void EnableAll(std::initializer_list<TControl*> controls, bool on) {
  for (TControl* control : controls) control->SetEnabled(on);
}

}  // namespace

// The controls must exist before TakeDefaultValues runs. The version is appended last, to the
// caption that BuildControls has set. The kernel is created once and lives as long as the form.
TSBBForm::TSBBForm(TComponent* owner) : QDForm(owner), Kernel(std::make_unique<TSBBKernel>()) {
  BuildControls();
  TakeDefaultValues();
  SetCaption(Caption() + UnicodeString(Host.QDVersion.c_str()));
}

TSBBForm::~TSBBForm() = default;

// The three sheets come first because the page builders use them as parents. The click handlers
// come last because the rules reach across pages: SecondaryRule, for instance, reads
// ForBeamedRests on the third page, which must exist by then.
void TSBBForm::BuildControls() {
  SetName(u"SBBForm");
  SetCaption(u"Beam Breaker");
  SetBorderStyle(bsDialog);
  SetClientWidth(423);
  SetClientHeight(340);
  SetPosition(poScreenCenter);

  ImageList1 = new TImageList(this);
  ImageList1->SetName(u"ImageList1");
  for (int i = 0; i < kImages; ++i) ImageList1->Add(nullptr, nullptr);
  PageControl1 = MakeControl<TPageControl>(this, this, u"PageControl1", 8, 8, 407, 290);
  PageControl1->SetImages(ImageList1);
  // Every page starts with the "off" image; the rules choose the right one when the form is shown.
  const auto page = [this](const char16_t* name, const char16_t* caption) {
    auto* sheet = new TTabSheet(this);
    sheet->SetName(name);
    sheet->SetPageControl(PageControl1);
    sheet->SetCaption(caption);
    sheet->SetImageIndex(kImageOff);
    return sheet;
  };
  tsPrimary = page(u"tsPrimary", u"Primary Beams");
  tsSecondary = page(u"tsSecondary", u"Secondary Beams");
  tsMore = page(u"tsMore", u"More");
  PageControl1->SetActivePageIndex(0);
  BuildPrimaryPage();
  BuildSecondaryPage();
  BuildMorePage();

  DefaultsBtn = MakeControl<TButton>(this, this, u"DefaultsBtn", 8, 306, 75, 25);
  DefaultsBtn->SetCaption(u"&Defaults");
  SBBGoBtn = MakeControl<TButton>(this, this, u"SBBGoBtn", 256, 306, 75, 25);
  SBBGoBtn->SetCaption(u"&OK");
  SBBGoBtn->SetDefault(true);
  // The modal result closes the dialog, but only after the click handler has returned, so the
  // whole run is over before ShowModal returns.
  SBBGoBtn->SetModalResult(mrOk);
  BitBtn1 = MakeControl<TBitBtn>(this, this, u"BitBtn1", 340, 306, 75, 25);
  BitBtn1->SetCaption(u"&Cancel");
  BitBtn1->SetCancel(true);
  // Cancel has no click handler: it closes the dialog without saving the settings or running the
  // kernel.
  BitBtn1->SetModalResult(mrCancel);

  OnShow = [this](TObject* s) { FormShow(s); };
  SBBGoBtn->OnClick = [this](TObject* s) { SBBGoBtnClick(s); };
  DefaultsBtn->OnClick = [this](TObject* s) { DefaultsBtnClick(s); };
  // These three boxes decide whether BreakWhole can be used, so each runs the whole rule again.
  // BreakWhole itself controls nothing and needs no handler.
  for (TCheckBox* check : {BreakPrimary, BPonlywhen, OrStrangeRests})
    check->OnClick = [this](TObject*) { PrimaryRule(); };
  Secondary->OnClick = [this](TObject*) { SecondaryRule(); };
  for (TCheckBox* check : {SimpleBreakAllRests, ForBeamedRests, Simplify, BreakMore, BreakAllRests, BeamRestsToEighths})
    check->OnClick = [this](TObject*) { RestsRule(); };
  // The parts of groups of each length are always chosen: these boxes stay ticked.
  for (TCheckBox* check : {break_4, break_8, CheckBox1, CheckBox2})
    check->OnClick = [check](TObject*) {
      // Ticking the box again may raise another click; the test ends that at once, since the box
      // is then already ticked.
      if (!check->Checked()) check->SetChecked(true);
    };
}

void TSBBForm::BuildPrimaryPage() {
  TWinControl* p = tsPrimary;
  BreakPrimary = MakeCheck(this, p, u"BreakPrimary", 8, 16, 121, u"break primary beams", false);
  lbOnBeatsOf = MakeLabel(this, p, u"lbOnBeatsOf", 134, 18, 58, u"on beats of");
  // The text matches kDefaultPrimaryBeat, as the 512 below matches kDefaultNoteLimit; change each
  // pair together. Finale counts 1024 EDUs to a quarter note, so these stand for a quarter and an
  // eighth.
  PrimaryBeat = MakeEdit(this, p, u"PrimaryBeat", 196, 14, 49, u"1024");
  lbOnBeatsOf->SetFocusControl(PrimaryBeat);
  Label3 = MakeLabel(this, p, u"Label3", 250, 18, 28, u"EDUs");
  BPonlywhen = MakeCheck(this, p, u"BPonlywhen", 24, 48, 233, u"but only when note values are smaller than", true);
  BPonlywhenEDUs = MakeEdit(this, p, u"BPonlywhenEDUs", 262, 46, 49, u"512");
  Label4 = MakeLabel(this, p, u"Label4", 316, 50, 28, u"EDUs");
  OrStrangeRests = MakeCheck(this, p, u"OrStrangeRests", 24, 80, 367,
                             u"or when there's rests that aren't multiples of the specified beat duration", true);
  BreakWhole = MakeCheck(this, p, u"BreakWhole", 24, 112, 250, u"if so, break all beats in a measure", true);
}

void TSBBForm::BuildSecondaryPage() {
  TWinControl* p = tsSecondary;
  Secondary = MakeCheck(this, p, u"Secondary", 8, 6, 200, u"break secondary beams", true);
  BreakGroups = MakeControl<TGroupBox>(this, p, u"BreakGroups", 8, 26, 383, 108);
  BreakGroups->SetCaption(u"break groups of beamed notes whose total duration corresponds to:");
  // The references point at the form's own members, so assigning through a row in the loop below
  // fills break_4, in_4 and the rest.
  struct PartsRow {
    TCheckBox*& check;
    const char16_t* checkName;
    const char16_t* caption;
    TEdit*& edit;
    const char16_t* editName;
    TUpDown*& arrows;
    const char16_t* arrowsName;
    TLabel*& label;
    const char16_t* labelName;
  };
  const PartsRow rows[] = {
      {break_4, u"break_4", u"quarter notes into", in_4, u"in_4", UpDown4, u"UpDown4", Label7, u"Label7"},
      {break_8, u"break_8", u"eighth notes into", in_8, u"in_8", UpDown8, u"UpDown8", Label13, u"Label13"},
      {CheckBox1, u"CheckBox1", u"16th notes into", in_16, u"in_16", UpDown16, u"UpDown16", Label14, u"Label14"},
      {CheckBox2, u"CheckBox2", u"32nd notes into", in_32, u"in_32", UpDown32, u"UpDown32", Label15, u"Label15"},
  };
  // Edit and label are shifted against the check box to line up with its text: in the first row
  // the box is at 20, the edit at 18 and the label at 22.
  for (size_t r = 0; r < std::size(rows); ++r) {
    const PartsRow& row = rows[r];
    const int top = kPartsRowTop[r];
    row.check = MakeCheck(this, BreakGroups, row.checkName, 8, top, 120, row.caption, true);
    row.edit = MakeEdit(this, BreakGroups, row.editName, 132, top - 2, 33, u"2");
    row.arrows = MakeArrows(this, BreakGroups, row.arrowsName, row.edit, 1, kMaxGroupParts);
    row.label = MakeLabel(this, BreakGroups, row.labelName, 186, top + 2, 30, u"parts");
  }

  BreakOptions = MakeControl<TGroupBox>(this, p, u"BreakOptions", 8, 138, 383, 104);
  BreakOptions->SetCaption(u"break");
  break4 = MakeCheck(this, BreakOptions, u"break4", 8, 18, 180, u"groups of four notes in two", false);
  BreakAll = MakeCheck(this, BreakOptions, u"BreakAll", 192, 18, 185, u"all secondary beams in each case", false);
  PrimaryIfWrongDirection =
      MakeCheck(this, BreakOptions, u"PrimaryIfWrongDirection", 8, 36, 370,
                u"primary beam if beams would otherwise go into the wrong direction", true);
  // Works like PartsRow, with a reference to the whole array of part fields and parallel lists of
  // names and start texts for them.
  struct RuleRow {
    TCheckBox*& check;
    const char16_t* checkName;
    TEdit*& size;
    const char16_t* sizeName;
    const char16_t* sizeText;
    TUpDown*& arrows;
    const char16_t* arrowsName;
    TLabel*& into;
    const char16_t* intoName;
    std::array<TEdit*, kRuleFields>& parts;
    const char16_t* const* partNames;
    const char16_t* const* plusNames;
    const char16_t* const* partTexts;
  };
  static const char16_t* const kParts2[] = {u"into2_1", u"into2_2", u"into2_3", u"into2_4", u"into2_5"};
  static const char16_t* const kPlus2[] = {u"Plus2_1", u"Plus2_2", u"Plus2_3", u"Plus2_4"};
  static const char16_t* const kTexts2[] = {u"4", u"3", u"", u"", u""};
  static const char16_t* const kParts1[] = {u"into1_1", u"into1_2", u"into1_3", u"into1_4", u"into1_5"};
  static const char16_t* const kPlus1[] = {u"Plus1_1", u"Plus1_2", u"Plus1_3", u"Plus1_4"};
  static const char16_t* const kTexts1[] = {u"2", u"3", u"", u"", u""};
  // Rule 2 comes first because kRuleRowTop runs from top to bottom: it gets row 56 and starts as 7
  // into 4 + 3, while rule 1 gets row 78 and starts as 5 into 2 + 3.
  const RuleRow rules[] = {
      {checkGO2, u"checkGO2", breakGO2, u"breakGO2", u"7", UpDownGO2, u"UpDownGO2", Label8, u"Label8", into2, kParts2,
       kPlus2, kTexts2},
      {checkGO1, u"checkGO1", breakGO1, u"breakGO1", u"5", UpDownGO1, u"UpDownGO1", Label2, u"Label2", into1, kParts1,
       kPlus1, kTexts1},
  };
  for (size_t r = 0; r < std::size(rules); ++r) {
    const RuleRow& rule = rules[r];
    const int top = kRuleRowTop[r];
    rule.check = MakeCheck(this, BreakOptions, rule.checkName, 8, top, 70, u"tuplets of", false);
    rule.size = MakeEdit(this, BreakOptions, rule.sizeName, 80, top - 2, 28, rule.sizeText);
    rule.arrows = MakeArrows(this, BreakOptions, rule.arrowsName, rule.size, kTupletRuleFirst, kTupletRuleLast);
    rule.into = MakeLabel(this, BreakOptions, rule.intoName, 128, top + 2, 22, u"into");
    for (int k = 0; k < kRuleFields; ++k) {
      const int left = kRuleFieldLeft + k * kRuleFieldStep;
      rule.parts[static_cast<size_t>(k)] =
          MakeEdit(this, BreakOptions, rule.partNames[k], left, top - 2, 25, rule.partTexts[k]);
      // Plus signs stand only between fields, so five fields get four. Their pointers are not
      // kept; SecondaryRule still reaches them as children of the group box.
      if (k + 1 < kRuleFields) MakeLabel(this, BreakOptions, rule.plusNames[k], left + 27, top + 2, 8, u"+");
    }
  }
  OverWrite = MakeCheck(this, p, u"OverWrite", 8, 244, 300, u"remove existing secondary beam breaks", false);
}

void TSBBForm::BuildMorePage() {
  TWinControl* p = tsMore;
  SimpleBreakAllRests = MakeCheck(this, p, u"SimpleBreakAllRests", 8, 12, 300, u"break all beamed rests", false);
  ForBeamedRests = MakeCheck(this, p, u"ForBeamedRests", 8, 40, 383,
                             u"check here if rests are included in beam groups (document options)", false);
  Simplify = MakeCheck(this, p, u"Simplify", 24, 64, 300, u"simplify beamed rests", true);
  BreakMore = MakeCheck(this, p, u"BreakMore", 40, 88, 351, u"break if first half of a beat ends with a rest ", true);
  BreakAllRests = MakeCheck(this, p, u"BreakAllRests", 40, 112, 200, u"break all beamed rests and", true);
  BeamRestsToEighths = MakeCheck(this, p, u"BeamRestsToEighths", 56, 136, 200, u"beam to eighths", true);
  // Matches what RestsRule gives while ForBeamedRests is unticked, as it is built here.
  EnableAll({Simplify, BreakMore, BreakAllRests, BeamRestsToEighths}, false);
}

// Replaces captions only; control names and values stay as they are.
void TSBBForm::SetGermanCaptions() {
  // This overwrites the title the constructor completed, so the version has to be appended again.
  SetCaption(UnicodeString(u"Automatische Zweitbalkenunterbrechung") + UnicodeString(Host.QDVersion.c_str()));
  BreakPrimary->SetCaption(u"Hauptbalken trennen");
  BreakPrimary->SetWidth(kGermanBreakPrimaryWidth);
  lbOnBeatsOf->SetCaption(u"alle");
  // The longer caption widens the check box, so the label moves to 8 + 150 + 5 = 163 to stay clear
  // of it.
  lbOnBeatsOf->SetLeft(BreakPrimary->Left() + BreakPrimary->Width() + kGermanLabelGap);
  BPonlywhen->SetCaption(u"aber nur bei Noten, die k\u00FCrzer sind als:");
  OrStrangeRests->SetCaption(u"oder bei Pausen, die nicht durch den Schlag teilbar sind");
  BreakWhole->SetCaption(u"in diesen F\u00E4llen den ganzen Takt so brechen.");
  Secondary->SetCaption(u" Zweitbalken unterbrechen");
  BreakGroups->SetCaption(u"Aufteilung der Gruppen mit Gesamtl\u00E4nge gleich");
  break_4->SetCaption(u" Viertelnote in");
  break_8->SetCaption(u" Achtelnote in");
  CheckBox1->SetCaption(u" 16tel in");
  CheckBox2->SetCaption(u" 32tel in");
  for (TLabel* parts : {Label7, Label13, Label14, Label15}) parts->SetCaption(u"Teile");
  BreakOptions->SetCaption(u"unterbrechen:");
  break4->SetCaption(u" Vierergruppen in zwei Teile");
  BreakAll->SetCaption(u" in jedem Fall alle Zweitbalken");
  checkGO2->SetCaption(u" X-Tolen:");
  checkGO1->SetCaption(u" X-Tolen:");
  Label8->SetCaption(u"in");
  Label2->SetCaption(u"in");
  PrimaryIfWrongDirection->SetCaption(u"Hauptbalken, falls Balken sonst in falsche Richtung zeigen");
  OverWrite->SetCaption(u" bestehende Unterbrechungen vorher entfernen");
  SimpleBreakAllRests->SetCaption(u"alle Pausen entbalken");
  ForBeamedRests->SetCaption(u" Pausen sind Bestandteil der Balkengruppen");
  Simplify->SetCaption(u" gebalkte Pausen vereinfachen");
  BreakMore->SetCaption(u"unterbrechen, wenn erste H\u00E4lfte eines Schlages mit Pause endet");
  BreakAllRests->SetCaption(u"alle Pausen entbalken und");
  BeamRestsToEighths->SetCaption(u"nach Achteln balken");
  DefaultsBtn->SetCaption(u"&Standard");
  BitBtn1->SetCaption(u"&Abbruch");
}

// The rules come after load because they read the ticks; run earlier, they would grey the controls
// by the old values.
void TSBBForm::FormShow(TObject*) {
  SetWindowProperties(true, Handle());
  if (Host.language == 1) SetGermanCaptions();
  load(false, "");
  PrimaryRule();
  SecondaryRule();
  RestsRule();
}

// Greying a box does not untick it, and ReadControls copies ticks without asking whether a box is
// enabled. The kernel therefore still receives the ticks of greyed options along with the main
// one.
void TSBBForm::PrimaryRule() {
  const bool on = BreakPrimary->Checked();
  EnableAll({PrimaryBeat, Label3, Label4, lbOnBeatsOf, BPonlywhenEDUs, BPonlywhen, OrStrangeRests}, on);
  // "If so" refers to the two conditions above it, so this box needs at least one of them ticked
  // as well as the main option.
  BreakWhole->SetEnabled(on && (BPonlywhen->Checked() || OrStrangeRests->Checked()));
  tsPrimary->SetImageIndex(on ? kImageOn : kImageOff);
}

void TSBBForm::SecondaryRule() {
  const bool on = Secondary->Checked();
  for (TWinControl* group : {static_cast<TWinControl*>(BreakGroups), static_cast<TWinControl*>(BreakOptions)}) {
    group->SetEnabled(on);
    // Goes through the group's children rather than a list of names, so controls without a member,
    // such as the plus signs, are switched too, and so is any control added later.
    for (int i = 0; i < group->ControlCount(); ++i) group->Controls(i)->SetEnabled(on);
  }
  // The rests page has the last word on the wrong-direction break.
  PrimaryIfWrongDirection->SetEnabled(on && !ForBeamedRests->Checked());
  tsSecondary->SetImageIndex(on ? kImageOn : kImageOff);
}

// The boxes form a chain: ForBeamedRests opens Simplify, Simplify opens BreakMore and
// BreakAllRests, and BreakAllRests opens BeamRestsToEighths. Unticking one greys everything below
// it, even where the lower boxes are still ticked.
void TSBBForm::RestsRule() {
  const bool inGroups = ForBeamedRests->Checked();
  const bool simplify = inGroups && Simplify->Checked();
  Simplify->SetEnabled(inGroups);
  EnableAll({BreakMore, BreakAllRests}, simplify);
  BeamRestsToEighths->SetEnabled(simplify && BreakAllRests->Checked());
  PrimaryIfWrongDirection->SetEnabled(!inGroups);
  // ForBeamedRests alone does not light the page, because it describes the document; simplifying
  // or breaking out the rests does.
  tsMore->SetImageIndex(SimpleBreakAllRests->Checked() || simplify ? kImageOn : kImageOff);
}

// Copies every setting into the form's kernel; it must run before Go. A tuplet rule is written
// only when it applies, so the kernel's table keeps its earlier entries for all other sizes.
void TSBBForm::ReadControls() {
  TSBBKernel& k = *Kernel;
  const auto rule = [&k](const TCheckBox* check, const TEdit* size, const std::array<TEdit*, kRuleFields>& fields,
                         std::array<int32_t, TSBBKernel::kRuleParts>& parts, int32_t selector) {
    if (!check->Checked()) return;
    // A size that is no number becomes 0, falls below the range and drops the rule. The range test
    // also guards the index into tupletTable.
    const int n = NumberIn(size, 0);
    if (n < kTupletRuleFirst || n > kTupletRuleLast) return;
    // The loop runs over the kernel's parts and indexes the dialog's fields with the same number,
    // so kRuleParts must not exceed kRuleFields.
    for (size_t i = 0; i < parts.size(); ++i) parts[i] = NumberIn(fields[i], kNoPart);
    // With 7 into 4 + 3 ticked as rule 2, rule2Parts begins 4, 3, 0 and tupletTable[7] becomes -2.
    k.tupletTable[static_cast<size_t>(n)] = selector;
  };
  rule(checkGO1, breakGO1, into1, k.rule1Parts, kRule1);
  // Rule 2 is read second, so it wins when both rules name the same size: with 5 in both,
  // tupletTable[5] ends as -2.
  rule(checkGO2, breakGO2, into2, k.rule2Parts, kRule2);
  k.Secondary = Secondary->Checked();
  k.SimpleBreakAllRests = SimpleBreakAllRests->Checked();
  k.Simplify = Simplify->Checked();
  k.BreakMore = BreakMore->Checked();
  k.BreakAllRests = BreakAllRests->Checked();
  k.BeamRestsToEighths = BeamRestsToEighths->Checked();
  k.break4 = break4->Checked();
  k.PrimaryIfWrongDirection = PrimaryIfWrongDirection->Checked();
  k.OverWrite = OverWrite->Checked();
  k.BreakAll = BreakAll->Checked();
  k.ForBeamedRests = ForBeamedRests->Checked();
  // The fallbacks step in only when a field holds no number, so an emptied parts field counts as
  // 2.
  k.in_4 = NumberIn(in_4, kDefaultParts);
  k.in_8 = NumberIn(in_8, kDefaultParts);
  k.in_16 = NumberIn(in_16, kDefaultParts);
  k.in_32 = NumberIn(in_32, kDefaultParts);
  k.BreakPrimary = BreakPrimary->Checked();
  k.PrimaryBeat = NumberIn(PrimaryBeat, kDefaultPrimaryBeat);
  k.BPonlywhen = BPonlywhen->Checked();
  k.BPonlywhenEDUs = NumberIn(BPonlywhenEDUs, kDefaultNoteLimit);
  k.OrStrangeRests = OrStrangeRests->Checked();
  k.BreakWhole = BreakWhole->Checked();
}

// The current regions are fetched into Host before anything else, so they are up to date when Go
// starts. The settings are saved before the run and stay saved whatever Go does.
void TSBBForm::SBBGoBtnClick(TObject*) {
  FX_GetCurERegions(&Host.Immediate_SelRegion, &Host.Immediate_DocRegion, kVersionCurrent);
  save("");
  ReadControls();
  // One undo step, unless Finale's edit block is already open.
  const bool ownBlock = Host.FinaleEditDepth == 0;
  if (ownBlock) FX_StartFinaleEdit_UTF16(UndoTitle(kUtilityBeamBreaker, 1).c_str(), kVersionCurrent);
  // Closes only a block that this click opened, and only if it is still open. The guard stands
  // before Go so that the block is also closed when Go leaves by an exception.
  const auto close = ScopeGuard([ownBlock] {
    if (ownBlock && Host.FinaleEditDepth > 0) FX_EndFinaleEdit(kVersionCurrent);
  });
  Kernel->Go();
}

// The rules have to follow revert, since the ticks may have changed and the greying must match
// them. Nothing is saved here; that waits for OK.
void TSBBForm::DefaultsBtnClick(TObject*) {
  revert();
  PrimaryRule();
  SecondaryRule();
  RestsRule();
}

namespace {

// The form lives for one showing. The guard runs after ShowModal's result has been taken, deletes
// the form and clears the shared pointer so that nothing finds a deleted form there.
int ShowBeamBreaker() {
  Application->CreateForm(Tools.SBBForm);
  const auto release = ScopeGuard([] {
    delete Tools.SBBForm;
    Tools.SBBForm = nullptr;
  });
  return Tools.SBBForm->ShowModal();
}

}  // namespace

// Ties the frame's command kToolBeamBreaker to the function that shows the dialog; the utility run
// in beam_breaker.cpp has a seat of its own and does not open this form.
DialogSeat BeamBreakerDialogSeat() { return {.toolId = kToolBeamBreaker, .openForm = ShowBeamBreaker}; }

// The options description table `Dialog`: every utility's fields, one
// utility after another, each field on one line as
//   Kind(English caption, German caption, limits and default).Modifiers
// Kinds: Check (limits 0..1, default on/off), Number and Distance (minimum,
// maximum, default; a distance is in EVPUs and shown in the host's unit),
// Text, ShortText, NoteName, Path, FixedFont (default text), RadioRow and
// RadioGroup (default choice, 0-based), List (a list kind), StaffName.
// Modifiers: Dep (DependencyCode), Variant2 (variant-2 default where it
// differs), Grid (per-staff grid column width in letters "o"), Browse
// (double-click opens the file chooser), NumberWidth (a text field of number
// width by its layout code), Layout (row and box code).
//
// Captions are UTF-16; characters outside ASCII are written as escapes of
// their code points (for German text the same values as their Windows-1252
// bytes). A literal is split after an escape that a hex digit follows.
#include "forms/dialog_table.h"

#include "textexpr/character_set_lists.h"

namespace {

// A field under construction: the makers fill what one kind needs, the
// modifiers return a copy with one more member set.
struct FieldDraft {
  // The draft starts value-initialized, and that matters twice. A maker fills only the members its
  // kind needs, so the rest must already have a defined state. The table is also computed at
  // compile time, where reading an indeterminate member is an error. A plain Number therefore
  // reaches the table with IsText, IsReadOnly, DependencyCode, DefaultText and both layout codes
  // exactly as this line left them.
  TDialogField f{};

  // Touches DependencyCode alone, so it can stand anywhere in a chain: utility 8 writes
  // Dep(1).Layout(-4) and utility 15 writes NumberWidth() after Dep(-2), and neither layout
  // modifier disturbs the dependency. A second Dep in one chain replaces the first, because a
  // field has room for a single code. The code is stored as given and isn't checked against the
  // other fields of the row.
  constexpr FieldDraft Dep(int32_t code) const {
    // The change is made on a copy and `*this` stays as it was, so the returned draft has to be
    // used. A statement that calls a modifier and drops the result changes nothing. In the rows
    // the result goes straight to the next modifier or, at the end of the chain, to the conversion
    // to TDialogField.
    FieldDraft s = *this;
    // Limits and defaults survive this step. Utility 0, field 2, traced: Number(..., 64, 8192,
    // 512) gives MinOrKind 64, Max 8192 and Defaults {512, 512}, and Dep(-2) then adds
    // DependencyCode -2. Negative codes are as valid here as positive ones.
    s.f.DependencyCode = code;
    return s;
  }
  // Needed only where the two variants start from different numbers, because Make has already
  // written the common default to both slots. Rows without this modifier therefore have equal
  // defaults. It changes the numeric default only: a field has a single DefaultText, so the
  // starting text of a text field can't differ between variants this way. In the rows it is
  // applied to Number and Distance fields.
  constexpr FieldDraft Variant2(int32_t value) const {
    FieldDraft s = *this;
    // Slot 0 keeps the value from the maker. Utility 10, field 5, traced: Distance(..., -500, 500,
    // -25) leaves Defaults {-25, -25}, and Variant2(-23) turns them into {-23} in slot 1 beside
    // the unchanged -25 in slot 0. For a Check the value would have to be given as 0 or 1, since
    // this parameter is a number and not a bool. The value is stored without being compared to the
    // limits.
    s.f.Defaults[1] = value;
    return s;
  }
  // Marks a field as a column of a per-staff grid. The mark and the width share one number, so no
  // other member has to say that the field belongs to a grid. The rows of utilities 40 and 78 use
  // it on each of their fields, starting with a StaffName of 20 letters. The kind of the field
  // isn't affected, which is why names, numbers, notes and check boxes can stand side by side as
  // columns.
  constexpr FieldDraft Grid(int32_t letters) const {
    FieldDraft s = *this;
    // This overwrites LayoutCode without saving what was there. On a Distance it would wipe out
    // the LayoutDistance mark, and a row code set by an earlier Layout would be lost. A row code
    // that has to go with a grid column must be added after Grid, when Layout sees the grid code
    // and puts the new one in LayoutCode2.
    s.f.LayoutCode = LayoutGridColumn(letters);
    return s;
  }
  // A separate mark and not part of Path, because not every Path field has it. Utility 59 adds it
  // to fields 0 and 11, while the Path fields of utilities 30, 50 and 76 go without. The text kind
  // stays in MinOrKind, so the field remains a Path with its default text and only its layout code
  // differs.
  constexpr FieldDraft Browse() const {
    FieldDraft s = *this;
    // Like Grid, this replaces LayoutCode and doesn't carry an earlier row code over to
    // LayoutCode2. Write Path(...).Browse().Layout(code) and not the other way round: in the first
    // order Layout finds the browse code in place and uses the second member, in the other order
    // the row code is gone.
    s.f.LayoutCode = LayoutBrowse;
    return s;
  }
  // A text field of number width, marked by its layout code rather than its
  // kind; a row/box code set before moves on to `LayoutCode2`.
  constexpr FieldDraft NumberWidth() const {
    // The kind in MinOrKind is left alone. Text(...).NumberWidth() therefore isn't the same field
    // as ShortText(...): the first has kind 0 in MinOrKind and KindShortText in LayoutCode, the
    // second has KindShortText in MinOrKind and a LayoutCode that is still free. Code that looks
    // for narrow text fields has to check both members.
    FieldDraft s = *this;
    // This must come before the next line, which overwrites LayoutCode. The test is the exact
    // opposite of the one in Layout, so a value equal to LayoutUseSecondCode counts as a row code
    // in both. A special code such as LayoutDistance or LayoutBrowse fails the test and isn't
    // saved, so this modifier is no addition to Distance, Grid or Browse but a replacement for
    // their mark.
    if (s.f.LayoutCode >= LayoutUseSecondCode) s.f.LayoutCode2 = s.f.LayoutCode;
    // With Text(...).NumberWidth().Layout(-200), as in utility 15, field 1, the row code comes
    // second. Layout then compares the KindShortText stored here with LayoutUseSecondCode. For
    // both marks to survive, KindShortText has to lie below that limit, so that -200 goes to
    // LayoutCode2. Were the constant raised above the limit, the row code would replace it and the
    // field would lose its number width.
    s.f.LayoutCode = KindShortText;
    return s;
  }
  // A row/box code; a field whose `LayoutCode` already holds a code below
  // -1000 (distance, browse, grid) carries it in `LayoutCode2`.
  constexpr FieldDraft Layout(int32_t code) const {
    // Can be applied to a field of either sort without the row having to know which member is
    // free, as the copy is inspected first. It is meant to be the last of the layout modifiers:
    // Grid and Browse overwrite LayoutCode and would discard a row code written there. Its order
    // relative to Dep and Variant2 doesn't matter, since they write other members.
    FieldDraft s = *this;
    // The limit splits the values of one member into two groups: below it are marks that say what
    // the field is, at or above it are row and box codes. Codes given to Layout must themselves
    // stay at or above the limit. A lower one would look like a mark to this test and to any later
    // modifier.
    if (s.f.LayoutCode < LayoutUseSecondCode) {
      // Utility 56, field 16, traced: Distance sets LayoutCode to LayoutDistance, which is below
      // the limit, so Layout(-200) writes -200 here and the field keeps its distance mark. With a
      // single member the row code would have erased that mark, and the value would have become a
      // plain number.
      s.f.LayoutCode2 = code;
    } else {
      // Utility 14, field 1, traced: Number sets no layout code, so the member isn't below the
      // limit and Layout(-200) stores -200 here, leaving LayoutCode2 untouched. A reader of the
      // table therefore can't look for the row code in one fixed member but has to make the same
      // comparison. A second Layout on such a field replaces the first, since -200 isn't below the
      // limit either.
      s.f.LayoutCode = code;
    }
    return s;
  }
  // The row braces hold drafts while the table holds TDialogField, and this conversion joins the
  // two once for each field. It has to stay implicit: an explicit operator would force each row
  // line to name the target type. It hands out a copy of `f`, so the draft may vanish at the end
  // of the expression. The pointers inside the copy stay good because they point to text with
  // static storage.
  constexpr operator TDialogField() const { return f; }  // NOLINT: table rows convert
};

// The common base of the makers: each of them reaches it directly or through TextOfKind, so a new
// member that needs a value in each field is best set here. It writes captions, the two limit
// members and both defaults, and leaves the text, read-only, dependency and layout members to its
// callers. The meaning of the third and fourth arguments depends on the kind of field being built.
constexpr FieldDraft Make(const WCHAR* en, const WCHAR* de, int32_t minOrKind, int32_t max,
                         int32_t byDefault) {
  // No braces are needed, because the member initializer of `f` runs in any case and gives the
  // draft a defined start.
  FieldDraft s;
  // Only the pointer is stored, never the characters. That works for the rows because string
  // literals live as long as the program; a caption built in a temporary buffer would leave the
  // table with a dangling pointer. The rows pass u"" literals, which convert to this parameter
  // only if WCHAR is the type char16_t.
  s.f.CaptionEN = en;
  // Both languages share one field, so whatever structure a caption carries has to agree between
  // them. A German text with a letter after an escape must be split, as in "Gr\xF6\xDF" u"e":
  // written in one piece, \xDFe would be read as the single code unit 0x0DFE and not as two
  // characters. The compiler joins the pieces again after it has read the escapes.
  s.f.CaptionDE = de;
  // One member with two meanings. For Check, Number and Distance it is the lowest value; for text,
  // radio and list fields it is a kind code. A radio row and a number both have IsText unset and
  // may have the same layout code, so this value is what tells them apart. A number must therefore
  // not be given a minimum that equals one of the kind codes.
  s.f.MinOrKind = minOrKind;
  // What this means follows from the kind: the highest value for a number or distance, 1 for a
  // check box, 5 for each RadioRow, the `rows` argument for a RadioGroup, and 0 for text fields
  // and lists. A 0 here is therefore no limit to apply to a text or a list.
  s.f.Max = max;
  // Stored as given. Neither this function nor the makers compare a default with the limits, so a
  // row has to supply a fitting one. After a limit is narrowed, the default in the same line needs
  // a look too.
  s.f.Defaults[0] = byDefault;
  // Filling the second slot here spares most rows a modifier. It also fixes the order of work: the
  // maker runs first and writes both slots, and Variant2 overwrites this one afterwards. Utility
  // 5, field 0, traced: after this line the defaults are {17, 17}, and after Variant2(0) they are
  // {17, 0}.
  s.f.Defaults[1] = byDefault;
  return s;
}

// Has no member of its own that says "check box": the field is a number whose limits are 0 and 1.
// Number(en, de, 0, 1, 1) would build exactly the same field as Check(en, de, true). A number that
// should be typed in and not ticked therefore can't have these two limits.
constexpr FieldDraft Check(const WCHAR* en, const WCHAR* de, bool on) {
  // The bool becomes 1 or 0 so that it fits the integer defaults. Check(..., true) ends with
  // MinOrKind 0, Max 1 and Defaults {1, 1}; with false the defaults are {0, 0}. Both variants
  // start from the same state.
  return Make(en, de, 0, 1, on ? 1 : 0);
}

// For values without a unit. Utility 23 shows the difference from Distance: its field 11 is a
// Number and its field 17 a Distance, both with limits -400 and 400, and only the layout code of
// the second says that the value is to be converted for display. Changing one maker into the other
// changes how the user's input is understood even though limits and default stay the same.
constexpr FieldDraft Number(const WCHAR* en, const WCHAR* de, int32_t min, int32_t max,
                           int32_t byDefault) {
  // Passes the limits on unchanged, and both ends may be negative. Utility 3, field 0, traced:
  // minimum -100, maximum 100 and default 20 give MinOrKind -100, Max 100 and Defaults {20, 20}.
  // LayoutCode isn't set, so a later Layout writes its code to the first member.
  return Make(en, de, min, max, byDefault);
}

// Limits and default are all in EVPUs whatever unit the host shows, so they can be compared with
// each other without conversion. A row that is written with figures in another unit would get
// wrong limits as well as a wrong default. Variant2 on such a field takes EVPUs too.
constexpr FieldDraft Distance(const WCHAR* en, const WCHAR* de, int32_t min, int32_t max,
                             int32_t evpus) {
  // Up to here the field is identical to one made by Number with the same arguments. The distance
  // differs from it by the next line alone.
  FieldDraft s = Make(en, de, min, max, evpus);
  // The unit mark takes up LayoutCode, which is the reason a field needs a second layout member at
  // all. Utility 15, field 16, traced: LayoutCode holds LayoutDistance and Layout(-203) goes to
  // LayoutCode2, so both are kept. Grid, Browse and NumberWidth write to this same member and
  // would turn the distance back into a number without a unit.
  s.f.LayoutCode = LayoutDistance;
  return s;
}

// The shared part of the text makers, which differ only in the kind they pass and, for StaffName,
// in the read-only mark. The kind goes first here because it selects the sort of text field; the
// makers on top of it keep captions first, so rows read alike. Add a further sort of text by
// writing another small maker on top of this one, so that IsText can't be forgotten.
constexpr FieldDraft TextOfKind(int32_t kind, const WCHAR* en, const WCHAR* de,
                               const WCHAR* defaultText) {
  // The kind takes the place of the minimum, and the two zeros fill the upper limit and the
  // numeric defaults, which a text doesn't use. Utility 37, field 0, traced: Text(...,
  // u"export.txt") gives MinOrKind 0, Max 0, Defaults {0, 0}, and then IsText 1 with "export.txt"
  // as DefaultText.
  FieldDraft s = Make(en, de, kind, 0, 0);
  // Needed because kind 0, plain text, looks like a minimum of 0. Utility 1, field 5, is a Number
  // from 0 to 100 and has MinOrKind 0 just like a plain Text. Without this mark a reader of the
  // table couldn't tell from that member which of the two it has.
  s.f.IsText = 1;
  // A pointer to a string that must outlive the table, as with the captions. There is one text for
  // both languages and both variants. In utility 15 the caption of field 7 is "B =" in English and
  // "H=" in German, yet the starting text is "SI" for both.
  s.f.DefaultText = defaultText;
  return s;
}

// The widest choice of text field, used for names, separators, lists of numbers and expressions
// alike. What is typed isn't limited by anything stored here: no length, no pattern and no numeric
// range. A field that is to be only as wide as a number gets NumberWidth added to it, as in
// utility 15.
constexpr FieldDraft Text(const WCHAR* en, const WCHAR* de, const WCHAR* defaultText = u"") {
  // Kind 0 is what a plain text has in MinOrKind, so IsText must be read before that member is
  // taken for a limit.
  return TextOfKind(0, en, de, defaultText);
}

// Narrow by its kind, which leaves LayoutCode free for a grid column or a row code. Utility 40,
// field 10, traced: ShortText stores KindShortText in MinOrKind, and Grid(12) then writes the
// column code to LayoutCode, so both facts are kept. Text(...).NumberWidth().Grid(12) would lose
// its width mark, as Grid replaces the code that NumberWidth had just stored.
constexpr FieldDraft ShortText(const WCHAR* en, const WCHAR* de, const WCHAR* defaultText = u"") {
  // The kind code is the same constant that NumberWidth writes to LayoutCode; which member holds
  // it shows how the field was made.
  return TextOfKind(KindShortText, en, de, defaultText);
}

// Holds a pitch as text, such as "C4" or, in utility 60, "C#5". The name isn't parsed or checked
// here, so a misspelled default compiles and shows up only when the text is read. Where two of
// these fields form a range, as in fields 7 and 8 of utility 84 with "C4" and "C6", nothing in the
// table ties them together or keeps the lower one below the upper.
constexpr FieldDraft NoteName(const WCHAR* en, const WCHAR* de, const WCHAR* defaultText = u"") {
  // Because the pitch is text, the numeric limits stay 0 and don't bound it.
  return TextOfKind(KindNoteName, en, de, defaultText);
}

// Despite the name, the content need not be a path. Utility 76, field 0, uses it for the formula
// "10*sin(x/10)+a", and utility 30, field 3, for a list of fonts. Code that handles this kind must
// not assume that a file stands behind the text.
constexpr FieldDraft Path(const WCHAR* en, const WCHAR* de, const WCHAR* defaultText = u"") {
  // The default is kept as written. Utility 59 starts field 0 with the file name "cue.txt" and
  // field 11 with the pattern "*.mid;*.midi", so the stored text may also name several sorts of
  // file at once.
  return TextOfKind(KindPath, en, de, defaultText);
}

// Unlike the other makers that take a starting text, this one has no default argument, so a row
// that forgets the text doesn't compile. Both uses are in utility 30, where the two fields start
// from the lists kConversionFromList and kConversionToList.
constexpr FieldDraft FixedFont(const WCHAR* en, const WCHAR* de, const WCHAR* defaultText) {
  // The lists come from another header, and their addresses have to be usable in a constant
  // expression. If they were turned into strings filled at run time, the table could no longer be
  // built at compile time.
  return TextOfKind(KindFixedFont, en, de, defaultText);
}

// Supplies the row heading of a per-staff grid. It is the first column in both utilities that have
// one, 40 and 78, each time with Grid(20), wider than the 8 and 12 letters of the other columns.
// It takes no starting text as an argument, since the user doesn't type into it.
constexpr FieldDraft StaffName(const WCHAR* en, const WCHAR* de) {
  // Goes through TextOfKind, so the field counts as text and reports IsText 1 although it can't be
  // edited. Code that collects the texts of a dialog has to look at IsReadOnly as well if it wants
  // input fields only.
  FieldDraft s = TextOfKind(KindStaffName, en, de, u"");
  // This is the only maker that sets the mark, and no modifier does. A further read-only field
  // would need its own maker or a modifier that writes this member.
  s.f.IsReadOnly = 1;
  return s;
}

// Choices side by side in one row; `Max` keeps the value the row fields share.
constexpr FieldDraft RadioRow(const WCHAR* en, const WCHAR* de, int32_t choice) {
  // The 5 isn't the number of choices. Utility 85, field 9, lists three choices and field 10 lists
  // two, and both store 5; the choices themselves stand only in the brackets of the captions.
  // `choice` counts from 0: in utility 4, field 1, the value 2 stands for "end" in
  // [beginning,selection,end]. As both languages share this number, their bracket lists need the
  // same choices in the same order.
  return Make(en, de, KindRadioRow, 5, choice);
}

// Differs from RadioRow in three ways: another kind, a row count that the caller gives, and a
// placement that fills the layout code from the start. The three integers follow each other
// without anything to tell them apart, so a swapped pair compiles. The order is rows, choice,
// placement.
constexpr FieldDraft RadioGroup(const WCHAR* en, const WCHAR* de, int32_t rows, int32_t choice,
                               int32_t placement) {
  // Utility 29, field 5, traced: the arguments 5, 2, 0 give Max 5 and Defaults {2, 2}. Counted
  // from 0, choice 2 is "to average distance", the third entry in the caption's brackets. `rows`
  // is passed separately and isn't derived from the caption, so a change to the list of choices
  // doesn't change it.
  FieldDraft s = Make(en, de, KindRadioGroup, rows, choice);
  // Written directly and not through Layout, so the value always lands in the first member. A
  // Layout added to such a field would then replace the placement or go to LayoutCode2, depending
  // on which side of LayoutUseSecondCode the placement lies; with the 0 of utility 29 the decision
  // depends on that constant alone.
  s.f.LayoutCode = placement;
  return s;
}

// The kind comes first here, before the captions, because it decides what the list shows: the rows
// use it for staves, groups, results, fonts, files and expressions. The field describes only the
// list box and its label. Its entries aren't part of this table, and neither is a selection to
// start with.
constexpr FieldDraft List(int32_t kind, const WCHAR* en, const WCHAR* de) {
  // The zeros mean "nothing to state" and not a range from 0 to 0. IsText stays unset, so a list
  // is recognized by its kind in MinOrKind, as the radio fields are.
  return Make(en, de, kind, 0, 0);
}

// Builds the table by assigning each row to the index that is its utility number, so rows may be
// written in any order and gaps need no filler. Within a row the position is the field number; the
// figures at the left are mere labels. Inserting or moving a field renumbers those after it, and
// tables that address fields by number must follow: the hand-tuned placement {24, 3} is meant for
// the "Stems" radio row, field 3 of utility 24.
constexpr std::array<DialogRow, kDialogUtilities> BuildDialog() {
  // Value-initialization gives each slot of each row its empty state before the assignments begin,
  // and DialogFieldCount relies on that. It does the same for the tail of a filled row: utility 0
  // lists four fields, and the slots from 4 on are value-initialized by the braces of its
  // DialogRow. A row with more than kDialogFields entries doesn't compile. The longest one,
  // utility 15, has 30, so the constant can't go below that.
  std::array<DialogRow, kDialogUtilities> d{};
  // Utilities 11, 12, 22, 25, 31, 33, 42, 48, 51, 53, 61, 71, 80 and 83 have no
  // fields, and entry 89 is the empty row past the last utility: their rows
  // stay empty.

  // Utility 0 TrillNotes (4 fields)
  d[0] = DialogRow{{
      /*  0 */ Number(u"This plug-in converts grace notes preceding a note into trill notes following the main note.\nA hidden rest and the trill note itself will be placed in voice 2.\nDuration of grace notes to be modified (4=quarter)", u"Dieser plug-in konvertiert Vorschlagsnoten vor einer Note in Trillernoten, die auf die Note folgen.\nEine versteckte Pause und die Trillernote selbst werden in Stimme 2 platziert.\nDauer der zu bearbeitenden Vorschlagsnoten (4=Viertel)", 1, 128, 4),
      /*  1 */ Check(u"Automatic hidden rest duration", u"Automatische Dauer der versteckten Pause", true),
      /*  2 */ Number(u"Hidden rest duration in EDU (1024=quarter):", u"Dauer der versteckten Pause in EDUs (1024=Viertel):", 64, 8192, 512).Dep(-2),
      /*  3 */ Number(u"Size percentage for trill note", u"Prozentuale Gr\xF6\xDF" u"e der Trillernote", 1, 100, 80),
  }};

  // Utility 1 Remove (10 fields)
  d[1] = DialogRow{{
      /*  0 */ Check(u"/Adjustments/Vertical displacements from rests", u"/Verschiebungen/Vertikale Verschiebungen von Pausen", false),
      /*  1 */ Check(u"Horizontal displacements from entries", u"Horizontale Verschiebungen von Eintr\xE4gen", false),
      /*  2 */ Check(u"Stem length and position alterations", u"\xC4nderungen von Halsl\xE4nge und -position", false),
      /*  3 */ Check(u"Beam angle alterations", u"\xC4nderungen der Balkenneigung", false),
      /*  4 */ Check(u"/Notes/Convert notes to rests", u"/Noten/Noten in Pausen umwandeln", false),
      /*  5 */ Number(u"Left percentage (100=all)", u"Linker Anteil in Prozent (100=alle)", 0, 100, 100).Dep(1),
      /*  6 */ Number(u"Right percentage (100=all)", u"Rechter Anteil in Prozent (100=alle)", 0, 100, 100).Dep(1),
      /*  7 */ Check(u"/Stems or Rests/Remove stems", u"/H\xE4lse oder Pausen/Notenh\xE4lse entfernen", false),
      /*  8 */ Check(u"... and unbeam so only noteheads are left?", u"... und Balken l\xF6sen, so dass nur Notenk\xF6pfe bleiben?", true).Dep(1),
      /*  9 */ Check(u"Remove hidden rests", u"Versteckte Pausen entfernen", false),
  }};

  // Utility 2 RemExBCEls (1 field)
  d[2] = DialogRow{{
      /*  0 */ Number(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nMaximum deviation per thousand", u"Maximale Abweichungen (Promille) ", 0, 1000, 50),
  }};

  // Utility 3 MakeSpace (1 field)
  d[3] = DialogRow{{
      /*  0 */ Number(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nTo make free space, compress measure by %", u"Platz schaffen durch Verengung der Noten um %", -100, 100, 20),
  }};

  // Utility 4 MakeLonger (2 fields)
  d[4] = DialogRow{{
      /*  0 */ Distance(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nSpace to add as free space (negative=remove)", u"Wieviel Platz hinzuf\xFCgen (negativ=entfernen)", -1000, 1000, 50),
      /*  1 */ RadioRow(u"Add after:[beginning,selection,end]", u"Wo:[Anfang,Auswahl,Ende]", 2),
  }};

  // Utility 5 MoveSyllBtOne (3 fields)
  d[5] = DialogRow{{
      /*  0 */ Number(u"Minimum width of syllables to modify (2 letters=about 15)", u"Mindestl\xE4nge der zu verschiebenden Silben (2 Buchstaben=ca. 15)", 0, 99, 17).Variant2(0),
      /*  1 */ Number(u"Proportionality factor in percent (default=100)", u"Proportionalit\xE4tsfaktor in %", 1, 300, 100),
      /*  2 */ Check(u"Ignore previous adjustments?", u"Bestehende Verschiebungen ignorieren?", false),
  }};

  // Utility 6 ReduceDist (8 fields)
  d[6] = DialogRow{{
      /*  0 */ Number(u"/Proportionality/Minimum proportionality factor in percent (default=70)", u"/Proportionalit\xE4t/Gew\xFCnschte Proportionalit\xE4t in Prozent (Standard=70)", 1, 100, 70),
      /*  1 */ Check(u"Make notes as tight as possible", u"Noten so eng wie m\xF6glich ausrichten", false),
      /*  2 */ Distance(u"Maximum whitespace to add (per case)", u"Maximal pro Fall hinzuzuf\xFCgender Platz", 10, 1000, 500),
      /*  3 */ Number(u"Maximum whitespace increase in percent (per case)", u"Maximale Vergr\xF6\xDF" u"erung der Abst\xE4nde in Prozent", 100, 10000, 400),
      /*  4 */ Number(u"/More/Proportionality for a measure's last note", u"/Mehr/Proportionalit\xE4t f\xFCr die letzte Note im Takt", 10, 100, 60),
      /*  5 */ Check(u"Space repeated note durations evenly", u"Wiederholte Notendauern gleichm\xE4\xDFig ausrichten", true),
      /*  6 */ Number(u"Reduced proportionality when logarithmic duration difference is >= ", u"Geringere Proportionalit\xE4t wenn logarithmischer Dauernunterschied >=", 1, 10, 2),
      /*  7 */ Number(u"Reduce proportionality by x percent per log2 step, x=", u"Proportionalit\xE4t verringern pro logrithmischem Schritt um %", 1, 50, 10),
  }};

  // Utility 7 LeadingWhite (3 fields)
  d[7] = DialogRow{{
      /*  0 */ Distance(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nLimit a measure's initial white-space to", u"Platz am Taktanfang begrenzen auf", 0, 1000, 12),
      /*  1 */ Check(u"Always set to this value?", u"Alle markierten Takte auf diesen Wert setzen?", false),
      /*  2 */ Distance(u"Subtract from inital white-space", u"Vom Platz am Taktanfang abziehen", 0, 1000, 0),
  }};

  // Utility 8 SecBeamBreaker (18 fields)
  d[8] = DialogRow{{
      /*  0 */ Check(u"/Primary/*Break primary beams on beats?", u"/Hauptbalken/*Balken auf Schl\xE4gen unterbrechen?", false),
      /*  1 */ Number(u"EDUs per beat:", u"EDUs pro Schlag:", 128, 8192, 1024).Dep(1).Layout(-4),
      /*  2 */ Check(u"But only when note values are smaller than ...", u"Aber nur wenn es k\xFCrzere Notenwerte gibt als...?", true).Dep(1).Layout(-200),
      /*  3 */ Number(u"... EDUs:", u"... EDUs:", 128, 8192, 512).Dep(103),
      /*  4 */ Check(u"Or when there's rests that aren't multiples of beats", u"Oder wenn es Pausen gibt, die nicht Vielfache des Schlages sind?", true).Dep(1),
      /*  5 */ Check(u"If so, break all beats in a measure:", u"Wenn, dann auf allen Schl\xE4gen eines Taktes unterbrechen:", true).Dep(1),
      /*  6 */ Check(u"/Secondary/*Break secondary beams?", u"/Zweitbalken/*Zweitbalken unterbrechen?", false),
      /*  7 */ Number(u"Break groups with total length of quarter notes into", u"Gruppen mit Gesamtl\xE4nge einer Viertelnote aufteilen in", 1, 12, 2).Dep(1).Layout(-5),
      /*  8 */ Number(u"Break groups with total length of eighth notes into", u"Gruppen mit Gesamtl\xE4nge einer Achtelnote aufteilen in", 1, 12, 2).Dep(1),
      /*  9 */ Check(u"Break groups of four equal durations in two?", u"Gruppen mit vier gleichen Notenwerten in zwei teilen?", false).Dep(1),
      /* 10 */ Check(u"Break all secondary beams in each case?", u"In jedem Fall alle Zweitbalken unterbrechen?", false).Dep(1),
      /* 11 */ Check(u"Remove existing secondary beam breaks?", u"Bestehende Unterbrechungen vorher entfernen?", false).Dep(1),
      /* 12 */ Check(u"/Rests/*Exclude all rests from beaming?", u"/Pausen/*Balken bei Pausen unterbrechen?", false),
      /* 13 */ Check(u"'Beam Over Rests' is on?", u"Sind Pausen Bestandteil der Balkengruppen?", false),
      /* 14 */ Check(u"*Simplify these beamed rests?", u"*Gebalkte Pausen vereinfachen?", true).Dep(2),
      /* 15 */ Check(u"*Break group if first half of a beat ends with a rest?", u"*Balkengruppe unterbrechen, wenn die erste H\xE4lfte mit einer Pause endet?", false).Dep(203),
      /* 16 */ Check(u"*Break all beamed rests out of beam groups?", u"*Alle gebalkten Pausen entbalken?", false).Dep(203),
      /* 17 */ Check(u"In that case, beam the measure to eighths?", u"In dem Fall den Rest auf Achtel balken?", true).Dep(203),
  }};

  // Utility 9 TextExprSorter (14 fields)
  d[9] = DialogRow{{
      /*  0 */ Check(u"/Main/Sort each font FAMILY into separate group", u"/Hauptoptionen/Sortieren der Schrift-FAMILIEN in getrennte Gruppen", false),
      /*  1 */ Number(u"Priority for font family sort criterion", u"Priorit\xE4t f\xFCr das Kriterium der Familie", 0, 3, 1).Dep(1),
      /*  2 */ Check(u"Sort each font SIZE into separate group", u"Sortieren der Schrift-GR\xD6SSEN in getrennte Gruppen", false),
      /*  3 */ Number(u"Priority for font size sort criterion", u"Priorit\xE4t f\xFCr das Kriterium der Gr\xF6\xDF" u"e", 0, 3, 2).Dep(3),
      /*  4 */ Check(u"Sort each font STYLE into separate group", u"Sortieren der Schrift-STILE in getrennte Gruppen", false),
      /*  5 */ Number(u"Priority for font style sort criterion", u"Priorit\xE4t f\xFCr das Kriterium der Stile", 0, 3, 3).Dep(5),
      /*  6 */ Check(u"Delete unused text expressions", u"Unbenutzte Vortragsangaben  l\xF6schen", false),
      /*  7 */ Check(u"Delete only, do not sort", u"Nur l\xF6schen - nicht sortieren", false),
      /*  8 */ Check(u"/More/Expressions with music fonts first?", u"/Mehr/Vortragsangaben mit Notensatzschriftarten zuerst?", true),
      /*  9 */ Check(u"Sort expressions with music fonts?", u"Vortragsangaben mit Notensatzschiftarten sortieren?", true),
      /* 10 */ Check(u"Empty expressions stick to their preceding neighbor?", u"Leere Bezeichnungen bleiben nach der vorausgehenden Bezeichnung", true),
      /* 11 */ Check(u"Case-sensitive sorting?", u"Gro\xDF-/Kleinschreibung beachten?", false),
      /* 12 */ Text(u"Additional music fonts (separate with comma)", u"Weitere Notensatzschriftarten (mit Komma trennen)", u" "),
      /* 13 */ Check(u"Categorize according to user description?", u"Nach Beschreibung in Kategorien einteilen", false),
  }};

  // Utility 10 Parentheses (8 fields)
  d[10] = DialogRow{{
      /*  0 */ Distance(u"Distance accidental/note (0=no change)", u"Abstand Vorzeichen/Note (0=unver\xE4ndert)", -50, 50, 15),
      /*  1 */ Text(u"Font for parentheses", u"Schrift f\xFCr Klammern", u"Times New Roman"),
      /*  2 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 16).Variant2(18),
      /*  3 */ Text(u"Parentheses for notes with accidental", u"Klammern f\xFCr Noten mit Vorzeichen", u"(   )"),
      /*  4 */ Text(u"Parentheses for notes without accidental", u"Klammern f\xFCr Noten ohne Vorzeichen", u"(  )"),
      /*  5 */ Distance(u"Horizontal parentheses displacement for notes with accidental", u"Horizontale Verschiebung der Klammern bei Noten mit Vorzeichen", -500, 500, -25).Variant2(-23),
      /*  6 */ Distance(u"Horizontal parentheses displacement for notes without", u"Horizontale Verschiebung der Klammern bei Noten ohne", -500, 500, -13),
      /*  7 */ Distance(u"Vertical parentheses displacement", u"Vertikale Verschiebung der Klammern", -100, 100, -9),
  }};

  // Utility 13 Melisma (4 fields)
  d[13] = DialogRow{{
      /*  0 */ Number(u"Minimum width of syllables to modify (2 letters=about 15)", u"Mindestl\xE4nge der zu verschiebenden Silben (2 Buchstaben=ca. 15)", 0, 99, 0),
      /*  1 */ Distance(u"Additional horizontal displacement", u"Zus\xE4tzliche horizontale Verschiebung", -100, 100, -5),
      /*  2 */ Check(u"Ignore previous adjustments?", u"Bestehende Verschiebungen ignorieren?", false),
      /*  3 */ Text(u"Punctuation marks tolerated", u"Tolerierte Satzzeichen", u",;:.!?"),
  }};

  // Utility 14 ScaleStaves (13 fields)
  d[14] = DialogRow{{
      /*  0 */ List(KindStaffList, u"/Align/Staff selection:", u"/Angleichen/Welche Systeme?"),
      /*  1 */ Number(u"From system", u"Von Zeile", 1, 9999, 1).Layout(-200),
      /*  2 */ Number(u"to", u"bis", 1, 9999, 9999),
      /*  3 */ Check(u"First page is even", u"Erste Seite ist gerade", false),
      /*  4 */ Check(u"Move subsequent staves down", u"Folgende Systeme hinunterschieben", true),
      /*  5 */ Number(u"/Scale/From system", u"/Skalieren/Von Zeile", 1, 9999, 1).Layout(-200),
      /*  6 */ Number(u"to", u"bis", 1, 9999, 9999),
      /*  7 */ Check(u"Specify scaling percentage", u"Prozentangabe verwenden", false),
      /*  8 */ Number(u"Scaling Percentage (100=no change)", u"Prozent der Skalierung (100=keine \xC4nderung)", 1, 2000, 100).Dep(3).Layout(-4),
      /*  9 */ Distance(u"Absolute position of bottom staff", u"Absolute Position des untersten Systems ", -99999, 99999, 4000).Dep(-3),
      /* 10 */ Check(u"Expand proportionally", u"Systemanordnung dehnen", true).Dep(-3),
      /* 11 */ Check(u"Compress proportionally", u"verengen", false).Dep(-3),
      /* 12 */ Check(u"If scaling only some staves, adjust subsequent ones", u"Bei Skalierung eines Teils den Rest anpassen", true),
  }};

  // Utility 15 CustomChords (30 fields)
  d[15] = DialogRow{{
      /*  0 */ Check(u"/Bb-H-H#/This plug-in will rename the root of chords by hiding it\nand then inserting its new name into the suffix. Chords\nmodified in this manner cannot be transposed afterwards!\nSpecial root names: Bb-H-H#?", u"/Bb-H-H#/Dieser Plug-In benennt Akkorde um, indem er die Grundt\xF6ne\nversteckt und die neuen Namen in die Akkorderweiterung\neinbaut. Diese Akkorde k\xF6nnen dann nicht mehr transponiert\nwerden!\nSpezialbenennung: Bb-H-H#?", false),
      /*  1 */ Text(u"/DO,RE,MI/(leave empty for no change) C =", u"/DO,RE,MI/(leer lassen, um eine Tonh\xF6he nicht zu \xE4ndern) C=", u"DO").NumberWidth().Layout(-200),
      /*  2 */ Text(u"D =", u"D=", u"RE").NumberWidth(),
      /*  3 */ Text(u"E =", u"E=", u"MI").NumberWidth().Layout(-200),
      /*  4 */ Text(u"F =", u"F=", u"FA").NumberWidth(),
      /*  5 */ Text(u"G =", u"G=", u"SOL").NumberWidth().Layout(-200),
      /*  6 */ Text(u"A =", u"A=", u"LA").NumberWidth(),
      /*  7 */ Text(u"B =", u"H=", u"SI").NumberWidth(),
      /*  8 */ Text(u"/Fonts/Font for pitch letters", u"/Schriftarten/Schriftart f\xFCr Tonh\xF6henbuchstaben", u"Arial"),
      /*  9 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12),
      /* 10 */ Number(u"Horizontal scaling in %", u"Zeichenabstand in %", 1, 500, 100),
      /* 11 */ Number(u"Additional distance before accidental", u"Zus\xE4tzlicher Abstand vor dem Vorzeichen", 0, 500, 5),
      /* 12 */ Number(u"Additional distance after accidental", u"Zus\xE4tzlicher Abstand nach dem Vorzeichen", 0, 500, 20),
      /* 13 */ Text(u"/Alt. Basses/Move alt. basses into suffix, separated by:", u"/Alt. B\xE4sse/Alt. B\xE4sse in Suffix verwandeln; Trennzeichen:", u"/").NumberWidth(),
      /* 14 */ Text(u"Font", u"Schriftart", u"Times New Roman").Layout(-200),
      /* 15 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12),
      /* 16 */ Distance(u"Offsets: vertical", u"Position: vertikal", -1000, 1000, -48).Layout(-203),
      /* 17 */ Distance(u"horiz", u"horiz", -1000, 1000, 0),
      /* 18 */ Distance(u"Alt. bass offset: vertical", u"Alt. Bass: vertikal", -1000, 1000, -65).Layout(-200),
      /* 19 */ Distance(u"horiz", u"horiz", -1000, 1000, 15),
      /* 20 */ Distance(u"Vertical offsets: accidentals", u"Vertikale Offsets: Vorzeichen", -1000, 1000, 23).Layout(-200),
      /* 21 */ Distance(u"Chords", u"Akkorde", -1000, 1000, 23),
      /* 22 */ Check(u"This is relative to current position", u"Relativ zur aktuellen Position", true),
      /* 23 */ Check(u"Left-align alt. bass", u"Alt. Bass linksb\xFCndig", false).Layout(-200),
      /* 24 */ Check(u"Ignore existing suffix for positioning", u"Bestehendes Suffix f\xFCr die Position ignorieren", true).Dep(-9),
      /* 25 */ Text(u"/Transpose/Transpose Chords by (ex. -maj3,+4,-aug5,+min7)", u"/Transp./Akkorde transponieren um (z.B. -maj3,+4,-aug5,+min7)").NumberWidth(),
      /* 26 */ Check(u"Same Transposition for Pitches in Chord Suffixes", u"Gleiche Transposition f\xFCr Tonh\xF6hen in den Erweiterungen", true),
      /* 27 */ Text(u"Transpose Chord Suffixes By", u"Akkord-Suffixe transponieren um").Dep(-2).NumberWidth(),
      /* 28 */ Check(u"Simplify Spelling", u"Enharmonisch vereinfachen", true),
      /* 29 */ Check(u"Fix left-alignment of alt. basses", u"Linksausrichtung der alt. B\xE4sse korrigieren", false),
  }};

  // Utility 16 CopyOpt (5 fields)
  d[16] = DialogRow{{
      /*  0 */ Number(u"Copy system optimization FROM system no.", u"QUELLE der Akkoladenoptimierung (Zeilen-Nr.)", 0, 65000, 1),
      /*  1 */ Number(u"TO system range, first", u"ZIELBEREICH von Zeile", 1, 65000, 2).Layout(-200),
      /*  2 */ Number(u"last", u"bis", 1, 65000, 999),
      /*  3 */ Check(u"Copy to systems containing the same set of staves only", u"Nur Kopieren, wenn die Instrumente \xFC" u"bereinstimmen", true),
      /*  4 */ Check(u"Copy to systems that have not been optimized (may hide notes)", u"In nicht-optimierte Zeilen kopieren", false),
  }};

  // Utility 17 ShiftLyrics (27 fields)
  d[17] = DialogRow{{
      /*  0 */ Distance(u"/Shift Lyrics/Shift lyrics on shortest affected notes horizontally by", u"/Silbenverschiebung/Verschiebung bei k\xFCrzester betroffener Notendauer", -1000, 1000, 5),
      /*  1 */ Distance(u"Shift lyrics on longest affected notes horizontally by", u"Verschiebung bei l\xE4ngster betroffener Notendauer", -1000, 1000, 14),
      /*  2 */ Distance(u"Shift lyrics vertically by", u"Vertikale Verschiebung der Silben", -1000, 1000, 0),
      /*  3 */ Number(u"Minimum EDU length of notes to modify (4096=whole note)", u"K\xFCrzeste betroffene Notendauer (4096=Ganze Note)", 1, 16384, 4096),
      /*  4 */ Number(u"Maximum EDU length of notes to modify (8192=double whole)", u"L\xE4ngste betroffene Notendauer (8192=Doppelganze)", 1, 16384, 8192),
      /*  5 */ Check(u"/Centered Lyrics/Apply these adjustments only to syllables not shifted by the first tab sheet", u"/Zentrierte Silben/Nur Silben, die nicht durch das erste Registerblatt verschoben werden", true),
      /*  6 */ Distance(u"Shift centered lyrics without punctuation by", u"\xDC" u"brige zentrierte Silben ohne Satzzeichen bewegen um", -1000, 1000, 0),
      /*  7 */ Distance(u"Shift centered lyrics with punctuation by", u"\xDC" u"brige zentrierte Silben mit Satzzeichen bewegen um", -1000, 1000, 0),
      /*  8 */ Distance(u"Shift centered lyrics starting with soft hyphens by", u"Zentrierte Silben, die mit weichen Bindestrichen beginnen, bewegen um", -1000, 1000, 0),
      /*  9 */ Text(u"/Other Shifting/Move centered syllables containing", u"/Weiteres/Verschieben von zentrierten Silben mit", u"<"),
      /* 10 */ Distance(u"horizontally by", u"horizontal um", -1000, 1000, 0),
      /* 11 */ Text(u"Move centered syllables containing", u"Verschieben von zentrierten Silben mit", u">"),
      /* 12 */ Distance(u"horizontally by", u"horizontal um", -1000, 1000, 0),
      /* 13 */ Text(u"Move left-aligned syllables containing", u"Verschieben von linksb\xFCndigen Silben mit", u"<"),
      /* 14 */ Distance(u"horizontally by", u"horizontal um", -1000, 1000, 0),
      /* 15 */ Text(u"Move left-aligned syllables containing", u"Verschieben von linksb\xFCndigen Silben mit", u">"),
      /* 16 */ Distance(u"horizontally by", u"horizontal um", -1000, 1000, 0),
      /* 17 */ Text(u"Except pure punctuation mark syllables with", u"Au\xDF" u"er reine Satzzeichen-Silben mit", u",;:.!?"),
      /* 18 */ Check(u"Adjust word extension lengths accordingly", u"Textl\xE4ngenstriche entsprechend anpassen", true),
      /* 19 */ Check(u"/More/Auto-handle dotted notes?", u"/Mehr/Punktierte Notenwerte automatisch anpassen?", true),
      /* 20 */ Distance(u"Additional horizontal shift for lyrics on dotted notes", u"Zus\xE4tzliche Verschiebung der Silben unter punktierten Noten", -1000, 1000, 10),
      /* 21 */ Check(u"Modify syllables which already have adjustments?", u"Silben mit bestehenden Verschiebungen ver\xE4ndern?", false),
      /* 22 */ Check(u"Ignore these previous adjustments?", u"Diese bestehenden Verschiebungen ignorieren?", false),
      /* 23 */ Check(u"Affect:   Verses", u"Bearbeiten: Vers", true).Layout(-300),
      /* 24 */ Check(u"Chorus", u"Refrain", true),
      /* 25 */ Check(u"Section", u"Abschnitt", true),
      /* 26 */ Check(u"All options affect only centered syllables", u"Alle Optionen betreffen nur zentrierte Silben", true),
  }};

  // Utility 18 Expand (2 fields)
  d[18] = DialogRow{{
      /*  0 */ Distance(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nExpand spacing by", u"Notenausrichtung dehnen um", -1000, 1000, 20),
      /*  1 */ Check(u"Include space between notes and barlines?", u"Platz zwischen Noten und Taktstrichen miteinbeziehen?", false),
  }};

  // Utility 19 Compress (2 fields)
  d[19] = DialogRow{{
      /*  0 */ Distance(u"This plug-in requires that Automatic Music Spacing or manual Note Spacing\nhas previously performed an initial spacing of the measures.\nCompress spacing by", u"Notenausrichtung verengen um", -1000, 1000, 20),
      /*  1 */ Check(u"Include space between notes and barlines?", u"Platz zwischen Noten und Taktstrichen miteinbeziehen?", false),
  }};

  // Utility 20 NewSpc (22 fields)
  d[20] = DialogRow{{
      /*  0 */ Check(u"/Main Options/Hide melismas", u"/Hauptoptionen/Melismen verstecken", true),
      /*  1 */ Text(u"Except if last char. is one of", u"Ausnahme bei letzten Zeichen").Dep(1),
      /*  2 */ Check(u"Left-align melisma syllables", u"Melisma-Silben linksb\xFCndig", true),
      /*  3 */ Check(u"Ignore syllables starting with soft hyphens?", u"Silben ignorieren, die mit weichen Bindestrichen anfangen?", false),
      /*  4 */ Check(u"Move syllables on beat 1 a bit to the right?", u"Silben auf Schlag 1 etwas nach rechts r\xFC" u"cken?", true),
      /*  5 */ Check(u"Correct centering of syllables under long notes", u"Zentrierung von Silben unter langen Noten korrigieren", true),
      /*  6 */ Check(u"Special preparation for complementary rhythms", u"Spezielle Vorbereitung f\xFCr Komplement\xE4rrhythmen", false),
      /*  7 */ Check(u"Leave space for note-attached glissandi", u"Mindestplatz f\xFCr Glissandi reservieren?", true),
      /*  8 */ Check(u"Handle punctuation marks after word extensions (set up in WX plug-in)", u"Satzzeichen nach Wortausdehnungen behandeln (im WX-Plug-in einstellen)", false),
      /*  9 */ Check(u"/Special Notes/Have Finale's Note Spacing ignore grace notes", u"/Besondere Noten/Finales Notenausrichtung soll Vorschlagsnoten ignorieren", false),
      /* 10 */ Check(u"Reposition grace notes", u"Vorschlagsnoten neu positionieren", true).Dep(1),
      /* 11 */ Distance(u"Position slashed flagged grace notes at (0=don't)", u"Position einzelner durchgestrichener Vorschl\xE4ge (0=nicht \xE4ndern)", -1000, 1000, -35).Dep(102).Variant2(0),
      /* 12 */ Distance(u"Position unslashed flagged grace notes at (0=don't)", u"Verschiebung einzelner nicht durchgestrichener Vorschl\xE4ge (0=nicht \xE4ndern)", -1000, 1000, -35).Dep(102).Variant2(0),
      /* 13 */ Check(u"Take hidden notes into account as if visible", u"Versteckte Noten wie sichtbare behandeln", false),
      /* 14 */ Check(u"/More/Avoid extra space for notes that exceed a measure's duration?", u"/Mehr/Zus\xE4tzlichen Raum f\xFCr \xFC" u"berlange Noten am Taktende vermeiden", true),
      /* 15 */ Check(u"Run Proportionality tool?", u"Proportionalit\xE4ts-Werkzeug ausf\xFChren?", false),
      /* 16 */ Check(u"Remove tuplets created by preprocessing?", u"X-tolen aus der Vorbereitungsphase wieder entfernen?", true),
      /* 17 */ Number(u"Minimum EDU distance for complementary rhythm handling", u"Mindestabstand f\xFCr Noten im Komplement\xE4rrhythmus", 1, 1024, 256),
      /* 18 */ Check(u"Ignore tuplets for complementary rhythms?", u"X-tolen bei Komplement\xE4rrhythmus ignorieren?", true),
      /* 19 */ Number(u"Accidental value for first note in each complementary rhythm measure:", u"Vorzeichenwert f\xFCr jede erste Note in Komplement\xE4rrhythmustakten:", -8, 8, 0),
      /* 20 */ Number(u"Position at (0=default, ca. -28)", u"Position (0=Standard, ca. -28)", -100, 100, 0),
      /* 21 */ Number(u"If more space needed, move by", u"Bei Platzbedarf bewegen um", 0, 100, 20),
  }};

  // Utility 21 Options (9 fields)
  d[21] = DialogRow{{
      /*  0 */ Check(u"/General/Automatic update layout when needed?", u"/Allgemeines/Bei Bedarf automatisch das Layout erneuern?", true),
      /*  1 */ Distance(u"Dynamics align hotkeys move by", u"Dynamik-Ausrichtungs-Tasten verschieben um", 2, 1000, 15).Variant2(0),
      /*  2 */ Distance(u"Spacing hotkeys stepping", u"Taktausrichtungs-Hotkey-Schrittweite", 1, 1000, 20).Variant2(0),
      /*  3 */ Check(u"Spacing hotkeys add/remove space (rather than expand/compress)", u"Hotkeys f\xFCgen Platz hinzu (statt Ausrichtung zu weiten)", false),
      /*  4 */ Check(u"/User Interface/Allow window positions on second monitor", u"/Oberfl\xE4" u"che/Fensterpositionen auf zweitem Monitor erlauben", false),
      /*  5 */ Check(u"Always re-hook keyboard (compatibility option)", u"Bei jedem Aufruf die Tastaturabfrage neu installieren (Kompatibilit\xE4t)", false),
      /*  6 */ Check(u"Put Quodeck menu in menu bar?", u"Quodeck in der Men\xFCleiste?", true),
      /*  7 */ Number(u"Default height for selection lists (pixels):", u"Standardh\xF6he f\xFCr Auswahllisten (Pixel):", 100, 1000, 205).Variant2(0),
      /*  8 */ Check(u"Avoid system-wide keyboard hook", u"Systemweite Tastaturabfrage unterbinden", true),
  }};

  // Utility 23 Tremolos (26 fields)
  d[23] = DialogRow{{
      /*  0 */ Number(u"/Main/Number of beams:", u"/Hauptopt./Anzahl der Balken:", 1, 7, 3),
      /*  1 */ Number(u"For half notes: connect how many outer beams to stem?", u"Bei halben Noten haben wieviele Balken Kontakt zu den H\xE4lsen?", 0, 10, 3),
      /*  2 */ Check(u"Avoid accidentals on notes with stems?", u"Platz f\xFCr Vorzeichen lassen bei Noten mit Hals?", false),
      /*  3 */ Check(u"Avoid accidentals on notes without stems?", u"Platz f\xFCr Vorzeichen lassen bei Noten ohne Hals?", true),
      /*  4 */ Check(u"Create new tremolos?", u"Tremolos erzeugen?", true).Dep(-7),
      /*  5 */ Check(u"Modify existing tremolos?", u"Vorhandene Tremolos ver\xE4ndern?", true).Dep(-7),
      /*  6 */ Check(u"Delete existing tremolos?", u"Vorhandene Tremolos l\xF6schen?", false),
      /*  7 */ Check(u"/Playback/Create playback notes?", u"/Wiedergabe/Noten f\xFCr Wiedergabe erzeugen?", false),
      /*  8 */ Number(u"Playback speed (hits per quarter note) for unmeasured tremolos", u"Wiedergabegeschwindigkeit (Anschl\xE4ge pro Viertel) f\xFCr freie Tremoli", 1, 128, 12).Dep(1).Layout(-3),
      /*  9 */ Number(u"Use this value when at least how many beams?", u"Dies gilt f\xFCr mindestens wieviele Balken?", 2, 9, 3).Dep(1),
      /* 10 */ Check(u"Override Human Playback?", u"Human Playback au\xDF" u"er Kraft setzen?", true).Dep(1),
      /* 11 */ Number(u"/Positioning/Vertical beam adjustment for whole notes", u"/Positionierung/Vertikale Balkenanpassung f\xFCr Ganze", -400, 400, 0),
      /* 12 */ Number(u"Left horiz. beam offset for notes with stem", u"Linke horiz. Balkenanpassung f\xFCr Noten mit Hals", -400, 400, 0).Layout(-200),
      /* 13 */ Number(u"without", u"ohne", -400, 400, 0),
      /* 14 */ Number(u"Right horiz. beam offset for notes with stem", u"Rechte horiz. Balkenanpassung f\xFCr Noten mit Hals", -400, 400, 0).Layout(-200),
      /* 15 */ Number(u"without", u"ohne", -400, 400, 0),
      /* 16 */ Check(u"/Stems/Shorten stems for unbeamed notes?", u"/H\xE4lse/H\xE4lse bei ungebalkten Noten verk\xFCrzen", false),
      /* 17 */ Distance(u"Vertical stem length adjustment", u"Vertikale Halsll\xE4ngenanpassung", -400, 400, 17).Dep(1),
      /* 18 */ Distance(u"plus, per beam", u"plus, pro Balken", -400, 400, -13).Dep(1),
      /* 19 */ Check(u"/Beams/Use a variable number of beams?", u"/Balken/Variable Anzahl an Balken benutzen?", false),
      /* 20 */ Number(u"Beams for white noteheads", u"Anzahl Balken bei Halben und l\xE4ngeren Noten", 2, 9, 3).Dep(1),
      /* 21 */ Number(u"for quarter notes", u"bei Vierteln", 2, 9, 3).Dep(1),
      /* 22 */ Number(u"for eighth notes", u"bei Achteln", 2, 9, 3).Dep(1),
      /* 23 */ Number(u"for sixteenth notes", u"bei 16-teln", 2, 9, 4).Dep(1),
      /* 24 */ Number(u"for 32nd notes", u"bei 32-teln", 2, 9, 5).Dep(1),
      /* 25 */ Check(u"for shorter notes, keep number of slashes constant", u"Anzahl der Tremolostriche bei >=64teln konstant halten", false).Dep(1),
  }};

  // Utility 24 CueNotes (17 fields)
  d[24] = DialogRow{{
      /*  0 */ List(KindStaffList, u"Select destination staves:", u"W\xE4hlen Sie die Zielsysteme:"),
      /*  1 */ Number(u"From layer:", u"Von Ebene:", 1, 4, 1).Layout(-200),
      /*  2 */ Number(u"into:", u"nach:", 1, 4, 4),
      /*  3 */ RadioRow(u"Stems:[default,up,down]", u"H\xE4lse:[std.,auf,ab]", 0),
      /*  4 */ RadioRow(u"Ties:[default,up,down]", u"Halteb\xF6gen:[std.,auf,ab]", 0),
      /*  5 */ Number(u"Size percentage:", u"Gr\xF6\xDF" u"e in %:", 1, 100, 75),
      /*  6 */ Check(u"Use abbrev. staff names", u"Kurznamen verwenden:", true),
      /*  7 */ Check(u"Remove instrument key:", u"'in' entfernen:", true),
      /*  8 */ Text(u"Cue name:", u"Beschriftung:"),
      /*  9 */ Check(u"Copy clefs:", u"Schl\xFCssel \xFC" u"bernehmen:", true),
      /* 10 */ Check(u"Copy articulations:", u"Artikulation \xFC" u"bernehmen:", true),
      /* 11 */ Check(u"Copy expressions:", u"Vortragsangaben \xFC" u"bernehmen:", true),
      /* 12 */ Check(u"Note-attached smart shapes:", u"Notenbezogene Intelligente Zeichen:", true),
      /* 13 */ Check(u"Measure-attached smart shapes:", u"Taktbezogene Intelligente Zeichen:", true),
      /* 14 */ Check(u"Copy lyrics:", u"Liedtext \xFC" u"bernehmen:", true),
      /* 15 */ Check(u"Copy chords:", u"Akkorde \xFC" u"bernehmen:", true),
      /* 16 */ Check(u"Reset accidental positions:", u"Vorzeichenposition zur\xFC" u"cksetzen:", true),
  }};

  // Utility 26 ProcessParts (13 fields)
  d[26] = DialogRow{{
      /*  0 */ Number(u"/Standard/Extract voice line number", u"/Standard/Extrahieren der Stimme Nr.", 0, 12, 1),
      /*  1 */ RadioRow(u"Counted From[Top,Bottom]", u"Von[oben,unten]", 0),
      /*  2 */ Check(u"Keep single notes", u"Einzelt\xF6ne beibehalten", true),
      /*  3 */ Check(u"/Custom/Keep single notes", u"/Speziell/Einzelt\xF6ne beibehalten", true),
      /*  4 */ Number(u"From 2 notes, extract note no. (0=none,1=top):", u"Welchen Ton nehmen bei 2 T\xF6nen (0=keinen, 1=oberen)", 0, 2, 1),
      /*  5 */ Number(u"From 3 notes:", u"bei 3 T\xF6nen", 0, 3, 1).Layout(-200),
      /*  6 */ Number(u"Fr. 4 notes:", u"bei 4 T\xF6nen", 0, 4, 1),
      /*  7 */ Number(u"From 5 notes:", u"bei 5 T\xF6nen", 0, 5, 1).Layout(-200),
      /*  8 */ Number(u"Fr. 6 notes:", u"bei 6 T\xF6nen", 0, 6, 1),
      /*  9 */ Number(u"From 7 notes:", u"bei 7 T\xF6nen", 0, 7, 1).Layout(-200),
      /* 10 */ Number(u"Fr. 8 notes:", u"bei 8 T\xF6nen", 0, 8, 1),
      /* 11 */ Check(u"/More/Secondary layers inherit articulations, slurs, etc.", u"/Mehr/Artikulationen usw. ggf. von 1. Ebene \xFC" u"bernehmen:", false),
      /* 12 */ Text(u"Ignore layers (i.e. for cue notes):", u"Ebenen ignorieren (f\xFCr Stichnoten)", u"3,4"),
  }};

  // Utility 27 DistribParts (19 fields)
  d[27] = DialogRow{{
      /*  0 */ List(KindGroupList, u"This plug-in will intelligently distribute (explode) the various parts within instrument\nsections (groups). Please select the instrument groups or make no selection here to\nprocess a single instrument group selected with the mass mover tool.\nNote that the selection list displays groups with more than one instrument only.\nInstrument group selection:", u"Dieses Plug-in verteilt die einzelnen Stimmen innerhalb von Instrumentengruppen intelligent\n(Divisi-Aufl\xF6sung). Bitte die Instrumentengruppen w\xE4hlen oder hier nichts w\xE4hlen, um\neine einzelne mit dem Mass-Mover-Werkzeug gew\xE4hlte Instrumentengruppe zu bearbeiten.\nDie Liste zeigt nur Gruppen mit mehr als einem Instrument.\nWelche Instrumentengruppen?"),
      /*  1 */ Check(u"In cases of doubt, do single notes default to unison?", u"Im Zweifelsfalle ist Einstimmiges = unisono?", true),
      /*  2 */ Check(u"Secondary layers inherit articulations, slurs, etc.?", u"Artikulationen usw. ggf. von 1. Ebene \xFC" u"bernehmen:", false),
      /*  3 */ Text(u"Ignore layers (i.e. for cue notes):", u"Ebenen ignorieren (f\xFCr Stichnoten)", u"3,4"),
      /*  4 */ Check(u"Align and optimize dynamics?", u"Dynamikangaben ausrichten und optimieren?", true),
      /*  5 */ Check(u"Align each musical phrase independently?", u"Jeden musikalischen Abschnit unabh\xE4ngig ausrichten?", true).Dep(5),
      /*  6 */ Number(u"Restart alignment after how many measures w/o dynamics:", u"Ausr. neu beginnen nach wievielen Takten ohne Dynamik:", 1, 10000, 4),
      /*  7 */ Check(u"Remove 1.-9. ?", u"1.-9. entfernen?", true),
      /*  8 */ Check(u"a2 etc. ?", u"a2 usw.?", true),
      /*  9 */ Check(u"solo/tutti?", u"solo/tutti?", false),
      /* 10 */ Check(u"Can create new staves?", u"Kann Systeme hinzuf\xFCgen?", true),
      /* 11 */ Check(u"Leave original staves alone?", u"Originale erhalten?", false),
      /* 12 */ Number(u"Maximum number of parts per original staff", u"Maximale Anzahl Stimmen pro System", 0, 12, 2),
      /* 13 */ Check(u"Finale program options set to 'Show defined measure numbers'", u"Finales steht auf 'Definierte Taktzahlen anzeigen'", true),
      /* 14 */ Check(u"Copy clefs?", u"Schl\xFCssel \xFC" u"bernehmen?", true),
      /* 15 */ Check(u"Prefer to double bottom notes?", u"Ggf. tiefste T\xF6ne doppeln?", true),
      /* 16 */ Check(u"Second phase also?", u"Zweite Phase auch?", true),
      /* 17 */ Check(u"Auto-close dlg box?", u"Dialogbox schlie\xDF" u"en?", true),
      /* 18 */ Check(u"Auto-Gray-Plus?", u"Autom. Gray-Plus?", true),
  }};

  // Utility 28 PartOptions (12 fields)
  d[28] = DialogRow{{
      /*  0 */ Check(u"Please note:\n'Maintain voice order' only applies when the score employs Finale's\nv1/v2 mechanism. Maintaining the order may lead to errors when\nthe voices do not consistently follow the parts. Normally OFF.\n'Optimize rests' and 'Clear empty measures' may delete fermatas\nand tempo marks unless these are entered as MEASURE-ATTACHED\n(staff) expressions using a staff list with the options set to\n'always show on top staff'.\nMaintain voice order", u"Hinweise:\nDas 'Beibehalten der Stimmenfolge' bezieht sich nur auf Takte, in\ndenen Finales V1/V2-Mehrstimmigkeit verwendet wird. Es\nkann zu Fehlern f\xFChren, wenn V1 und V2 nicht genau dem Stimmen-\nverlauf folgen. Normalerweise ist diese Option daher AUS.\nDie Optionen 'Pausen optimieren' und 'Leere Takte l\xF6schen' k\xF6nnen\nFermaten und Tempoangaben l\xF6schen, wenn diese nicht als Globale\nVortragsangaben mit Stimmenliste und Option 'Immer zeigen:'\nOberstes System' eingegeben worden sind.\nStimmenfolge innerhalb der Ebenen beibehalten", false),
      /*  1 */ Check(u"Maintain layer order", u"Ebenenfolge beibehalten", true),
      /*  2 */ Check(u"Allow mid-measure voice changes", u"Stimmenwechsel im Takt erlauben", true),
      /*  3 */ Check(u"Clear horizontal note displacements:", u"Horizontale Notenverschiebungen l\xF6schen", true),
      /*  4 */ Check(u"Reset flipped ties:", u"Haltebogenumkehrungen zur\xFC" u"cksetzen", true),
      /*  5 */ Check(u"Reset accidental positions:", u"Vorzeichenpositionen zur\xFC" u"cksetzen:", true),
      /*  6 */ Check(u"Optimize rests", u"Pausen optimieren", true),
      /*  7 */ Check(u"Clear empty measures", u"Leere Takte l\xF6schen", true),
      /*  8 */ Check(u"Ignore hidden entries", u"Verstecke Eintr\xE4ge ignorieren", true),
      /*  9 */ Check(u"Unfreeze slur directions:", u"Richtung der Legatob\xF6gen l\xF6sen:", true),
      /* 10 */ Check(u"Unhide tuplets:", u"Versteckte X-Tolen wieder anzeigen:", true),
      /* 11 */ Text(u"Synonyms for 12(34)...", u"Synonyme f\xFCr 12(34)...", u"SATB"),
  }};

  // Utility 29 AlignDynamics (26 fields)
  d[29] = DialogRow{{
      /*  0 */ Check(u"/Main/Text expressions?", u"/Hauptseite/Vortragsangaben?", true),
      /*  1 */ Check(u"Hairpins?", u"Gabeln?", true),
      /*  2 */ Check(u"Custom Smart Shapes?", u"Eigene Intell. Zchn?", false),
      /*  3 */ Check(u"Shape expressions?", u"Vortragszeichen?", true),
      /*  4 */ Distance(u"Move vertically:", u"Vertikal verschieben:", -500, 500, 0),
      /*  5 */ RadioGroup(u"Align[to nearest element,to farthest element,to average distance,set to value on the right]", u"Ausrichten:[am nahesten Element,am weitest entfernten El.,durchschnittlich,auf Wert setzen]", 5, 2, 0),
      /*  6 */ Check(u"/What/Align what's below the staff:", u"/Was/Ausrichten: Angaben unterhalb des Systems?", true),
      /*  7 */ Check(u"Align what's above the staff:", u"oberhalb?", false),
      /*  8 */ Check(u"Align above/below separately:", u"Oberhalb/unterhalb getrennt ausrichten?", true).Dep(2),
      /*  9 */ Check(u"Align only 'dynamical' text expressions:", u"Nur dynamische Vortragsangaben ausrichten?", true),
      /* 10 */ Check(u"Adjust other expressions appropriately?", u"Andere Vortragsangaben entsprechend anpassen?", true),
      /* 11 */ Check(u"/Positioning/For positioning, consider hairpins?", u"/Positionierung/Zur Positionierung beachten: Gabeln?", true),
      /* 12 */ Check(u"Consider note-attached expressions?", u"beachten: Notenbezogene Vortragsangaben?", true),
      /* 13 */ Check(u"Consider measure-attached expressions?", u"beachten: Taktbezogene Vortragsangaben?", false),
      /* 14 */ Check(u"Consider them if there are no note-attached ones:", u"Taktbezogene ber\xFC" u"cksichtigen, wenn keine notenbezogenen existieren:", true).Dep(-3),
      /* 15 */ Check(u"/More/Avoid collisions with staff lines?", u"/Mehr/Kollisionen mit dem Notensystem vermeiden?", true),
      /* 16 */ Check(u"Align each system independently?", u"Jede Zeile unabh\xE4ngig ausrichten?", false),
      /* 17 */ Number(u"Restart alignment after how many measures w/o dynamics:", u"Ausr. neu beginnen nach wievielen Takten ohne Dynamik:", 1, 10000, 4),
      /* 18 */ Text(u"Additional music fonts to align (separate with comma)", u"Weitere Notensatzschriftarten (mit Komma trennen)", u" "),
      /* 19 */ Distance(u"/Special/Vertical hairpin adjustment:", u"/Spezial/Vertikale Anpassung f\xFCr Gabeln:", -100, 100, 0),
      /* 20 */ Check(u"Convert articulation dynamics to text expressions:", u"Artikulations-Dynamik in Vortragsangaben umwandeln?", false),
      /* 21 */ Check(u"Straighten smart shapes only (do not align anything):", u"Nur Intelligente Zeichen begradigen (nichts ausrichten)?", false),
      /* 22 */ Check(u"/Horizontal/Align short note-attached dynamic markings with their note?", u"/Horizontal/Kurze notenbezogene Angaben horizontal an der Note ausrichten?", false),
      /* 23 */ Distance(u"Horizontal offset:", u"Horizontales Offset:", -1000, 1000, -14).Dep(1).Layout(-3),
      /* 24 */ Distance(u"Don't move horizontally if farther than:", u"Nicht horizontal bewegen wenn Abstand gr\xF6\xDF" u"er als:", 0, 1000, 70).Dep(1),
      /* 25 */ Check(u"Adjust other nearby expressions appropriately:", u"Andere Bezeichnungen entsprechend bewegen:", true).Dep(1),
  }};

  // Utility 30 Umlauts (4 fields)
  d[30] = DialogRow{{
      /*  0 */ FixedFont(u"Conversion includes lyrics, text expressions, and text blocks.\nDocument info strings are not converted. This may include\ntitle and composer on page one.\nConversion from:", u"\xDC" u"bersetzt werden Liedtext, Vortragsangaben und Textbl\xF6" u"cke\nDie Dokumentinformationen werden nicht ver\xE4ndert, und das kann auch\nTitel und Komponist auf der ersten Seite betreffen.\n\xDC" u"bersetzen von:", kConversionFromList),
      /*  1 */ FixedFont(u"to:", u"nach:", kConversionToList),
      /*  2 */ Check(u"Reverse direction?", u"Umgekehrte Richtung?", false),
      /*  3 */ Path(u"Fonts to exclude (in addition to the music fonts):", u"Zus\xE4tzlich auszuschlie\xDF" u"ende Schriften:", u" "),
  }};

  // Utility 32 Errors (6 fields)
  d[32] = DialogRow{{
      /*  0 */ List(KindResultList, u"/Find/This plug-in will list measures where specific items\nare found. Double-click any listed measure to display it.\n'Enharmonic oddities' can detect wrong clefs.\nItems found in these measures:", u"/Suchen/Dieses Plug-in listet die Takte auf, in denen bestimmte Elemente\nvorkommen. Ein Doppelklick auf einen Takt zeigt ihn an.\n'Enharmonische Ungereimtheiten' kann falsche Schl\xFCssel finden.\nElemente gefunden in diesen Takten:"),
      /*  1 */ Check(u"All measures with entries?", u"Alle Takte mit Eintr\xE4gen?", false),
      /*  2 */ Check(u"Enharmonic oddities", u"Enharmonikfehler?", false),
      /*  3 */ Text(u"Find text expressions:", u"Vortragsangaben:"),
      /*  4 */ Check(u"Must be music font", u"Nur Musikschriftarten", false),
      /*  5 */ Text(u"Find syllable:", u"Silbe:"),
  }};

  // Utility 34 FitMeas (4 fields)
  d[34] = DialogRow{{
      /*  0 */ Check(u"This plug-in will distribute the specified measure range into a number\nof systems. Note that Finale's Update Layout options need to be set to\n'Maintain Fit Measure Groupings.'\nUse mass mover selection?", u"Dieser Plug-In verteilt die angegebenen Takte innerhalb der\ngew\xFCnschten Anzahl Systeme. Finales Update-Layout Optionen sollten\nauf 'fixierte Taktgruppen beibehalten' stehen.'\nMarkierte Takte verwenden?", true),
      /*  1 */ Number(u"Fit measures from", u"Takte einpassen von", 1, 32767, 1).Dep(-1),
      /*  2 */ Number(u"to", u"bis", 1, 32767, 1).Dep(-1),
      /*  3 */ Number(u"into how many systems:", u"in wieviele Zeilen:", 1, 9999, 1),
  }};

  // Utility 35 DistribStaves (19 fields)
  d[35] = DialogRow{{
      /*  0 */ List(KindStaffList, u"This plug-in will intelligently explode the various parts of multi-\npart staves. Please select the staves or make no selection here to process \na single instrument staff or group selected with the mass mover tool.\nMulti-part staff selection:", u"Dieses Plug-in verteilt die Stimmen mehrstimmiger Notenzeilen intelligent\nauf einzelne Notenzeilen. Bitte Notenzeilen w\xE4hlen oder hier nichts w\xE4hlen, um\neine mit dem Mass-Mover-Werkzeug gew\xE4hlte Notenzeile oder Gruppe zu bearbeiten.\nWelche Systeme?"),
      /*  1 */ Check(u"In cases of doubt, do single notes default to unison?", u"Im Zweifelsfalle ist Einstimmiges = unisono?", true),
      /*  2 */ Check(u"Secondary layers inherit articulations, slurs, etc.?", u"Zweitebenen \xFC" u"bernehmen Artikulationen etc. von der 1. Ebene:", false),
      /*  3 */ Text(u"Ignore layers (i.e. for cue notes):", u"Ebenen ignorieren (f\xFCr Stichnoten)", u"3,4"),
      /*  4 */ Check(u"Align and optimize dynamics?", u"Dynamikangaben ausrichten und optimieren?", true),
      /*  5 */ Check(u"Align each musical phrase independently?", u"Jeden musikalischen Abschnit unabh\xE4ngig ausrichten?", true).Dep(5),
      /*  6 */ Number(u"Restart alignment after how many measures w/o dynamics:", u"Ausr. neu beginnen nach wievielen Takten ohne Dynamik:", 1, 10000, 4),
      /*  7 */ Check(u"Remove 1.-9. ?", u"1.-9. entfernen?", true),
      /*  8 */ Check(u"a2 etc. ?", u"a2 usw.?", true),
      /*  9 */ Check(u"solo/tutti?", u"solo/tutti?", false),
      /* 10 */ Check(u"Can create new staves?", u"Kann Systeme hinzuf\xFCgen?", true),
      /* 11 */ Check(u"Leave original staves alone?", u"Originale erhalten?", false),
      /* 12 */ Number(u"Maximum number of parts per original staff", u"Maximale Anzahl Stimmen pro System", 0, 12, 2),
      /* 13 */ Check(u"Finale program options set to 'Show defined measure numbers'", u"Finales steht auf 'Definierte Taktzahlen anzeigen'", true),
      /* 14 */ Check(u"Copy clefs?", u"Schl\xFCssel \xFC" u"bernehmen?", true),
      /* 15 */ Check(u"Prefer to double bottom notes?", u"Ggf. tiefste T\xF6ne doppeln?", true),
      /* 16 */ Check(u"Second phase also?", u"Zweite Phase auch?", true),
      /* 17 */ Check(u"Auto-close dlg box?", u"Dialogbox schlie\xDF" u"en?", true),
      /* 18 */ Check(u"Auto-Gray-Plus?", u"Autom. Gray-Plus?", true),
  }};

  // Utility 36 CombineStuff (5 fields)
  d[36] = DialogRow{{
      /*  0 */ List(KindStaffList, u"This plug-in will combine the pitches of one staff with the rhythms of\nanother. If you make no staff selection here, then the top two staves\nof the document or of any mass mover selection will be processed.\nThe result is always put into the source staff for the rhythms.\nStaff selection (0 or 2):", u"Dieser Plug-In kombiniert die Tonh\xF6hen eines Systems mit den Rhythmen eines\nanderen. Wenn Sie hier kein System w\xE4hlen, werden die zwei oberen Systeme\ndes Dokuments oder des  mit dem 'Bewegen'-Werkzeug ausgew\xE4hlten Bereichs\nverarbeitet. Das Ergebnis erscheint immer im Quellsystem f\xFCr den Rhythmus.\nBitte w\xE4hlen Sie 0 oder 2 Systeme:"),
      /*  1 */ Check(u"Pitches are in the topmost system", u"Die Tonh\xF6hen sind im obersten System", true),
      /*  2 */ Check(u"Replace existing pitches in rhythm staff", u"Tonh\xF6hen im Rhythmus-System ersetzen", true),
      /*  3 */ Check(u"Process each measure separately", u"Jeden Takt getrennt verarbeiten", false),
      /*  4 */ Check(u"Ignore (skip) rests in pitch staff", u"Pausen im Tonh\xF6hensystem ignorieren", true),
  }};

  // Utility 37 Export (4 fields)
  d[37] = DialogRow{{
      /*  0 */ Text(u"The exported table is stored as a comma separated text file\nwhich can be imported into spreadsheet applications.\nIf you specify a filename without a path, the file will\nbe stored in the same folder as the Quodeck plug-in.\nFilename", u"Dateiname", u"export.txt"),
      /*  1 */ Number(u"Number of decimal digits (0-3):", u"Anzahl Dezimalstellen (0-3):", 0, 3, 2),
      /*  2 */ Text(u"Column separator:", u"Spaltentrennzeichen:", u",L"),
      /*  3 */ Text(u"Decimal point character:", u"Dezimaltrennzeichen:", u"."),
  }};

  // Utility 38 MeasWidths (4 fields)
  d[38] = DialogRow{{
      /*  0 */ Distance(u"Width for multimeasure rests (0=don't set):", u"Breite f\xFCr Mehrtaktpausen (0=nicht \xE4ndern):", 0, 9999, 250),
      /*  1 */ Distance(u"Width for empty measures (0=don't set):", u"Breite f\xFCr leere Takte (0=nicht \xE4ndern):", 0, 9999, 150),
      /*  2 */ Distance(u"Width for measures with only one note horizontally (0=don't set):", u"Breite f\xFCr Takte mit horizontal nur einer Note (0=nicht \xE4ndern):", 0, 9999, 180),
      /*  3 */ Number(u"Time signature dependent width scaling factor (%)", u"Breiten-Skalierungsfaktor (abh\xE4ngig von der Taktart):", 1, 100, 50),
  }};

  // Utility 39 FontInfo (1 field)
  d[39] = DialogRow{{
      /*  0 */ List(KindFontList, u"/Fonts/Here's a list of all fonts in the document.\nPlease note that they aren't necessarily all in use.\nThe list has also been copied to the clipboard.\nFonts listed in this document file:", u"/Schriften/Hier ist eine Liste aller Schriften im Dokument.\nNicht alle davon m\xFCssen tats\xE4" u"chlich verwendet werden.\nDie Liste wurde auch in die Zwischenablage kopiert.\nIn dieser Datei verzeichnete Schriften:"),
  }};

  // Utility 40 Orchestr (11 fields)
  d[40] = DialogRow{{
      /*  0 */ StaffName(u"Instrument", u"Instrument").Grid(20),
      /*  1 */ Number(u"oct.", u"Okt.", -5, 5, 0).Grid(8),
      /*  2 */ Number(u"voices", u"Stimmen", 0, 9, 0).Grid(8),
      /*  3 */ NoteName(u"maximum range", u"Maximalumfang", u"C4").Grid(8),
      /*  4 */ NoteName(u"", u"", u"C6").Grid(8),
      /*  5 */ NoteName(u"preferred range", u"Bevorzugter Umfang", u"C4").Grid(8),
      /*  6 */ NoteName(u"", u"", u"C6").Grid(8),
      /*  7 */ Check(u"source", u"Quelle", true).Grid(8),
      /*  8 */ Check(u"dest", u"Ziel", true).Grid(8),
      /*  9 */ Number(u"order", u"Reihenf.", 0, 127, 1).Grid(8),
      /* 10 */ ShortText(u"rules", u"Regeln").Grid(12),
  }};

  // Utility 41 Accis (9 fields)
  d[41] = DialogRow{{
      /*  0 */ Check(u"The selected actions will be performed in the order they are listed here.\nUnfreeze existing accidentals", u"Die ausgew\xE4hlten Ver\xE4nderungen werden in der Reihenfolge\nausgef\xFChrt, wie sie hier aufgelistet sind.\nFestgesetzte Vorzeichen l\xF6sen", true),
      /*  1 */ Check(u"Check accidentals", u"Vorzeichen \xFC" u"berpr\xFC" u"fen", true),
      /*  2 */ Check(u"Put sharps/flats on all notes", u"Kreuze/Bes vor alle Noten setzen", true),
      /*  3 */ Check(u"Put naturals on all notes", u"Aufl\xF6sungszeichen vor alle Noten setzen", true),
      /*  4 */ Check(u"Remove accidentals from immediate repetitions", u"Vorzeichen bei direkten Repetitionen entfernen:", true),
      /*  5 */ Check(u"- but only when the whole chord is identical", u"- aber nur, wenn der ganze Akkord identisch ist:", true).Dep(5),
      /*  6 */ Check(u"Remove accidentals from tied notes", u"Vorzeichen bei angebundenen Noten entfernen:", true),
      /*  7 */ Check(u"Put sharps/flats on all notes at the beginning of each staff system:", u"Kreuze/Bes vor alle Noten am Anfang jeder Zeile:", true),
      /*  8 */ Check(u"Put naturals on all notes at the beginning of each staff system:", u"Ausfl\xF6sungszeichen vor alle Noten am Anfang jeder Zeile:", false),
  }};

  // Utility 43 UpdtGrps (9 fields)
  d[43] = DialogRow{{
      /*  0 */ List(KindGroupList, u"This plug-in updates groups visible in optimized systems\nfrom the way they are set up in scroll view. If no groups\nare selected, or if the first option is checked, all groups\nwill be updated.\nSelect groups to update:", u"Dieses Plug-in \xFC" u"bertr\xE4gt die Gruppen aus der Endlosansicht in die optimierten\nSysteme. Wenn keine Gruppen gew\xE4hlt sind oder die erste Option\nangekreuzt ist, werden alle Gruppen\naktualisiert.\nZu aktualisierende Gruppen w\xE4hlen:"),
      /*  1 */ Check(u"Rebuild all groups from scratch", u"Alle Gruppen von Grund auf neu bilden", true),
      /*  2 */ Check(u"Identify using full group name", u"Anhand des vollen Gruppennamens erkennen", true).Dep(-2),
      /*  3 */ Check(u"Update group names", u"Gruppennamen aktualisieren", false).Dep(-2),
      /*  4 */ Check(u"Update group name positions", u"Positionen der Gruppennamen aktualisieren", false).Dep(-2),
      /*  5 */ Check(u"Update instruments within groups", u"Instrumente in den Gruppen aktualisieren", false).Dep(-2),
      /*  6 */ Check(u"Update brackets", u"Klammern aktualisieren", true).Dep(-2),
      /*  7 */ Check(u"Update all other options/flags", u"Alle anderen Optionen/Flags aktualisieren", true).Dep(-2),
      /*  8 */ Check(u"Add new groups", u"Neue Gruppen hinzuf\xFCgen", false).Dep(-2),
  }};

  // Utility 44 Hairpins (8 fields)
  d[44] = DialogRow{{
      /*  0 */ Check(u"Hairpins are inserted between note- or measure attached expressions,\n(do not mix). If no left and/or right markings are specified,\nthey are inserted between all appropriate pairs of dynamic markings.\nCrescendos", u"Die Gabeln werden zwischen noten- und taktbezogenen Vortragsangaben\neingef\xFCgt (nicht mischen). Falls keine linke und/oder rechte Dynamikangabe\nfestgelegt wird, werden die Gabeln zwischen alle Dynamikpaare eingef\xFCgt.\nCrescendos", true),
      /*  1 */ Check(u"Decrescendos", u"Decrescendos", true),
      /*  2 */ ShortText(u"Left marking must be", u"nur bei linker Dynamikangabe"),
      /*  3 */ ShortText(u"Right marking", u"und rechter"),
      /*  4 */ Number(u"Left offset (EDUs)", u"linkes Offset (EDUs)", 0, 10240, 256),
      /*  5 */ Number(u"Right offset", u"und rechtes", 0, 10240, 256),
      /*  6 */ Number(u"Maximum width (how many measures wide)", u"maximale Breite (wieviele Takte)", 0, 100, 3),
      /*  7 */ Distance(u"Opening width", u"\xD6" u"ffnungsbreite", 1, 1000, 36),
  }};

  // Utility 45 SplitSys (1 field)
  d[45] = DialogRow{{
      /*  0 */ Number(u"Split into how many systems:", u"In wieviele Systeme teilen:", 2, 1000, 2),
  }};

  // Utility 46 Slurs (8 fields)
  d[46] = DialogRow{{
      /*  0 */ Number(u"This plug-in will create note-attached slurs.\nCurrently, only slurs starting and ending within a measure!\nSlurs over how many notes each (0=any)", u"Dieser Plug-In erzeugt notenbezogene B\xF6gen, und zwar\nin dieser Version nur B\xF6gen, die innerhalb eines Taktes\nbeginnen und enden!\nB\xF6gen \xFC" u"ber jeweils wieviele Noten erzeugen (0=egal)", 0, 100, 2),
      /*  1 */ Check(u"Use default slur contour", u"Standard-Kontur verwenden", true),
      /*  2 */ Check(u"Use Engraver Slurs", u"Engraver-B\xF6gen verwenden", true).Dep(2),
      /*  3 */ Number(u"Slur inset (%):", u"Slur inset (%):", 1, 100, 16).Dep(-2).Layout(-2),
      /*  4 */ Distance(u"Slur height:", u"H\xF6he der B\xF6gen:", 1, 1000, 25).Dep(-2),
      /*  5 */ Check(u"Use default placement:", u"Standard-Plazierung verwenden", true),
      /*  6 */ Distance(u"Vertical distance from noteheads (left end)", u"Vertikaler Abstand vom Notenkopf (linkes Ende)", -100, 100, 10).Dep(-6).Layout(-2),
      /*  7 */ Distance(u"(right end)", u"(rechtes Ende)", -100, 100, 10).Dep(-6),
  }};

  // Utility 47 Harp (9 fields)
  d[47] = DialogRow{{
      /*  0 */ Check(u"Pedal changes are attached to notes. Using the expression tool,\nyou can move them to the desired location.\nrespell notes", u"Die Pedalwechsel werden an Noten angeheftet. Mit dem Vortrags-\nbezeichnungs-Werkzeug k\xF6nnen Sie sie dann zur gew\xFCnschen\nPosition verschieben.\nEnharmonik neu bestimmen", false),
      /*  1 */ Check(u"add pedal changes", u"Pedalwechsel", true),
      /*  2 */ Check(u"using Harp Pedals 1.1 font", u"Harp Pedals 1.1 Schrift", false).Dep(2),
      /*  3 */ Check(u"add diagram", u"Pedaldiagramm", true),
      /*  4 */ Check(u"using Harp Pedals 1.1 font", u"Harp Pedals 1.1 Schrift", false).Dep(4),
      /*  5 */ ShortText(u"from measure", u"ab Takt"),
      /*  6 */ Check(u"to end of piece", u"bis zum Ende", true),
      /*  7 */ Number(u"diagram font size", u"Diagrammschriftgr\xF6\xDF" u"e", 5, 50, 12),
      /*  8 */ Number(u"font size for changes", u"Pedalwechselgr\xF6\xDF" u"e", 5, 50, 14),
  }};

  // Utility 49 FillRests (27 fields)
  d[49] = DialogRow{{
      /*  0 */ Check(u"/With Rests/This function fills with rests: the amount of rests equals\nthe time signature's numerator, while the rests' duration is\nspecified by its denominator.\nFill empty measures?", u"/Mit Pausen/Diese Funktion f\xFCllt mit Pausen: Die Anzahl der Pausen entspricht\ndem Z\xE4hler der Taktart, die Dauer der Pausen\nihrem Nenner.\nLeere Takte auff\xFCllen?", true),
      /*  1 */ Check(u"Fill non-empty measures?", u"Nichtleere Takte auff\xFCllen?", true),
      /*  2 */ Check(u"Allow offbeat dotted rests?", u"Sind punktierte Pausen erlaubt, die nicht auf dem Schlag beginnen?", true),
      /*  3 */ Check(u"Hide the new rests?", u"Die neuen Pausen verstecken?", false),
      /*  4 */ Number(u"Fill up to how many percent (100=full)?", u"Wieviel Prozent vom Takt f\xFCllen (100=ganz)?", 0, 100, 100),
      /*  5 */ Number(u"Percentage of random deviation from that (0=none)?", u"Prozentuale zuf\xE4llige Abweichung davon (0=keine)?", 0, 100, 0),
      /*  6 */ Check(u"/Rhythms/This function fills with rhythmic patterns defined on the\nnext tab sheet. The first measure must contain one entry which is duplicated\naccording to the rhythmic patterns.\nFill with pattern?", u"/Rhythmen/Diese Funktion f\xFCllt mit rhythmischen Patterns, die auf dem\nn\xE4" u"chsten Registerblatt definiert werden. Der erste Takt muss einen Eintrag\nenthalten, der entsprechend den Rhythmen vervielf\xE4ltigt wird.\nMit Rhythmus f\xFCllen?", true),
      /*  7 */ Check(u"Specify all permutations?", u"Alle Permutationen angeben?", false).Dep(1),
      /*  8 */ Number(u"Initial order of patterns", u"Erste Reihenfolge der Patterns", 1, 2000000000, 123456).Dep(98),
      /*  9 */ Number(u"Max. number of permutations?", u"Max. Anzahl der Permutationen?", 1, 100000, 1).Dep(98),
      /* 10 */ Text(u"List of permutations (comma-separated)", u"Liste der Permutationen (kommagetrennt)").Dep(102),
      /* 11 */ Check(u"Rotate each permutation to create variations?", u"Jede Permutation rotieren, um Variationen zu erzeugen?", true).Dep(1),
      /* 12 */ Number(u"Number of rotations:", u"Anzahl der Rotationen:", 1, 100, 3).Dep(106),
      /* 13 */ Number(u"Rotate music by how many base units?", u"Musik um wieviele Grundeinheiten rotieren?", 0, 64, 1).Dep(106),
      /* 14 */ Text(u"Font for labels (empty=no labels)", u"Schriftart f\xFCr Beschriftungen (leer=keine)", u"Times New Roman").Dep(1),
      /* 15 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12).Dep(1),
      /* 16 */ Number(u"Position", u"Position", -1000, 1000, 100).Dep(1),
      /* 17 */ Number(u"/Definitions/Please define the patterns here.\n\n\nEVPU value of basic rhythmic unit", u"/Definitionen/Bitte definieren Sie die Patterns hier.\n\n\nEVPU-Wert der rhythmischen Grundeinheit?", 1, 4196, 512).Dep(1),
      /* 18 */ Text(u"Pattern 1:", u"Pattern 1:", u"3,1"),
      /* 19 */ Text(u"Pattern 2:", u"Pattern 2:", u"1,3"),
      /* 20 */ Text(u"Pattern 3:", u"Pattern 3:", u"2,2"),
      /* 21 */ Text(u"Pattern 4:", u"Pattern 4:", u"t1,2,1t"),
      /* 22 */ Text(u"Pattern 5:", u"Pattern 5:", u"t1,1,2t"),
      /* 23 */ Text(u"Pattern 6:", u"Pattern 6:", u"t2,1,1t"),
      /* 24 */ Text(u"Pattern 7:", u"Pattern 7:"),
      /* 25 */ Text(u"Pattern 8:", u"Pattern 8:"),
      /* 26 */ Text(u"Pattern 9:", u"Pattern 9:"),
  }};

  // Utility 50 PrintMlt (4 fields)
  d[50] = DialogRow{{
      /*  0 */ Number(u"This plug-in prints the selected files to Finale's currently active printer.\nYou can cancel the operation by closing this dialog! If Finale \nissues an error message, you may have to move this window\nso that you get to see the message.\nCopies:", u"Dieses Plug-in druckt die gew\xE4hlten Dateien auf Finales aktuellem Drucker.\nDer Vorgang l\xE4sst sich durch Schlie\xDF" u"en dieses Dialogs abbrechen! Wenn Finale\neine Fehlermeldung ausgibt, muss dieses Fenster eventuell verschoben werden,\ndamit die Meldung zu sehen ist.\nExemplare:", 1, 100, 1),
      /*  1 */ Number(u"Pause after:", u"Pause nach:", 0, 100, 0),
      /*  2 */ Path(u"Path:", u"Pfad:"),
      /*  3 */ List(KindFileList, u"Please select the files for printing:", u"Bitte die zu druckenden Dateien w\xE4hlen:"),
  }};

  // Utility 52 InsMeas (2 fields)
  d[52] = DialogRow{{
      /*  0 */ Number(u"This plug-in will help you with inserting measures while\nkeeping your measure layout and optimized staff systems intact.\nThe first inserted measure should be selected.\nAdjust for how many inserted measures (negative=deleted):", u"Dieses Plug-in hilft beim Einf\xFCgen von Takten, ohne dass\nTaktverteilung und optimierte Systeme verloren gehen.\nDer erste eingef\xFCgte Takt sollte ausgew\xE4hlt sein.\nAnpassen f\xFCr wie viele eingef\xFCgte Takte (negativ=gel\xF6scht):", -1000, 1000, 1),
      /*  1 */ Number(u"Create how many new staff systems:", u"Wie viele neue Systeme anlegen:", 0, 100, 0),
  }};

  // Utility 54 ShiftSys (2 fields)
  d[54] = DialogRow{{
      /*  0 */ Number(u"Shift optimizations how far from selected system (left=negative):", u"Eine positive Zahl verschiebt nach vorw\xE4rts, eine negative r\xFC" u"ckw\xE4rts.\nAkkoladenoptimierungen wie weit von der markierten Zeile verschieben:", -1000, 1000, 0),
      /*  1 */ Check(u"Shift staff system properties (margins etc.) also?", u"Akkoladeneigenschaften (z. B. R\xE4nder) auch verschieben?", true),
  }};

  // Utility 55 Transfer (21 fields)
  d[55] = DialogRow{{
      /*  0 */ Check(u"/Objects/*Measure-attached expressions", u"/Objekte/*Taktbezogene Bezeichnungen", false),
      /*  1 */ Check(u"Clear existing ones from destination", u"Bereits im Zielbereich existierende entfernen", true).Dep(1),
      /*  2 */ Check(u"Clear global ones too", u"Auch globale entfernen", false).Dep(102),
      /*  3 */ Check(u"*Page graphics", u"*Seitenbezogene Grafiken", false),
      /*  4 */ Check(u"*Page text", u"*Seiten-Textbl\xF6" u"cke", false),
      /*  5 */ Text(u"... must contain one of these words:", u"..., die eines dieser W\xF6rter beinhalten:").Dep(5),
      /*  6 */ Check(u"/Layout/*Beat charts and measure widths", u"/Layout/*Taktschlagtabellen und Taktbreiten", false),
      /*  7 */ Check(u"*Measure attributes (including time sigs)", u"*Takteigenschaften und Taktarten", false),
      /*  8 */ Check(u"*Locked measure groups (measure layout)", u"*Fixierte Taktgruppen (Taktlayout)", false),
      /*  9 */ Check(u"*Staff system margins and attributes", u"*Zeilenattribute und -abst\xE4nde", false),
      /* 10 */ Check(u"/Settings/*Smart Shape Placement", u"/Einstellungen/*Plazierung der Intell. Zeichen", false),
      /* 11 */ Check(u"Slur Contour", u"Bogenformen", false),
      /* 12 */ Check(u"*Page Format For Score", u"*Seitenformat f\xFCr Partitur", false),
      /* 13 */ Check(u"*Parts", u"*f\xFCr Einzelstimmen", false),
      /* 14 */ Check(u"*Tie Placement and Contour", u"*Haltebogenformen", false),
      /* 15 */ Check(u"*Tie Options", u"*Haltebogenoptionen", false),
      /* 16 */ Check(u"*Extract Parts Dialog and Sub-Dialogs", u"*Optionen f\xFCr 'Stimmen herausschreiben'", false),
      /* 17 */ Check(u"*Multimeasure Rests Settings", u"*Mehrtaktpauseneinstellungen", false),
      /* 18 */ Check(u"*Miscellaneous Document Settings", u"*Verschiedene Dokumenteinstellungen", false),
      /* 19 */ Check(u"/Metatools/*Articulation metatools", u"/K\xFCrzel/*Artikulations-Tastaturk\xFCrzel", false),
      /* 20 */ Check(u"*Expression metatools", u"*Vortragsbezeichnungs-Tastaturk\xFCrzel", false),
  }};

  // Utility 56 RemoveLyr (28 fields)
  d[56] = DialogRow{{
      /*  0 */ Check(u"/Reset/Horizontal lyrics adjustments", u"/Entfernen/Horizontale Silbenverschiebungen", false),
      /*  1 */ Check(u"Vertical lyrics adjustments", u"Vertikale Silbenverschiebungen", false),
      /*  2 */ Check(u"Lyrics alignment settings", u"Silbenausrichtungen", false),
      /*  3 */ Check(u"Lyrics justification settings", u"Silbenb\xFCndigkeit", false),
      /*  4 */ Check(u"/Baselines 1/Set 'piece' baselines", u"/Grundlinien 1/Haupt-Grundlinien neu einstellen", false),
      /*  5 */ Distance(u"Verse/chorus/section  1", u"Strophe 1", -1000, 1000, -144).Dep(1),
      /*  6 */ Distance(u"Between verses/choruses/sections", u"Zwischen Strophen", -1000, 1000, 54).Dep(1),
      /*  7 */ Check(u"Clear main instrument-specific baseline", u"Instrumentspezifische Haupt-Grundlinie l\xF6schen", false).Dep(1),
      /*  8 */ Check(u"Set system-specific lyrics baseline offsets", u"Zeilenspezifische Grundlinien-Abweichungen setzen", false),
      /*  9 */ Distance(u"Verse/chorus/section 1", u"Strophe 1", -1000, 1000, 0).Dep(5),
      /* 10 */ Distance(u"Between verses/choruses/sections", u"Zwischen Strophen", -1000, 1000, 0).Dep(5),
      /* 11 */ Check(u"Include scroll view, staff sets", u"Fortl. Ansicht und Systemlisten", true).Dep(5),
      /* 12 */ Check(u"Vertically center lyrics between staves", u"Liedtext vertikal zwischen Systemen zentrieren", false).Dep(95),
      /* 13 */ Distance(u"/B.l. 2/Shift system baselines down if a note is below (0=fifth staff line)", u"/Grl. 2/Notenzeilen-Grundlinien hinunterschieben bei T\xF6nen unterhalb (0=f\xFCnfte Linie)", -500, 500, 0),
      /* 14 */ Distance(u"Handle ties under notes below (0=fifth staff line)", u"Halteb\xF6gen behandeln bei T\xF6nen unterhalb (0=f\xFCnfte Linie)", -500, 500, 12),
      /* 15 */ Distance(u"Extra shift for ties under notes", u"Zus\xE4tzliche Verschiebung f\xFCr Halteb\xF6gen unter den Noten", 0, 1000, 16),
      /* 16 */ Distance(u"Tie placement adjustment H", u"Bogenplazierungsanpassung H", -1000, 1000, 6).Layout(-200),
      /* 17 */ Distance(u"V", u"V", -1000, 1000, 4),
      /* 18 */ Distance(u"Reduce height by", u"H\xF6he verringern um", -1000, 1000, 4),
      /* 19 */ Check(u"Ignore previous tie adjustments", u"Vorherige Bogenver\xE4nderungen ignorieren", true),
      /* 20 */ Number(u"Use which tie contour (0-3)", u"Welche Haltebogen-Kontur verwenden (0-3)", 0, 3, 1).Layout(-200),
      /* 21 */ Number(u"placement (0-5)", u"Plazierung (0-5)", 0, 5, 3),
      /* 22 */ Text(u"Less space needed for", u"Weniger Platz f\xFCr", u"-.,"),
      /* 23 */ Distance(u"How much less", u"Wieviel weniger", -1000, 1000, 5),
      /* 24 */ Check(u"/More/Apply to: verses", u"/Mehr/Anwenden auf: Verse", true).Layout(-300),
      /* 25 */ Check(u"choruses", u"Refrains", true),
      /* 26 */ Check(u"sections", u"Abschnitte", true),
      /* 27 */ Number(u"Highest verse/chorus/section number", u"H\xF6" u"chste Verse/Refrain/Abschnitt-Nummer", 1, 9999, 100),
  }};

  // Utility 57 Shift (22 fields)
  d[57] = DialogRow{{
      /*  0 */ Check(u"/Notes/Center notes equal to the measure's duration", u"/Noten/Ganztaktige Noten im Takt zentrieren", false),
      /*  1 */ Distance(u"Shift (other) whole notes by (0=don't)", u"Verschiebung (sonstiger) ganzer Noten (0=nichts tun)", -1000, 1000, -8),
      /*  2 */ Distance(u"Shift (other) double whole notes by (0=don't)", u"Verschiebung (sonstiger) doppelganzer Noten (0=nichts tun)", -1000, 1000, -16),
      /*  3 */ Distance(u"Shift slashed flagged grace notes by (0=don't)", u"Verschiebung einzelner durchgestrichener Vorschl\xE4ge (0=nichts tun)", -1000, 1000, 0),
      /*  4 */ Distance(u"Shift unslashed flagged grace notes by (0=don't)", u"Verschiebung einzelner nicht durchgestrichener Vorschl\xE4ge (0=nichts tun)", -1000, 1000, 0),
      /*  5 */ Check(u"Shift relative to current positions", u"Verschiebung relativ zur aktuellen Position", false),
      /*  6 */ Distance(u"/Glissandi/Shift note-attached glissandi before accidentals by:", u"/Glissandi/Notenbezogene Glissandi bei Vorzeichen anpassen um:", 0, 100, 32),
      /*  7 */ Distance(u"/Accis/Shift accidentals before notes with ledger lines by", u"/Vorzeichen/Vorzeichen vor Noten mit Hilfslinien verschieben", -100, 100, -2),
      /*  8 */ Distance(u"Move accidentals before fourths closer together by:", u"Vorzeichen vor Quarten n\xE4her aneinander r\xFC" u"cken", -100, 100, 2),
      /*  9 */ Distance(u"Move accidentals before fifths closer together by:", u"Vorzeichen vor Quinten n\xE4her aneinander r\xFC" u"cken", -100, 100, 7),
      /* 10 */ Distance(u"Move accidentals before sixths closer together by:", u"Vorzeichen vor Sexten n\xE4her aneinander r\xFC" u"cken", -100, 100, 10),
      /* 11 */ Check(u"Calibration mode (touch but don't move accis)", u"Kalibiriermodus (Vorzeichen ber\xFChren aber nicht bewegen)", false),
      /* 12 */ Check(u"/Widths/Assume default accidental widths", u"/Breiten/Von Standard-Vorzeichenbreien ausgehen?", true),
      /* 13 */ Distance(u"Width of natural symbol", u"Breite des Aufl\xF6se-Vorzeichens", 0, 100, 19).Dep(-1).Layout(-5),
      /* 14 */ Distance(u"Width of flat symbol", u"Breite des Be-Vorzeichens", 0, 100, 21).Dep(-1),
      /* 15 */ Distance(u"Width of sharp symbol", u"Breite des #-Vorzeichens", 0, 100, 23).Dep(-1),
      /* 16 */ Distance(u"Width of double-flat symbol", u"Breite des Doppelbe-Vorzeichens", 0, 100, 40).Dep(-1),
      /* 17 */ Distance(u"Width of double-sharp symbol", u"Breite des Doppelkreuzes", 0, 100, 22).Dep(-1),
      /* 18 */ Distance(u"/Sixths/Fine-tuning for sixths: distance between two flats", u"/Sexten/Feineinstellung bei Sexten: Abstand zwischen zwei Bes", -100, 100, 0),
      /* 19 */ Distance(u"distance between two sharps", u"Abstand zwischen zwei Kreuzen", -100, 100, 0),
      /* 20 */ Distance(u"distance between a flat and a sharp", u"Abstand zwischen Be und Kreuz", -100, 100, 0),
      /* 21 */ Distance(u"distance between a sharp and a flat", u"Abstand zwischen Kreuz und Be", -100, 100, 0),
  }};

  // Utility 58 Reset (5 fields)
  d[58] = DialogRow{{
      /*  0 */ Distance(u"Set hairpin opening width to (0=don't):", u"\xD6" u"ffnungsweite der Gabeln setzen auf (0=nicht setzen):", 0, 1000, 0),
      /*  1 */ Check(u"Select 'Make horizontal over system break' for hairpins", u"Gabeln auf 'Bei Zeilenumbruch horizontal' einstellen", false),
      /*  2 */ Check(u"Repair smart shape bits", u"Smart-Shape-Bits reparieren", false),
      /*  3 */ Check(u"Repair measure expression bits", u"Bits der Taktausdr\xFC" u"cke reparieren", false),
      /*  4 */ Check(u"Repair lyrics flags", u"Liedtext-Silben reparieren", false),
  }};

  // Utility 59 Import (24 fields)
  d[59] = DialogRow{{
      /*  0 */ Path(u"/Auricle/This plug-in imports Auricle cue files saved\nas TEXT files.\nDouble-click the file name to browse your disks.\nFilename", u"/Auricle/This plug-in imports Auricle cue files saved\nas TEXT files.\nDouble-click the file name to browse your disks.\nDateiname", u"cue.txt").Browse(),
      /*  1 */ Check(u"Improved style", u"Verbesserter Stil", true),
      /*  2 */ Distance(u"position for hits (0=don't import)", u"Position f\xFCr Hits (0=nicht imp.)", -1000, 1000, 160),
      /*  3 */ Distance(u"... for BPM tempo", u"... f\xFCr Metronomangaben", -1000, 1000, 169),
      /*  4 */ Distance(u"... for elapsed time", u"... f\xFCr Elapsed Time", -1000, 1000, -120),
      /*  5 */ Distance(u"... for SMPTE time", u"... f\xFCr SMPTE Time", -1000, 1000, -176),
      /*  6 */ Distance(u"... for visuals", u"... f\xFCr Visuals", -1000, 1000, 0),
      /*  7 */ Distance(u"... for streamers", u"... f\xFCr Steamers", -1000, 1000, 248),
      /*  8 */ Text(u"Font", u"Schriftart", u"Courier New"),
      /*  9 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12),
      /* 10 */ Number(u"Streamer symbol length (EDUs)", u"Streamer-Symboll\xE4nge (EDUs)", 1, 4096, 1024),
      /* 11 */ Path(u"/Midi/This plug-in imports markers from Midi files.\n\nDouble-click the file name to browse your disks.\nFilename", u"/Midi/Dieser Plug-In importiert Marker aus\nMidi-Dateien.\n\nDateiname", u"*.mid;*.midi").Browse(),
      /* 12 */ Check(u"Create new click track", u"Neues Klickspur-System erzeugen", true),
      /* 13 */ Check(u"Clear staff", u"System l\xF6schen", true).Dep(-2),
      /* 14 */ Check(u"Import Time Signatures", u"Taktarten import.", false),
      /* 15 */ Distance(u"Midi marker position: vertical", u"Midi-Marker-Position: vertikal", -1000, 1000, 40),
      /* 16 */ Number(u"Horizontal (m/a=EDUs, n/a=EVPUs):", u"Horizontal (taktbez=EDUs, notenbez=EVPUs)", -1000, 1000, 0),
      /* 17 */ Number(u"Hit point notehead size %", u"Angehefteten Notenkopf vergr. (%)", 1, 1000, 120).Layout(-200),
      /* 18 */ Number(u"Symbol", u"Notenkopf", 1, 1000, 220),
      /* 19 */ Check(u"TEXT - Add beat decimal information", u"TEXT - Taktzeit als Dezimalzahl anh\xE4ngen", true),
      /* 20 */ Text(u"Font", u"Schriftart", u"Courier New").Layout(-200),
      /* 21 */ Number(u"Size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12),
      /* 22 */ Check(u"Bold", u"Fett", false).Layout(-200),
      /* 23 */ Check(u"Italics", u"Kursiv", false),
  }};

  // Utility 60 SpecialInst (8 fields)
  d[60] = DialogRow{{
      /*  0 */ Number(u"/Show Pitches Used/When creating a Bells Used chart, please select only one staff\nat a time. Also, make sure that you clear any existing charts or\ndo not include them in the selected measure region before using\nthis plug-in. To find the number of pitches used, select 'List'.\nTransposition by octaves", u"/Benutzte Tonh\xF6hen/Wenn Sie einen Takt mit Notenk\xF6pfen erzeugen, markieren Sie bitte\nnur ein System. Um die Anzahl der benutzten Tonh\xF6hen herauszufinden,\nw\xE4hlen Sie bitte die Ergebnisanzeige als 'Liste' aus.\nTransposition (Oktaven)", -12, 12, 1).Dep(-4),
      /*  1 */ Check(u"Count enharmonic versions of same pitch separately?", u"Enharmonische Verwechslungen getrennt z\xE4hlen?", true),
      /*  2 */ Check(u"Count each special notehead separately?", u"Alle speziellen Notenk\xF6pfe getrennt z\xE4hlen?", true),
      // The default names a third choice of a two-choice row; it is kept as
      // stored. The dialog builder must clamp it to the last choice (1), as
      // the settings reader does.
      /*  3 */ RadioRow(u"Create:[List of Pitches,\"Bells Used\" Chart]", u"Erzeugen:[Tonh\xF6henliste,Takt mit Notenk\xF6pfen]", 2),
      /*  4 */ Number(u"Put into which measure (physical measure number)", u"In welchen Takt (tats\xE4" u"chliche Taktzahl)", 1, 1000, 1).Dep(4),
      /*  5 */ Check(u"Use separate measure for each notehead?", u"Eigenen Takt f\xFCr jeden speziellen Notenkopf erzeugen?", true).Dep(4),
      /*  6 */ NoteName(u"Use octaves from", u"Oktaven benutzen ab:", u"C#5").Dep(4),
      /*  7 */ Check(u"/Harmonica/Normal to Harmonica Griffschrift conversion?", u"/Harmonika/Konversion zur Harmonika-Griffschrift", false),
  }};

  // Utility 62 WordExt (29 fields)
  d[62] = DialogRow{{
      /*  0 */ Distance(u"/Create Extensions/Extend how far beyond last note", u"/L\xE4ngenstr. erzeugen/Wie weit \xFC" u"ber die letzte Note hinaus", -1000, 1000, 11),
      /*  1 */ Distance(u"Offset for word extensions continued at the start of a new system", u"Verschiebung f\xFCr Textl\xE4ngenstriche, die am Anfang eines Systems weitergehen", -1000, 1000, -30),
      /*  2 */ Distance(u"Right offset for word extensions at the end of a system", u"Verschiebung f\xFCr Textl\xE4ngenstriche am Ende eines Systems", -1000, 1000, 1),
      /*  3 */ Check(u"Allow punctuation marks to be placed on last note of word extension", u"Satzzeichen k\xF6nnen unter der letzten Note des Textl\xE4ngenstriches stehen", false),
      /*  4 */ Text(u"Which ones", u"Welche", u",;:.!?").Dep(4),
      /*  5 */ Distance(u"Offset for punctuation syllable in that case", u"Verschiebung f\xFCr die Satzzeichen-Silbe in dem Fall", -1000, 1000, 55).Dep(4),
      /*  6 */ Check(u"Do only the offset, nothing else", u"Nur diese Verschiebung durchf\xFChren, nichts anderes", false).Dep(4),
      /*  7 */ Distance(u"Minimum length for new word extensions", u"Mindestl\xE4nge f\xFCr neue Textl\xE4ngenstriche", 1, 1000, 30),
      /*  8 */ Text(u"No word extension if syllable ends with one of", u"Kein Textl\xE4ngenstrich, wenn letztes Zeichen der Silbe ist"),
      /*  9 */ Check(u"Do not budge syllables (except indirectly by adding word ext.)", u"Silben nicht bewegen (au\xDF" u"er indirekt durch Textl\xE4ngenstriche)", false),
      /* 10 */ Check(u"/Remove/Remove all word extensions", u"/Entfernen/Alle Textl\xE4ngenstriche entfernen", false),
      /* 11 */ Distance(u"Remove word extensions shorter than", u"Textl\xE4ngenstriche k\xFCrzer als diese L\xE4nge entfernen", 1, 1000, 30).Dep(-1),
      /* 12 */ Text(u"/Hyphens 1/Character to insert after system break", u"/Trennstriche 1/Einzusetzendes Zeichen nach Zeilenwechsel", u"\xA0"),
      /* 13 */ Distance(u"Offset", u"Verschiebung", -1000, 1000, -77),
      /* 14 */ Check(u"Followed by hyphens", u"Gefolgt von Trennstrichen", true),
      /* 15 */ Check(u"Use alternative character if next syllable is close", u"Alternatives Zeichen verwenden, wenn die n\xE4" u"chste Silbe dicht folgt", true),
      /* 16 */ Distance(u"Closer than", u"N\xE4her als", 0, 1000, 50).Dep(4).Layout(-4),
      /* 17 */ Text(u"Character", u"Zeichen", u"\xAD").Dep(4),
      /* 18 */ Distance(u"Offset", u"Verschiebung", -1000, 1000, -12).Dep(4),
      /* 19 */ Check(u"Followed by hyphens", u"Gefolgt von Trennstrichen", false).Dep(4),
      /* 20 */ Check(u"/Hyphens 2/Avoid collisions with Mensurstriche", u"/Tr. 2/Kollisionen mit Mensurstrichen vermeiden", true),
      /* 21 */ Text(u"Character to insert at beginning of measure", u"Einzusetzendes Zeichen am Taktanfang", u"\xA0").Dep(1),
      /* 22 */ Distance(u"Offset", u"Verschiebung", -1000, 1000, 0).Dep(1),
      /* 23 */ Check(u"Followed by hyphens", u"Gefolgt von Trennstrichen", true).Dep(1),
      /* 24 */ Check(u"Use alternative character if next syllable is close", u"Alternatives Zeichen verwenden, wenn die n\xE4" u"chste Silbe dicht folgt", true).Dep(1),
      /* 25 */ Distance(u"Closer than", u"N\xE4her als", 0, 1000, 50).Dep(501).Layout(-4),
      /* 26 */ Text(u"Character", u"Zeichen", u"\xAD").Dep(501),
      /* 27 */ Distance(u"Offset", u"Verschiebung", -1000, 1000, -12).Dep(501),
      /* 28 */ Check(u"Followed by hyphens", u"Gefolgt von Trennstrichen", false).Dep(501),
  }};

  // Utility 63 Compare (7 fields)
  d[63] = DialogRow{{
      /*  0 */ List(KindResultList, u"Compares entries, assigned articulations (by number),\nand text expressions (by text). After comparison, the\nmeasures containing differences will be listed here,\nand changes will optionally be marked in the score.\nDouble-click any listed measure in order to show it.\nChanges detected in:", u"Vergleicht Eintr\xE4ge, zugewiesene Artikulationen (nach Nummer)\nund Textausdr\xFC" u"cke (nach Text). Nach dem Vergleich werden\ndie Takte mit Unterschieden hier aufgelistet und \xC4nderungen\nauf Wunsch in der Partitur markiert.\nEin Doppelklick auf einen Takt zeigt ihn an.\n\xC4nderungen gefunden in:"),
      /*  1 */ Check(u"Mark changes in score:", u"Ver\xE4nderungen in der Datei anzeigen:", true),
      /*  2 */ Check(u"Ignore enharmonics:", u"Enharmonik ignorieren?", false),
      /*  3 */ Check(u"Ignore visibility of accidentals:", u"Sichtbarkeit von Vorzeichen ignorieren?", false),
      /*  4 */ Check(u"Ignore whether accidentals are frozen:", u"Ignorieren, ob Vorzeichen fest sind?", false),
      /*  5 */ Check(u"Ignore stem directions:", u"Halsrichtungen ignorieren?", false),
      /*  6 */ Check(u"Ignore notehead and acci adjustments:", u"Notenkopf- und Vorzeichenjustierungen ignorieren?", false),
  }};

  // Utility 64 Analyze (7 fields)
  d[64] = DialogRow{{
      /*  0 */ Text(u"This plug-in will detect and mark parallelisms.\nIt does not take accidentals into account.\nDetect which parallelisms:", u"Dieser Plug-In entdeckt Parallelen. Vorzeichen\nwerden dabei ignoriert.\nWelche Parallelen finden:", u"1,2,5,8"),
      /*  1 */ Check(u"Detect hidden parallelisms (some kinds are allowed!)", u"Verdeckte Parallelen finden (manche sind erlaubt!)", false),
      /*  2 */ Check(u"Maintain V1/V2 order", u"V1/V2-Reihenfolge beibehalten", false),
      /*  3 */ Check(u"Maintain layer order", u"Ebenenfolge beibehalten", true),
      /*  4 */ Check(u"Allow mid-measure voice changes", u"Stimmenwechsel im Takt erlauben", true),
      /*  5 */ Check(u"Ignore hidden entries", u"Verstecke Eintr\xE4ge ignorieren", true),
      /*  6 */ Check(u"Change noteheads:", u"Notenk\xF6pfe ver\xE4ndern:", true),
  }};

  // Utility 65 SpecialMod (26 fields)
  d[65] = DialogRow{{
      /*  0 */ NoteName(u"/Search And Modify/Please enter at least one criterion, plus at least\none action. Leave unneeded fields empty or 0.\nSearch criteria           -                            Pitch (such as C4):", u"/Suchen und \xC4ndern/Bitte mindestens ein Kriterium und mindestens eine\nAktion angeben. Nicht ben\xF6tigte Felder leer oder 0 lassen.\nSuchkriterien           -                            Tonh\xF6he (z.B. C4):"),
      /*  1 */ Number(u"Nth note in chord (from top):", u"N-te Note im Akkord (von oben):", 0, 12, 0),
      /*  2 */ Check(u"All rests:", u"Alle Pausen:", false),
      /*  3 */ Check(u"All single notes:", u"Alle einzelnen Noten:", false),
      /*  4 */ Check(u"All chords:", u"Alle Akkorde:", false),
      /*  5 */ Text(u"Notes with these alterations (absolute values, such as 1,2):", u"Noten mit diesen Alterationen (Betr\xE4ge, z.B. 1,2):"),
      /*  6 */ Check(u"Actions                     -                         Hide:", u"Aktionen                     -                         Verstecken:", false),
      /*  7 */ Check(u"Show:", u"Zeigen:", false),
      /*  8 */ Number(u"Resize head (%):", u"Kopfgr\xF6\xDF" u"e \xE4ndern (%):", 0, 200, 0),
      /*  9 */ Number(u"Resize note (%):", u"Notengr\xF6\xDF" u"e \xE4ndern (%):", 0, 200, 0),
      /* 10 */ Number(u"Change notehead to #", u"Notenkopf \xE4ndern in Nr.", 0, 255, 0),
      /* 11 */ Check(u"Erase", u"L\xF6schen", false),
      /* 12 */ Check(u"Keep only (erase others)", u"Nur diese behalten (andere l\xF6schen)", false),
      /* 13 */ Number(u"/Alter Smart Shapes/\nInterchangeable type numbers:\n2=decresc., 3=cresc.\n\n0/1=slur below/above,\n8/9=dashed curve below/above,\n15=unfrozen note-attached slur,\n16=unfrozen note-attached dashed curve.\n\nSearch for type no.", u"/Smart Shapes \xE4ndern/\nAustauschbare Typnummern:\n2=Decresc., 3=Cresc.\n\n0/1=Bogen unten/oben,\n8/9=gestrichelte Kurve unten/oben,\n15=freier notengebundener Bogen,\n16=freie notengebundene gestrichelte Kurve.\n\nSuche nach Typ Nr.", 0, 255, 0),
      /* 14 */ Number(u"Replace with no.", u"Ersetzen durch Nr.", 0, 255, 0),
      /* 15 */ Number(u"And search for no.", u"Und suche nach Nr.", 0, 255, 0),
      /* 16 */ Number(u"Replace with no.", u"Ersetzen durch Nr.", 0, 255, 0),
      /* 17 */ Text(u"Multiply EDU positions of measure-attached shapes by", u"EDU-Positionen taktgebundener Formen multiplizieren mit"),
      /* 18 */ Number(u"/Durations/\n\n\n\n\n\n\nMake durations look like (512=eighth)", u"/Notenwerte/\n\n\n\n\n\n\nNotenwerte aussehen lassen wie (512=Achtel)", 32, 8192, 512),
      /* 19 */ Check(u"Notes", u"Noten", true),
      /* 20 */ Check(u"only beamed notes", u"nur gebalkte Noten", true).Dep(2),
      /* 21 */ Check(u"Rests", u"Pausen", false),
      /* 22 */ Check(u"Create brackets above beam groups", u"Klammern \xFC" u"ber Balkengruppen setzen", false),
      /* 23 */ Number(u"Bracket position: X", u"Position der Klammer: X", -500, 500, 12).Dep(5).Layout(-202),
      /* 24 */ Number(u"Y", u"Y", -500, 500, 100).Dep(5),
      /* 25 */ Number(u"Bracket hook length:", u"L\xE4nge der Klammerhaken:", -500, 500, -20).Dep(5),
  }};

  // Utility 66 Rests (16 fields)
  d[66] = DialogRow{{
      /*  0 */ Check(u"/Split/*Split whole rests in time signatures like 3/2, 6/2, 9/2, ...", u"/Teilen/*Ganze Pausen auftrennen in den Taktarten 3/2, 6/2 usw.", false),
      /*  1 */ Check(u"*Split half rests in time signatures like 3/4, 6/4, 9/4, ...", u"*Halbe Pausen auftrennen in den Taktarten 3/4, 6/4, usw.", false),
      /*  2 */ Check(u"*Split quarter rests in time signatures like 3/8, 6/8, 9/8, ...", u"*Viertelpausen auftrennen in den Taktarten 3/8, 6/8, usw.", false),
      /*  3 */ Check(u"/Simplify/*Minimize rests by expanding the preceding notes", u"/Vereinfachen/*Pausen minimieren (Verl\xE4ngerung vorhergehender Noten)", false),
      /*  4 */ Check(u"Allow ties", u"Halteb\xF6gen erlauben", false).Dep(1),
      /*  5 */ Check(u"Resolve unnecessary ties", u"Unn\xF6tige \xDC" u"berbindungen aufl\xF6sen", false).Dep(1),
      /*  6 */ Check(u"Simplify rhythm", u"Rhythmus vereinfachen", false).Dep(1),
      /*  7 */ Check(u"/Split Notes/*Divide note values in halves by inserting rests", u"/Noten teilen/*Notendauern halbieren durch Einf\xFCgen von Pausen", false),
      /*  8 */ Text(u"But only this duration (4=quarter):", u"Aber nur diese Notendauer (4=Viertel):").Dep(1),
      /*  9 */ Check(u"Leave alone notes which start a tie", u"T\xF6ne belassen, wo Haltebogen beginnt", true).Dep(1),
      /* 10 */ Check(u"end a tie", u"endet", true).Dep(1),
      /* 11 */ Check(u"Leave alone notes before rests in the same measure", u"T\xF6ne vor Pausen im selben Takt unver\xE4ndert lassen", true).Dep(1),
      /* 12 */ Check(u"Reverse order (rest first, then note)", u"Umgekehrte Reihenfolge (Pause zuerst, dann die Note)", false).Dep(1),
      /* 13 */ Check(u"/Shift Rests/*Center whole-measure rests in measure", u"/Pausen verschieben/*Ganztaktige Pausen im Takt zentrieren", false),
      /* 14 */ Check(u"Double whole rests", u"Doppelganze Pausen", true).Dep(1),
      /* 15 */ Check(u"Others", u"Andere Pausen", true).Dep(1),
  }};

  // Utility 67 Playback (28 fields)
  d[67] = DialogRow{{
      /*  0 */ Check(u"/Gliss/*Make glissandi play back?", u"/Gliss/*Glissando-Wiedergabe erzeugen?", false),
      /*  1 */ Number(u"Start after what percentage of duration:", u"Nach wieviel Prozent Notendauer beginnen:", 0, 99, 20).Dep(1),
      /*  2 */ Check(u"Fingered glissandi?", u"Gegriffene Glissandi?", false).Dep(1),
      /*  3 */ Number(u"Notes per octave:", u"Wieviele T\xF6ne pro Oktave?", 1, 12, 12).Dep(103),
      /*  4 */ Number(u"For what bender range:", u"F\xFCr welche Bender Range?", 1, 12, 12).Dep(97),
      /*  5 */ Check(u"Set bender range?", u"Bender Range setzen?", true).Dep(97),
      /*  6 */ Number(u"Resolution: events per quarter note:", u"Events pro Viertelnote?", 1, 90, 20).Dep(97),
      /*  7 */ Check(u"/Hairpins/*Make hairpins play back (as volume changes)?", u"/Gabeln/*Wiedergabe von Gabeln (als Volume-\xC4nderungen)?", false),
      /*  8 */ Number(u"Volume changes per quarter note:", u"Volume-\xC4nderungen pro Viertelnote?", 1, 60, 15).Dep(1).Layout(-3),
      /*  9 */ Check(u"Reset to 64 at end?", u"Am Ende auf 64 zur\xFC" u"cksetzen?", true).Dep(1),
      /* 10 */ Check(u"Set to 64 at the beginning of the piece?", u"Am Anfang des St\xFC" u"ckes auf 64 setzen?", true).Dep(1),
      /* 11 */ Check(u"/Trills etc./*Make trills/tremolos/diddles play back (notes in another layer)?", u"/Triller etc./*Wiedergabe von Trillern/Tremoli?", false),
      /* 12 */ Check(u"Three slashes = unmeasured tremolo?", u"Drei Striche = freies Tremolo?", true).Dep(1),
      /* 13 */ Number(u"Trill/tremolo speed (per quarter note):", u"Wieviele Triller-/Tremolot\xF6ne pro Viertelnote?", 1, 1000, 12).Dep(1),
      /* 14 */ Number(u"Start after what percentage of duration:", u"Nach wieviel Prozent Notendauer beginnen:", 0, 99, 10).Dep(1),
      /* 15 */ Check(u"Start trill with upper note?", u"Triller mit Vorhalt beginnen?", true).Dep(1),
      /* 16 */ Check(u"In chord, trill top note?", u"Akkorde: h\xF6" u"chste Note trillern?", true).Dep(1),
      /* 17 */ Text(u"Force trill interval (semitones):", u"Trillerintervall in Halbt\xF6nen festlegen:").Dep(1),
      /* 18 */ Check(u"/More/Hide added playback notes individually?", u"/Mehr/Hinzugef\xFCgte Playback-Noten verstecken?", true),
      /* 19 */ Number(u"Preferred layer for playback notes (1-4):", u"Bevorzugte Ebene f\xFCr Playback-Noten:", 1, 4, 4),
      /* 20 */ Check(u"Override Human Playback?", u"Human Playback au\xDF" u"er Kraft setzen?", true),
      /* 21 */ Check(u"/Custom/*Change MIDI note number for trills/tremolos?", u"/Spezial/*MIDI-Notennummer von Trillern/Tremoli \xE4ndern", false),
      /* 22 */ Number(u"from", u"von", 0, 127, 60).Dep(1).Layout(-200),
      /* 23 */ Number(u"to", u"in", 0, 127, 72).Dep(1),
      /* 24 */ Check(u"*Shift MIDI note numbers for staccato notes?", u"*Spezial-Notennummern f\xFCr Staccato?", false),
      /* 25 */ Number(u"add:", u"dazuaddieren:", -127, 127, 48).Dep(4),
      /* 26 */ Check(u"*Alter note durations (except when legato)?", u"*Notendauern ver\xE4ndern (au\xDF" u"er bei Legato)?", false),
      /* 27 */ Number(u"percentage:", u"auf wieviel Prozent?", 0, 100, 70).Dep(6),
  }};

  // Utility 68 Incipits (1 field)
  d[68] = DialogRow{{
      /*  0 */ Check(u"This plug-in will calculate each system's width\nin page view individually so that the measures have\nthe same width as in scroll view.\nRespect page limitations and margins?", u"Dieser Plug-in setzt die Breite jeder Zeile so,\nda\xDF die Taktbreiten in Seitenansicht und fortlaufender\nAnsicht identisch sind.\nSeitengr\xF6\xDF" u"e und -r\xE4nder als Grenze ber\xFC" u"cksichtigen?", true),
  }};

  // Utility 69 Pitches (10 fields)
  d[69] = DialogRow{{
      /*  0 */ NoteName(u"This plug-in replaces pitch classes. Example: change G into G#. Pitches are replaced\nin all octaves.\nChange:", u"Dieser Plug-In tauscht die Tonh\xF6hen in allen Oktavlagen aus!\n\xC4ndern:").Layout(-200),
      /*  1 */ NoteName(u"into:", u"in:"),
      /*  2 */ NoteName(u"and:", u"und:").Layout(-200),
      /*  3 */ NoteName(u"into:", u"in:"),
      /*  4 */ NoteName(u"and:", u"und:").Layout(-200),
      /*  5 */ NoteName(u"into:", u"in:"),
      /*  6 */ NoteName(u"and:", u"und:").Layout(-200),
      /*  7 */ NoteName(u"into:", u"in:"),
      /*  8 */ NoteName(u"and:", u"und:").Layout(-200),
      /*  9 */ NoteName(u"into:", u"in:"),
  }};

  // Utility 70 SelExpr (5 fields)
  d[70] = DialogRow{{
      /*  0 */ List(KindExpressionList, u"Please click on a text expression, which will then\nbe assigned to the selected key. To refresh and re-\nsort the list, click 'Go'. Option-clicking\nin the list will select and close the window.\nPlease select an expression:", u"Bitte w\xE4hlen Sie eine Vortragsbezeichnung aus, die dann\nder angegebenen Taste zugewiesen wird. Um die Liste zu \naktualisieren und neu zu sortieren, klicken Sie 'Start'.\nOpt-Click in der Liste w\xE4hlt und schlie\xDFt das Fenster.\nBitte w\xE4hlen Sie eine Bezeichnung aus:"),
      /*  1 */ Check(u"Text fonts only?", u"Nur Textschriftarten?", true),
      /*  2 */ Check(u"Display sorted?", u"Sortiert anzeigen?", true),
      /*  3 */ Check(u"Musical fonts first?", u"Musikschriftarten zuerst?", true),
      /*  4 */ Text(u"Assign to key:?", u"Folgender Taste zuweisen:", u"1"),
  }};

  // Utility 72 Expr (16 fields)
  d[72] = DialogRow{{
      /*  0 */ Check(u"/Main/*Convert measure-attached expressions into per-staff ones?", u"/Konvertieren/*Taktbezogene Vortragsangaben auf das System beziehen?", false),
      /*  1 */ Check(u"Dynamics only?", u"Nur Dynamik?", false).Dep(1),
      /*  2 */ Check(u"Leave them on one staff only?", u"Diese nur bei einem System belassen?", false).Dep(1),
      /*  3 */ Check(u"Make them note-attached?", u"In notenbezogene umwandeln?", false).Dep(1),
      /*  4 */ Check(u"Remove them on staves where the measure is empty?", u"Entfernen von Systemen, wo der Takt leer ist?", false).Dep(104),
      /*  5 */ Check(u"Allow attachment to rests?", u"Auch an Pausen anheften?", true).Dep(104),
      /*  6 */ Check(u"Align with nearest note/rest?", u"Zu nahester Note/Pause r\xFC" u"cken?", false).Dep(104),
      /*  7 */ Distance(u"Horizontal offset:", u"Horizontales Offset:", -1000, 1000, -14).Dep(407),
      /*  8 */ Check(u"/More/Process items above top staff line?", u"/Mehr/Elemente oberhalb des Systems bearbeiten?", true).Dep(1001),
      /*  9 */ Check(u"Process items below top staff line?", u"Elemente unterhalb der obersten Notenlinie bearbeiten?", true).Dep(1001),
      /* 10 */ Check(u"Ignore expressions with enclosures?", u"Vortragsangaben mit Einrahmungen ignorieren?", false).Dep(1001),
      /* 11 */ Text(u"Multiply horizontal positions of measure expressions by:", u"Horiz. Positionen taktbez. Vortragsangaben multiplizieren mit:"),
      /* 12 */ Check(u"/Text blocks/*Convert measure-attached text blocks to text expressions:", u"/Textbl\xF6" u"cke/*Taktbezogene Textbl\xF6" u"cke in Vortragsangaben umwandeln?", false),
      /* 13 */ Check(u"Convert bounded text blocks?", u"Bl\xF6" u"cke mit fester Gr\xF6\xDF" u"e konvertieren?", true).Dep(1),
      /* 14 */ Check(u"Convert unbounded text blocks?", u"Bl\xF6" u"cke mit variabler Gr\xF6\xDF" u"e konvertieren?", true).Dep(1),
      /* 15 */ Check(u"Convert multiline text blocks?", u"Bl\xF6" u"cke mit mehreren Zeilen konvertieren?", false).Dep(1),
  }};

  // Utility 73 Enclosures (4 fields)
  d[73] = DialogRow{{
      /*  0 */ List(KindExpressionList, u"Please select expression(s):", u"Bitte w\xE4hlen Sie aus:"),
      /*  1 */ Check(u"Remove enclosures?", u"Einrahmungen entfernen?", false),
      /*  2 */ Check(u"Get enclosure?", u"Einrahmung lesen?", false),
      /*  3 */ Check(u"Put enclosure?", u"Einrahmung schreiben?", false),
  }};

  // Utility 74 MakeRegions (5 fields)
  d[74] = DialogRow{{
      /*  0 */ Check(u"This plug-in will help dividing your document into\nseveral small parts (such as excersizes) whose measures\nare counted as one so that measure numbers can be\nused to count sections\nStart new section after each final or double barline?", u"Dieser Plug-In hilft, das Dokument in kleine Teile\naufzuteilen, die jeweils als ein Takt gez\xE4hlt werden.\nDadurch kann man Taktzahlen zur Numerierung der Teile\nverwenden (z.B. f\xFCr Et\xFC" u"den)\nNeuen Teil nach jedem doppelten oder End-Taktstrich z\xE4hlen?", true),
      /*  1 */ Check(u"Start new section after each backward repeat?", u"Neuen Teil nach jedem r\xFC" u"ckw\xE4rtigen Wiederholungszeichen z\xE4hlen?", true),
      /*  2 */ Check(u"Start new section after measure selection?", u"Neuen Teil nach den markierten Takten z\xE4hlen?", true),
      /*  3 */ Number(u"Start new section every x measures (0=don't):", u"Neuen Teil alle wieviel Takte (0=nicht):", 0, 1000, 0),
      /*  4 */ Check(u"If so, add double barlines?", u"In dem Fall Doppelstriche einf\xFCgen:", false),
  }};

  // Utility 75 ModifySlurs (21 fields)
  d[75] = DialogRow{{
      /*  0 */ Check(u"/Misc./*Convert measure-attached to note-attached", u"/Tools/*Taktbezogene B\xF6gen in notenbezogene umwandeln", false),
      /*  1 */ Check(u"Allow attachment to rests?", u"Auch an Pausen anheften?", false).Dep(1),
      /*  2 */ Check(u"*Recalculate contour for note-attached slurs", u"*Kontur f\xFCr notenbezogene B\xF6gen neuberechnen", false),
      /*  3 */ Check(u"Leave manually adjusted slur contours alone", u"Manuell ver\xE4nderte Bogenformen so lassen", false).Dep(3),
      /*  4 */ Check(u"Use Engraver slurs", u"Engraver-B\xF6gen verwenden", true).Dep(3),
      /*  5 */ Number(u"Fine-tune calculation of note distances (100=normal)", u"Feineinstellung der Berechnung der Notenabst\xE4nde (100=normal)", 0, 1000, 100).Dep(-497),
      /*  6 */ Number(u"Fine-tune calculated slur heights (100=normal)", u"Feineinstellung der Berechnung der Bogenh\xF6hen (100=normal)", 0, 1000, 100).Dep(-497),
      /*  7 */ Distance(u"*Increase slur height by:", u"*Bogenh\xF6he ver\xE4ndern um:", -1000, 1000, 0).Dep(-3),
      /*  8 */ Check(u"*Reset positioning for note-attached slurs", u"*Positionierung f\xFCr notenbezogene B\xF6gen zur\xFC" u"cksetzen", false),
      /*  9 */ Check(u"/Resolve Collisions/*Resolve collisions with articulations", u"/Kollisionen vermeiden/*Kollisionen mit Artikulationen korrigieren", false),
      /* 10 */ Distance(u"Adjustment type 1 (small: staccato, tenuto, etc.)", u"Verschiebung Typ 1 (klein: Stacc., Tenuto etc.)", 0, 100, 15).Dep(1).Layout(-3),
      /* 11 */ Distance(u"Adjustment type 2 (big: accents etc.)", u"Verschiebung Typ 2 (gro\xDF: Akzente etc.)", 0, 100, 25).Dep(1),
      /* 12 */ Check(u"Ignore manually or plug-in positioned slurs", u"Manuell oder per Plug-In positionierte B\xF6gen ignorieren", true).Dep(1),
      /* 13 */ Check(u"/Articulation Types/Recognize articulation types automatically", u"/Artikulationstypen/Artikulationstypen automatisch erkennen", true).Dep(1010),
      /* 14 */ Text(u"but ignore these:", u"diese ignorieren:").Dep(2014),
      /* 15 */ Text(u"Set these articulations to adj. type 1:", u"Diese Artikulationen sind Typ 1:").Dep(1010).Layout(-200),
      /* 16 */ Text(u"type 2:", u"Typ 2").Dep(1010),
      /* 17 */ Text(u"Move these articulation numbers above the slur tip:", u"Diese Artikulationen \xFC" u"ber den Bogen setzen").Dep(1010),
      /* 18 */ Text(u"Articulations with vertically off-center handles (such as the accent):", u"Artikulationen mit vertikal nicht zentrierten Griffen (z. B. der Akzent):").Dep(1010),
      /* 19 */ Distance(u"Correct off-centered handles by:", u"Korektur bei nichtzentrierten Griffen:", -100, 100, 15).Dep(1010),
      /* 20 */ Check(u"/More/*Convert note-attached slurs to ties", u"/Mehr/*Notenbezogene Legatob\xF6gen in Halteb\xF6gen umwandeln", false),
  }};

  // Utility 76 Project (22 fields)
  d[76] = DialogRow{{
      /*  0 */ Path(u"Most options accept mathematical expressions. Use these variables:\nx = step #, y = original MIDI pitch, a = accumulative parameter\nz = MIDI pitch after interval scaling (see mul/div options below)\nb = random number, 0<=b<1, set new upon expr switching\nrnd(x) will return a random number u where -x<=u<x\nTranspose by (semitones)", u"Die meisten Optionen verstehen mathematische Ausdr\xFC" u"cke. Diese Variablen gibt es:\nx = Schritt Nr., y = urspr\xFCngliche MIDI-Tonh\xF6he, a = kumulativer Parameter\nz = MIDI-Tonh\xF6he nach der Intervallskalierung (siehe Mult./Div.-Optionen unten)\nb = Zufallszahl, 0<=b<1, neu gesetzt beim Wechsel des Ausdrucks\nrnd(x) liefert eine Zufallszahl u mit -x<=u<x\nTransponieren um (Halbt\xF6ne)", u"10*sin(x/10)+a"),
      /*  1 */ Text(u"Alternative expression 1", u"Alternativer Ausdruck 1", u"x mod 36-18"),
      /*  2 */ Text(u"Alternative expression 2", u"Alternativer Ausdruck 2", u"18-x mod 36"),
      /*  3 */ Text(u"Alternative expression 3", u"Alternativer Ausdruck 3", u"RND(18)"),
      /*  4 */ Text(u"Which expression is used (0-3 or expr.)?", u"Welcher Ausdruck gilt (0-3 oder Ausdr.)?", u"0"),
      /*  5 */ Check(u"Use this expression as boolean condition to switch to next alternative", u"Diesen Ausdruck als Bedingung f\xFCr den Wechsel zur n\xE4" u"chsten Alternative verwenden", false),
      /*  6 */ Text(u"Increment x until leap between expressions is smaller than (semitones)?", u"x erh\xF6hen, bis der Sprung zwischen den Ausdr\xFC" u"cken kleiner ist als (Halbt\xF6ne)?", u"7"),
      /*  7 */ Text(u"Multiply intervals by", u"Intervalle multiplizieren mit", u"1"),
      /*  8 */ Text(u"Divide intervals by", u"Intervalle teilen durch", u"1"),
      /*  9 */ Text(u"Max random number added to each pitch (cent)", u"H\xF6" u"chste Zufallszahl, die jeder Tonh\xF6he hinzugef\xFCgt wird (Cent)", u"0"),
      /* 10 */ Text(u"Expression added to 'x' on each step", u"Ausdruck, der bei jedem Schritt zu 'x' addiert wird", u"1"),
      /* 11 */ Text(u"Expression added to 'a' on each step", u"Ausdruck, der bei jedem Schritt zu 'a' addiert wird", u"RND(1)"),
      /* 12 */ Text(u"Absolute limit to 'a'", u"Absolute Grenze f\xFCr 'a'", u"12"),
      /* 13 */ Text(u"Likelihood of a change in direction (0-50%)", u"Wahrscheinlichkeit eines Richtungswechsels (0-50%)", u"50"),
      /* 14 */ Check(u"Use Pitch-Bend", u"Pitch-Bend verwenden", true),
      /* 15 */ Number(u"For what bender range:", u"F\xFCr welchen Pitch-Bend-Bereich:", 1, 12, 12),
      /* 16 */ Check(u"Set bender range?", u"Pitch-Bend-Bereich setzen?", true),
      /* 17 */ Text(u"Note duration (empty=no change)", u"Notendauer (leer=unver\xE4ndert)"),
      /* 18 */ Text(u"Start tuplet likelihood (0-100%)", u"Wahrscheinlichkeit f\xFCr N-tolen-Beginn (0-100%)", u"0"),
      /* 19 */ Text(u"x:y Tuplet x", u"x:y N-tole x", u"5"),
      /* 20 */ Text(u"x:y Tuplet y", u"x:y N-tole y", u"4"),
      /* 21 */ Text(u"Base tuplet member duration (8=eighth note)", u"Grundwert der N-tolen-Noten (8=Achtel)", u"8"),
  }};

  // Utility 77 Midi (4 fields)
  d[77] = DialogRow{{
      /*  0 */ Check(u"Show pitch bend values in score", u"Pitch-Bend-Werte in der Partitur zeigen", false),
      /*  1 */ Number(u"Only those whose absolute value is at least", u"Nur solche mit einem Betrag von mindestens", 0, 8191, 0),
      /*  2 */ Number(u"Pitch: modulo (0=don't)", u"Tonh\xF6he: modulo (0=nicht)", 0, 8191, 0),
      /*  3 */ Check(u"Kill out-of-measure continuous data", u"Kontinuierliche Daten au\xDF" u"erhalb der Takte l\xF6schen", false),
  }};

  // Utility 78 DistNotes (8 fields)
  d[78] = DialogRow{{
      /*  0 */ StaffName(u"Instrument", u"Instrument").Grid(20),
      /*  1 */ Check(u"use", u"verw.", true).Grid(8),
      /*  2 */ Number(u"oct.", u"Okt.", -5, 5, 0).Grid(8),
      /*  3 */ NoteName(u"maximum range", u"Maximalumfang", u"C4").Grid(8),
      /*  4 */ NoteName(u"", u"", u"C6").Grid(8),
      /*  5 */ Number(u"perc.", u"Proz.", 0, 100, 50).Grid(8),
      /*  6 */ Check(u"long?", u"lang?", true).Grid(8),
      /*  7 */ Check(u"Pmod?", u"Pmod?", false).Grid(8),
  }};

  // Utility 79 Tuplets (2 fields)
  d[79] = DialogRow{{
      /*  0 */ Check(u"Merge tuplets?", u"X-Tolen vereinigen?", true),
      /*  1 */ Check(u"Separate beamed tuplets?", u"Gebalkte X-Tolen trennen?", true),
  }};

  // Utility 81 SplitPoint (17 fields)
  d[81] = DialogRow{{
      /*  0 */ NoteName(u"/Main/Lowest note for top staff (C4=middle C):", u"/Hauptoptionen/Tiefste Note f\xFCr oberes System  (C4=c'):", u"G3"),
      /*  1 */ NoteName(u"Highest note for bottom staff:", u"H\xF6" u"chste Note f\xFCr unteres System:", u"A4"),
      /*  2 */ Number(u"Desired minimum number of notes in bottom staff", u"Gew\xFCnschte Mindestzahl T\xF6ne im unteren System", 0, 12, 0),
      /*  3 */ Check(u"Resolve unnecessary ties", u"Unn\xF6tige \xDC" u"berbindungen aufl\xF6sen", true),
      /*  4 */ Check(u"Merge notes from V2 where appropriate", u"Stimme 2 mit Stimme 1 verschmelzen wo m\xF6glich", true),
      /*  5 */ Check(u"Expand V1 note values by moving accomp. into V2", u"V1 verl\xE4ngern, indem Begleitung nacht V2 verschoben wird", false),
      /*  6 */ Check(u"Use Finale's logic to reduce entries", u"Rhythmus vereinfachen", false),
      /*  7 */ Number(u"/Intervals/Max. simultaneous interval in upper staff (8=octave)", u"/Intervalle/Gr\xF6\xDF" u"tes gegriffenes Intervall im oberen System (8=Oktave)", 1, 40, 8),
      /*  8 */ Number(u"Max. simultaneous interval in lower staff", u"Gr\xF6\xDF" u"tes gegriffenes Intervall im unteren System", 1, 40, 8),
      /*  9 */ Number(u"Max. leap in upper staff", u"Gr\xF6\xDF" u"ter Sprung im oberen System", 1, 40, 8).Layout(-200),
      /* 10 */ Number(u"in lower staff", u"im unteren System", 1, 40, 8),
      /* 11 */ Check(u"Minimimize simultaneous intervals per staff", u"Gegriffene Intervalle in jedem System minimieren", true),
      /* 12 */ Check(u"/Note durations/Shorten notes to make space for new ones", u"/Notendauern/Noten verk\xFCrzen, um Platz zu schaffen", true),
      /* 13 */ Check(u"Allow shortening of topmost notes too", u"Auch die obersten T\xF6ne verk\xFCrzen", false).Dep(1),
      /* 14 */ Check(u"Expand note values to minimize rests", u"Noten verl\xE4ngern, um Pausen zu minimieren", true),
      /* 15 */ Check(u"Moved notes replacing rests may become longer", u"Verschobene Noten, die Pausen ersetzen, d\xFCrfen l\xE4nger werden", false),
      /* 16 */ Check(u"Moved notes added to chords may become longer", u"Verschobene Noten, die Akkorden hinzugef\xFCgt werden, d\xFCrfen l\xE4nger werden", true),
  }};

  // Utility 82 Transpose (4 fields)
  d[82] = DialogRow{{
      /*  0 */ Text(u"/Transpose/Transpose notes by (ex. -maj3,+dia3,+4,-aug5,+min7)", u"/Transp./Noten transponieren um (z.B. -maj3,+dia3,+4,-aug5,+min7)").NumberWidth(),
      /*  1 */ Number(u"Plus Octaves", u"Plus Oktaven", -12, 12, 0),
      /*  2 */ Check(u"Preserve Original Notes", u"Urspr\xFCngliche Tonh\xF6hen erhalten", false),
      /*  3 */ Check(u"Fix Quartertones", u"Viertelt\xF6ne korrigieren", false),
  }};

  // Utility 84 ExplLayers (15 fields)
  d[84] = DialogRow{{
      /*  0 */ Number(u"/Main Options/Notes are exploded to existing staves below the source staff.\nRanges are only used when there are fewer pitches than voices.\nLayers per destination staff", u"/Haupteinstellungen/Verteilung auf existierende Systeme unterhalb des Quellsystems.\nTonumf\xE4nge werden nur bei weniger Tonh\xF6hen als Stimmen benutzt.\nEbenen pro Zielsystem", 1, 4, 2),
      /*  1 */ Number(u"Destination voices", u"Zielstimmen", 2, 40, 2),
      /*  2 */ Check(u"Overwrite source", u"Quelle \xFC" u"berschreiben", true),
      /*  3 */ Text(u"Configuration", u"Besetzung", u"SATB"),
      /*  4 */ Number(u"Which voice receives extra notes", u"Welche Stimme erh\xE4lt \xFC" u"berz\xE4hlige Tonh\xF6hen", 1, 40, 1),
      /*  5 */ Check(u"Join rests of multiple layers", u"Pausen mehrerer Ebenen vereinigen", true),
      /*  6 */ Number(u"Single notes put into how many voices", u"Einzelt\xF6ne in wieviele Stimmen \xFC" u"bertragen", 1, 40, 2),
      /*  7 */ NoteName(u"/Ranges/SOPRANO - min pitch", u"/Tonumfang/SOPRAN - min. Tonh\xF6he", u"C4").Layout(-200),
      /*  8 */ NoteName(u"max", u"max.", u"C6"),
      /*  9 */ NoteName(u"ALTO - min pitch", u"ALT - min. Tonh\xF6he", u"F3").Layout(-200),
      /* 10 */ NoteName(u"max", u"max.", u"G5"),
      /* 11 */ NoteName(u"TENOR - min pitch", u"TENOR - min. Tonh\xF6he", u"C3").Layout(-200),
      /* 12 */ NoteName(u"max", u"max.", u"A4"),
      /* 13 */ NoteName(u"BASS - min pitch", u"BASS - min. Tonh\xF6he", u"C2").Layout(-200),
      /* 14 */ NoteName(u"max", u"max.", u"D4"),
  }};

  // Utility 85 CrossStaff (11 fields)
  d[85] = DialogRow{{
      /*  0 */ Number(u"You can also invoke this tool using the hotkeys Alt-Up/Down,\nwith the last used dialog settings in effect. Please note that it\ncan only move complete entries (notes/chords) to an adjacent\nstaff. If you would like to split chords, please use Finale's\nNote Mover Tool instead.\nVertical Beam Adjustment", u"Dieses Werkzeug l\xE4sst sich auch mit den Tasten Alt-Auf/Ab aufrufen,\nmit den zuletzt benutzten Dialogeinstellungen. Bitte beachten: Es\nkann nur ganze Eintr\xE4ge (Noten/Akkorde) in eine benachbarte\nNotenzeile verschieben. Zum Aufteilen von Akkorden bitte Finales\nNoten-Verschieben-Werkzeug benutzen.\nVertikale Balkenverschiebung", -1000, 1000, 0),
      /*  1 */ Check(u"Fill empty destination measures with invisible whole rests", u"Leere Zieltakte mit unsichtbaren ganzen Pausen f\xFCllen", true),
      /*  2 */ Check(u"Remove existing cross-staff data", u"Bestehende System\xFC" u"berquerungen entfernen", true),
      /*  3 */ Check(u"Single Notes", u"Einzelt\xF6ne :", true).Layout(-300),
      /*  4 */ Check(u"Octaves", u"Oktaven", true),
      /*  5 */ Check(u"Chords", u"Akkorde", true),
      /*  6 */ Number(u"Apply to one entry out of", u"Bewege einen Eintrag von", 1, 100, 1),
      /*  7 */ Number(u"Start with which entry number of selection", u"Anfangen bei Eintrag Nr. ", 1, 100, 1),
      /*  8 */ NoteName(u"Split Point", u"Split Point", u"A3"),
      /*  9 */ RadioRow(u"Pitches:[All,Below,Above]", u"Tonh\xF6hen:[alle,tiefere,h\xF6here]", 0),
      /* 10 */ RadioRow(u"Cross Notes To Which Staff:[Previous,Next]", u"In welches System:[vorheriges,n\xE4" u"chstes]", 1),
  }};

  // Utility 86 SlurUsage (5 fields)
  d[86] = DialogRow{{
      /*  0 */ Check(u"/Tie Emulation/Define the usage of slurs here.\n\n\nUse slurs instead of ties at repeat signs", u"/Definitionen/Bestimmen Sie hier die Verwendung von B\xF6gen.\n\n\nIntell. B\xF6gen statt Halteb\xF6gen bei Wdh.-Zchn. verwenden?", true),
      /*  1 */ Distance(u"Length of slur pointing to the left", u"L\xE4nge des Bogens nach links", 1, 400, 40).Dep(1).Layout(-4),
      /*  2 */ Distance(u"Vertical position of slur pointing to the left", u"Vertikale Position des Bogens nach links", -300, 300, -11).Dep(1),
      /*  3 */ Distance(u"Length of slur pointing to the right", u"L\xE4nge des Bogens nach rechts", 1, 400, 60).Dep(1),
      /*  4 */ Distance(u"Vertical position of slur pointing to the right", u"Vertikale Position des Bogens nach rechts", -300, 300, -11).Dep(1),
  }};

  // Utility 87 PitchNames (29 fields)
  d[87] = DialogRow{{
      /*  0 */ Check(u"/Naming/This plug-in adds pitch names to the score, either as Text Expressions\nor Lyrics. For Solfege, go to the Solfege tab sheet to edit the syllables.\nInclude octave speci" u"fication?", u"/Benennung/Dieser Plug-In f\xFCgt der Partitur Notennamen hinzu. Falls Sie\nSolmisation verwenden, geben Sie bitte die zu entsprechenden\nSilben auf dem Registerblatt Solmisation ein!\nMit Oktavangabe?", false),
      /*  1 */ Check(u"Specify octaves using numbers?", u"Oktaven mit Zahlen angeben?", false).Dep(106),
      /*  2 */ Check(u"Octave speci" u"fication precedes pitch name in low octaves?", u"Oktavangabe steht vor dem Notennamen in den unteren Oktaven?", true).Dep(106),
      /*  3 */ Number(u"Octave shift:", u"Oktavenverschiebung:", -15, 15, 0).Dep(1).Layout(-200),
      /*  4 */ Text(u"Octaves start with", u"Oktavenbeginn bei", u"C").Dep(1).NumberWidth(),
      /*  5 */ RadioRow(u"Naming:[English,German,Solfege]", u"Benennung:[Englisch,Deutsch,Solmisation]", 0),
      /*  6 */ RadioRow(u"Add as:[Expressions,Lyrics]", u"Hinzuf\xFCgen als:[Vortragsangaben,Liedtext]", 0),
      /*  7 */ Text(u"/Font, Position/Font", u"/Schriftart, Position/Schriftart", u"Times New Roman").Layout(-200),
      /*  8 */ Number(u"Font size", u"Schriftgr\xF6\xDF" u"e", 1, 100, 12),
      /*  9 */ Distance(u"Position from top staff line (layer 1)", u"Position von der obersten Notenlinie aus (Ebene 1)", -1000, 1000, -200).Dep(-1007),
      /* 10 */ Distance(u"(layer 2)", u"(Ebene 2)", -1000, 1000, -240).Dep(-1007),
      /* 11 */ Distance(u"(layer 3)", u"(Ebene 3)", -1000, 1000, -280).Dep(-1007),
      /* 12 */ Distance(u"(layer 4)", u"(Ebene 4)", -1000, 1000, -320).Dep(-1007),
      /* 13 */ Distance(u"Horizontal offset", u"Horizontale Position", -1000, 1000, 0),
      /* 14 */ Distance(u"Vertical distance between pitch names in chords", u"Vertikaler Abstand zwischen Notennamen in Akkorden", -1000, 1000, 45),
      /* 15 */ Text(u"/Solfege/C = ", u"/Solfege/C = ", u"-,Do,Di").Layout(-200),
      /* 16 */ Text(u"D = ", u"D = ", u"Ru,Re,Ri"),
      /* 17 */ Text(u"E = ", u"E = ", u"Mu,Mi,-").Layout(-200),
      /* 18 */ Text(u"F = ", u"F = ", u"-,Fa,Fi"),
      /* 19 */ Text(u"G = ", u"G = ", u"Su,So,Si").Layout(-200),
      /* 20 */ Text(u"A = ", u"A = ", u"Lu,La,Li"),
      /* 21 */ Text(u"B = ", u"H = ", u"Tu,Ti,-"),
      /* 22 */ Text(u"For English, b = ", u"F\xFCr Englisch, b = ", u"b").NumberWidth().Layout(-400),
      /* 23 */ Text(u"# = ", u"# = ", u"#").NumberWidth(),
      /* 24 */ Text(u"bb = ", u"bb = ", u"bb").NumberWidth(),
      /* 25 */ Text(u"x = ", u"x = ", u"x").NumberWidth(),
      /* 26 */ Check(u"/Key/SOLFEGE ONLY - Use a different key?", u"/Tonart/Eine andere Tonart verwenden?", false).Dep(1006),
      /* 27 */ Number(u"Amount of fifths to shift by (1=add a #, -1=add a flat)", u"Verschieben um wieviel Quinten (1=ein # mehr, -1=ein b mehr)", -11, 11, 0).Dep(1),
      /* 28 */ RadioRow(u"[Minor,Major]", u"[Moll,Dur]", 1).Dep(1),
  }};

  // Utility 88 Assignments (3 fields)
  d[88] = DialogRow{{
      /*  0 */ Number(u"/Assignments/Copy syllable assignments from verse:", u"/Silben/Silbenzuordnung kopieren von Strophe:", 1, 100, 1),
      /*  1 */ Number(u"destination - verse:", u"Ziel - von Strophe:", 0, 100, 2).Layout(-200),
      /*  2 */ Number(u"to verse:", u"bis Strophe:", 0, 100, 4),
  }};
  // Rows are assigned up to index 88, and row 89 leaves as the braces above made it. When the
  // function runs at compile time, an index beyond kDialogUtilities is reported by the compiler,
  // because an access outside the array isn't allowed in a constant expression. The constant has
  // to be at least 90 for the row past the last utility to exist.
  return d;
}

}  // namespace

// `constinit` makes the compiler reject the table if any part of it can't be computed at compile
// time; `constexpr` on the function alone would only permit that. The table is thus complete
// before any dynamic initialization starts, and static objects in other source files may read it
// whatever order they are constructed in. The price is that captions and default texts have to be
// literals or other constant addresses. As it is const, user settings must be kept elsewhere.
constinit const std::array<DialogRow, kDialogUtilities> Dialog = BuildDialog();

// Counts the leading used slots of a row, since no row stores its own length. The scan stops at
// the first empty slot, so the used fields must be contiguous: an empty slot in the middle would
// hide all fields after it. For utility 0 it passes slots 0 to 3, finds slot 4 empty and returns
// 4. It walks the row at each call, so keep the result when it is needed in a loop.
int DialogFieldCount(int utility) {
  // Has to come before the table is indexed: std::array does no bounds check in operator[], and a
  // negative int would turn into a huge unsigned index. An unknown number is answered like a
  // utility without fields, so a caller can't tell the two apart. Number 89 passes this test and
  // gets 0 from its empty row.
  if (utility < 0 || utility >= kDialogUtilities) return 0;
  // Serves both as the number of fields seen so far and as the index of the slot to look at next.
  // The loop compares it with kDialogFields before it reads the slot, and that order matters: in a
  // row that is full to the last slot there is no empty one to stop at, and the comparison alone
  // keeps the read inside the array.
  int count = 0;
  while (count < kDialogFields && !Dialog[utility][count].IsEmptySlot()) ++count;
  // Lies between 0 and kDialogFields, both included, so valid field numbers run from 0 to one less
  // than the result. For utility 15 the result is 30 and the last field is 29; for utility 11,
  // which has no row of its own, it is 0 and a loop over the fields doesn't run.
  return count;
}

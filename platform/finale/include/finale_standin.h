// Control interface of the Finale stand-in: what tests, the host program and
// the score loader use to build documents, drive Finale and read what the
// plug-in did. Product code never includes this header. The rules are written
// in platform/finale/README.md.
#pragma once

#include <finale_plugin.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace finale_standin {

// Closes every document and frame, empties every log and queue, forgets the
// plug-in (without calling it), and publishes every FX_ function again under
// Finale's name in the main module's export table.
void Reset();

// ---- Documents --------------------------------------------------------------------
using DocumentId = int;
// Opens a new empty document (no measures, no staves) named `name` and makes it
// current. The main window's title becomes "Finale - [name]".
DocumentId NewDocument(const std::u16string& name);
void CloseDocument(DocumentId doc);
std::vector<DocumentId> Documents();       // in opening order
std::optional<DocumentId> CurrentDocument();
void SetCurrentDocument(DocumentId doc);
std::u16string DocumentName(DocumentId doc);
// FX_OpenDocument hands the path to this opener, which builds the document
// (NewDocument and the calls below) and answers whether it could. Without an
// opener every FX_OpenDocument fails.
void SetDocumentOpener(std::function<bool(const std::u16string& path)> opener);
std::vector<std::u16string> OpenDocumentRequests();  // paths FX_OpenDocument was asked for

// Everything below acts on the current document and throws std::logic_error
// when there is none.

// ---- Measures ---------------------------------------------------------------------
// A measure is its 'SOMS' record (cmper = measure number 1..n) plus its key.
struct MeasureSpec {
  int16_t beats = 4;
  int16_t beatDuration = kEduPerQuarter;  // EDU of one beat
  uint16_t keySig = 0;                    // key signature word (low byte signed fifths, high byte mode)
  int16_t width = 240;                    // EVPU
};
int16_t AddMeasure(const MeasureSpec& spec = {});  // returns the new measure's number
// Adds measures after the last in one go (counting the measures once, so that
// a long document opens in time linear in its measures); throws when they
// would pass measure 32767.
void AppendMeasures(const std::vector<MeasureSpec>& specs);
void SetMeasure(int16_t measure, const MeasureSpec& spec);
MeasureSpec GetMeasure(int16_t measure);
int16_t MeasureCount();
// An independent time signature of one staff in one measure (FX_GetMeasureDuration with that staff).
void SetStaffTimeSignature(int16_t staff, int16_t measure, int16_t beats, int16_t beatDuration);
struct StaffTimeSignature {
  int16_t staff;
  int16_t measure;
  int16_t beats;
  int16_t beatDuration;
};
std::vector<StaffTimeSignature> StaffTimeSignatures();  // in (staff, measure) order

// ---- Staves and staff lists ------------------------------------------------------------
// A staff is its 'SOIS' record (cmper = staff number); its names live in text
// blocks ('SOTX') with raw texts ('txbl').
struct StaffSpec {
  std::u16string fullName;
  std::u16string abbreviation;
  int16_t clef = 0;              // clef index: 0 treble, 1 alto, 2 tenor, 3 bass, 4 percussion
  uint16_t transposition = 0;    // staff transposition word
  uint16_t notationStyle = 0;    // notation-style flags ('SOIS' byte 22): kStaffPercussionStyle
};
// Adds a staff (next free number) and appends it to the global staff list 0.
int16_t AddStaff(const StaffSpec& spec = {});
void SetStaff(int16_t staff, const StaffSpec& spec);
StaffSpec GetStaff(int16_t staff);
std::vector<int16_t> Staves();  // every staff number, ascending
// A staff list is the 'SOIu' records of cmper `list` at incis 0, 1, 2 ...
void SetStaffList(uint16_t list, const std::vector<int16_t>& staves);
std::vector<int16_t> GetStaffList(uint16_t list);

// ---- Music --------------------------------------------------------------------------------
// The entries of one cell (staff, measure, layer 0..3), in frame order. Storing
// keeps positive entry numbers (later new entries are numbered above them),
// numbers the entries whose number is 0 and the notes whose ID is 0, keeps
// each entry's notes lowest first, keeps the 'eteE' links and computes the
// positions (see README). Returns the entries as stored.
std::vector<EXENTRY> SetCell(int16_t staff, int16_t measure, int16_t layer, const std::vector<EXENTRY>& entries);
std::vector<EXENTRY> GetCell(int16_t staff, int16_t measure, int16_t layer);
// The cell that holds an entry, if any.
struct CellAddress {
  int16_t staff;
  int16_t measure;
  int16_t layer;
};
std::optional<CellAddress> FindEntry(int32_t entryNumber);
// What the current document remembers of the music Finale's pastes copied
// (README, "Entries and frames"): the entry whose music an entry is (the
// entry itself where it is no paste's copy); which shape a smart shape
// record is (0 where there is none: a shape and those pasted from it share
// one); and the copies of the music of `origin` that a cell holds and that
// stand for the shape `identity`, the one pasted last first: those an end of
// the shape on an entry of that music may follow where its entry leaves.
int32_t MusicOf(int32_t entryNumber);
uint32_t ShapeIdentity(int number);
std::vector<int32_t> EntriesCarrying(int32_t origin, uint32_t identity);
// The bytes the document's entries take as the store keeps them: every
// cell's entries packed (each entry without its unused note slots).
size_t PackedEntryBytes();
// Builders for one entry: a note or chord, and a rest.
EXNOTE MakeNote(int16_t displacement, int16_t alteration = 0, uint32_t flags = 0);
EXENTRY MakeEntry(int16_t duration, const std::vector<EXNOTE>& notes, uint32_t extraFlags = 0);
EXENTRY MakeRest(int16_t duration, uint32_t extraFlags = 0);

// ---- Raw records ---------------------------------------------------------------------------
// Records as stored (the current layout of multi-layout tags). Keys are
// normalised to the tag's key shape (see finale/fx_types.h).
struct Record {
  EXTAG tag;
  EDataID key;
  std::vector<uint8_t> bytes;
};
void PutRecord(EXTAG tag, const EDataID& key, std::vector<uint8_t> bytes);
std::optional<std::vector<uint8_t>> GetRecord(EXTAG tag, const EDataID& key);
bool DeleteRecord(EXTAG tag, const EDataID& key);  // removes exactly that record; no gap closing
// Every record of the document in (tag, key) order; 'eteE' records included.
std::vector<Record> AllRecords();
// Key helpers.
EDataID OtherKey(uint16_t cmper, int16_t inci = 0);
EDataID DetailKey(uint16_t cmper1, uint16_t cmper2, int16_t inci = 0);
EDataID EntryDetailKey(int32_t entryNumber, int16_t inci = 0);
EDataID GlobalKey(uint16_t item);
EDataID EntryKey(int32_t entryNumber);
EDataID StaffSpecAtKey(int16_t staff, int16_t measure, int32_t position);

// ---- Selection and view ----------------------------------------------------------------------
// No selection = start measure 0 (the default).
void SetSelection(const EREGION& region);
void ClearSelection();
EREGION Selection();
// Every measure and every slot of the staff list shown (the global list
// unless a staff set is shown).
EREGION DocumentRegion();
// What the document window shows: a staff set (a staff list; 0 = all
// staves, the default), which becomes the document region's staff list, and
// a linked part (FX_GetCurrentPartID; 0 = the score, the default).
void SetShownStaffList(int16_t list);
void SetCurrentPartID(int16_t part);
void SetShowLayer(int16_t layer, bool shown);  // all four shown by default
void SetPageView(bool pageView, int16_t currentPage = 1);
// Entry metrics (FX_GetEntryMetrics, FX_GetEntryMetrics2014; the rule is in
// the README): the scale they report and apply to the entry boxes (1/10000,
// default 10000), and staves whose metrics fail, as for a staff hidden in
// page view.
void SetMetricsScale(int32_t scale);
// The flag word FX_GetEntryMetrics reports at byte 10 of every entry's
// metrics (default 0).
void SetEntryMetricsFlags(uint32_t flags);
void SetStaffHiddenInPageView(int16_t staff, bool hidden);
// Fonts of the document: a fixed table by number (see README); names FX_FontNameToNum_UTF16 does not know are added.
std::vector<std::u16string> FontTable();
void SetFontTable(std::vector<std::u16string> fonts);

// ---- Edit journal -------------------------------------------------------------------------------
struct EditBlock {
  std::u16string title;
  int depth;  // 0 = outermost (an undo step)
};
const std::vector<EditBlock>& CompletedEditBlocks();  // every block closed, in closing order
int OpenEditDepth();
// The undo steps of the current document, oldest first, and how many of them
// are done (the rest are undone and can be redone). A block that changed
// nothing, and Finale's own edits that changed nothing, leave no step.
std::vector<std::u16string> UndoSteps();
size_t DoneUndoSteps();
// The bytes undo step `step` (0 = the oldest) keeps: the pieces it left
// changed, as they were (or, once undone, as they are after it), with their
// keys. Throws std::logic_error for a step that does not exist.
size_t UndoStepBytes(size_t step);
bool Undo();  // what Ctrl+Z in the main window does; false when nothing to undo
bool Redo();  // Ctrl+Y

// ---- Mass edit and progress --------------------------------------------------------------------
// When false, FX_StartMassEdit returns null (no progress bar).
void SetProgressBarAvailable(bool available);
// The k-th call (1-based, counted from FX_StartMassEdit) of FX_MassEditProgress
// answers 0 (the user cancelled), and every later call of that mass edit too.
// 0 = never cancel.
void CancelMassEditAtProgressCall(int k);
struct MassEdit {
  int32_t steps;            // the total announced
  int32_t progress;         // sum of the increments reported
  int progressCalls;
  bool ended;
  bool endedCancelled;      // the flag FX_EndMassEdit passed
  bool userCancelled;       // a progress call answered 0
};
const std::vector<MassEdit>& MassEdits();

// ---- Alerts -----------------------------------------------------------------------------------------
struct Alert {
  HWND owner;
  uint32_t flags;
  std::u16string text;
  bool utf16;   // came through FX_AlertMessage_UTF16
  int16_t answer;
};
// Answers for the next alerts, in order; an alert without a queued answer gets
// its first button (OK or Yes).
void QueueAlertAnswer(int answer);
const std::vector<Alert>& Alerts();

// ---- Requests recorded ------------------------------------------------------------------------------
struct RedrawRequest {
  bool hasRegion;
  EREGION region;
};
const std::vector<RedrawRequest>& RedrawRequests();
struct ScrollRequest {
  int16_t measure;
  int16_t staff;
};
const std::vector<ScrollRequest>& ScrollRequests();
// Every FX_Playback call: the measures Finale was asked to play.
struct PlaybackRequest {
  int16_t firstMeasure;
  int16_t lastMeasure;
  int16_t flags;
  uint16_t staffList;
};
const std::vector<PlaybackRequest>& PlaybackRequests();
struct LayoutRequest {
  int16_t page;
  int16_t argument;
};
const std::vector<LayoutRequest>& LayoutRequests();
// The k-th FX_LoadTGF call from now on (1 = the next one) answers null, as
// for a frame Finale cannot load; the calls before and after it load as
// usual. 0 = none (the default; Reset restores it).
void FailFrameLoadAtCall(int k);
// Every FX_ReduceEntries call: the frame's staff, measure and layer and its
// entry count before and after.
struct ReducedFrame {
  int16_t staff;
  int16_t measure;
  int16_t layer;
  int entriesBefore;
  int entriesAfter;
};
const std::vector<ReducedFrame>& ReducedFrames();
// Every FX_RebarRegion call: the region and the four options. The music is
// not changed (the stand-in's callers cut it at the barlines themselves).
struct RebarCall {
  EREGION region;
  int32_t option1;
  int16_t option2, option3, option4;
};
const std::vector<RebarCall>& RebarCalls();

// ---- Layout -------------------------------------------------------------------------------------------
// FX_UpdateLayout lays the measures out into systems ('SOSS') and pages
// ('SOPS') on this geometry (see README). Reset restores the defaults.
struct LayoutGeometry {
  int32_t systemWidth = 1200;   // EVPU a system holds
  int16_t systemsPerPage = 4;
};
void SetLayoutGeometry(const LayoutGeometry& geometry);
// A Finale whose layout stays stale: FX_UpdateLayout is then only recorded
// and systems and pages stay as they are (false after Reset).
void KeepLayoutStale(bool stale);
// How many times FX_UpdateLayout laid the document out since the last Reset.
int LayoutUpdateCount();
const std::vector<int32_t>& ExecutedMenuItems();  // FX_ExecuteMenuItem commands
// WM_COMMAND ids the main window received that are not plug-in items.
const std::vector<UINT>& MainWindowCommands();
// Keys delivered to the main window that Finale does not react to (virtual key
// codes, Ctrl held reported as 0x10000 | vk).
const std::vector<uint32_t>& MainWindowKeys();

// ---- Finale's own windows and what typed keys do -------------------------------------
// The rules are in README.md ("Typed keys"). Finale's windows are top-level
// windows owned by the main window; the one shown last is in front and has the
// focus; closing it gives focus and foreground back to the main window.

// Whether closing a document would ask to save it: it was imported through
// the import dialog, an undoable edit step was completed on it, or a test said so.
bool HasUnsavedChanges(DocumentId doc);
void SetUnsavedChanges(DocumentId doc, bool unsaved);
struct ClosedDocument {
  std::u16string name;
  bool saved;  // closed with "save" answered to the save question
};
// Documents closed with Ctrl+W, in closing order.
const std::vector<ClosedDocument>& ClosedDocuments();

// Jobs printed from the print dialog (Ctrl+P): pages 0 = all, 1 = left, 2 = right.
struct PrintJob {
  std::u16string document;
  int pages;
  bool twoUp;
};
const std::vector<PrintJob>& PrintJobs();

// What Finale did with the keys that edit the selected music, one line each:
// "Finale cleared measures 1-2, staff 2." (Backspace: every layer of the
// selected measures and staves emptied), "Finale copied measures 1-2, staff
// 1." (Ctrl+C: every layer with voice 2, the entries' detail records, such as
// tuplets, and the staves' own measure expressions), "Finale pasted into
// measures 1-2, staff 2." (Ctrl+V: the copy over the selected measures from
// the selection's first staff and measure, entries numbered anew with their
// details following, and copies of the copied measure expressions appended).
const std::vector<std::string>& MusicEdits();

// Files saved from the save-as-audio dialog (F10 menu walk "File > Export > Audio").
struct AudioFile {
  std::u16string document;
  std::u16string fileName;  // as typed
  bool replaced;            // an earlier file of that name was replaced
};
const std::vector<AudioFile>& AudioFiles();

// F10 menu walks Finale did not recognise: the keys typed after F10, the key
// that ended the walk last.
const std::vector<std::vector<uint8_t>>& MenuWalks();

// Puts a window of Finale's with this title in front, with the focus (a
// warning, a message, ...). Its keys are logged; Enter or Escape closes it.
HWND ShowHostWindow(const std::u16string& title);
// Closes a window of Finale's (nothing when it is already gone).
void CloseHostWindow(HWND window);
// Keys a window of Finale's received and did not act on (virtual key codes,
// Ctrl held reported as 0x10000 | vk, Alt held as 0x20000 | vk); kept after it
// closed. Throws std::logic_error for a window that never was Finale's.
std::vector<uint32_t> HostWindowKeys(HWND window);
// Finale's windows that are open, oldest first.
std::vector<HWND> HostWindows();

// ---- Functions published ------------------------------------------------------------------------------
// Hides a function from the plug-in (GetProcAddress answers null) / restores all.
void WithdrawFunction(const char* name);
void RestoreFunctions();
// The names published, for the README and tests.
std::vector<std::string> PublishedFunctionNames();

// ---- Finale's main window ----------------------------------------------------------------------------
enum class Language { English, German, Italian, French };
// Sets the menu language (rebuilds the menu bar; default English).
void SetLanguage(Language language);
// Finale's main window, created on first use with its menu bar:
// File, Edit, View, Document, Utilities, Plug-ins, Window, Help (localised).
HWND MainWindow();
HMENU PluginsMenu();

// ---- The plug-in host ----------------------------------------------------------------------------------
// The library's entry point for the operating system, `DllEntryPoint`: called
// with the library's module and DLL_PROCESS_ATTACH at load, DLL_PROCESS_DETACH
// at unload.
using PDllEntryPoint = int32_t (*)(HINSTANCE instance, uint32_t reason, void* reserved);
struct PluginExports {
  PFinaleExtensionVersion version = nullptr;
  PFinaleExtensionInit init = nullptr;
  PFinaleExtensionEnumerate enumerate = nullptr;  // optional
  PFinaleExtensionEnumerate_UTF16 enumerateUtf16 = nullptr;
  PFinaleExtensionGetMenuStatus getMenuStatus = nullptr;  // optional
  PFinaleExtensionInvoke invoke = nullptr;
  PFinaleExtensionTerminate terminate = nullptr;
  PDllEntryPoint entryPoint = nullptr;  // optional: the library's entry point for the operating system
};
// Loads the plug-in library with dlopen and resolves the seven exports and the
// entry point; throws std::runtime_error naming what failed. Then does what
// LoadPlugin does.
void LoadPluginLibrary(const std::string& path);
// Uses code linked into the caller instead. The plug-in gets a module of its
// own (file name `modulePath`), and its entry point, when it has one, is
// called with that module and DLL_PROCESS_ATTACH, as the operating system
// does at load; StopPlugin calls it with DLL_PROCESS_DETACH before the unload.
constexpr char16_t kLinkedPluginPath[] = u"C:\\Program Files\\Finale\\Plug-ins\\Quodeck.fxt";
void LoadPlugin(const PluginExports& exports, std::u16string modulePath = kLinkedPluginPath);
// The module the stand-in gave the loaded plug-in; null when none is loaded.
HMODULE PluginModule();
constexpr uint32_t kDefaultHostVersion = 0x19000000;
// Calls FinaleExtensionVersion(hostVersion), FinaleExtensionInit(main window)
// and FinaleExtensionEnumerate_UTF16(0, 1, ...) until it answers 0, adding each
// item's text to the Plug-ins menu under a command id of the host's own.
void StartPlugin(uint32_t hostVersion = kDefaultHostVersion);
// Calls FinaleExtensionTerminate, takes the plug-in's items out of the menus
// (wherever they are now) and unloads the library.
void StopPlugin();
bool PluginRunning();
struct PluginItem {
  int16_t index;
  std::u16string text;
  UINT commandId;
};
const std::vector<PluginItem>& PluginItems();
// Sends WM_COMMAND with the item's command id to the main window (as choosing
// it from the menu does); returns what the last FinaleExtensionInvoke answered.
int16_t ChoosePluginItem(int16_t index);
struct Invocation {
  int16_t index;
  bool hadSelection;
  EREGION selection;
  EREGION document;
  int16_t result;
};
const std::vector<Invocation>& Invocations();

}  // namespace finale_standin

// The one list of utility numbers and command numbers: every utility the tool
// table and the options table know, by name, and the frame's own commands. A
// utility's number is its row in the options table, in the code names and the
// menu names; for the commands of the menu it is the tool id modulo 100, and
// variant 2 of a command is tool id 100 + utility (UtilityOf, VariantOf,
// ToolIdOf: the only place the tool id is split). No other file compares a
// utility against a bare number.
#pragma once

#include <cstdint>

constexpr int kUtilityTrillNotes = 0;                // "QD &Parenthesized Trill Notes..." / "QD Fix Trill Notes ..."
constexpr int kUtilityRemove = 1;                    // "QD Re&move..."
constexpr int kUtilityRemoveBeatChartElements = 2;   // "QD &Remove extraneous beat chart elements..."
constexpr int kUtilitySpaceAtEndOfMeasure = 3;       // "QD &Make/Remove space at end of measure ..."
constexpr int kUtilitySpaceInMeasure = 4;            // "QD &Add/Remove space in measure..." / "QD Refresh Beat Chart Display"
constexpr int kUtilityMoveSyllables = 5;             // "QD &Move long syllables on beat 1 to the right..."
constexpr int kUtilityProportionality = 6;           // "QD &Proportionality..."
constexpr int kUtilityLeadingWhiteSpace = 7;         // "QD M&odify a measure's leading white-space..."
constexpr int kUtilityBeamBreaker = 8;               // "QD &Beam Breaker..."
constexpr int kUtilityTextExpressionSorter = 9;      // "QD &Text Expression Sorter..."
constexpr int kUtilityParentheses = 10;              // "Parentheses...": a page of the harmonics window
constexpr int kUtilityMore11 = 11;                   // "More ...": linked options page
constexpr int kUtilityMore12 = 12;                   // "More ...": linked options page
constexpr int kUtilityLeftAlignMelismas = 13;        // "QD &Left-align melisma syllables..."
constexpr int kUtilityScaleStaffPositions = 14;      // "QD S&cale Staff Positions..."
constexpr int kUtilityCustomChordStyles = 15;        // "QD &Custom Chord Styles..."
constexpr int kUtilityCopySystemOptimization = 16;   // "QD C&opy System Optimization..."
constexpr int kUtilityShiftLyrics = 17;              // "QD &Shift Lyrics..."
constexpr int kUtilityExpandSpacing = 18;            // "QD &Expand Spacing..."
constexpr int kUtilityCompressSpacing = 19;          // "QD &Compress Spacing..."
constexpr int kUtilityNewSpacing = 20;               // "QD &New Spacing..."
constexpr int kUtilityProgramOptions = 21;           // "QD &Options..."
constexpr int kUtilityMore22 = 22;                   // "More ...": linked options page
constexpr int kUtilityTremolos = 23;                 // "QD &Tremolos..."
constexpr int kUtilityAddCueNotes = 24;              // "QD Add &Cue Notes..."
constexpr int kUtilityJoinRests = 25;                // "QD &Join rests of multiple layers"
constexpr int kUtilityProcessParts = 26;             // "QD &Process extracted parts..."
constexpr int kUtilitySmartDistribution = 27;        // "QD &Smart Distribution of grouped parts ..."
constexpr int kUtilityMore28 = 28;                   // "More ...": options page of 26, 27 and 35
constexpr int kUtilityAlignMove = 29;                // "QD &Align/Move..."
constexpr int kUtilityCharacterSetConversion = 30;   // "QD C&haracter set conversion..."
constexpr int kUtilityMore31 = 31;                   // "More...": linked options page
constexpr int kUtilityFind = 32;                     // "QD &Find..."
constexpr int kUtilityMore33 = 33;                   // "More...": linked options page
constexpr int kUtilityFitMeasures = 34;              // "QD &Fit Measures..."
constexpr int kUtilitySmartExplosion = 35;           // "QD Smart &Explosion of multi-part staves..."
constexpr int kUtilityCombineRhythmsAndPitches = 36; // "QD &Combine Rhythms and Pitches..."
constexpr int kUtilityExportToSpreadsheet = 37;      // "QD &Export to spreadsheet..."
constexpr int kUtilityMeasureWidths = 38;            // "QD Measure &Widths..."
constexpr int kUtilityFontInfo = 39;                 // "QD F&ont Info..."
constexpr int kUtilityOrchestration = 40;            // "QD &Orchestration...": no menu entry
constexpr int kUtilityAccidentals = 41;              // "QD &Accidentals..."
constexpr int kUtilityRespellNotes = 42;             // "QD &Respell Notes"
constexpr int kUtilityUpdateGroups = 43;             // "QD &Update Groups...": no menu entry
constexpr int kUtilityCreateHairpins = 44;           // "QD Create Hair&pins..."
constexpr int kUtilitySplitStaffSystem = 45;         // "QD &Split Staff System..."
constexpr int kUtilityCreateSlurs = 46;              // "QD Create S&lurs..."
constexpr int kUtilityHarpPedaling = 47;             // "QD &Harp Pedaling..."
constexpr int kUtilityMore48 = 48;                   // "More...": linked options page
constexpr int kUtilityFill = 49;                     // "QD &Fill..."
constexpr int kUtilityPrintFiles = 50;               // "QD P&rint multiple files...": batch print
constexpr int kUtilityBeforeDeletingMeasures = 51;   // "QD &Before Deleting Measures"
constexpr int kUtilityAfterInsertingMeasures = 52;   // "QD &After Inserting Measures..."
constexpr int kUtilityJoinStaffSystems = 53;         // "QD &Join Two Staff Systems"
constexpr int kUtilityShiftSystemOptimization = 54;  // "QD Shi&ft System Optimization..."
constexpr int kUtilityTransfer = 55;                 // "QD &Transfer..."
constexpr int kUtilityLyricsAdjustments = 56;        // "QD &Adjustments, Baselines..."
constexpr int kUtilityShift = 57;                    // "QD S&hift..."
constexpr int kUtilityReset = 58;                    // "QD &Reset..."
constexpr int kUtilityImport = 59;                   // "QD &Import..."
constexpr int kUtilityPitchesUsed = 60;              // "QD Pitches Used, H&andbells, Harmonica..."
constexpr int kUtilityLaisserVibrer = 61;            // "QD Laisser &Vibrer"
constexpr int kUtilityWordExtensions = 62;           // "QD &Word Extensions, Hyphens..."
constexpr int kUtilityCompareEntries = 63;           // "QD Co&mpare Entries..."
constexpr int kUtilityAnalyze = 64;                  // "QD &Analyze..."
constexpr int kUtilitySpecialModifications = 65;     // "QD &Special Modifications..."
constexpr int kUtilityRests = 66;                    // "QD R&ests..."
constexpr int kUtilityPlayback = 67;                 // "QD Play&back..."
constexpr int kUtilityIncipits = 68;                 // "QD &Incipits..."
constexpr int kUtilityReplacePitches = 69;           // "QD Replace &Pitches..."
constexpr int kUtilitySelectTextExpression = 70;     // "QD &Select Text Expression...": no menu entry
constexpr int kUtilityMore71 = 71;                   // "More...": linked options page
constexpr int kUtilityExpressions = 72;              // "QD E&xpressions..."
constexpr int kUtilityEnclosures = 73;               // "QD En&closures..."
constexpr int kUtilitySpecialMeasureRegions = 74;    // "QD S&pecial Measure Regions..."
constexpr int kUtilityModifySlurs = 75;              // "QD Modify S&lurs..."
constexpr int kUtilityPitchProjection = 76;          // "QD &Pitch Projection...": no menu entry
constexpr int kUtilityMidi = 77;                     // "QD &Midi..."
constexpr int kUtilityDistributeNotes = 78;          // "QD &Distribute Notes..."
constexpr int kUtilityTuplets = 79;                  // "QD &Tuplets...": no menu entry, run by command
constexpr int kUtilityMore80 = 80;                   // "More...": linked options page
constexpr int kUtilitySmartSplitPoint = 81;          // "QD &Smart Split Point..."
constexpr int kUtilityTranspose = 82;                // "QD Transp&ose..."
constexpr int kUtilityCalculateDuration = 83;        // "QD Ca&lculate Duration"
constexpr int kUtilityExplodeToLayers = 84;          // "QD Exp&lode to Layers..."
constexpr int kUtilityCrossStaff = 85;               // "QD Cr&oss-Staff..."
constexpr int kUtilitySlursPage = 86;                // "Slurs...": options page of 49 and 57
constexpr int kUtilityAddPitchNames = 87;            // "QD Add Pitch Names..."
constexpr int kUtilityAssignments = 88;              // "QD Assignments..."
constexpr int kUtilitySaveAudioFiles = 89;           // menu "QD Save Multiple Files As Audio...": batch save

// Utilities 0 to 89.
constexpr int kUtilityCount = 90;

// Tool ids 1 to 10 are the commands of the frame's own dialogs (a tool's own
// dialog opens through its dialog seat, tools/seat_table.h); above 10 a
// utility run.
constexpr int kLastFrameTool = 10;
constexpr int kToolHarmonics = 1;
constexpr int kToolBeamBreaker = 2;
constexpr int kToolStaffListManager = 3;
constexpr int kToolTextExprSorter = 4;
constexpr int kToolBrowser = 5;
constexpr int kToolOptions = 6;
constexpr int kToolAbout = 7;
constexpr int kToolPrintMultipleFiles = 8;
constexpr int kToolUserManual = 9;
constexpr int kToolSaveMultipleAudio = 10;

// Utility and variant of a tool id above 10.
constexpr int UtilityOf(int toolId) { return toolId % 100; }
constexpr int VariantOf(int toolId) { return toolId / 100; }
// The tool id of a utility's variant.
constexpr int ToolIdOf(int utility, int variant) { return variant * 100 + utility; }

// From this host version word on, tool 205 (melisma syllables to the right)
// is replaced by 113 (left-align melisma syllables) wherever it is run or named.
constexpr uint32_t kMelismaLeftAlignHost = 0x04000000;

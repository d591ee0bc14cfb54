// The member tables of the hand-over block. Edition 18 and edition 17 each
// have one table, every member at its byte position (hexadecimal, as the
// block's reference gives them); the other layouts are made from these two by
// the layout rules of their builds, so that a place is written down once.
//
// Members that only the step machines of one program use are added to the
// working regions as those machines are written; the tables that the calling
// program fills are placed now, because the suite file names them and the
// field attribute table holds their places.
#include <algorithm>
#include <array>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "handover/layout.h"
#include "platform/runtime_error.h"

namespace glrate::handover {
namespace {

constexpr Kind I = Kind::kInteger;
constexpr Kind R = Kind::kReal;
constexpr Kind T = Kind::kText;

// Edition 18 with 156 prompt rows; the block ends at 5F20.
constexpr int kEdition18End = 0x5F20;
constexpr Member kEdition18[] = {
    {"totals", R, 0x0000, {35}, 1},
    {"entryFlags", I, 0x0090, {5}, 1},
    {"entryExtraReals", R, 0x009C, {5, 5}, 2},
    {"entryTexts", T, 0x012C, {5, 4}, 2},
    {"entryWords", I, 0x01A4, {5, 39}, 2},
    {"entryReals", R, 0x0384, {5, 9}, 2},
    // Region 0474..0564. The status names and transitions and the yes/no and
    // exposure unit choices go with the group tables they describe.
    {"statusTexts", T, 0x0474, {7}, 1},
    {"statusTransitions", I, 0x0494, {1, 7}, 2},
    {"companionChoices", T, 0x04B4, {1}, 1},
    {"exposureUnitNames", T, 0x04BC, {7}, 1},
    {"entryCodeTexts", T, 0x0564, {4}, 1},
    {"classCodeBands", R, 0x0578, {4, 1}, 2},
    {"escapeKind", I, 0x05A0, {128}, 1},
    {"changeStepMasks", I, 0x06A2, {15}, 1},
    {"classActionNames", T, 0x06C2, {14}, 1},
    {"entryRecordTable", I, 0x0750, {205, 4}, 2},
    {"lineProgramNames", T, 0x0F5C, {12}, 1},
    {"deductibleWords", I, 0x0F90, {3, 7}, 2},
    {"directories", T, 0x0FD0, {6}, 1},
    {"deductibleFactors", R, 0x0FEC, {3, 2}, 2},
    {"deductibleKind", I, 0x102C, {3}, 1},
    // Region 1034..1346: the worksheet's year factor table (item nine of the
    // modification factors reads the same table) and its exclusion texts and
    // factors, with what the worksheet header prints beside them, then the
    // classification search.
    {"itemNineFactorTable", R, 0x1034, {6, 3}, 2},
    {"exclusionNames", T, 0x10A4, {12}, 1},
    {"exclusionFactors", I, 0x10D8, {15}, 1},
    {"exclusionLowBounds", I, 0x10F8, {10}, 1},
    {"exclusionHighBounds", I, 0x110E, {10}, 1},
    {"pageEndTexts", T, 0x1124, {3}, 1},
    {"itemNineRuleText", T, 0x1134},
    {"itemNineYearText", T, 0x1138},
    {"yearFactorRateMask", I, 0x113C},
    {"yearFactorMinimumMask", I, 0x113E},
    {"claimsMadeFactorTable", I, 0x1140, {2, 5}, 2},  // maturity years 1..5
    {"packageGroupNames", T, 0x1164, {30}, 1},        // groups 1..30
    {"packageGroupCodes", T, 0x11E0, {30}, 1},
    {"lastClassRecord", I, 0x125C},  // the classification file's record count
    // The classification choice and its search pages, the class rate lookup,
    // and the two group tables that only the class entry records carry.
    {"classFound", I, 0x125E},
    {"selectionDone", I, 0x1260},
    {"searchHitCount", I, 0x1262},
    {"searchRecord", I, 0x1264},
    {"searchPageSize", I, 0x1266},
    {"searchRestart", I, 0x1268},
    {"searchTitleRedraw", I, 0x126A},
    {"searchKey", T, 0x126C},
    {"searchPageStack", T, 0x1270},
    {"searchDescription", T, 0x1274},
    {"searchListTitle", T, 0x1278},
    {"searchRule", T, 0x127C},
    {"classHits", T, 0x1280, {10}, 1},  // hits 1..10 of a search page; 1 also the class found by code
    {"stepFactor", R, 0x12AC},  // the value a rate lookup or a rating step hands on
    {"rateSource", I, 0x12B0},
    {"rateColumn", I, 0x12B2},
    {"rateProbeOnly", I, 0x12B4},
    {"probeStatus", I, 0x12B6},
    {"minimumNotAsked", I, 0x12B8},
    {"entryRuleBits", I, 0x12BA, {5}, 1},  // the group's rule bits and carried values, one per slot
    {"entryCarriedValues", R, 0x12C6, {5, 1}, 2},
    // The exposure above a special protective class's threshold, kept for
    // the class actions while the entry is re-rated; what the worksheet
    // takes from the multiplier file's header at its start, and the group
    // size it found there. 66 bytes stay free.
    {"excessExposure", R, 0x12F6},
    {"firstMultiplierRecord", I, 0x12FA},
    {"rateDevelopmentOption", I, 0x12FC},
    {"startGroupSize", I, 0x12FE},
    {"lcmEffectiveDateText", T, 0x1300},
    // The subline steps: their step and field counters, the limit being
    // set (limit L, part p), the form's places, the partner-back flag, the
    // scratch of prompts 5, 18 and 22, the amount unit of the choice texts,
    // and policy action 7's save of the eight limit amounts. 10 bytes stay
    // free.
    {"sublineStep", I, 0x1304},
    {"sublineLimitStep", I, 0x1306},
    {"limitFieldStep", I, 0x1308},
    {"limitPartStep", I, 0x130A},
    {"limitSubField", I, 0x130C},
    {"limitNumber", I, 0x130E},
    {"limitPart", I, 0x1310},
    {"limitListForced", I, 0x1312},
    {"sublineOptionStep", I, 0x1314},
    {"deductibleFieldStep", I, 0x1316},
    {"deductibleAmountStep", I, 0x1318},
    {"formPlace", I, 0x131A},
    {"formFirstPlace", I, 0x131C},
    {"partnerBack", I, 0x131E},
    {"deductibleKindAnswer", I, 0x1320},
    {"amountUnit", I, 0x1322},
    {"otherLimitAmount", R, 0x1324},
    {"deductibleAmountEntry", R, 0x1328},
    {"savedLimitAmounts", I, 0x132C, {7}, 1},
    {"AmountFormats", T, 0x1346, {5}, 1},
    {"recordBuffer", T, 0x135E},
    {"recordView", T, 0x1362},  // the same work file record seen field by field
    {"framePieces", T, 0x1366, {13}, 1},
    {"promptText", T, 0x139E, {155}, 1},
    {"workingTexts", T, 0x165A, {30}, 1},
    {"workingWords", I, 0x16D6, {30}, 1},
    {"workingReals", R, 0x1714, {30}, 1},
    {"entryCountRecordNumber", I, 0x1790},
    {"optionWords", I, 0x17A8, {20}, 1},
    {"fieldStrings", T, 0x181E, {31}, 1},
    {"LossCostMatrix", R, 0x19B4, {5, 2, 2, 1}, 4},
    {"lineStatus", I, 0x1B6C, {6, 11}, 2},
    {"pageHeaderText1", T, 0x1C14},  // 22 characters
    {"pageHeaderText2", T, 0x1C2C},  // 14 characters
    {"policyId", T, 0x1C34},
    // Region 1C38..1E4C (532 bytes: policyTexts holds its place at 1E4C).
    // The policy dates and the coverage names, then the caller's texts that
    // only the printed worksheet reads.
    {"policyDateText", T, 0x1C38},
    {"effectiveDateText", T, 0x1C3C},
    {"coverageNames", T, 0x1C40, {9}, 1},
    {"coverageAmounts", R, 0x1C68, {2, 9}, 2},
    {"headerNameText", T, 0x1CE0},
    {"headerQualifierText", T, 0x1CE4},
    {"headerEditionText", T, 0x1CE8},
    {"changeTotalLabel", T, 0x1CEC},
    {"secondAmountHeading", T, 0x1CF0},
    {"coverageNamesTitle", T, 0x1CF4},
    {"termFactorText", T, 0x1CF8},
    {"worksheetModeText", T, 0x1CFC},
    {"maturityYearTexts", T, 0x1D00, {5}, 1},  // maturity years 1..5
    {"zeroMinimumWithoutExposure", I, 0x1D18},
    {"surchargeSwitch", I, 0x1D1A},
    // What the worksheet saves in its own records of the work file: the memo,
    // the coverage names' status, the three records' numbers, and the
    // premium outside the sublines as the totals leave it.
    {"memoText", T, 0x1D1C},
    {"coverageNamesStatus", I, 0x1D20},
    {"policyExtraRecordNumber", I, 0x1D22},
    {"coverageNamesRecordNumber", I, 0x1D24},
    {"memoRecordNumber", I, 0x1D26},
    {"outsidePremiumTotal", R, 0x1D28},
    // The worksheet's print: the block about to be printed, the lines that
    // must fit along with it, and the section in print (the page left and
    // the page number are controlWords (18) and (19)).
    {"blockLines", I, 0x1DB4},
    {"blockExtraLines", I, 0x1DB6},
    {"worksheetSection", I, 0x1DB8},
    {"coverageLineCount", I, 0x1DBA},  // coverage-name lines in use
    {"policyTexts", T, 0x1E4C, {6}, 1},
    {"policyWords", I, 0x1E68, {50}, 1},
    // Region 1ECE..2022: choice texts of the policy option steps.
    {"coverageFormNames", T, 0x1ECE, {2}, 1},    // forms 1 and 2
    {"transitionYearNames", T, 0x1EDA, {4}, 1},
    {"packageSubTexts", T, 0x1EEE, {3}, 1},      // options 1..3
    {"combinedFactorMask1", I, 0x1EFE},
    {"combinedFactorMask2", I, 0x1F00},
    // The policy steps' work words: the package group and option that prompt
    // 74 edits, the item number of prompt 77 and the value of prompts 78, 129
    // and 130, the date editor's text and state, and the subline last picked
    // in the subline list.
    {"packageGroupWork", I, 0x1F92},
    {"packageOptionWork", I, 0x1F94},
    {"factorItemNumber", I, 0x1F96},
    {"factorWorkReal", R, 0x1F98},
    {"dateUnderEdit", T, 0x1F9C},
    {"dateEditRow", I, 0x1FA0},
    {"dateEditPosition", I, 0x1FA2},
    {"dateEditLast", I, 0x1FA4},
    {"dateEditDone", I, 0x1FA6},
    {"pickedSubline", I, 0x1FA8},
    {"policyActionNames", T, 0x2022, {12}, 1},
    // Region 2056..26B8: the class record and the caller's tables of the
    // class entry fields, then the package factors.
    {"ClassRecordData", T, 0x2056},
    // 30 rows: the territory list shows at most 30 names, in two columns of
    // 15 screen positions, and the position table has a word for each.
    {"territoryTable", T, 0x205A, {29, 3}, 2},
    {"territoryFirst", I, 0x223A, {2}, 1},
    {"territoryCount", I, 0x2240, {2}, 1},
    {"territoryPositions", I, 0x2246, {30}, 1},  // 30 is the end-of-list word
    // Kinds 1..8 at 0..7, the premium-base letters at 16 + index.
    {"premiumBaseNames", T, 0x2284, {24}, 1},
    {"premiumBaseTextSwitch", T, 0x22E8},
    {"productsRateColumn", I, 0x22EC},
    {"searchChannel", I, 0x22EE},
    {"searchRecordLength", I, 0x22F0},
    {"searchNoHitsPrompt", I, 0x22F2},
    {"searchListPrompt", I, 0x22F4},
    {"searchNumberHits", I, 0x22F6},
    {"packageFactorTable", R, 0x22F8, {30, 3}, 2},  // group by option 1..3
    // The entry walk's page and the class entry fields, at the region's end:
    // the territory list's screen places (one per territory, then the
    // answer's), the page, and the code suffix before the last answer and
    // as last answered.
    {"amountList", I, 0x2666, {31}, 1},
    {"pageStart", I, 0x26A6},
    {"pageLastSlot", I, 0x26A8},
    {"partnerSlot", I, 0x26AA},
    {"codeSuffixBefore", T, 0x26AC},
    {"lastCodeSuffix", T, 0x26B0},
    {"sectionTitles", T, 0x26B8, {17}, 1},
    {"stepWords", I, 0x2700, {200}, 1},
    {"FactorMatrix", R, 0x2892, {5, 2, 22}, 3},
    {"programNames", T, 0x2F2A, {6}, 1},
    {"controlWords", I, 0x2F46, {20}, 1},
    {"fileNames", T, 0x2F7C, {17}, 1},
    {"transitionRowSwitch", I, 0x2FC4},
    {"rateFileSizes", I, 0x30C2, {6, 4}, 2},
    {"substText", T, 0x3108, {52}, 1},
    {"sublineNames", T, 0x31DC, {5}, 1},
    {"limitChoiceWords", I, 0x31F4, {3, 1, 10}, 3},
    // Region 32A4..3458: what the subline's limit and deductible steps read.
    // The form pages start at places 0, 7, 19 and 35, and each field's bound
    // index lies 40 places further: 80 places.
    {"factorLabels", T, 0x32A4, {1, 2}, 2},
    {"deductibleKindNames", T, 0x32BC, {3}, 1},
    {"deductibleBasisNames", T, 0x32CC, {3}, 1},
    {"formPromptList", I, 0x32DC, {79}, 1},
    {"formBounds", R, 0x337C, {20}, 1},
    {"fieldAttr", I, 0x3458, {155, 5}, 2},
    {"limitFactorsKind1", R, 0x3BA8, {3, 2}, 2},
    {"limitFactorsKind2", R, 0x3BD8, {3, 2, 4}, 3},
    // The three subline entry counts as the action loop's level visit found
    // them, for the subline actions to tell whether anything was added.
    {"levelEntryCounts", I, 0x3CC8, {2}, 1},
    {"sublineActionNames", T, 0x3CE4, {7}, 1},
    {"classFactorTable", R, 0x3D24, {30, 1}, 2},
    {"sublineResultWords", I, 0x3E1C, {3, 10}, 2},
    {"entryCodes", I, 0x3F20, {5}, 1},
    // Region 3F2C..4166: the labels and print kinds of the factor rows.
    {"factorRowNames", T, 0x3F2C, {68}, 1},  // 3 x row + column
    {"factorRowKinds", I, 0x4040, {22, 2}, 2},
    {"screenColors", I, 0x4166, {5}, 1},
    {"factorTableMap", I, 0x418A, {29}, 1},  // table ids in use run to 25
    {"entryTexts2", T, 0x4252, {5, 1}, 2},
    {"factorTables", I, 0x42AE, {100, 29}, 2},
    {"modificationFactorNames", T, 0x5A62, {10}, 1},
    {"modificationFactors", R, 0x5A8E, {10}, 1},
    // Region 5ABA..5E34: the PolicyExtraRecord's tables, whose codes keep
    // their place at 5DF0.
    {"policyExtraWords", I, 0x5ABA, {40}, 1},
    {"policyExtraTexts", T, 0x5B0C, {5}, 1},
    {"policyExtraPairs", R, 0x5B24, {5, 1}, 2},
    {"policyExtraTable", R, 0x5B54, {17, 5}, 2},
    {"extraCodes", I, 0x5DF0, {5}, 1},
    {"extraCodesCount", I, 0x5DFC},  // how many of the codes the roll-up reads
    {"entryIndex", I, 0x5E34},
    // The screen-call variables and run flags.
    {"titleLineText", T, 0x5E36},
    {"lookupFactor", R, 0x5E3A},
    {"extraLine", I, 0x5E48},
    {"replyCodeF1", T, 0x5E4A},
    {"replyCodeF2", T, 0x5E4E},
    {"F2Line", I, 0x5E52},
    {"replyCodeF3", T, 0x5E54},
    {"F3Line", I, 0x5E58},
    {"workFileName", T, 0x5E5A},
    {"upperBound", R, 0x5E5E},
    {"recordIndex", I, 0x5E6A},
    {"returnPremiumMode", I, 0x5E6C},
    {"nextLineWord", I, 0x5E76},
    {"scratchText", T, 0x5E86},
    {"multiplierInUse", I, 0x5E8C},
    {"roundReducedRate", I, 0x5E8E},
    {"lowerBound", R, 0x5E90},
    {"actionNumber", I, 0x5E9A},
    {"titleText", T, 0x5EB4},
    {"modificationFactorSwitch", I, 0x5EB8},
    {"policyFileName", T, 0x5EBA},
    {"sectionTitleIndex", I, 0x5EBE},
    {"replyText", T, 0x5EC2},
    {"LossCostReductionRule", I, 0x5EC6},
    {"OverrideLock", I, 0x5EC8},
    {"callerWorksheetText", T, 0x5ECA},
    {"secondColumnFlag", I, 0x5ECE},
    {"sublineIndex", I, 0x5ED4},
    {"promptNumber", I, 0x5ED6},
    {"descriptorPointerOffset", I, 0x5ED8},
    {"valueChanged", I, 0x5EDA},
    {"inputRow", I, 0x5EE0},
    {"TitleWidth", I, 0x5EE2},
    {"choiceText", T, 0x5EF8},
    {"inputPrefix", T, 0x5EFC},
    {"markMask", I, 0x5F02},
    {"firstRow", I, 0x5F04},
    {"policyKind", I, 0x5F10},
};

// Edition 17 as the NE build declares it; the block ends with policyFileName
// at 5E72. Where no place is known a member follows the one declared before
// it, and the gaps that the known places force come behind it. The members
// that edition-17 code uses but its declaration list leaves out sit in those
// gaps, as far as possible in the company they keep in edition 18.
constexpr int kEdition17End = 0x5E72;
constexpr Member kEdition17[] = {
    {"escapeKind", I, 0x0000, {128}, 1},
    {"lineProgramNames", T, 0x0110, {12}, 1},
    {"directories", T, 0x0144, {6}, 1},
    {"changeStepMasks", I, 0x0160, {15}, 1},
    {"classActionNames", T, 0x0180, {14}, 1},
    {"framePieces", T, 0x01D0, {13}, 1},
    {"AmountFormats", T, 0x0208, {5}, 1},
    {"recordBuffer", T, 0x0220},  // behind AmountFormats, as in edition 18
    {"recordView", T, 0x0224},
    {"promptText", T, 0x024A, {155}, 1},
    {"optionWords", I, 0x04BA, {20}, 1},
    {"policyActionNames", T, 0x04E4, {12}, 1},
    {"sublineActionNames", T, 0x0518, {7}, 1},
    {"sublineNames", T, 0x0538, {5}, 1},
    {"entryCodeTexts", T, 0x0550, {4}, 1},
    {"fieldStrings", T, 0x05E2, {31}, 1},
    {"lineStatus", I, 0x0662, {6, 11}, 2},
    // The 32 bytes between lineStatus and policyId, as in edition 18.
    {"pageHeaderText1", T, 0x070A},
    {"pageHeaderText2", T, 0x0722},
    {"policyId", T, 0x072A},
    {"entryExtraReals", R, 0x072E, {5, 5}, 2},
    {"sectionTitles", T, 0x07BE, {17}, 1},
    // Gap 0806..1024: what edition 18 keeps in its regions 1C38, 1034, 1ECE
    // and 3F2C, in that order, with the classification search behind
    // lastClassRecord; 888 bytes stay free.
    {"policyDateText", T, 0x0806},
    {"effectiveDateText", T, 0x080A},
    {"coverageNames", T, 0x080E, {9}, 1},
    {"coverageAmounts", R, 0x0836, {2, 9}, 2},
    {"headerNameText", T, 0x08AE},
    {"headerQualifierText", T, 0x08B2},
    {"headerEditionText", T, 0x08B6},
    {"changeTotalLabel", T, 0x08BA},
    {"secondAmountHeading", T, 0x08BE},
    {"coverageNamesTitle", T, 0x08C2},
    {"termFactorText", T, 0x08C6},
    {"worksheetModeText", T, 0x08CA},
    {"maturityYearTexts", T, 0x08CE, {5}, 1},
    {"zeroMinimumWithoutExposure", I, 0x08E6},
    {"surchargeSwitch", I, 0x08E8},
    {"itemNineFactorTable", R, 0x08EA, {6, 3}, 2},
    {"exclusionNames", T, 0x095A, {12}, 1},
    {"exclusionFactors", I, 0x098E, {15}, 1},
    {"exclusionLowBounds", I, 0x09AE, {10}, 1},
    {"exclusionHighBounds", I, 0x09C4, {10}, 1},
    {"pageEndTexts", T, 0x09DA, {3}, 1},
    {"itemNineRuleText", T, 0x09EA},
    {"itemNineYearText", T, 0x09EE},
    {"yearFactorRateMask", I, 0x09F2},
    {"yearFactorMinimumMask", I, 0x09F4},
    {"claimsMadeFactorTable", I, 0x09F6, {2, 5}, 2},
    {"coverageFormNames", T, 0x0A1A, {2}, 1},
    {"transitionYearNames", T, 0x0A26, {4}, 1},
    {"packageSubTexts", T, 0x0A3A, {3}, 1},
    {"combinedFactorMask1", I, 0x0A4A},
    {"combinedFactorMask2", I, 0x0A4C},
    {"factorRowNames", T, 0x0A4E, {68}, 1},
    {"factorRowKinds", I, 0x0B62, {22, 2}, 2},
    {"lastClassRecord", I, 0x0BEC},
    {"classFound", I, 0x0BEE},
    {"selectionDone", I, 0x0BF0},
    {"searchHitCount", I, 0x0BF2},
    {"searchRecord", I, 0x0BF4},
    {"searchPageSize", I, 0x0BF6},
    {"searchRestart", I, 0x0BF8},
    {"searchTitleRedraw", I, 0x0BFA},
    {"searchKey", T, 0x0BFC},
    {"searchPageStack", T, 0x0C00},
    {"searchDescription", T, 0x0C04},
    {"searchListTitle", T, 0x0C08},
    {"searchRule", T, 0x0C0C},
    {"classHits", T, 0x0C10, {10}, 1},  // hits 1..10 of a search page; 1 also the class found by code
    {"stepFactor", R, 0x0C3C},  // the value a rate lookup or a rating step hands on
    {"rateSource", I, 0x0C40},
    {"rateColumn", I, 0x0C42},
    {"rateProbeOnly", I, 0x0C44},
    {"probeStatus", I, 0x0C46},
    {"minimumNotAsked", I, 0x0C48},
    {"entryRuleBits", I, 0x0C4A, {5}, 1},  // the group's rule bits and carried values, one per slot
    {"entryCarriedValues", R, 0x0C56, {5, 1}, 2},
    {"excessExposure", R, 0x0C86},  // as in edition 18, behind the carried values
    {"firstMultiplierRecord", I, 0x0C8A},  // the worksheet's start, as in edition 18
    {"rateDevelopmentOption", I, 0x0C8C},
    {"startGroupSize", I, 0x0C8E},
    {"lcmEffectiveDateText", T, 0x0C90},
    {"memoText", T, 0x0C94},  // the worksheet's saved records, as in edition 18
    {"coverageNamesStatus", I, 0x0C98},
    {"policyExtraRecordNumber", I, 0x0C9A},
    {"coverageNamesRecordNumber", I, 0x0C9C},
    {"memoRecordNumber", I, 0x0C9E},
    {"outsidePremiumTotal", R, 0x0CA0},
    {"blockLines", I, 0x0DC0},  // the worksheet's print, as in edition 18
    {"blockExtraLines", I, 0x0DC2},
    {"worksheetSection", I, 0x0DC4},
    {"coverageLineCount", I, 0x0DC6},
    // The subline steps' words, in edition 18's order.
    {"sublineStep", I, 0x0EEC},
    {"sublineLimitStep", I, 0x0EEE},
    {"limitFieldStep", I, 0x0EF0},
    {"limitPartStep", I, 0x0EF2},
    {"limitSubField", I, 0x0EF4},
    {"limitNumber", I, 0x0EF6},
    {"limitPart", I, 0x0EF8},
    {"limitListForced", I, 0x0EFA},
    {"sublineOptionStep", I, 0x0EFC},
    {"deductibleFieldStep", I, 0x0EFE},
    {"deductibleAmountStep", I, 0x0F00},
    {"formPlace", I, 0x0F02},
    {"formFirstPlace", I, 0x0F04},
    {"partnerBack", I, 0x0F06},
    {"deductibleKindAnswer", I, 0x0F08},
    {"amountUnit", I, 0x0F0A},
    {"otherLimitAmount", R, 0x0F0C},
    {"deductibleAmountEntry", R, 0x0F10},
    {"savedLimitAmounts", I, 0x0F14, {7}, 1},
    // The policy steps' work words, as in edition 18.
    {"packageGroupWork", I, 0x0F88},
    {"packageOptionWork", I, 0x0F8A},
    {"factorItemNumber", I, 0x0F8C},
    {"factorWorkReal", R, 0x0F8E},
    {"dateUnderEdit", T, 0x0F92},
    {"dateEditRow", I, 0x0F96},
    {"dateEditPosition", I, 0x0F98},
    {"dateEditLast", I, 0x0F9A},
    {"dateEditDone", I, 0x0F9C},
    {"pickedSubline", I, 0x0F9E},
    {"controlWords", I, 0x1024, {20}, 1},
    {"programNames", T, 0x104E, {6}, 1},
    {"fileNames", T, 0x106A, {17}, 1},
    // The 254 bytes behind fileNames match edition 18's region at 2FC4.
    {"transitionRowSwitch", I, 0x10B2},
    {"substText", T, 0x11B0, {52}, 1},
    {"fieldAttr", I, 0x1284, {155, 5}, 2},
    {"factorLabels", T, 0x19D4, {1, 2}, 2},
    {"deductibleKindNames", T, 0x19EC, {3}, 1},
    {"deductibleBasisNames", T, 0x19FC, {3}, 1},
    {"formPromptList", I, 0x1A0C, {79}, 1},
    {"modificationFactors", R, 0x1B7C, {10}, 1},
    {"modificationFactorNames", T, 0x1BA8, {10}, 1},
    {"screenColors", I, 0x1BD4, {5}, 1},
    // The screen-call variables and run flags.
    {"replyCodeF1", T, 0x1BE8},
    {"replyCodeF2", T, 0x1BEC},
    {"replyCodeF3", T, 0x1BF0},
    {"titleLineText", T, 0x1BF4},
    {"lookupFactor", R, 0x1BF8},
    {"scratchText", T, 0x1BFC},
    {"callerWorksheetText", T, 0x1C00},
    {"recordIndex", I, 0x1C04},
    {"nextLineWord", I, 0x1C06},
    {"modificationFactorSwitch", I, 0x1C08},
    {"sectionTitleIndex", I, 0x1C0A},
    {"LossCostReductionRule", I, 0x1C0C},
    {"OverrideLock", I, 0x1C0E},
    {"policyKind", I, 0x1C10},
    {"actionNumber", I, 0x1C22},
    {"titleText", T, 0x1C34},
    {"replyText", T, 0x1C3C},
    {"firstRow", I, 0x1C46},
    {"inputPrefix", T, 0x1C5C},
    {"upperBound", R, 0x1C60},
    {"lowerBound", R, 0x1C64},
    {"extraLine", I, 0x1C70},
    {"F3Line", I, 0x1C72},
    {"F2Line", I, 0x1C74},
    {"promptNumber", I, 0x1C76},
    {"descriptorPointerOffset", I, 0x1C78},
    {"valueChanged", I, 0x1C7A},
    {"inputRow", I, 0x1C7C},
    {"TitleWidth", I, 0x1C7E},
    {"markMask", I, 0x1C8E},
    {"choiceText", T, 0x1C98},
    {"totals", R, 0x1C9C, {35}, 1},
    {"entryWords", I, 0x1D2C, {5, 39}, 2},
    {"entryTexts", T, 0x1F0C, {5, 4}, 2},
    {"entryReals", R, 0x1F84, {5, 9}, 2},
    // Behind the group tables, as in edition 18's region at 0474.
    {"statusTexts", T, 0x2074, {7}, 1},
    {"statusTransitions", I, 0x2094, {1, 7}, 2},
    {"companionChoices", T, 0x20B4, {1}, 1},
    {"exposureUnitNames", T, 0x20BC, {7}, 1},
    {"entryRecordTable", I, 0x2174, {200, 4}, 2},
    {"classCodeBands", R, 0x294E, {4, 1}, 2},
    {"deductibleWords", I, 0x2976, {3, 7}, 2},
    {"deductibleFactors", R, 0x29B6, {3, 2}, 2},
    {"deductibleKind", I, 0x29E6, {3}, 1},
    {"workingReals", R, 0x29EE, {30}, 1},
    {"workingWords", I, 0x2A6A, {30}, 1},
    {"workingTexts", T, 0x2AA8, {30}, 1},
    {"policyWords", I, 0x2B24, {50}, 1},
    // Gap 2B8A..314E: the class entry tables of edition 18's region 2056.
    {"policyTexts", T, 0x2B8A, {6}, 1},
    {"entryCountRecordNumber", I, 0x2BA6},
    {"ClassRecordData", T, 0x2BA8},
    {"territoryTable", T, 0x2BAC, {29, 3}, 2},
    {"territoryFirst", I, 0x2D8C, {2}, 1},
    {"territoryCount", I, 0x2D92, {2}, 1},
    {"territoryPositions", I, 0x2D98, {30}, 1},
    {"premiumBaseNames", T, 0x2DD6, {24}, 1},
    {"premiumBaseTextSwitch", T, 0x2E3A},
    {"productsRateColumn", I, 0x2E3E},
    {"searchChannel", I, 0x2E40},
    {"searchRecordLength", I, 0x2E42},
    {"searchNoHitsPrompt", I, 0x2E44},
    {"searchListPrompt", I, 0x2E46},
    {"searchNumberHits", I, 0x2E48},
    // The entry walk's page and the class entry fields, in front of
    // formBounds, as edition 18 has them at its region's end.
    {"amountList", I, 0x2F1A, {31}, 1},
    {"pageStart", I, 0x2F5A},
    {"pageLastSlot", I, 0x2F5C},
    {"partnerSlot", I, 0x2F5E},
    {"codeSuffixBefore", T, 0x2F60},
    {"lastCodeSuffix", T, 0x2F64},
    // As far in front of stepWords as the commercial auto block has it.
    {"formBounds", R, 0x2F6C, {20}, 1},
    {"stepWords", I, 0x314E, {200}, 1},  // actionLevel, element 117, at 3238
    {"FactorMatrix", R, 0x32E0, {5, 2, 22}, 3},
    {"rateFileSizes", I, 0x3958, {6, 4}, 2},
    {"limitChoiceWords", I, 0x399E, {3, 1, 8}, 3},
    {"limitFactorsKind1", R, 0x3A2E, {3, 2}, 2},
    {"limitFactorsKind2", R, 0x3A5E, {3, 2, 4}, 3},
    {"classFactorTable", R, 0x3B4E, {30, 1}, 2},
    {"entryTexts2", T, 0x3C46, {5, 1}, 2},
    {"entryCodes", I, 0x3C76, {5}, 1},
    // Gap 3C82..5C94. The factor tables end where edition 18's 890-byte
    // region in front of entryIndex would begin, and extraCodes keeps its
    // distance from entryIndex.
    {"sublineResultWords", I, 0x3C82, {3, 10}, 2},
    {"factorTableMap", I, 0x3CDA, {29}, 1},
    {"packageGroupNames", T, 0x3D16, {30}, 1},
    {"packageGroupCodes", T, 0x3D92, {30}, 1},
    {"packageFactorTable", R, 0x3E0E, {30, 3}, 2},
    {"factorTables", I, 0x416E, {100, 29}, 2},
    // The PolicyExtraRecord's tables in front of its codes, as in edition 18.
    {"policyExtraWords", I, 0x591A, {40}, 1},
    {"policyExtraTexts", T, 0x596C, {5}, 1},
    {"policyExtraPairs", R, 0x5984, {5, 1}, 2},
    {"policyExtraTable", R, 0x59B4, {17, 5}, 2},
    {"extraCodes", I, 0x5C50, {5}, 1},
    {"extraCodesCount", I, 0x5C5C},
    {"entryIndex", I, 0x5C94},
    {"sublineIndex", I, 0x5CAC},
    {"LossCostMatrix", R, 0x5CAE, {5, 2, 2, 1}, 4},
    {"multiplierInUse", I, 0x5E5E},
    {"roundReducedRate", I, 0x5E60},  // behind multiplierInUse, as in edition 18
    {"returnPremiumMode", I, 0x5E68},
    {"workFileName", T, 0x5E6A},
    {"policyFileName", T, 0x5E6E},
};

// The commercial auto block (edition 16) keeps stretches of the edition-17
// block whole and moves each by the room its own members take in front of
// it: 36 bytes more in front of controlWords, 402 bytes less for the
// four-column entry table, and so on; the distance of each stretch follows
// from one place known in both editions.
struct Stretch {
  int from;  // edition-17 positions [from, to)
  int to;
  int by;
};
constexpr Stretch kEdition16Stretches[] = {
    {0x0000, 0x072E, 0},       // escapeKind .. policyId
    {0x1024, 0x2174, +0x24},   // controlWords .. the gap in front of entryRecordTable
    {0x294E, 0x2B8A, -0x16E},  // classCodeBands .. policyWords, behind entryRecordTable
    {0x314E, 0x3C82, -0x242},  // stepWords .. entryCodes (actionLevel at 2FF6)
    {0x5C94, 0x5E5E, -0x166},  // entryIndex, sublineIndex, LossCostMatrix
};
// The commercial auto build reads a text where edition 17 has this word.
constexpr std::string_view kEdition16Dropped[] = {"modificationFactorSwitch"};
constexpr int kEdition16End = 0x5D2E;
constexpr Member kEdition16Own[] = {
    {"returnPremiumText", T, 0x073A},
    {"modificationSwitchText", T, 0x074A},
    {"autoNumbers", R, 0x07BE, {7}, 1},
    // Behind the auto members, where edition 17 has them behind policyId.
    {"entryExtraReals", R, 0x07DE, {5, 5}, 2},
    {"sectionTitles", T, 0x086E, {17}, 1},
    {"entryRecordTable", I, 0x2198, {200, 3}, 2},  // no text-record column
    {"formBounds", R, 0x2D2A, {20}, 1},            // (19) at 2D76
    {"multiplierInUse", I, 0x5D28},
    {"roundReducedRate", I, 0x5D2A},  // behind multiplierInUse, as in editions 17 and 18
};

// A layout under construction: its members and the byte where it ends.
struct Block {
  std::vector<Member> members;
  int end;
};

Block From(std::span<const Member> table, int end) { return {{table.begin(), table.end()}, end}; }

Member& Named(Block& block, std::string_view name) {
  auto found = std::find_if(block.members.begin(), block.members.end(),
                            [name](const Member& m) { return m.name == name; });
  if (found == block.members.end()) platform::Raise(platform::err::kSubscriptOutOfRange);
  return *found;
}

// Every member placed behind `position` and the block's end move by `bytes`.
void MoveBehind(Block& block, int position, int bytes) {
  for (Member& member : block.members) {
    if (member.position > position) member.position += bytes;
  }
  block.end += bytes;
}

// A table with more rows pushes everything behind it further.
void Grow(Block& block, std::string_view name, std::array<int, kMaxDimensions> upper) {
  Member& member = Named(block, name);
  const int before = member.Size();
  member.upper = upper;
  MoveBehind(block, member.position, member.Size() - before);
}

// New members directly behind `name`; everything behind them moves along.
void InsertBehind(Block& block, std::string_view name, std::initializer_list<Member> inserted) {
  const Member& anchor = Named(block, name);
  int position = anchor.position + anchor.Size();
  int bytes = 0;
  for (const Member& member : inserted) bytes += member.Size();
  MoveBehind(block, anchor.position, bytes);
  for (Member member : inserted) {
    member.position = position;
    position += member.Size();
    block.members.push_back(member);
  }
}

void Append(Block& block, std::initializer_list<Member> appended) {
  for (Member member : appended) {
    member.position = block.end;
    block.end += member.Size();
    block.members.push_back(member);
  }
}

// The two reals the state surcharge line takes, filled by the calling
// program; their places are the only thing these builds add.
void AddSurchargeReals(Block& block) {
  Append(block, {{"priorSurcharge", R, 0}, {"surchargeAddition", R, 0}});
}

Block Edition18(bool rows158, bool end_members) {
  Block block = From(kEdition18, kEdition18End);
  if (rows158) {
    Grow(block, "promptText", {157});
    Grow(block, "fieldAttr", {157, 5});
  }
  if (end_members) AddSurchargeReals(block);
  return block;
}

Block Edition16() {
  Block block = From(kEdition16Own, kEdition16End);
  for (const Member& member : kEdition17) {
    if (std::find(std::begin(kEdition16Dropped), std::end(kEdition16Dropped), member.name) !=
        std::end(kEdition16Dropped)) {
      continue;
    }
    for (const Stretch& stretch : kEdition16Stretches) {
      if (member.position >= stretch.from && member.position < stretch.to) {
        Member moved = member;
        moved.position += stretch.by;
        block.members.push_back(moved);
      }
    }
  }
  return block;
}

Block Build(LayoutId id) {
  switch (id) {
    case LayoutId::kEdition18:
      return Edition18(false, false);
    case LayoutId::kEdition18Rows158:
      return Edition18(true, false);
    case LayoutId::kEdition18EndMembers:
      return Edition18(false, true);
    case LayoutId::kEdition18Rows158EndMembers:
      return Edition18(true, true);
    case LayoutId::kEdition17Ne:
      return From(kEdition17, kEdition17End);
    case LayoutId::kEdition17Cw: {
      Block block = From(kEdition17, kEdition17End);
      Append(block, {{"secondColumnFlag", I, 0}});
      return block;
    }
    case LayoutId::kEdition17Qz: {
      // The older New Jersey builds run the state surcharge line too; the
      // eight bytes they have behind sublineIndex are the only room their
      // block has for its two reals.
      Block block = From(kEdition17, kEdition17End);
      InsertBehind(block, "sublineIndex", {{"priorSurcharge", R, 0}, {"surchargeAddition", R, 0}});
      Append(block, {{"secondColumnFlag", I, 0}});
      return block;
    }
    case LayoutId::kEdition16:
      return Edition16();
  }
  platform::Raise(platform::err::kSubscriptOutOfRange);
}

}  // namespace

std::vector<Member> MembersOf(LayoutId id) { return Build(id).members; }

}  // namespace glrate::handover

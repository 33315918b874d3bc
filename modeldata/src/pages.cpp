// The model's property pages, sub-dialogs and warnings as panelcore reads them: the page list,
// each page's and sub-dialog's control table with its item lists, dependency lists and help
// map, the image-map groups and the warning lists. Dependency lists hold the setting words that
// the control's own conditions read (the items', the disable and the hide condition); a few
// also name the control's own setting, and an image map's names its groups' settings and the
// settings of their group conditions.
#include "modeldata/pages.h"

#include "modeldata/conditions.h"
#include "modeldata/uicb.h"
#include "sheetui/descriptions.h"
#include "sheetui/controltypes.h"

namespace {

// Stands in the help maps for a control without a help topic. The map of template 3500 uses it
// throughout, and that page's own help id is -1 too.
constexpr DWORD kNoHelp = 0xFFFFFFFF;

// Item lists: {string id, condition}; an item's position is its value. Bitmap ids of picture items are
// setupui's bitmaps; the other ids are strings of setupui's string map or langpack's own ids.
const ControlItem zSetOrientation[] = {{0, nullptr}, {0, nullptr}};
// Eleven sizes, so iPaperSize runs from 0 to 10. The custom size is last, at 10. A new size put in
// the middle would change the meaning of every stored value after it.
const ControlItem zSetPaperSizeComBox[] = {{6015, nullptr}, {6016, nullptr}, {6017, DepNotAlternate}, {6018, nullptr},
    {6019, nullptr}, {6020, nullptr}, {6021, nullptr}, {6022, nullptr}, {6023, nullptr}, {6024, DepJapPCOK},
    {6025, DepCustomPaperSize}};
// Has the same strings in the same order as zSetPaperSizeComBox, so a number means the same size
// in iPaperSize and in iMultiPaperInd. Only the condition of the last entry differs:
// DepCustomPaper here, DepCustomPaperSize there.
const ControlItem zSetDestPaperSizeComBox[] = {{6015, nullptr}, {6016, nullptr}, {6017, DepNotAlternate},
    {6018, nullptr}, {6019, nullptr}, {6020, nullptr}, {6021, nullptr}, {6022, nullptr}, {6023, nullptr},
    {6024, DepJapPCOK}, {6025, DepCustomPaper}};
// String 6036 stands last here, at value 6, but first in zSetCovTrayComBox. Strings 6031 to 6035
// have the values 1 to 5 in both lists, so tray numbers can be compared between the two settings
// while 0 and 6 cannot.
const ControlItem zSetPaperSourceComBox[] = {{6030, DepTrayAuto}, {6031, DepTray1}, {6032, DepTray2},
    {6033, DepTray3}, {6034, DepTray4}, {6035, DepTray5}, {6036, DepMan}};
// The first entry has no condition, so value 0 is left as a choice whatever the other settings
// are. The last two entries share one condition and so come and go together.
const ControlItem zSetBypassTypeComBox[] = {{6039, nullptr}, {6040, DepOHT}, {6041, DepOHTIL}, {6042, DepOHTIL}};
// Value 0 is unconditional; each of the other four has a condition of its own. The destination
// groups of zGrpPrinterMimic_Setup refer to this list, so its order also matters to the picture.
const ControlItem zSetPaperDestComBox[] = {{6046, nullptr}, {6047, DepDestTray1}, {6048, DepDestTray2},
    {6049, DepDestTray3}, {6050, DepDestTray4}};
// The order of the three conditions is repeated in zSetDupRadio, which writes the same setting
// from the Advanced dialog. The two lists have to change together.
const ControlItem zSetDuplexComBox[] = {{6053, DepDupNone}, {6054, DepDupLong}, {6055, DepDupShort}};
// Every group of zGrpPaperMimic names this list beside its own, because a click on the paper
// picture sets the same iStaple value as the combo box. Its six entries set the range 0 to 5.
const ControlItem zSetStapleComBox[] = {{6058, nullptr}, {6059, DepStap}, {6060, DepStap}, {6061, DepStap},
    {6062, DepStap}, {6063, DepStap}};
// Belongs to a bitmap list box, for which ModelControlSet takes one value less than there are
// entries: nine entries give iJFOption the range 0 to 7.
const ControlItem zSetFinishStyleComBox[] = {{6066, nullptr}, {6067, nullptr}, {6068, nullptr}, {6069, DepBooklet},
    {6070, nullptr}, {6071, nullptr}, {6072, nullptr}, {6073, nullptr}, {6074, DepNever}};
const ControlItem zSetLogo[] = {{1291, DepAlways}};
// Four entries for iPosterType, 0 to 3. The dialog's zSetPosterType has five, but as a bitmap
// combo box it loses one in ModelControlSet, so both controls have the same range.
const ControlItem zSetSetPosterType[] = {{6079, nullptr}, {6080, nullptr}, {6081, nullptr}, {6082, nullptr}};
// Seven entries, values 0 to 6. The first depends on DepNormalJF and the other six on DepMultiUp,
// so the choice offered follows the kind of layout that is set.
const ControlItem zSetMultiUpComBox[] = {{6085, DepNormalJF}, {6086, DepMultiUp}, {6087, DepMultiUp},
    {6088, DepMultiUp}, {6089, DepMultiUp}, {6090, DepMultiUp}, {6091, DepMultiUp}};
// Nine unconditional entries give iScalePosition the range 0 to 8, the same as the ten entries of
// the dialog's bitmap list zSetPagePosition.
const ControlItem zSetPositionComBox[] = {{6094, nullptr}, {6095, nullptr}, {6096, nullptr}, {6097, nullptr},
    {6098, nullptr}, {6099, nullptr}, {6100, nullptr}, {6101, nullptr}, {6102, nullptr}};
// The conditions split the values: 2 to 8 depend on DepOnlyBorders and 11 to 14 on
// DepOnlyCropMarks, while 0, 9 and 10 are free of conditions. Value 1 carries DepNever but keeps
// its place, so that the numbers after it do not move.
const ControlItem zSetBorderComBox[] = {{6105, nullptr}, {6106, DepNever}, {6107, DepOnlyBorders},
    {6108, DepOnlyBorders}, {6109, DepOnlyBorders}, {6110, DepOnlyBorders}, {6111, DepOnlyBorders},
    {6112, DepOnlyBorders}, {6113, DepOnlyBorders}, {6114, nullptr}, {6115, nullptr}, {6116, DepOnlyCropMarks},
    {6117, DepOnlyCropMarks}, {6118, DepOnlyCropMarks}, {6119, DepOnlyCropMarks}};
// An exact twin of zSetBorderComBox. Controls 1037 and 1039 both write iBorderType, and their hide
// conditions differ, so an entry changed in one list must be changed in the other.
const ControlItem zSetCropComBox[] = {{6105, nullptr}, {6106, DepNever}, {6107, DepOnlyBorders},
    {6108, DepOnlyBorders}, {6109, DepOnlyBorders}, {6110, DepOnlyBorders}, {6111, DepOnlyBorders},
    {6112, DepOnlyBorders}, {6113, DepOnlyBorders}, {6114, nullptr}, {6115, nullptr}, {6116, DepOnlyCropMarks},
    {6117, DepOnlyCropMarks}, {6118, DepOnlyCropMarks}, {6119, DepOnlyCropMarks}};
// Five entries for iSignature, repeated unchanged in zSetSignature for the dialog. Both are plain
// combo boxes, so both give the range 0 to 4.
const ControlItem zSetSetSignature[] = {{6126, nullptr}, {6127, nullptr}, {6128, nullptr}, {6129, nullptr},
    {6130, nullptr}};
// The picture control has no setting word, so the position of an entry is not stored anywhere.
// Which bitmap belongs to the current state follows from the conditions alone.
const ControlItem zSetSecurityBitmap[] = {{1293, DepUnlocked}, {1294, Deplocked}};
const ControlItem zSetSortingBitmap[] = {{1295, DepGroup}, {1296, DepSort}};
// Three pictures for one check box: one for DepNotAlternate and two for the alternate state, told
// apart by a condition that involves the finisher. The ids are out of numeric order, which does no
// harm because no value is stored.
const ControlItem zSetOffsetBitmap[] = {{1297, DepNotAlternate}, {1299, DepAlternateFinOff}, {1298, DepAlternateFinOn}};
// Sixty-two lines that sum up the current settings, each with its condition. One string may stand
// under several conditions: 6145 appears for DepSA3 and again for DepDA3. Five pages use this
// list, each giving the count 62, so a line added here has to be counted in all five tables.
const ControlItem zSetSettingsLstBox[] = {{6144, nullptr}, {6145, DepSA3}, {6146, DepSA4}, {6147, DepSA5},
    {6148, DepSB4}, {6149, DepSB5}, {6150, DepSHLetter}, {6151, DepSLetter}, {6152, DepSLegal}, {6153, DepSTabloid},
    {6154, DepSJapPC}, {6155, DepSCustomPaperSize}, {6156, nullptr}, {6157, DepNormalBmp}, {6158, Dep2Up},
    {6159, Dep4Up}, {6160, Dep6Up}, {6161, Dep8Up}, {6162, Dep9Up}, {6163, Dep16Up}, {6164, DepFitToPage},
    {6165, DepSPoster}, {6166, DepScaledBook}, {6167, DepTiledBook}, {6168, DepLogOnPhys}, {6169, DepScalePg},
    {6170, DepScalePg}, {6171, DepLFFTP}, {6172, DepSPoster}, {7305, DepCoverUp}, {6174, DepScalePg}, {6145, DepDA3},
    {6146, DepDA4}, {6147, DepDA5}, {6148, DepDB4}, {6149, DepDB5}, {6150, DepDHLetter}, {6151, DepDLetter},
    {6152, DepDLegal}, {6153, DepDTabloid}, {6154, DepDJapPC}, {6175, DepPos1}, {6176, DepPos2}, {6177, DepPos3},
    {6178, DepPos4}, {6179, DepNoCoverUp}, {6180, DepBothCoverUp}, {6181, DepFCoverUp}, {6182, DepBCoverUp},
    {7305, DepCoverDn}, {6183, DepCoverUp}, {6179, DepNoCoverDn}, {6180, DepBothCoverDn}, {6181, DepFCoverDn},
    {6182, DepBCoverDn}, {6174, DepCoverUp}, {6183, DepCoverDn}, {6174, DepCoverDn}, {7290, DepCoverUp},
    {6174, DepCoverUp}, {7290, DepCoverDn}, {6174, DepCoverDn}};
// One picture for each state of the front cover: two for a cover that is on, and one for none. The
// matching list for the back cover is zSetBCoverBmp, with the same order of cases.
const ControlItem zSetFCoverBmp[] = {{1301, DepFCoverB}, {1303, DepFCoverP}, {1304, DepNoCover_1}};
const ControlItem zSetFrontRadList[] = {{0, nullptr}, {0, nullptr}};
const ControlItem zSetBCoverBmp[] = {{1300, DepBCoverB}, {1302, DepBCoverP}, {1305, DepNoCover_2}};
const ControlItem zSetBackRadList[] = {{0, nullptr}, {0, nullptr}};
// String 6036 comes first here, unlike in zSetPaperSourceComBox, so in iCovTray it has value 0.
// The tray strings keep the values 1 to 5.
const ControlItem zSetCovTrayComBox[] = {{6036, DepCovMan}, {6031, DepCovTray1}, {6032, DepCovTray2},
    {6033, DepCovTray3}, {6034, DepCovTray4}, {6035, DepCovTray5}};
// Four radio buttons without strings of their own in this list, so wRotation runs from 0 to 3. In
// the help map the three further buttons are the ids 3004 to 3006.
const ControlItem zSetRotation[] = {{0, nullptr}, {0, nullptr}, {0, nullptr}, {0, nullptr}};
// The number 1001 is a bitmap here because control 3013 is a picture. The list box of
// zSetUseForTrueTypeSub uses 1001 as well, for a string; the kind of control decides which is
// meant.
const ControlItem zSetBrightBmp[] = {{1001, nullptr}};
const ControlItem zSetContrastBmp[] = {{1002, nullptr}};
const ControlItem zSetColourAtDriver[] = {{0, nullptr}, {0, nullptr}};
const ControlItem zSetSmoothing[] = {{6234, nullptr}, {6235, nullptr}, {6236, nullptr}, {6237, nullptr}};
// The position is stored in iDownloadFontFmt, a printer setting, so reordering the list would
// change what saved printers mean by their number.
const ControlItem zSetDownloadFontFmt[] = {{6244, nullptr}, {6245, nullptr}, {6246, nullptr}};
const ControlItem zSetType1ThresholdMode[] = {{6249, nullptr}, {6250, nullptr}, {6251, nullptr}};
// Two starting entries; the list box also has callback 33, and zSetUsePrinterSub is its
// counterpart with callback 34. ModelControlSet knows only this static count and reports the range
// 0 to 1.
const ControlItem zSetUseForTrueTypeSub[] = {{1000, nullptr}, {1001, nullptr}};
const ControlItem zSetUsePrinterSub[] = {{1002, nullptr}, {1003, nullptr}};
const ControlItem zSetOutputRadio[] = {{0, nullptr}, {0, nullptr}};
// The third entry needs DepNotSendFax. That is the very condition that disables control 5008 and
// forces the value 2, so the forced value always points at the entry meant for that state.
const ControlItem zSetResolutionCombo[] = {{6278, DepSendFax}, {6279, DepSendFax}, {6280, DepNotSendFax}};
// A text box has one entry, and the room for its text is given separately in the control table: 23
// setting words for control 5011. ModelControlSet reports no range for such a control.
const ControlItem zSetNameEdit[] = {{6284, nullptr}};
const ControlItem zSetFaxNumEdit[] = {{6284, nullptr}};
const ControlItem zSetRecipientsList[] = {{6297, DepNever}};
// Control 5032 keeps its text in 11 setting words, the same room as the text box of
// zSetSendIDEdit.
const ControlItem zSetSubAddEdit[] = {{6314, nullptr}};
const ControlItem zSetSendIDEdit[] = {{6314, nullptr}};
const ControlItem zSetPhoneBMP[] = {{1306, DepAlways}};
const ControlItem zSetOutputDestination[] = {{0, nullptr}, {0, nullptr}};
// A file box takes four entries: one id from the 6000 range and three from the 1000 range. The
// header file list below has the same shape and shares the last three ids.
const ControlItem zSetEpsFile[] = {{6328, nullptr}, {1004, nullptr}, {1005, nullptr}, {1006, nullptr}};
// The value goes to fLZW. The two controls for the Flate level depend on that word, so the order
// here decides when they are enabled.
const ControlItem zSetJobCompressionMethod[] = {{6332, DepAlways}, {6333, nullptr}, {6334, nullptr}};
// Ten entries keep the value equal to the level, 0 to 9. Only 1, 3, 5 and 9 are free of DepNever.
// The others must stay as place holders: without them the last entry would be stored as 3 instead
// of 9.
const ControlItem zSetFlateCompressionLevel[] = {{6337, DepNever}, {6338, nullptr}, {6339, DepNever}, {6340, nullptr},
    {6341, DepNever}, {6342, nullptr}, {6343, DepNever}, {6344, DepNever}, {6345, DepNever}, {6346, nullptr}};
// The choice goes to iBitmapCompression, which the condition CompressNotJPeg reads to enable the
// JPEG quality list that follows.
const ControlItem zSetCompressBitmapsList[] = {{6349, nullptr}, {6350, nullptr}, {6351, nullptr}, {6352, nullptr}};
const ControlItem zSetCompressJPEGList[] = {{6355, nullptr}, {6356, nullptr}, {6357, nullptr}, {6358, nullptr},
    {6359, nullptr}};
const ControlItem zSetOutputProtocol[] = {{6362, nullptr}, {6363, nullptr}, {6364, nullptr}, {6365, nullptr}};
const ControlItem zSetHeaderDestination[] = {{0, nullptr}, {0, nullptr}};
const ControlItem zSetHeaderFilename[] = {{6376, nullptr}, {1004, nullptr}, {1005, nullptr}, {1006, nullptr}};
// Fourteen entries, matched by the count 14 of control 6034. That control is hidden under
// DepAlways, yet its setting keeps the range 0 to 13.
const ControlItem zSetSpotFunction[] = {{1007, nullptr}, {1008, nullptr}, {1009, nullptr}, {1010, nullptr},
    {1011, nullptr}, {1012, nullptr}, {1013, nullptr}, {1014, nullptr}, {1015, nullptr}, {1016, nullptr},
    {1017, nullptr}, {1018, nullptr}, {1019, nullptr}, {1020, nullptr}};
// The finisher groups of the three printer pictures refer to this list with the count 5, so the
// combo box and a click on the picture give iFinisher the same numbers.
const ControlItem zSetFinisherCombo[] = {{6381, DepAlways}, {6382, nullptr}, {6383, nullptr}, {6384, nullptr},
    {6385, nullptr}};
const ControlItem zSetOptionslogo[] = {{1292, DepAlways}};
const ControlItem zSetFaxCombo[] = {{6381, nullptr}, {6388, nullptr}};
// Three entries for iPF, shared by the combo box on the device page and by the groups zSetPF_S,
// zSetPF_C and zSetPF_O of the three pictures.
const ControlItem zSetPFCombo[] = {{6381, DepAlways}, {6391, nullptr}, {6392, nullptr}};
// Two entries, while the picture groups for iADF have a single place each. The group therefore
// names this list too, with its own count of 2.
const ControlItem zSetADFCombo[] = {{6395, nullptr}, {6388, nullptr}};
const ControlItem zSetADUCombo[] = {{6395, nullptr}, {6388, nullptr}};
const ControlItem zSetPrinterMemory[] = {{6400, nullptr}, {6401, nullptr}};
// A single starting entry; the list box's callback is 355. The static range that ModelControlSet
// reports is therefore just 0 to 0.
const ControlItem zSetMacroListBox[] = {{1021, nullptr}};
// The text box of the security dialog has room for 7 setting words in szID. The password box below
// has the same size in szPassword.
const ControlItem zSetID[] = {{6420, nullptr}};
const ControlItem zSetPassword[] = {{6420, nullptr}};
// Entries 1 and 3 to 7 have the same conditions as the entries at those positions in zSetMimBmp,
// so tabs and layout pictures line up. Entry 2 carries DepNever where the pictures have
// DepScaledBook. Ten entries give the tab strip nine values, 0 to 8.
const ControlItem zSetJFTab[] = {{6426, nullptr}, {6427, DepMultiUp}, {6428, DepNever}, {6429, DepFitToPage},
    {6430, DepScalePg}, {6431, DepSPoster}, {6432, DepLogOnPhys}, {6433, DepTiledBook}, {6156, DepNotNormalJF},
    {6434, DepAlways}};
// The label changes to string 1005 under the same condition that hides control 2503. The other
// label lists of this dialog with 1005 as second entry work as such pairs, too.
const ControlItem zSetMultiText[] = {{6436, DepNotHideNUpTabCnt}, {1005, DepHideNUpTabCnt}};
// One entry more than zSetMultiUpComBox, and it stands in front: the entry with DepNormalJF is at
// 1 here and at 0 there. ModelControlSet takes one off for bitmap combo boxes, so both controls
// give iMultiImage the range 0 to 6.
const ControlItem zSetMultiImage[] = {{6437, nullptr}, {6438, DepNormalJF}, {6439, DepMultiUp}, {6440, DepMultiUp},
    {6441, DepMultiUp}, {6442, DepMultiUp}, {6443, DepMultiUp}, {6444, DepMultiUp}};
// Eight pictures, one for each layout condition. The control has no setting word, and its
// dependency list has iJFOption alone, so the picture follows the layout and not the open tab.
const ControlItem zSetMimBmp[] = {{1019, DepNormalBmp}, {1020, DepMultiUp}, {1021, DepScaledBook},
    {1022, DepFitToPage}, {1023, DepScalePg}, {1024, DepSPoster}, {1025, DepLogOnPhys}, {1026, DepTiledBook}};
// Has the conditions of zSetMimBmp in the same order, so that the picture and its caption always
// speak of the same layout. Change both lists together.
const ControlItem zSetMimLegend[] = {{6450, DepNormalBmp}, {6451, DepMultiUp}, {6452, DepScaledBook},
    {6453, DepFitToPage}, {6454, DepScalePg}, {6455, DepSPoster}, {6456, DepLogOnPhys}, {6457, DepTiledBook}};
const ControlItem zSetPageBorderText[] = {{6458, DepNotHideNUpTabCnt}, {1005, DepHideNUpTabCnt}};
// The conditions are those of zSetBorderComBox shifted by one entry at the front: DepNever is at 2
// here and at 1 there. Sixteen entries for a bitmap combo box thus give iBorderType the same
// range, 0 to 14, as the fifteen of the plain combo box.
const ControlItem zSetPageBorders[] = {{6459, nullptr}, {6460, nullptr}, {6461, DepNever}, {6462, DepOnlyBorders},
    {6463, DepOnlyBorders}, {6464, DepOnlyBorders}, {6465, DepOnlyBorders}, {6466, DepOnlyBorders},
    {6467, DepOnlyBorders}, {6468, DepOnlyBorders}, {6469, nullptr}, {6470, nullptr}, {6471, DepOnlyCropMarks},
    {6472, DepOnlyCropMarks}, {6473, DepOnlyCropMarks}, {6474, DepOnlyCropMarks}};
const ControlItem zSetMultiLayoutText[] = {{6475, DepNotHideNUpTabCnt}, {1005, DepHideNUpTabCnt}};
// After the leading entry come three for DepLeftToRightPrint and three for DepRightToLeftPrint.
// That leaves six values, 0 to 5, and the printing direction decides which half applies.
const ControlItem zSetMultiLayout[] = {{6477, nullptr}, {6478, DepLeftToRightPrint}, {6479, DepLeftToRightPrint},
    {6480, DepLeftToRightPrint}, {6481, DepRightToLeftPrint}, {6482, DepRightToLeftPrint}, {6483, DepRightToLeftPrint}};
const ControlItem zSetPagePositionText[] = {{6484, DepNotHideNupScalePlace}, {1005, DepHideNupScalePlace}};
// Ten entries for a bitmap combo box, so values 0 to 8, as with the nine entries of the plain
// combo box 1035 for the same setting.
const ControlItem zSetPagePosition[] = {{6485, nullptr}, {6486, nullptr}, {6487, nullptr}, {6488, nullptr},
    {6489, nullptr}, {6490, nullptr}, {6491, nullptr}, {6492, nullptr}, {6493, nullptr}, {6494, nullptr}};
// The gutter, creep and signature labels all switch on the pair DepNotHideBookletPlace and
// DepHideBookletPlace, so they change to string 1005 together.
const ControlItem zSetGutterText[] = {{6498, DepNotHideBookletPlace}, {1005, DepHideBookletPlace}};
const ControlItem zSetCreepText[] = {{6499, DepNotHideBookletPlace}, {1005, DepHideBookletPlace}};
const ControlItem zSetSignatureText[] = {{6501, DepNotHideBookletPlace}, {1005, DepHideBookletPlace}};
// Repeats zSetSetSignature for control 2525. Both lists write iSignature, so they must keep the
// same order.
const ControlItem zSetSignature[] = {{6126, nullptr}, {6127, nullptr}, {6128, nullptr}, {6129, nullptr},
    {6130, nullptr}};
const ControlItem zSetCurrSizeLabel[] = {{6502, DepNotHideFTPLOPTabCnt}, {1005, DepHideFTPLOPTabCnt}};
// Shows the size chosen on the first page as a plain label. Nothing is stored, so the order need
// not follow zSetPaperSizeComBox, and strings 6020 to 6023 indeed run backwards here. There is no
// entry for the custom size.
const ControlItem zSetCurrSizeText[] = {{6015, DepSA3}, {6016, DepSA4}, {6017, DepSA5}, {6018, DepSB4},
    {6019, DepSB5}, {6023, DepSHLetter}, {6022, DepSLetter}, {6021, DepSLegal}, {6020, DepSTabloid}, {6024, DepSJapPC}};
const ControlItem zSetBookTypeLabel[] = {{6504, DepNotHideTBookTabCnt}, {1005, DepHideTBookTabCnt}};
const ControlItem zSetTargetSizeText[] = {{6506, DepNotHideLOPTabCnt}, {1005, DepHideLOPTabCnt}};
const ControlItem zSetFitToPage[] = {{6507, DepNotHideFTPTabCnt}, {1005, DepHideFTPTabCnt}};
// Writes iMultiPaperInd like zSetDestPaperSizeComBox and so keeps its order, but with other
// conditions: the entries at 1, 7 and 9 are free, the last has DepCustomPaper, and the others
// carry DepNotSendFax.
const ControlItem zSetPageSize[] = {{6015, DepNotSendFax}, {6016, nullptr}, {6017, DepNotSendFax},
    {6018, DepNotSendFax}, {6019, DepNotSendFax}, {6020, DepNotSendFax}, {6021, DepNotSendFax}, {6022, nullptr},
    {6023, DepNotSendFax}, {6024, nullptr}, {6025, DepCustomPaper}};
const ControlItem zSetCropMarkText[] = {{6508, DepNotHideLOPTabCnt}, {1005, DepHideLOPTabCnt}};
// An exact twin of zSetPageBorders. The two bitmap combo boxes write iBorderType under different
// tabs, so both lists must stay the same.
const ControlItem zSetCropMarks[] = {{6459, nullptr}, {6460, nullptr}, {6461, DepNever}, {6462, DepOnlyBorders},
    {6463, DepOnlyBorders}, {6464, DepOnlyBorders}, {6465, DepOnlyBorders}, {6466, DepOnlyBorders},
    {6467, DepOnlyBorders}, {6468, DepOnlyBorders}, {6469, nullptr}, {6470, nullptr}, {6471, DepOnlyCropMarks},
    {6472, DepOnlyCropMarks}, {6473, DepOnlyCropMarks}, {6474, DepOnlyCropMarks}};
const ControlItem zSetSizeUnitsStr1[] = {{6509, DepNotHideSizeUnits}, {1005, DepHideSizeUnits}};
// Three units, 0 to 2, for iSizeUnitsCombo. The number that goes with the unit is held by control
// 2537, whose range is 0 to 600.
const ControlItem zSetSizeUnitsCombo[] = {{6511, nullptr}, {6512, nullptr}, {6513, nullptr}};
// Has the conditions of zSetDuplexComBox in the same order, for the same setting. The duplex
// picture's two groups also name this list, which makes a click on the picture and a radio button
// equal.
const ControlItem zSetDupRadio[] = {{0, DepDupNone}, {0, DepDupLong}, {0, DepDupShort}};
const ControlItem zSetPosterTypeText[] = {{6524, DepNotHidePosterTabCnt}, {1005, DepHidePosterTabCnt}};
// Five entries for a bitmap combo box leave four values, 0 to 3, the same range as
// zSetSetPosterType gives on the first page.
const ControlItem zSetPosterType[] = {{6525, nullptr}, {6526, nullptr}, {6527, nullptr}, {6528, nullptr},
    {6529, nullptr}};
const ControlItem zSetOverlapText[] = {{6530, DepNotHidePosterTabCnt}, {1005, DepHidePosterTabCnt}};
// Its pair of conditions is DepNotHideCustomPoster and DepHideCustomPoster, narrower than that of
// the other poster labels: besides the tab it depends on the poster type.
const ControlItem zSetPosterScaleFactorText[] = {{6532, DepNotHideCustomPoster}, {1005, DepHideCustomPoster}};
const ControlItem zSetScaleFactorText[] = {{6532, DepNotHideScaleTabCnt}, {1005, DepHideScaleTabCnt}};
const ControlItem zSetPageChangeText[] = {{6534, DepPlacementTab}, {1005, DepHideAllPlacement}};
// Six entries for iPageChange. All but the first depend on the layout; two of them, at 2 and 5,
// share DepMultiUp.
const ControlItem zSetPageChanges[] = {{6536, nullptr}, {6537, DepNotBook}, {6538, DepMultiUp}, {6539, DepTiledBook},
    {6540, DepMUPNotTiledBook}, {6541, DepMultiUp}};
// Uses string 1005 for the last three of its four entries, where the other two file lists name
// 1004, 1005 and 1006.
const ControlItem zSetPrintToFileName[] = {{6543, nullptr}, {1005, nullptr}, {1005, nullptr}, {1005, nullptr}};
// Three entries without strings in this list, so iFTPFlag runs from 0 to 2. Its control sits in a
// dialog whose open condition is DepNever, but the paper picture's groups read the setting.
const ControlItem zSetFTPFlag[] = {{0, nullptr}, {0, nullptr}, {0, nullptr}};
const ControlItem zSetMacroName[] = {{6544, nullptr}};
// Seven entries for MacroListBox. Control 8002 on the overlay page writes the same run-time word
// but has a list of one entry, so the range ModelControlSet gives depends on which of the two
// controls is asked.
const ControlItem zSetMacroLB[] = {{6144, nullptr}, {6145, nullptr}, {6146, nullptr}, {1022, nullptr},
    {1023, nullptr}, {1024, nullptr}, {6149, nullptr}};
const ControlItem zSetUser[] = {{6314, nullptr}};
const ControlItem zSetColourModel[] = {{0, nullptr}, {0, nullptr}};
// The setting holds the position, 0 to 3, and not a number of bits; a reader of iBPP has to
// translate it.
const ControlItem zSetBPP[] = {{1025, nullptr}, {1026, nullptr}, {1027, nullptr}, {1028, nullptr}};
const ControlItem zSetDSC[] = {{6556, nullptr}, {6557, nullptr}, {6558, nullptr}};
// Eight entries for iPageSizePolicy. Control 4509 is both disabled and hidden under DepAlways, so
// the list mainly fixes the setting's range of 0 to 7.
const ControlItem zSetPageSizePolicy[] = {{6561, nullptr}, {6562, nullptr}, {6563, nullptr}, {6564, nullptr},
    {6565, nullptr}, {6566, nullptr}, {6567, nullptr}, {6568, nullptr}};
const ControlItem zSetCtrlDEscape[] = {{6576, nullptr}, {6577, nullptr}, {6578, nullptr}, {6579, nullptr}};
const ControlItem zSetPrintQuality[] = {{6589, nullptr}, {6590, nullptr}, {6591, nullptr}};
// Control 5507 gives this text 129 setting words; the sender's texts that follow have 33 for the
// title and 21 for each of the others.
const ControlItem zSetCommentEdit[] = {{6544, nullptr}};
const ControlItem zSetSendTitleEdit[] = {{6601, nullptr}};
const ControlItem zSetSendCompanyEdit[] = {{6603, nullptr}};
const ControlItem zSetSendNameEdit[] = {{6603, nullptr}};
const ControlItem zSetSendFaxEdit[] = {{6603, nullptr}};
const ControlItem zSetSendPhoneEdit[] = {{6603, nullptr}};
// The one entry of the bitmap button that shows the cover sheet. The button's dependency list is
// the redraw check box alone.
const ControlItem zSetCoverSheetWnd[] = {{1031, nullptr}};
const ControlItem zSetUnitsRadiobutton[] = {{0, nullptr}, {0, nullptr}};

// Image-map group items: the strings of the pictures' clickable places. The three printer pictures
// share one background, so their groups at the same place share their item strings.
const ControlItem zSet1UpOneSideP[] = {{6616, nullptr}, {6617, nullptr}, {6618, nullptr}, {6619, nullptr},
    {6620, nullptr}, {6621, nullptr}};
// The ids of the N-up lists follow a plan: 6616 plus 24 for each further page count (1, 2, 4, 6,
// 8, 9, 16), plus 6 for each further variant (one-sided P, duplex P, one-sided L, duplex L). This
// list is the second variant of the first count, hence 6622.
const ControlItem zSet1UpDuplexP[] = {{6622, nullptr}, {6623, nullptr}, {6624, nullptr}, {6625, nullptr},
    {6626, nullptr}, {6627, nullptr}};
const ControlItem zSet1UpOneSideL[] = {{6628, nullptr}, {6629, nullptr}, {6630, nullptr}, {6631, nullptr},
    {6632, nullptr}, {6633, nullptr}};
const ControlItem zSet1UpDuplexL[] = {{6634, nullptr}, {6635, nullptr}, {6636, nullptr}, {6637, nullptr},
    {6638, nullptr}, {6639, nullptr}};
// The second page count starts 24 ids after the first: 6616 + 24 = 6640. The entries stand in the
// order of the staple positions, since the group writes iStaple and an entry's position is its
// value.
const ControlItem zSet2UpOneSideP[] = {{6640, nullptr}, {6641, nullptr}, {6642, nullptr}, {6643, nullptr},
    {6644, nullptr}, {6645, nullptr}};
const ControlItem zSet2UpDuplexP[] = {{6646, nullptr}, {6647, nullptr}, {6648, nullptr}, {6649, nullptr},
    {6650, nullptr}, {6651, nullptr}};
const ControlItem zSet2UpOneSideL[] = {{6652, nullptr}, {6653, nullptr}, {6654, nullptr}, {6655, nullptr},
    {6656, nullptr}, {6657, nullptr}};
const ControlItem zSet2UpDuplexL[] = {{6658, nullptr}, {6659, nullptr}, {6660, nullptr}, {6661, nullptr},
    {6662, nullptr}, {6663, nullptr}};
const ControlItem zSet4UpOneSideP[] = {{6664, nullptr}, {6665, nullptr}, {6666, nullptr}, {6667, nullptr},
    {6668, nullptr}, {6669, nullptr}};
const ControlItem zSet4UpDuplexP[] = {{6670, nullptr}, {6671, nullptr}, {6672, nullptr}, {6673, nullptr},
    {6674, nullptr}, {6675, nullptr}};
const ControlItem zSet4UpOneSideL[] = {{6676, nullptr}, {6677, nullptr}, {6678, nullptr}, {6679, nullptr},
    {6680, nullptr}, {6681, nullptr}};
// By the same plan, the third page count and the fourth variant give 6616 + 2 * 24 + 3 * 6 = 6682.
const ControlItem zSet4UpDuplexL[] = {{6682, nullptr}, {6683, nullptr}, {6684, nullptr}, {6685, nullptr},
    {6686, nullptr}, {6687, nullptr}};
const ControlItem zSet6UpOneSideP[] = {{6688, nullptr}, {6689, nullptr}, {6690, nullptr}, {6691, nullptr},
    {6692, nullptr}, {6693, nullptr}};
const ControlItem zSet6UpDuplexP[] = {{6694, nullptr}, {6695, nullptr}, {6696, nullptr}, {6697, nullptr},
    {6698, nullptr}, {6699, nullptr}};
const ControlItem zSet6UpOneSideL[] = {{6700, nullptr}, {6701, nullptr}, {6702, nullptr}, {6703, nullptr},
    {6704, nullptr}, {6705, nullptr}};
const ControlItem zSet6UpDuplexL[] = {{6706, nullptr}, {6707, nullptr}, {6708, nullptr}, {6709, nullptr},
    {6710, nullptr}, {6711, nullptr}};
const ControlItem zSet8UpOneSideP[] = {{6712, nullptr}, {6713, nullptr}, {6714, nullptr}, {6715, nullptr},
    {6716, nullptr}, {6717, nullptr}};
const ControlItem zSet8UpDuplexP[] = {{6718, nullptr}, {6719, nullptr}, {6720, nullptr}, {6721, nullptr},
    {6722, nullptr}, {6723, nullptr}};
const ControlItem zSet8UpOneSideL[] = {{6724, nullptr}, {6725, nullptr}, {6726, nullptr}, {6727, nullptr},
    {6728, nullptr}, {6729, nullptr}};
const ControlItem zSet8UpDuplexL[] = {{6730, nullptr}, {6731, nullptr}, {6732, nullptr}, {6733, nullptr},
    {6734, nullptr}, {6735, nullptr}};
const ControlItem zSet9UpOneSideP[] = {{6736, nullptr}, {6737, nullptr}, {6738, nullptr}, {6739, nullptr},
    {6740, nullptr}, {6741, nullptr}};
const ControlItem zSet9UpDuplexP[] = {{6742, nullptr}, {6743, nullptr}, {6744, nullptr}, {6745, nullptr},
    {6746, nullptr}, {6747, nullptr}};
const ControlItem zSet9UpOneSideL[] = {{6748, nullptr}, {6749, nullptr}, {6750, nullptr}, {6751, nullptr},
    {6752, nullptr}, {6753, nullptr}};
const ControlItem zSet9UpDuplexL[] = {{6754, nullptr}, {6755, nullptr}, {6756, nullptr}, {6757, nullptr},
    {6758, nullptr}, {6759, nullptr}};
const ControlItem zSet16UpOneSideP[] = {{6760, nullptr}, {6761, nullptr}, {6762, nullptr}, {6763, nullptr},
    {6764, nullptr}, {6765, nullptr}};
const ControlItem zSet16UpDuplexP[] = {{6766, nullptr}, {6767, nullptr}, {6768, nullptr}, {6769, nullptr},
    {6770, nullptr}, {6771, nullptr}};
const ControlItem zSet16UpOneSideL[] = {{6772, nullptr}, {6773, nullptr}, {6774, nullptr}, {6775, nullptr},
    {6776, nullptr}, {6777, nullptr}};
// The last of the 28 N-up lists; its ids end at 6783, and the fit-to-page lists go on from 6784.
const ControlItem zSet16UpDuplexL[] = {{6778, nullptr}, {6779, nullptr}, {6780, nullptr}, {6781, nullptr},
    {6782, nullptr}, {6783, nullptr}};
// Eight fit-to-page lists follow, not split by page count but by direction of scaling, sides and
// orientation. Here the two scaling directions come inside one orientation, so the four P lists
// precede the four L lists.
const ControlItem zSetFitToPageSmallToBigP[] = {{6784, nullptr}, {6785, nullptr}, {6786, nullptr}, {6787, nullptr},
    {6788, nullptr}, {6789, nullptr}};
const ControlItem zSetFitToPageSmallToBigDuplexP[] = {{6790, nullptr}, {6791, nullptr}, {6792, nullptr},
    {6793, nullptr}, {6794, nullptr}, {6795, nullptr}};
const ControlItem zSetFitToPageBigToSmallP[] = {{6796, nullptr}, {6797, nullptr}, {6798, nullptr}, {6799, nullptr},
    {6800, nullptr}, {6801, nullptr}};
const ControlItem zSetFitToPageBigToSmallDuplexP[] = {{6802, nullptr}, {6803, nullptr}, {6804, nullptr},
    {6805, nullptr}, {6806, nullptr}, {6807, nullptr}};
const ControlItem zSetFitToPageSmallToBigL[] = {{6808, nullptr}, {6809, nullptr}, {6810, nullptr}, {6811, nullptr},
    {6812, nullptr}, {6813, nullptr}};
const ControlItem zSetFitToPageSmallToBigDuplexL[] = {{6814, nullptr}, {6815, nullptr}, {6816, nullptr},
    {6817, nullptr}, {6818, nullptr}, {6819, nullptr}};
const ControlItem zSetFitToPageBigToSmallL[] = {{6820, nullptr}, {6821, nullptr}, {6822, nullptr}, {6823, nullptr},
    {6824, nullptr}, {6825, nullptr}};
const ControlItem zSetFitToPageBigToSmallDuplexL[] = {{6826, nullptr}, {6827, nullptr}, {6828, nullptr},
    {6829, nullptr}, {6830, nullptr}, {6831, nullptr}};
// Three entries instead of six: the group covers a smaller set of places, though its setting is
// iStaple with six items in the combo box.
const ControlItem zSetLRTStapleP[] = {{6832, nullptr}, {6833, nullptr}, {6834, nullptr}};
// The single string of the printer's body. Its group has no setting word, so a click there sets
// nothing.
const ControlItem zSetBasicP_S[] = {{6835, nullptr}};
// Five places for the five values of iFinisher. The lists for the cover page and the options page
// use the same five strings.
const ControlItem zSetFinisher1_S[] = {{6836, nullptr}, {6837, nullptr}, {6838, nullptr}, {6839, nullptr},
    {6840, nullptr}};
const ControlItem zSetFinisher2_S[] = {{6841, nullptr}};
const ControlItem zSetPF_S[] = {{6842, nullptr}, {6843, nullptr}, {6844, nullptr}};
// Six places, while the paper source combo box has seven entries. By position these are the values
// 0 to 5; the entry 6036 at 6 has no place in the picture.
const ControlItem zSetInputTray[] = {{6845, nullptr}, {6846, nullptr}, {6847, nullptr}, {6848, nullptr},
    {6849, nullptr}, {6850, nullptr}};
// There is one destination list for each arrangement of output trays, with 4, 3, 2 and 2 places.
// Each has its own strings because the trays lie at different places, yet all of them write
// iPaperOutput.
const ControlItem zSetDestTrayF4[] = {{6851, nullptr}, {6852, nullptr}, {6853, nullptr}, {6854, nullptr}};
const ControlItem zSetDestTrayF3[] = {{6855, nullptr}, {6856, nullptr}, {6857, nullptr}};
const ControlItem zSetDestTrayF2[] = {{6858, nullptr}, {6859, nullptr}};
const ControlItem zSetDestTrayFin2[] = {{6860, nullptr}, {6861, nullptr}};
// One place, and no setting behind it: the group using it names kNoSettingWord.
const ControlItem zSetDestTrayExit[] = {{6862, nullptr}};
// The string differs in each of the three pictures: 6863 here, 6864 on the cover page and 6865 on
// the options page.
const ControlItem zSetADF_S[] = {{6863, nullptr}};
const ControlItem zSetBasicP_C[] = {{6835, nullptr}};
const ControlItem zSetFinisher1_C[] = {{6836, nullptr}, {6837, nullptr}, {6838, nullptr}, {6839, nullptr},
    {6840, nullptr}};
const ControlItem zSetFinisher2_C[] = {{6841, nullptr}};
const ControlItem zSetPF_C[] = {{6842, nullptr}, {6843, nullptr}, {6844, nullptr}};
// Repeats the strings of zSetInputTray, but its group writes iCovTray, where the values come from
// zSetCovTrayComBox. Both lists have six entries.
const ControlItem zSetInputTray_C[] = {{6845, nullptr}, {6846, nullptr}, {6847, nullptr}, {6848, nullptr},
    {6849, nullptr}, {6850, nullptr}};
const ControlItem zSetADF_C[] = {{6864, nullptr}};
const ControlItem zSetBasicP_O[] = {{6835, nullptr}};
const ControlItem zSetFinisher1_O[] = {{6836, nullptr}, {6837, nullptr}, {6838, nullptr}, {6839, nullptr},
    {6840, nullptr}};
const ControlItem zSetFinisher2_O[] = {{6841, nullptr}};
const ControlItem zSetPF_O[] = {{6842, nullptr}, {6843, nullptr}, {6844, nullptr}};
const ControlItem zSetADF_O[] = {{6865, nullptr}};
// The three places stand for the three values of iDuplex, in the order of zSetDupRadio. The group
// for the other orientation has its own three strings.
const ControlItem zSetPortGroup[] = {{6866, nullptr}, {6867, nullptr}, {6868, nullptr}};
const ControlItem zSetLandGroup[] = {{6869, nullptr}, {6870, nullptr}, {6871, nullptr}};

// Dependency lists: the setting words that a control's conditions read, ended by -1.
const INT zConPaperSizeComBox[] = {sw_doc::iOffset, sw_doc::iFrontCover, sw_doc::iBackCover, sw_doc::iJFOption, -1};
// Begins with the control's own setting. A condition that is changed to read a further word needs
// that word added before the -1, for the list is meant to cover everything the control's
// conditions look at.
const INT zConDestPaperSizeComBox[] = {sw_doc::iMultiPaperInd, sw_doc::iOffset, sw_doc::iFrontCover,
    sw_doc::iBackCover, sw_doc::iJFOption, sw_doc::iPaperSize, -1};
// Contains iCovTray, and the cover tray's list contains iPaperSource in turn, so each of the two
// tray choices depends on the other.
const INT zConPaperSourceComBox[] = {sw_doc::iPaperSource, sw_doc::iPaperSize, sw_doc::iMultiPaperInd, sw_doc::iMedia,
    sw_doc::iCovTray, sw_doc::iFrontCover, sw_doc::iBackCover, sw_prt::iPF, -1};
// The control has no disable or hide condition, so the words other than its own iMedia stem from
// the item conditions DepOHT and DepOHTIL.
const INT zConBypassTypeComBox[] = {sw_doc::iDuplex, sw_doc::iJFOption, sw_doc::iStaple, sw_doc::iPaperSource,
    sw_doc::iFrontCover, sw_doc::iMedia, sw_doc::iPaperSize, sw_doc::iSort, sw_doc::iMultiPaperInd,
    sw_doc::iBackCover, -1};
// The finisher is a printer setting and the destination a document setting; a list may mix words
// of both kinds.
const INT zConPaperDestComBox[] = {sw_doc::iPaperOutput, sw_prt::iFinisher, -1};
// The label has no items and one condition, so these four words are what DepNoDuplex reads. The
// combo box has the same condition and must contain them as well.
const INT zConDuplexLabel[] = {sw_doc::iMultiPaperInd, sw_doc::iMedia, sw_prt::iADU, sw_doc::iPaperSize, -1};
// The four words of zConDuplexLabel, plus the control's own iDuplex and iJFOption for the item
// conditions.
const INT zConDuplexComBox[] = {sw_doc::iDuplex, sw_doc::iJFOption, sw_prt::iADU, sw_doc::iMultiPaperInd,
    sw_doc::iMedia, sw_doc::iPaperSize, -1};
// These are the words of DepNotStaple, the label's one condition. The finisher is among them, and
// so are the paper, the sorting and the medium.
const INT zConStapleLabel[] = {sw_doc::iMultiPaperInd, sw_prt::iFinisher, sw_doc::iSort, sw_doc::iMedia,
    sw_doc::iPaperSize, -1};
// The label's five words and the control's own setting. Every group of the paper picture refers to
// this list, too, so that a click obeys the same conditions as the combo box.
const INT zConStapleComBox[] = {sw_doc::iStaple, sw_doc::iMedia, sw_doc::iSort, sw_prt::iFinisher,
    sw_doc::iMultiPaperInd, sw_doc::iPaperSize, -1};
// The items have only DepBooklet and DepNever as conditions. DepBooklet thus accounts for these
// words, which are the same four that DepNoDuplex reads.
const INT zConFinishStyleComBox[] = {sw_doc::iMultiPaperInd, sw_doc::iMedia, sw_prt::iADU, sw_doc::iPaperSize, -1};
const INT zConLogo[] = {sw_doc::iJFOption, -1};
const INT zConSetScaleFactorText[] = {sw_doc::iJFOption, -1};
// The edit box names its own setting, while the label beside it lists iJFOption alone, since both
// share the hide condition DepHideScalePg.
const INT zConSetScaledPageFactor[] = {sw_doc::iScaledPageFactor, sw_doc::iJFOption, -1};
const INT zConSetPosterTypeText[] = {sw_doc::iJFOption, -1};
const INT zConSetPosterType[] = {sw_doc::iPosterType, sw_doc::iJFOption, -1};
const INT zConMultiUpLabel[] = {sw_doc::iJFOption, -1};
const INT zConMultiUpComBox[] = {sw_doc::iMultiImage, sw_doc::iJFOption, -1};
const INT zConPositionLabel[] = {sw_doc::iJFOption, -1};
const INT zConPositionComBox[] = {sw_doc::iScalePosition, sw_doc::iJFOption, -1};
const INT zConBorderLabel[] = {sw_doc::iJFOption, -1};
// Adds iMultiImage to the layout word: the number of pages on a sheet plays a part in
// DepDisableBorders, as the crop mark label's list shows, too.
const INT zConBorderComBox[] = {sw_doc::iBorderType, sw_doc::iJFOption, sw_doc::iMultiImage, -1};
const INT zConCropMarkLabel[] = {sw_doc::iJFOption, sw_doc::iMultiImage, -1};
const INT zConCropComBox[] = {sw_doc::iBorderType, sw_doc::iJFOption, sw_doc::iMultiImage, -1};
const INT zConSetGutterText[] = {sw_doc::iJFOption, -1};
const INT zConSetGutter[] = {sw_doc::iGutter, sw_doc::iJFOption, -1};
const INT zConSetSignatureText[] = {sw_doc::iJFOption, -1};
const INT zConSetSignature[] = {sw_doc::iSignature, sw_doc::iJFOption, -1};
// Reads the chosen layout iJFOption and the poster type. The dialog's counterpart
// zConPosterScaleFactorText reads the open tab JFTab instead of the layout, since there the
// control follows the tab being looked at.
const INT zConSetPosterScaleFactorText[] = {sw_doc::iJFOption, sw_doc::iPosterType, -1};
const INT zConSetPosterScaleFactor[] = {sw_doc::iPosterScaleFactor, sw_doc::iJFOption, sw_doc::iPosterType, -1};
const INT zConAdvancedButton[] = {sw_doc::iJFOption, -1};
// The picture follows the password check box directly, so ticking the box is enough to change the
// bitmap.
const INT zConSecurityBitmap[] = {sw_doc::PasswordChkBox, -1};
// DepSendFax disables the box and forces it to 0. The output choice in turn depends on this check
// box through zConOutputRadio, so the two settings limit each other in both directions.
const INT zConPasswordChkBox[] = {sw_doc::iOutputRadio, -1};
const INT zConSortingBitmap[] = {sw_doc::iSort, -1};
// Seven words that DepNoGroup may look at, together with the control's own iSort. When the
// condition holds, the box is disabled with the forced value 1, not 0.
const INT zConSortingChkBox[] = {sw_doc::iStaple, sw_doc::iJFOption, sw_doc::iMedia, sw_doc::iFrontCover,
    sw_doc::iPaperSize, sw_doc::iSort, sw_doc::iMultiPaperInd, sw_doc::iBackCover, -1};
// Two of the three pictures differ by the finisher, hence the printer setting beside iOffset.
const INT zConOffsetBitmap[] = {sw_doc::iOffset, sw_prt::iFinisher, -1};
// The box itself does not depend on the finisher, only on the two paper sizes; DepNoOffset forces
// it to 0.
const INT zConOffsetChkBox[] = {sw_doc::iMultiPaperInd, sw_doc::iPaperSize, -1};
// The union of what the 37 groups need: their setting iStaple and the words of their conditions,
// after the picture's own run-time word. A word added to one group's list has to be added here as
// well.
const INT zConPaperMimic[] = {sw_run::PaperMimic, sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iFTPFlag, sw_doc::iMultiImage, -1};
// The summary has conditions on many settings, so this list is long. An entry added to
// zSetSettingsLstBox with a condition on a new word needs the word here, too; the five pages with
// control 1059 all use this one list.
const INT zConSettingsLstBox[] = {sw_doc::iPaperSize, sw_doc::iJFOption, sw_doc::iMultiImage, sw_doc::iMultiPaperInd,
    sw_doc::iPosterType, sw_doc::iFrontCover, sw_doc::iBackCover, sw_doc::MacroDummyCheckBox,
    sw_doc::iScaledPageFactor, sw_doc::iPosterScaleFactor, sw_run::MacroListBox, -1};
// Covers the eleven groups: the printer index for the body, then the installed parts, the tray and
// the destination. Its own word iPrnMimic_S is a document setting, while the picture on the cover
// page has a run-time word.
const INT zConPrinterMimic_Setup[] = {sw_doc::iPrnMimic_S, sw_doc::iPrinterIndex, sw_prt::iFinisher, sw_prt::iPF,
    sw_doc::iPaperSource, sw_doc::iPaperOutput, sw_prt::iADF, -1};
// The five words of the cover check box, and in front of them the two settings that tell the
// pictures apart: whether there is a cover and whether it is printed.
const INT zConFCoverBmp[] = {sw_doc::iFrontCover, sw_doc::iFCoverPrint, sw_doc::iMedia, sw_doc::iPaperSize,
    sw_doc::iSort, sw_doc::iJFOption, sw_doc::iMultiPaperInd, -1};
// The words of DepJobManual, which disables both cover boxes and forces them to 0. The list for
// the back cover is the same word for word.
const INT zConFrontChkBox[] = {sw_doc::iMedia, sw_doc::iPaperSize, sw_doc::iSort, sw_doc::iJFOption,
    sw_doc::iMultiPaperInd, -1};
// The printing choice depends only on its own cover box. That is enough, because DepJobManual
// forces the box to 0 and the change reaches the radio buttons through it.
const INT zConFrontRadList[] = {sw_doc::iFrontCover, -1};
const INT zConBCoverBmp[] = {sw_doc::iBackCover, sw_doc::iBCoverPrint, sw_doc::iMedia, sw_doc::iPaperSize,
    sw_doc::iSort, sw_doc::iJFOption, sw_doc::iMultiPaperInd, -1};
const INT zConBackChkBox[] = {sw_doc::iMedia, sw_doc::iPaperSize, sw_doc::iSort, sw_doc::iJFOption,
    sw_doc::iMultiPaperInd, -1};
const INT zConBackRadList[] = {sw_doc::iBackCover, -1};
// One tray serves both covers, so DisableCovTray looks at both cover settings.
const INT zConCovTrayLabel[] = {sw_doc::iFrontCover, sw_doc::iBackCover, -1};
// Joins the two cover words of the label's list with the words of the item conditions, among them
// the installed feeder iPF and the normal source iPaperSource.
const INT zConCovTrayComBox[] = {sw_doc::iCovTray, sw_doc::iMedia, sw_doc::iPaperSize, sw_doc::iPaperSource,
    sw_doc::iMultiPaperInd, sw_prt::iPF, sw_doc::iFrontCover, sw_doc::iBackCover, -1};
// Has iCovTray where the first page's picture has iPaperSource, and no destination word, because
// this picture has no destination groups.
const INT zConPrinterMimic_Covers[] = {sw_run::PrinterMimic_Covers, sw_doc::iPrinterIndex, sw_prt::iFinisher, sw_prt::iPF,
    sw_doc::iCovTray, sw_prt::iADF, -1};
// The preview has no items and no disable or hide condition. Its list therefore names the settings
// it shows, among them scale and Edge2Edge, whose own controls are hidden on this page.
const INT zConPageLetter[] = {sw_doc::iOrientation, sw_doc::wRotation, sw_doc::iScale, sw_doc::fMirror,
    sw_doc::fNegative, sw_run::Edge2Edge, -1};
// An empty list still needs its -1. It fits here because the control's one condition is DepAlways.
const INT zConScale[] = {-1};
// Goes with the next list: smoothing is disabled by a condition on toner saving, and toner saving
// by a condition on smoothing. Each control must therefore look at the other's setting.
const INT zConSmoothing[] = {sw_doc::fTonerSave, -1};
const INT zConTonerSave[] = {sw_doc::iSmoothing, -1};
const INT zConEdge2Edge[] = {-1};
// UseSubstitutionTable governs two labels and two list boxes, so the same two words come back in
// all four lists.
const INT zConForTrueTypeLabel[] = {sw_prt::fSubstituteFonts, sw_prt::fUsePrinterFonts, -1};
const INT zConUseForTrueTypeSub[] = {sw_prt::fSubstituteFonts, sw_prt::fUsePrinterFonts, -1};
const INT zConUseDeviceFontsLabel[] = {sw_prt::fSubstituteFonts, sw_prt::fUsePrinterFonts, -1};
const INT zConUsePrinterSub[] = {sw_prt::fSubstituteFonts, sw_prt::fUsePrinterFonts, -1};
// Only fUsePrinterFonts is named, not the control's own setting. The other font lists depend on
// this box, so the effect passes from 4012 to 4013 and on to the list boxes.
const INT zConSubstituteFonts[] = {sw_prt::fUsePrinterFonts, -1};
// DepFaxUnit reads both the installed unit and the password box. The frame and its radio group
// share it; the group is forced to 0 as well.
const INT zConOutputBox[] = {sw_prt::iFaxUnit, sw_doc::PasswordChkBox, -1};
const INT zConOutputRadio[] = {sw_prt::iFaxUnit, sw_doc::PasswordChkBox, -1};
const INT zConCoverSheetBox[] = {sw_doc::iOutputRadio, -1};
const INT zConCoverSheetChk[] = {sw_doc::iOutputRadio, -1};
// Needs iOutputRadio beside fCoverSheet. The cover sheet box is disabled outside fax sending but
// has no forced value, so its word alone would not tell the button that fax was left.
const INT zConCoverSetupButton[] = {sw_doc::fCoverSheet, sw_doc::iOutputRadio, -1};
const INT zConResolutionBox[] = {sw_doc::iOutputRadio, -1};
// The same word serves the item conditions and DepNotSendFax, which also forces the value 2.
const INT zConResolutionCombo[] = {sw_doc::iOutputRadio, -1};
const INT zConRecipientBox[] = {sw_doc::iOutputRadio, -1};
const INT zConNameLabel[] = {sw_doc::iOutputRadio, -1};
const INT zConNameEdit[] = {sw_doc::iOutputRadio, -1};
const INT zConFaxNumLabel[] = {sw_doc::iOutputRadio, -1};
const INT zConFaxNumEdit[] = {sw_doc::iOutputRadio, -1};
// Depends on the V34 box as well as on the output choice. DepECM forces this box to 1, and
// DepNotSendFax does the same to the V34 box.
const INT zConECMChkBox[] = {sw_doc::V34ChkBox, sw_doc::iOutputRadio, -1};
const INT zConIntlChkBox[] = {sw_doc::iOutputRadio, -1};
const INT zConV34ChkBox[] = {sw_doc::iOutputRadio, -1};
const INT zConAddRecipButton[] = {sw_doc::iOutputRadio, -1};
const INT zConRecipientsBox[] = {sw_doc::iOutputRadio, -1};
const INT zConRecipientsList[] = {sw_doc::iOutputRadio, -1};
const INT zConRemoveButton[] = {sw_doc::iOutputRadio, -1};
const INT zConRemoveAllButton[] = {sw_doc::iOutputRadio, -1};
const INT zConFaxModeBox[] = {sw_doc::iOutputRadio, -1};
const INT zConPrintnSendChk[] = {sw_doc::iOutputRadio, -1};
const INT zConDelayChkBox[] = {sw_doc::iOutputRadio, -1};
// The hours and minutes look only at the delay box, not at the output choice. Leaving fax forces
// DelayChkBox to 0, and that in turn disables these four controls. If the forced 0 were taken
// away, iOutputRadio would be needed here.
const INT zConHoursTxt[] = {sw_doc::DelayChkBox, -1};
const INT zConHoursNum[] = {sw_doc::DelayChkBox, -1};
const INT zConMinutesTxt[] = {sw_doc::DelayChkBox, -1};
const INT zConMinutesNum[] = {sw_doc::DelayChkBox, -1};
const INT zConSubAddChk[] = {sw_doc::iOutputRadio, -1};
// Works like the delay fields: the check box is forced to 0 outside fax sending, so the text box
// needs to look at nothing else. The pair for the sender's id is built the same way.
const INT zConSubAddEdit[] = {sw_doc::SubAddChk, -1};
const INT zConSendIDChk[] = {sw_doc::iOutputRadio, -1};
const INT zConSendIDEdit[] = {sw_doc::SendIDChk, -1};
const INT zConPhoneBox[] = {sw_doc::iOutputRadio, -1};
const INT zConPhoneBMP[] = {sw_doc::iOutputRadio, -1};
const INT zConPhoneButton[] = {sw_doc::iOutputRadio, -1};
// EpsFileText disables both the label and the file box, so both lists name the one setting that
// chooses between printer and file.
const INT zConEpsFileText[] = {sw_doc::iOutputDestination, -1};
const INT zConEpsFile[] = {sw_doc::iOutputDestination, -1};
// The first item has DepAlways and the others no condition, so there is no setting to name.
const INT zConJobCompressionMethod[] = {-1};
// The level and its label are governed by NoFlateCompression, which looks at the job compression
// chosen in control 6009.
const INT zConFlateCompressionLabel[] = {sw_doc::fLZW, -1};
const INT zConFlateCompressionLevel[] = {sw_doc::fLZW, -1};
// The JPEG list depends on the bitmap compression and not on the job compression; the two kinds
// are chosen separately on this page.
const INT zConJPEGLabel[] = {sw_doc::iBitmapCompression, -1};
const INT zConCompressJPEGList[] = {sw_doc::iBitmapCompression, -1};
const INT zConSendHeaderFrame[] = {-1};
const INT zConHeaderDestination[] = {-1};
const INT zConHeaderFileText[] = {sw_prt::iHeaderDestination, -1};
const INT zConHeaderFilename[] = {sw_prt::iHeaderDestination, -1};
const INT zConDownLoadHeaderNow[] = {-1};
const INT zConSpotLabel[] = {-1};
const INT zConSpotFunction[] = {-1};
// Holds nothing but the control's own setting, since the item conditions are null or DepAlways.
// The picture beside it writes iFinisher as well.
const INT zConFinisherCombo[] = {sw_prt::iFinisher, -1};
// The picture of the device page has no tray or destination groups, so the list stops at the
// installed parts and the printer index.
const INT zConPrinterMimic_Options[] = {sw_prt::iPrnMimic_O, sw_doc::iPrinterIndex, sw_prt::iFinisher, sw_prt::iPF,
    sw_prt::iADF, -1};
const INT zConOptionslogo[] = {-1};
const INT zConPFCombo[] = {sw_prt::iPF, -1};
const INT zConADFCombo[] = {sw_prt::iADF, -1};
// DepModel2 hides the label and the combo box for certain models, which is why the printer index
// stands here and not an option setting.
const INT zConADULabel[] = {sw_doc::iPrinterIndex, -1};
const INT zConADUCombo[] = {sw_doc::iPrinterIndex, -1};
// The macro controls share these five words: the mode and the run-time words of the four buttons.
// The lists below start from the same five and add at most one word in front.
const INT zConMacroListFrame[] = {sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
// Adds the control's own MacroListBox in front of the five common words.
const INT zConMacroListBox[] = {sw_run::MacroListBox, sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
// DepMacroQuery additionally looks at fEnableMacroQuery, so this box can be disabled while the
// list box and the load button are enabled.
const INT zConMacroQueryCheckBox[] = {sw_run::fEnableMacroQuery, sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
const INT zConMacroLoadButton[] = {sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
const INT zConMacroDeleteButton[] = {sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
// The button for deleting everything also looks at the number of overlays, iMNumOfOverlays.
const INT zConMacroDeleteAllButton[] = {sw_run::iMNumOfOverlays, sw_doc::iMacroMode, sw_run::MacroCreateButton, sw_run::MacroDeleteButton, sw_run::MacroLoadButton, sw_run::MacroDeleteAllButton, -1};
// The tab strip's item conditions are about the layout, so it lists iJFOption and not JFTab, its
// own setting.
const INT zConJFTab[] = {sw_doc::iJFOption, -1};
// In this dialog most controls are shown or hidden by the tab that is open, held in JFTab, so this
// word recurs in nearly all lists that follow.
const INT zConMultiUP[] = {sw_doc::JFTab, -1};
const INT zConMultiText[] = {sw_doc::JFTab, -1};
// Three sources meet here: the control's own setting, the layout for the item conditions and the
// open tab for the hide condition.
const INT zConMultiImage[] = {sw_doc::iMultiImage, sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConScaleBorders[] = {sw_doc::JFTab, -1};
// DepHideNUpBookPlace looks at the layout and the tab together, for the direction is offered on
// more than one tab.
const INT zConRightToLeft[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
// The layout picture stays visible under every tab, so the tab is not in its list; the caption's
// list is the same.
const INT zConMimBmp[] = {sw_doc::iJFOption, -1};
const INT zConMimLegend[] = {sw_doc::iJFOption, -1};
const INT zConPageBorderText[] = {sw_doc::JFTab, -1};
const INT zConPageBorders[] = {sw_doc::iBorderType, sw_doc::iJFOption, sw_doc::iMultiImage, sw_doc::JFTab, -1};
// The label is disabled by DepMulti1Up, which depends on the number of pages, and hidden by a
// condition on the tab.
const INT zConMultiLayoutText[] = {sw_doc::JFTab, sw_doc::iMultiImage, -1};
// Adds fRightToLeft for the item conditions: switching the direction exchanges three of the
// entries for the other three. The control's own word iPageLayout is not in the list.
const INT zConMultiLayout[] = {sw_doc::fRightToLeft, sw_doc::iMultiImage, sw_doc::JFTab, -1};
const INT zConPagePositionText[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
// The label above shares the hide condition and needs only layout and tab, so iMultiImage belongs
// to DepDisablePosition.
const INT zConPagePosition[] = {sw_doc::iScalePosition, sw_doc::iJFOption, sw_doc::iMultiImage, sw_doc::JFTab, -1};
const INT zConRotationRule[] = {sw_doc::iJFOption, -1};
const INT zConTiledBookBox[] = {sw_doc::JFTab, -1};
// DepHideBookletPlace governs the seven controls 2517 to 2525 and reads these two words. The
// gutter and signature lists add their own setting; the creep list does not.
const INT zConFillSignature[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConGutterText[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConGutter[] = {sw_doc::iGutter, sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConCreepText[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConCreep[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConSignatureText[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConSignature[] = {sw_doc::iSignature, sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConCurrSizeLabel[] = {sw_doc::JFTab, -1};
// The size conditions look at iPaperSize, and the hide condition at the tab.
const INT zConCurrSizeText[] = {sw_doc::iPaperSize, sw_doc::JFTab, -1};
const INT zConBookTypeLabel[] = {sw_doc::JFTab, -1};
const INT zConPageBox[] = {sw_doc::JFTab, -1};
const INT zConTargetSizeText[] = {sw_doc::JFTab, -1};
const INT zConFitToPage[] = {sw_doc::JFTab, -1};
// The output choice is here because many of the entries carry DepNotSendFax, so fewer sizes are
// offered when a fax is sent.
const INT zConPageSize[] = {sw_doc::iMultiPaperInd, sw_doc::iOutputRadio, sw_doc::iPaperSize, sw_doc::JFTab, -1};
const INT zConCropMarkText[] = {sw_doc::JFTab, -1};
const INT zConCropMarks[] = {sw_doc::iBorderType, sw_doc::iJFOption, sw_doc::iMultiImage, sw_doc::JFTab, -1};
// The label and the unit box share DepHideSizeUnits. The number box that belongs to them has an
// empty list, as it is hidden under DepAlways.
const INT zConSizeUnitsStr1[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConSizeUnitsCombo[] = {sw_doc::iJFOption, sw_doc::JFTab, -1};
const INT zConSizeUnits[] = {-1};
const INT zConDupFrame[] = {sw_doc::JFTab, -1};
// The words of zConDuplexComBox, in the same order, with JFTab added for the dialog's tab. The
// duplex picture's groups use this list as well.
const INT zConDupRadio[] = {sw_doc::iDuplex, sw_doc::iJFOption, sw_prt::iADU, sw_doc::iMultiPaperInd, sw_doc::iMedia,
    sw_doc::iPaperSize, sw_doc::JFTab, -1};
// The picture's own run-time word, the tab for hiding it, and the two words of its groups: iDuplex
// as their setting and iOrientation to choose between them.
const INT zConDuplexBitmap[] = {sw_run::DuplexBitmap, sw_doc::JFTab, sw_doc::iDuplex, sw_doc::iOrientation, -1};
const INT zConLogOnPhysBox[] = {sw_doc::JFTab, -1};
const INT zConScalingBox[] = {sw_doc::JFTab, -1};
const INT zConScaledPageFactor[] = {sw_doc::iScaledPageFactor, sw_doc::JFTab, -1};
const INT zConPosterTypeText[] = {sw_doc::JFTab, -1};
const INT zConPosterType[] = {sw_doc::iPosterType, sw_doc::JFTab, -1};
const INT zConOverlapText[] = {sw_doc::JFTab, -1};
const INT zConOverlap[] = {sw_doc::JFTab, -1};
// The custom scale is shown only for one kind of poster, so the type stands beside the tab, unlike
// in the overlap's list.
const INT zConPosterScaleFactorText[] = {sw_doc::iPosterType, sw_doc::JFTab, -1};
const INT zConPosterScaleFactor[] = {sw_doc::iPosterScaleFactor, sw_doc::iPosterType, sw_doc::JFTab, -1};
const INT zConScaleFactorText[] = {sw_doc::JFTab, -1};
const INT zConScaleFactor[] = {-1};
const INT zConPlacementFrame[] = {sw_doc::JFTab, -1};
const INT zConPageChangeText[] = {sw_doc::JFTab, sw_doc::iJFOption, -1};
// The tab serves the hide condition; the layout and the number of pages serve the item conditions
// such as DepMUPNotTiledBook.
const INT zConPageChanges[] = {sw_doc::iJFOption, sw_doc::iMultiImage, sw_doc::JFTab, -1};
const INT zConRepeatCount[] = {-1};
// Names nothing but the control's own setting. Its seven items have no conditions.
const INT zConMacroLB[] = {sw_run::MacroListBox, -1};
const INT zConNumFaxRecip[] = {-1};
const INT zConSendHeader[] = {-1};
const INT zConPagePolicyLabel[] = {-1};
const INT zConPageSizePolicy[] = {-1};
// DepDoScreen disables two labels and two edit boxes, so the screen check box appears in all four
// lists.
const INT zConFrequencyLabel[] = {sw_doc::iDoScreen, -1};
const INT zConScreenFrequency[] = {sw_doc::iDoScreen, -1};
const INT zConAngleLabel[] = {sw_doc::iDoScreen, -1};
const INT zConScreenAngle[] = {sw_doc::iDoScreen, -1};
// Empty like the other lists of controls hidden under DepAlways in the PostScript dialog.
const INT zConQualityLabel[] = {-1};
const INT zConPrintQuality[] = {-1};
const INT zConPJLCommand[] = {-1};
// The three further recipient boxes hang on the name box; DepNotRecName disables them and forces
// them to 0.
const INT zConRecFaxChkBox[] = {sw_doc::RecNameChkBox, -1};
const INT zConRecCompanyChkBox[] = {sw_doc::RecNameChkBox, -1};
const INT zConRecDeptChkBox[] = {sw_doc::RecNameChkBox, -1};
// The word belongs to a check box in the dialog that never opens. DepForceRedraw reads it, so
// changing that word is the way to reach the cover sheet picture.
const INT zConCoverSheetWnd[] = {sw_run::RedrawDummyChkBox, -1};
// The width and length boxes have no conditions. They and the two limit texts list the unit
// because they show measures in it.
const INT zConCustomWidth[] = {sw_run::iPaperUnits, -1};
const INT zConCustomLength[] = {sw_run::iPaperUnits, -1};
const INT zConCustomWidthLabel[] = {sw_run::iPaperUnits, -1};
const INT zConCustomLengthLabel[] = {sw_run::iPaperUnits, -1};
// The four 1-up lists lack iMultiImage, unlike the lists from 2-up on. The words are the group's
// setting iStaple and those its condition looks at.
const INT zCon1UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iFTPFlag, -1};
const INT zCon1UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iFTPFlag, -1};
const INT zCon1UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iFTPFlag, -1};
const INT zCon1UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iFTPFlag, -1};
// From here to the 16-up lists all six words are the same; only the group conditions differ. They
// are kept as separate arrays so that each group names its own.
const INT zCon2UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon2UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon2UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon2UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon4UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon4UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon4UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon4UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon6UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon6UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon6UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon6UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon8UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon8UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon8UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon8UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon9UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon9UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon9UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon9UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon16UpOneSideP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon16UpDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon16UpOneSideL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
const INT zCon16UpDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iJFOption,
    sw_doc::iMultiImage, sw_doc::iFTPFlag, -1};
// Scaling to the page does not involve the number of pages, so these eight lists have five words,
// without iMultiImage.
const INT zConFitToPageSmallToBigP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iFTPFlag,
    sw_doc::iJFOption, -1};
const INT zConFitToPageSmallToBigDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex,
    sw_doc::iFTPFlag, sw_doc::iJFOption, -1};
const INT zConFitToPageBigToSmallP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iFTPFlag,
    sw_doc::iJFOption, -1};
const INT zConFitToPageBigToSmallDuplexP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex,
    sw_doc::iFTPFlag, sw_doc::iJFOption, -1};
const INT zConFitToPageSmallToBigL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iFTPFlag,
    sw_doc::iJFOption, -1};
const INT zConFitToPageSmallToBigDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex,
    sw_doc::iFTPFlag, sw_doc::iJFOption, -1};
const INT zConFitToPageBigToSmallL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex, sw_doc::iFTPFlag,
    sw_doc::iJFOption, -1};
const INT zConFitToPageBigToSmallDuplexL[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iDuplex,
    sw_doc::iFTPFlag, sw_doc::iJFOption, -1};
// Has iMultiImage as well, so DepLRTStapleP may look at the page count in addition to layout,
// sides and orientation.
const INT zConLRTStapleP[] = {sw_doc::iStaple, sw_doc::iOrientation, sw_doc::iFTPFlag, sw_doc::iDuplex,
    sw_doc::iMultiImage, sw_doc::iJFOption, -1};
// DepAlways1 is the group's only condition, and the printer index is the word listed for it.
const INT zConBasicP_S[] = {sw_doc::iPrinterIndex, -1};
const INT zConFinisher1_S[] = {sw_prt::iFinisher, -1};
const INT zConFinisher2_S[] = {sw_prt::iFinisher, -1};
const INT zConPF_S[] = {sw_prt::iPF, -1};
// The group's condition is DepAlways, so only its setting remains to be listed.
const INT zConInputTray[] = {sw_doc::iPaperSource, -1};
// The four destination groups write the same setting and are told apart by conditions on the
// finisher, so their lists are equal.
const INT zConDestTrayF4[] = {sw_doc::iPaperOutput, sw_prt::iFinisher, -1};
const INT zConDestTrayF3[] = {sw_doc::iPaperOutput, sw_prt::iFinisher, -1};
const INT zConDestTrayF2[] = {sw_doc::iPaperOutput, sw_prt::iFinisher, -1};
const INT zConDestTrayFin2[] = {sw_doc::iPaperOutput, sw_prt::iFinisher, -1};
// This group sets nothing, so the list has only the finisher, on which DepOPTrayMainNoFin rests.
const INT zConDestTrayExit[] = {sw_prt::iFinisher, -1};
const INT zConADF_S[] = {sw_prt::iADF, -1};
const INT zConBasicP_C[] = {sw_doc::iPrinterIndex, -1};
const INT zConFinisher1_C[] = {sw_prt::iFinisher, -1};
const INT zConFinisher2_C[] = {sw_prt::iFinisher, -1};
const INT zConPF_C[] = {sw_prt::iPF, -1};
// The cover page's tray group writes iCovTray; this is what separates it from zConInputTray.
const INT zConInputTray_C[] = {sw_doc::iCovTray, -1};
const INT zConADF_C[] = {sw_prt::iADF, -1};
const INT zConBasicP_O[] = {sw_doc::iPrinterIndex, -1};
const INT zConFinisher1_O[] = {sw_prt::iFinisher, -1};
const INT zConFinisher2_O[] = {sw_prt::iFinisher, -1};
const INT zConPF_O[] = {sw_prt::iPF, -1};
const INT zConADF_O[] = {sw_prt::iADF, -1};
// Orientation decides between the two groups and iDuplex is what they set. The list for the other
// group is the same.
const INT zConPortGroup[] = {sw_doc::iDuplex, sw_doc::iOrientation, -1};
const INT zConLandGroup[] = {sw_doc::iDuplex, sw_doc::iOrientation, -1};

// Image-map groups.
const ControlGroup zGrpPaperMimic[] = {
    {6, zSet1UpOneSideP, sw_doc::iStaple, Dep1UpOneSideP, zCon1UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet1UpDuplexP, sw_doc::iStaple, Dep1UpDuplexP, zCon1UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet1UpOneSideL, sw_doc::iStaple, Dep1UpOneSideL, zCon1UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet1UpDuplexL, sw_doc::iStaple, Dep1UpDuplexL, zCon1UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet2UpOneSideP, sw_doc::iStaple, Dep2UpOneSideP, zCon2UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet2UpDuplexP, sw_doc::iStaple, Dep2UpDuplexP, zCon2UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet2UpOneSideL, sw_doc::iStaple, Dep2UpOneSideL, zCon2UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet2UpDuplexL, sw_doc::iStaple, Dep2UpDuplexL, zCon2UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet4UpOneSideP, sw_doc::iStaple, Dep4UpOneSideP, zCon4UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet4UpDuplexP, sw_doc::iStaple, Dep4UpDuplexP, zCon4UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet4UpOneSideL, sw_doc::iStaple, Dep4UpOneSideL, zCon4UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet4UpDuplexL, sw_doc::iStaple, Dep4UpDuplexL, zCon4UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet6UpOneSideP, sw_doc::iStaple, Dep6UpOneSideP, zCon6UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet6UpDuplexP, sw_doc::iStaple, Dep6UpDuplexP, zCon6UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet6UpOneSideL, sw_doc::iStaple, Dep6UpOneSideL, zCon6UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet6UpDuplexL, sw_doc::iStaple, Dep6UpDuplexL, zCon6UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet8UpOneSideP, sw_doc::iStaple, Dep8UpOneSideP, zCon8UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet8UpDuplexP, sw_doc::iStaple, Dep8UpDuplexP, zCon8UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet8UpOneSideL, sw_doc::iStaple, Dep8UpOneSideL, zCon8UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet8UpDuplexL, sw_doc::iStaple, Dep8UpDuplexL, zCon8UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet9UpOneSideP, sw_doc::iStaple, Dep9UpOneSideP, zCon9UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet9UpDuplexP, sw_doc::iStaple, Dep9UpDuplexP, zCon9UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet9UpOneSideL, sw_doc::iStaple, Dep9UpOneSideL, zCon9UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet9UpDuplexL, sw_doc::iStaple, Dep9UpDuplexL, zCon9UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet16UpOneSideP, sw_doc::iStaple, Dep16UpOneSideP, zCon16UpOneSideP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet16UpDuplexP, sw_doc::iStaple, Dep16UpDuplexP, zCon16UpDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet16UpOneSideL, sw_doc::iStaple, Dep16UpOneSideL, zCon16UpOneSideL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSet16UpDuplexL, sw_doc::iStaple, Dep16UpDuplexL, zCon16UpDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageSmallToBigP, sw_doc::iStaple, DepFitToPageSmallToBigP, zConFitToPageSmallToBigP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageSmallToBigDuplexP, sw_doc::iStaple, DepFitToPageSmallToBigDuplexP, zConFitToPageSmallToBigDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageBigToSmallP, sw_doc::iStaple, DepFitToPageBigToSmallP, zConFitToPageBigToSmallP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageBigToSmallDuplexP, sw_doc::iStaple, DepFitToPageBigToSmallDuplexP, zConFitToPageBigToSmallDuplexP, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageSmallToBigL, sw_doc::iStaple, DepFitToPageSmallToBigL, zConFitToPageSmallToBigL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageSmallToBigDuplexL, sw_doc::iStaple, DepFitToPageSmallToBigDuplexL, zConFitToPageSmallToBigDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageBigToSmallL, sw_doc::iStaple, DepFitToPageBigToSmallL, zConFitToPageBigToSmallL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {6, zSetFitToPageBigToSmallDuplexL, sw_doc::iStaple, DepFitToPageBigToSmallDuplexL, zConFitToPageBigToSmallDuplexL, 6, zSetStapleComBox, zConStapleComBox, {}},
    {3, zSetLRTStapleP, sw_doc::iStaple, DepLRTStapleP, zConLRTStapleP, 6, zSetStapleComBox, zConStapleComBox, {}},
};
// Each row gives the group's own items, setting, condition and dependency list, then the item
// count, items and list of the control with the same setting. The tray row has 6 places against 7
// items. Rows with kNoSettingWord have 0 and null pointers at the end. Four rows share
// iPaperOutput and are separated by their conditions.
const ControlGroup zGrpPrinterMimic_Setup[] = {
    {1, zSetBasicP_S, kNoSettingWord, DepAlways1, zConBasicP_S, 0, nullptr, nullptr, {}},
    {5, zSetFinisher1_S, sw_prt::iFinisher, DepAlways, zConFinisher1_S, 5, zSetFinisherCombo, zConFinisherCombo, {}},
    {1, zSetFinisher2_S, kNoSettingWord, DepFinisherNotF2, zConFinisher2_S, 0, nullptr, nullptr, {}},
    {3, zSetPF_S, sw_prt::iPF, DepAlways, zConPF_S, 3, zSetPFCombo, zConPFCombo, {}},
    {6, zSetInputTray, sw_doc::iPaperSource, DepAlways, zConInputTray, 7, zSetPaperSourceComBox, zConPaperSourceComBox, {}},
    {4, zSetDestTrayF4, sw_doc::iPaperOutput, DepDestTray4, zConDestTrayF4, 5, zSetPaperDestComBox, zConPaperDestComBox, {}},
    {3, zSetDestTrayF3, sw_doc::iPaperOutput, DepDestTray3_1, zConDestTrayF3, 5, zSetPaperDestComBox, zConPaperDestComBox, {}},
    {2, zSetDestTrayF2, sw_doc::iPaperOutput, DepDestTray2_1, zConDestTrayF2, 5, zSetPaperDestComBox, zConPaperDestComBox, {}},
    {2, zSetDestTrayFin2, sw_doc::iPaperOutput, DepDestFinF2, zConDestTrayFin2, 5, zSetPaperDestComBox, zConPaperDestComBox, {}},
    {1, zSetDestTrayExit, kNoSettingWord, DepOPTrayMainNoFin, zConDestTrayExit, 0, nullptr, nullptr, {}},
    {1, zSetADF_S, sw_prt::iADF, DepAlways, zConADF_S, 2, zSetADFCombo, zConADFCombo, {}},
};
// Built like the first page's table, but the tray group writes iCovTray and there are no
// destination groups. The control table states 6 rows for it.
const ControlGroup zGrpPrinterMimic_Covers[] = {
    {1, zSetBasicP_C, kNoSettingWord, DepAlways1, zConBasicP_C, 0, nullptr, nullptr, {}},
    {5, zSetFinisher1_C, sw_prt::iFinisher, DepAlways, zConFinisher1_C, 5, zSetFinisherCombo, zConFinisherCombo, {}},
    {1, zSetFinisher2_C, kNoSettingWord, DepFinisherNotF2, zConFinisher2_C, 0, nullptr, nullptr, {}},
    {3, zSetPF_C, sw_prt::iPF, DepAlways, zConPF_C, 3, zSetPFCombo, zConPFCombo, {}},
    {6, zSetInputTray_C, sw_doc::iCovTray, DepAlways, zConInputTray_C, 6, zSetCovTrayComBox, zConCovTrayComBox, {}},
    {1, zSetADF_C, sw_prt::iADF, DepAlways, zConADF_C, 2, zSetADFCombo, zConADFCombo, {}},
};
// The same printer parts without any tray: on the device page a click chooses what is installed,
// exactly as the combo boxes 7003, 7009 and 7011 do. Control 7004 counts 5 rows.
const ControlGroup zGrpPrinterMimic_Options[] = {
    {1, zSetBasicP_O, kNoSettingWord, DepAlways1, zConBasicP_O, 0, nullptr, nullptr, {}},
    {5, zSetFinisher1_O, sw_prt::iFinisher, DepAlways, zConFinisher1_O, 5, zSetFinisherCombo, zConFinisherCombo, {}},
    {1, zSetFinisher2_O, kNoSettingWord, DepFinisherNotF2, zConFinisher2_O, 0, nullptr, nullptr, {}},
    {3, zSetPF_O, sw_prt::iPF, DepAlways, zConPF_O, 3, zSetPFCombo, zConPFCombo, {}},
    {1, zSetADF_O, sw_prt::iADF, DepAlways, zConADF_O, 2, zSetADFCombo, zConADFCombo, {}},
};
// Both rows write iDuplex with the items of the radio group; the condition on the orientation
// decides which of the two applies.
const ControlGroup zGrpDuplexBitmap[] = {
    {3, zSetPortGroup, sw_doc::iDuplex, DepOrientPort, zConPortGroup, 3, zSetDupRadio, zConDupRadio, {}},
    {3, zSetLandGroup, sw_doc::iDuplex, DepOrientLand, zConLandGroup, 3, zSetDupRadio, zConDupRadio, {}},
};

// Control tables: {type, id, tooltip, help, callback, item count, items, dependency list, disabled when,
// forced value, hidden when, forced value, reset, text words, setting}.
const ControlDescription controls1[] = {
    {CTL_LABEL, 1001, 6003, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 1002, 6003, 1001, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iCopies},
    {CTL_LABEL, 1004, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 1005, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 1006, 6007, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 1007, 6011, 1002, 0, 2, zSetOrientation, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iOrientation},
    {CTL_LABEL, 1009, 6013, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1010, 6013, 1003, 2053, 11, zSetPaperSizeComBox, zConPaperSizeComBox, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPaperSize},
    {CTL_LABEL, 1011, 6026, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1012, 6026, 1004, 2054, 11, zSetDestPaperSizeComBox, zConDestPaperSizeComBox, DepCustomPaper, -1, nullptr, -1, 1, 0, sw_doc::iMultiPaperInd},
    {CTL_LABEL, 1013, 6028, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1014, 6028, 1005, 0, 7, zSetPaperSourceComBox, zConPaperSourceComBox, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPaperSource},
    {CTL_LABEL, 1015, 6037, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1016, 6037, 1006, 0, 4, zSetBypassTypeComBox, zConBypassTypeComBox, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iMedia},
    {CTL_GROUPBOX, 1017, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 1018, 6044, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1019, 6044, 1007, 0, 5, zSetPaperDestComBox, zConPaperDestComBox, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPaperOutput},
    {CTL_LABEL, 1020, 6051, 0, 0, 0, nullptr, zConDuplexLabel, DepNoDuplex, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1021, 6051, 1008, 0, 3, zSetDuplexComBox, zConDuplexComBox, DepNoDuplex, 0, nullptr, -1, 1, 0, sw_doc::iDuplex},
    {CTL_LABEL, 1022, 6056, 0, 0, 0, nullptr, zConStapleLabel, DepNotStaple, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1023, 6056, 1009, 0, 6, zSetStapleComBox, zConStapleComBox, DepNotStaple, 0, nullptr, -1, 1, 0, sw_doc::iStaple},
    {CTL_GROUPBOX, 1024, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPLISTBOX, 1025, 6065, 1011, 2056, 9, zSetFinishStyleComBox, zConFinishStyleComBox, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iJFOption},
    {CTL_PICTURE, 1026, -1, 0, 0, 1, zSetLogo, zConLogo, nullptr, -1, DepHideLayoutLogo, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 1027, 6075, 0, 0, 0, nullptr, zConSetScaleFactorText, nullptr, -1, DepHideScalePg, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 1028, 6075, 4519, 0, 0, nullptr, zConSetScaledPageFactor, nullptr, -1, DepHideScalePg, -1, 1, 0, sw_doc::iScaledPageFactor},
    {CTL_LABEL, 1030, 6077, 0, 0, 0, nullptr, zConSetPosterTypeText, nullptr, -1, DepNotPoster, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1031, 6077, 4517, 0, 4, zSetSetPosterType, zConSetPosterType, nullptr, -1, DepNotPoster, -1, 1, 0, sw_doc::iPosterType},
    {CTL_LABEL, 1032, 6083, 0, 0, 0, nullptr, zConMultiUpLabel, nullptr, -1, DepHideNUp, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1033, 6083, 4505, 0, 7, zSetMultiUpComBox, zConMultiUpComBox, nullptr, -1, DepHideNUp, -1, 1, 0, sw_doc::iMultiImage},
    {CTL_LABEL, 1034, 6092, 0, 0, 0, nullptr, zConPositionLabel, nullptr, -1, DepHideNupScale, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1035, 6092, 4508, 0, 9, zSetPositionComBox, zConPositionComBox, nullptr, -1, DepHideNupScale, -1, 1, 0, sw_doc::iScalePosition},
    {CTL_LABEL, 1036, 6103, 0, 0, 0, nullptr, zConBorderLabel, nullptr, -1, DepHideNUp, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1037, 6103, 4506, 0, 15, zSetBorderComBox, zConBorderComBox, DepDisableBorders, -1, DepHideNUp, -1, 1, 0, sw_doc::iBorderType},
    {CTL_LABEL, 1038, 6120, 0, 0, 0, nullptr, zConCropMarkLabel, DepDisableBorders, -1, DepNotLogOnPhys, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1039, 6120, 4524, 0, 15, zSetCropComBox, zConCropComBox, DepDisableBorders, -1, DepNotLogOnPhys, -1, 1, 0, sw_doc::iBorderType},
    {CTL_LABEL, 1040, 6122, 0, 0, 0, nullptr, zConSetGutterText, nullptr, -1, DepHideBooklet, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 1041, 6122, 4512, 0, 0, nullptr, zConSetGutter, nullptr, -1, DepHideBooklet, -1, 1, 0, sw_doc::iGutter},
    {CTL_LABEL, 1043, 6124, 0, 0, 0, nullptr, zConSetSignatureText, nullptr, -1, DepHideBooklet, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 1044, 6124, 4514, 0, 5, zSetSetSignature, zConSetSignature, nullptr, -1, DepHideBooklet, -1, 1, 0, sw_doc::iSignature},
    {CTL_LABEL, 1045, 6075, 0, 0, 0, nullptr, zConSetPosterScaleFactorText, nullptr, -1, DepNotCustomPoster, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 1046, 6075, 4520, 0, 0, nullptr, zConSetPosterScaleFactor, nullptr, -1, DepNotCustomPoster, -1, 1, 0, sw_doc::iPosterScaleFactor},
    {CTL_PUSHBUTTON, 1048, 6131, 1021, 0, 0, nullptr, zConAdvancedButton, DepNormalBmp, -1, nullptr, -1, 1, 0, sw_run::AdvancedButton},
    {CTL_GROUPBOX, 1049, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 1050, -1, 0, 0, 2, zSetSecurityBitmap, zConSecurityBitmap, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 1051, 6134, 1022, 0, 0, nullptr, zConPasswordChkBox, DepSendFax, 0, nullptr, -1, 1, 0, sw_doc::PasswordChkBox},
    {CTL_PUSHBUTTON, 1052, 6136, 1023, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::SecurityButton},
    {CTL_GROUPBOX, 1053, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 1054, -1, 0, 0, 2, zSetSortingBitmap, zConSortingBitmap, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 1055, 6139, 1024, 0, 0, nullptr, zConSortingChkBox, DepNoGroup, 1, nullptr, -1, 1, 0, sw_doc::iSort},
    {CTL_PICTURE, 1056, -1, 0, 0, 3, zSetOffsetBitmap, zConOffsetBitmap, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 1057, 6141, 1025, 0, 0, nullptr, zConOffsetChkBox, DepNoOffset, 0, nullptr, -1, 1, 0, sw_doc::iOffset},
    {CTL_IMAGEMAP, 1058, -1, 0, 0, 37, zGrpPaperMimic, zConPaperMimic, nullptr, -1, nullptr, -1, 1, 0, sw_run::PaperMimic},
    {CTL_LISTBOX, 1059, 6143, 1026, 2055, 62, zSetSettingsLstBox, zConSettingsLstBox, nullptr, -1, DepForceCallback, -1, 0, 0, sw_doc::iSettingsLB},
    {CTL_IMAGEMAP, 1060, -1, 0, 0, 11, zGrpPrinterMimic_Setup, zConPrinterMimic_Setup, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPrnMimic_S},
    {CTL_ABOUTBUTTON, 302, 6188, 1027, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_DEFAULTSBUTTON, 300, 6190, 1028, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// The front and back covers are built alike: a check box that DepJobManual forces to 0, and a
// radio group that depends on the box. The single tray serves both. Controls 1058 and 1059 keep
// the ids they have on the first page and are found by template and id together.
const ControlDescription controls2[] = {
    {CTL_GROUPBOX, 2001, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 2002, -1, 0, 0, 3, zSetFCoverBmp, zConFCoverBmp, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 2003, 6192, 2001, 0, 0, nullptr, zConFrontChkBox, DepJobManual, 0, nullptr, -1, 1, 0, sw_doc::iFrontCover},
    {CTL_RADIOGROUP, 2004, 6196, 2002, 0, 2, zSetFrontRadList, zConFrontRadList, DisableFrontBP, -1, nullptr, -1, 1, 0, sw_doc::iFCoverPrint},
    {CTL_GROUPBOX, 2006, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 2007, -1, 0, 0, 3, zSetBCoverBmp, zConBCoverBmp, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 2008, 6198, 2003, 0, 0, nullptr, zConBackChkBox, DepJobManual, 0, nullptr, -1, 1, 0, sw_doc::iBackCover},
    {CTL_RADIOGROUP, 2009, 6196, 2004, 0, 2, zSetBackRadList, zConBackRadList, DisableBackBP, -1, nullptr, -1, 1, 0, sw_doc::iBCoverPrint},
    {CTL_LABEL, 2011, -1, 0, 0, 0, nullptr, zConCovTrayLabel, DisableCovTray, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 2012, 6203, 2006, 0, 6, zSetCovTrayComBox, zConCovTrayComBox, DisableCovTray, -1, nullptr, -1, 1, 0, sw_doc::iCovTray},
    {CTL_LISTBOX, 1059, 6143, 1026, 2055, 62, zSetSettingsLstBox, zConSettingsLstBox, nullptr, -1, DepForceCallback, -1, 0, 0, sw_doc::iSettingsLB},
    {CTL_IMAGEMAP, 1058, -1, 0, 0, 37, zGrpPaperMimic, zConPaperMimic, nullptr, -1, nullptr, -1, 1, 0, sw_run::PaperMimic},
    {CTL_IMAGEMAP, 2013, -1, 0, 0, 6, zGrpPrinterMimic_Covers, zConPrinterMimic_Covers, nullptr, -1, nullptr, -1, 1, 0, sw_run::PrinterMimic_Covers},
    {CTL_DEFAULTSBUTTON, 300, 6204, 2007, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// The scale bar 3007 and the check box 3027 are hidden under DepAlways but keep their setting
// words, which the preview's dependency list names. Controls 3024 and 3025 disable each other
// through their conditions. Text scroll bars take their limits from NumericRanges.
const ControlDescription controls3[] = {
    {CTL_GROUPBOX, 3001, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PAGEPREVIEW, 3002, 6207, 0, 0, 0, nullptr, zConPageLetter, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 3003, 6212, 3001, 0, 4, zSetRotation, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::wRotation},
    {CTL_SCROLLBAR, 3007, -1, 0, 0, 0, nullptr, zConScale, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iScale},
    {CTL_GROUPBOX, 3008, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_SCROLLBARTEXT, 3009, 6217, 3002, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iBright},
    {CTL_SCROLLBARTEXT, 3011, 6218, 3003, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iContrast},
    {CTL_PICTURE, 3013, -1, 0, 0, 1, zSetBrightBmp, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 3014, -1, 0, 0, 1, zSetContrastBmp, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 3015, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 3016, 6222, 3004, 0, 2, zSetColourAtDriver, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iColourAtDriver},
    {CTL_GROUPBOX, 3018, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 3019, 6225, 3005, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fMirror},
    {CTL_CHECKBOX, 3020, 6227, 3006, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fNegative},
    {CTL_GROUPBOX, 3021, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 3022, 6230, 3009, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fBitmapSmoothing},
    {CTL_LABEL, 3023, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 3024, 6233, 3008, 0, 4, zSetSmoothing, zConSmoothing, DepSmoothingType, -1, nullptr, -1, 1, 0, sw_doc::iSmoothing},
    {CTL_CHECKBOX, 3025, 6238, 3011, 0, 0, nullptr, zConTonerSave, DepTonerSave, -1, nullptr, -1, 1, 0, sw_doc::fTonerSave},
    {CTL_DEFAULTSBUTTON, 300, 6240, 3007, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_IMAGEMAP, 1058, -1, 0, 0, 37, zGrpPaperMimic, zConPaperMimic, nullptr, -1, nullptr, -1, 1, 0, sw_run::PaperMimic},
    {CTL_LISTBOX, 1059, 6143, 1026, 2055, 62, zSetSettingsLstBox, zConSettingsLstBox, nullptr, -1, DepForceCallback, -1, 0, 0, sw_doc::iSettingsLB},
    {CTL_CHECKBOX, 3027, 4000, 0, 7088, 0, nullptr, zConEdge2Edge, nullptr, -1, DepAlways, -1, 1, 0, sw_run::Edge2Edge},
};
// A device page: the values are mostly printer settings. Box 4012 governs box 4013 through the
// condition SubstituteFonts, and both words govern the list boxes 4009 and 4011. The lists and the
// button 4014 work through callbacks 33, 34 and 18.
const ControlDescription controls4[] = {
    {CTL_LABEL, 4001, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4002, 6243, 4001, 0, 3, zSetDownloadFontFmt, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iDownloadFontFmt},
    {CTL_LABEL, 4003, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4004, 6248, 4002, 0, 3, zSetType1ThresholdMode, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iType1ThresholdMode},
    {CTL_LABEL, 4005, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 4006, 6253, 4003, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iType1Threshold},
    {CTL_LABEL, 4008, -1, 0, 0, 0, nullptr, zConForTrueTypeLabel, UseSubstitutionTable, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LISTBOX, 4009, 6255, 4004, 33, 2, zSetUseForTrueTypeSub, zConUseForTrueTypeSub, UseSubstitutionTable, -1, nullptr, -1, 1, 0, sw_run::iUseForTrueTypeSub},
    {CTL_LABEL, 4010, -1, 0, 0, 0, nullptr, zConUseDeviceFontsLabel, UseSubstitutionTable, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LISTBOX, 4011, 6257, 4005, 34, 2, zSetUsePrinterSub, zConUsePrinterSub, UseSubstitutionTable, -1, nullptr, -1, 1, 0, sw_run::iUsePrinterSub},
    {CTL_CHECKBOX, 4012, 6258, 4006, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::fUsePrinterFonts},
    {CTL_CHECKBOX, 4013, 6260, 4007, 0, 0, nullptr, zConSubstituteFonts, SubstituteFonts, -1, nullptr, -1, 1, 0, sw_prt::fSubstituteFonts},
    {CTL_PUSHBUTTON, 4014, 6262, 4008, 18, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::DefaultFontSubstitution},
    {CTL_DEFAULTSBUTTON, 300, 6264, 4009, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// Radio group 5002 is the master switch: nearly everything else is disabled by DepNotSendFax.
// Boxes on which further controls depend, such as the delay, are forced to 0 then, and the
// dependent controls follow. The resolution is forced to 2 and the two boxes 5014 and 5016 to 1,
// so off does not mean 0 everywhere.
const ControlDescription controls5[] = {
    {CTL_GROUPBOX, 5001, -1, 0, 0, 0, nullptr, zConOutputBox, DepFaxUnit, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 5002, 6269, 8001, 0, 2, zSetOutputRadio, zConOutputRadio, DepFaxUnit, 0, nullptr, -1, 1, 0, sw_doc::iOutputRadio},
    {CTL_GROUPBOX, 5004, -1, 0, 0, 0, nullptr, zConCoverSheetBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 5005, 6272, 8002, 0, 0, nullptr, zConCoverSheetChk, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_doc::fCoverSheet},
    {CTL_PUSHBUTTON, 5006, 6274, 8003, 0, 0, nullptr, zConCoverSetupButton, DepNotCoverSheet, -1, nullptr, -1, 1, 0, sw_run::CoverSetupButton},
    {CTL_GROUPBOX, 5007, -1, 0, 0, 0, nullptr, zConResolutionBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 5008, 6277, 8004, 0, 3, zSetResolutionCombo, zConResolutionCombo, DepNotSendFax, 2, nullptr, -1, 1, 0, sw_doc::iResolution},
    {CTL_GROUPBOX, 5009, -1, 0, 0, 0, nullptr, zConRecipientBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 5010, -1, 0, 0, 0, nullptr, zConNameLabel, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_EDITTEXT, 5011, 6283, 8005, 0, 1, zSetNameEdit, zConNameEdit, DepNotSendFax, -1, nullptr, -1, 1, 23, sw_run::NameEdit},
    {CTL_LABEL, 5012, -1, 0, 0, 0, nullptr, zConFaxNumLabel, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_EDITTEXT, 5013, 6286, 8006, 0, 1, zSetFaxNumEdit, zConFaxNumEdit, DepNotSendFax, -1, nullptr, -1, 1, 23, sw_run::FaxNumEdit},
    {CTL_CHECKBOX, 5014, 6287, 8007, 0, 0, nullptr, zConECMChkBox, DepECM, 1, nullptr, -1, 1, 0, sw_doc::ECMChkBox},
    {CTL_CHECKBOX, 5015, 6289, 8008, 0, 0, nullptr, zConIntlChkBox, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_doc::IntlChkBox},
    {CTL_CHECKBOX, 5016, 6291, 8009, 0, 0, nullptr, zConV34ChkBox, DepNotSendFax, 1, nullptr, -1, 1, 0, sw_doc::V34ChkBox},
    {CTL_PUSHBUTTON, 5017, 6293, 8010, 803, 0, nullptr, zConAddRecipButton, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_run::AddRecipButton},
    {CTL_GROUPBOX, 5018, -1, 0, 0, 0, nullptr, zConRecipientsBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LISTBOX, 5019, 6296, 8011, 802, 1, zSetRecipientsList, zConRecipientsList, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_run::RecipientsList},
    {CTL_PUSHBUTTON, 5020, 6298, 8012, 804, 0, nullptr, zConRemoveButton, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_run::RemoveButton},
    {CTL_PUSHBUTTON, 5021, 6300, 8013, 805, 0, nullptr, zConRemoveAllButton, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_run::RemoveAllButton},
    {CTL_GROUPBOX, 5022, -1, 0, 0, 0, nullptr, zConFaxModeBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 5023, 6303, 8014, 0, 0, nullptr, zConPrintnSendChk, DepNotSendFax, 0, nullptr, -1, 1, 0, sw_doc::PrintnSendChk},
    {CTL_CHECKBOX, 5024, 6305, 8015, 0, 0, nullptr, zConDelayChkBox, DepNotSendFax, 0, nullptr, -1, 1, 0, sw_doc::DelayChkBox},
    {CTL_LABEL, 5025, -1, 0, 0, 0, nullptr, zConHoursTxt, DepNotDelayTime, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 5026, 6308, 8016, 806, 0, nullptr, zConHoursNum, DepNotDelayTime, 0, nullptr, -1, 1, 0, sw_doc::HoursNum},
    {CTL_LABEL, 5028, -1, 0, 0, 0, nullptr, zConMinutesTxt, DepNotDelayTime, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 5029, 6310, 8017, 807, 0, nullptr, zConMinutesNum, DepNotDelayTime, 0, nullptr, -1, 1, 0, sw_doc::MinutesNum},
    {CTL_CHECKBOX, 5031, 6311, 8018, 0, 0, nullptr, zConSubAddChk, DepNotSendFax, 0, nullptr, -1, 1, 0, sw_doc::SubAddChk},
    {CTL_EDITTEXT, 5032, 6313, 8019, 0, 1, zSetSubAddEdit, zConSubAddEdit, DepNotSubAdress, -1, nullptr, -1, 1, 11, sw_doc::SubAddEdit},
    {CTL_CHECKBOX, 5033, 6315, 8020, 0, 0, nullptr, zConSendIDChk, DepNotSendFax, 0, nullptr, -1, 1, 0, sw_doc::SendIDChk},
    {CTL_EDITTEXT, 5034, 6317, 8021, 0, 1, zSetSendIDEdit, zConSendIDEdit, DepNotSendID, -1, nullptr, -1, 1, 11, sw_doc::SendIDEdit},
    {CTL_GROUPBOX, 5035, -1, 0, 0, 0, nullptr, zConPhoneBox, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PICTURE, 5036, -1, 0, 0, 1, zSetPhoneBMP, zConPhoneBMP, DepNotSendFax, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PUSHBUTTON, 5037, 6319, 8022, 801, 0, nullptr, zConPhoneButton, DepNotSendFax, -1, nullptr, -1, 1, 0, sw_run::PhoneButton},
};
// The last seven rows, from 6026 on, are hidden under DepAlways. They still describe their
// settings, so FindModelControl finds them and ModelControlSet gives a range for those of a
// fitting type, such as 0 to 13 for the list 6034.
const ControlDescription controls6[] = {
    {CTL_GROUPBOX, 6001, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 6002, 6324, 5001, 0, 2, zSetOutputDestination, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iOutputDestination},
    {CTL_LABEL, 6004, -1, 0, 0, 0, nullptr, zConEpsFileText, EpsFileText, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_FILEEDIT, 6005, 6327, 5002, 0, 4, zSetEpsFile, zConEpsFile, EpsFileText, -1, nullptr, -1, 1, 0, sw_doc::szFileName},
    {CTL_GROUPBOX, 6007, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 6008, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6009, 6331, 5003, 0, 3, zSetJobCompressionMethod, zConJobCompressionMethod, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fLZW},
    {CTL_LABEL, 6010, -1, 0, 0, 0, nullptr, zConFlateCompressionLabel, NoFlateCompression, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6011, 6336, 5004, 0, 10, zSetFlateCompressionLevel, zConFlateCompressionLevel, NoFlateCompression, -1, nullptr, -1, 1, 0, sw_doc::iFlateCompressionLevel},
    {CTL_LABEL, 6012, 6347, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6013, 6347, 5005, 0, 4, zSetCompressBitmapsList, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iBitmapCompression},
    {CTL_LABEL, 6014, 6353, 0, 0, 0, nullptr, zConJPEGLabel, CompressNotJPeg, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6015, 6353, 5006, 0, 5, zSetCompressJPEGList, zConCompressJPEGList, CompressNotJPeg, -1, nullptr, -1, 1, 0, sw_doc::iJPEGCompression},
    {CTL_LABEL, 6016, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6017, 6361, 5007, 0, 4, zSetOutputProtocol, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fOutputProtocol},
    {CTL_LABEL, 6018, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 6019, 6367, 5008, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iGammaLevel},
    {CTL_CHECKBOX, 6021, 6368, 5009, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iTokenisedPS},
    {CTL_GROUPBOX, 6022, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 6023, 6371, 5010, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iJFWatermarkOnLogical},
    {CTL_PUSHBUTTON, 6024, 6373, 5011, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::PostscriptOptions},
    {CTL_DEFAULTSBUTTON, 300, 6375, 5012, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_IMAGEMAP, 1058, -1, 0, 0, 37, zGrpPaperMimic, zConPaperMimic, nullptr, -1, nullptr, -1, 1, 0, sw_run::PaperMimic},
    {CTL_LISTBOX, 1059, 6143, 1026, 2055, 62, zSetSettingsLstBox, zConSettingsLstBox, nullptr, -1, DepForceCallback, -1, 0, 0, sw_doc::iSettingsLB},
    {CTL_GROUPBOX, 6026, -1, 0, 0, 0, nullptr, zConSendHeaderFrame, nullptr, -1, DepAlways, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 6027, 4001, 0, 0, 2, zSetHeaderDestination, zConHeaderDestination, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iHeaderDestination},
    {CTL_LABEL, 6029, -1, 0, 0, 0, nullptr, zConHeaderFileText, HeaderFilename, -1, DepAlways, -1, 0, 0, kNoSettingWord},
    {CTL_FILEEDIT, 6030, 4002, 0, 0, 4, zSetHeaderFilename, zConHeaderFilename, HeaderFilename, -1, DepAlways, -1, 1, 0, sw_doc::szHeaderFilename},
    {CTL_PUSHBUTTON, 6032, 4003, 0, 17, 0, nullptr, zConDownLoadHeaderNow, nullptr, -1, DepAlways, -1, 1, 0, sw_run::DownLoadHeaderNow},
    {CTL_LABEL, 6033, -1, 0, 0, 0, nullptr, zConSpotLabel, nullptr, -1, DepAlways, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 6034, 4004, 0, 0, 14, zSetSpotFunction, zConSpotFunction, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iSpotFunction},
};
// Combo boxes and the picture 7004 write the same settings, and the picture's groups name the same
// item lists, so both ways of choosing agree. Rows 7012 and 7013 are hidden for models that meet
// DepModel2.
const ControlDescription controls7[] = {
    {CTL_GROUPBOX, 7001, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 7002, 6379, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7003, 6379, 6001, 0, 5, zSetFinisherCombo, zConFinisherCombo, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iFinisher},
    {CTL_IMAGEMAP, 7004, -1, 0, 0, 5, zGrpPrinterMimic_Options, zConPrinterMimic_Options, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iPrnMimic_O},
    {CTL_PICTURE, 7005, -1, 0, 0, 1, zSetOptionslogo, zConOptionslogo, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 7006, 6386, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7007, 6386, 6004, 0, 2, zSetFaxCombo, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iFaxUnit},
    {CTL_LABEL, 7008, 6389, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7009, 6389, 6002, 0, 3, zSetPFCombo, zConPFCombo, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iPF},
    {CTL_LABEL, 7010, 6393, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7011, 6393, 6003, 0, 2, zSetADFCombo, zConADFCombo, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iADF},
    {CTL_LABEL, 7012, 6396, 0, 0, 0, nullptr, zConADULabel, nullptr, -1, DepModel2, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7013, 6396, 6005, 900, 2, zSetADUCombo, zConADUCombo, nullptr, -1, DepModel2, -1, 1, 0, sw_prt::iADU},
    {CTL_LABEL, 7014, 6398, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 7015, 6398, 6006, 0, 2, zSetPrinterMemory, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iPrinterMemory},
};
// Button 8005 alone among the macro controls has neither a dependency list nor a condition. Button
// 8007 is hidden under DepAlways. The labels 8009 and 8011 have callbacks, 353 and 354, although
// they have no setting.
const ControlDescription controls8[] = {
    {CTL_GROUPBOX, 8001, -1, 0, 0, 0, nullptr, zConMacroListFrame, DepMacroCreate, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LISTBOX, 8002, 6403, 7001, 355, 1, zSetMacroListBox, zConMacroListBox, DepMacroCreate, -1, nullptr, -1, 1, 0, sw_run::MacroListBox},
    {CTL_CHECKBOX, 8003, 6404, 7002, 0, 0, nullptr, zConMacroQueryCheckBox, DepMacroQuery, -1, nullptr, -1, 1, 0, sw_doc::fMacroQuery},
    {CTL_PUSHBUTTON, 8004, 6406, 7003, 356, 0, nullptr, zConMacroLoadButton, DepMacroCreate, -1, nullptr, -1, 1, 0, sw_run::MacroLoadButton},
    {CTL_PUSHBUTTON, 8005, 6408, 7004, 357, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::MacroCreateButton},
    {CTL_PUSHBUTTON, 8006, 6410, 7005, 358, 0, nullptr, zConMacroDeleteButton, DepMacroDeleteDown, -1, nullptr, -1, 1, 0, sw_run::MacroDeleteButton},
    {CTL_PUSHBUTTON, 8007, 4005, 7007, 0, 0, nullptr, zConMacroDeleteAllButton, DepMacroDeleteAll, -1, DepAlways, -1, 1, 0, sw_run::MacroDeleteAllButton},
    {CTL_GROUPBOX, 8008, -1, 7008, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 8009, 6413, 0, 353, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 8010, -1, 7009, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 8011, 6415, 7009, 354, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_IMAGEMAP, 1058, -1, 0, 0, 37, zGrpPaperMimic, zConPaperMimic, nullptr, -1, nullptr, -1, 1, 0, sw_run::PaperMimic},
    {CTL_LISTBOX, 1059, 6143, 1026, 2055, 62, zSetSettingsLstBox, zConSettingsLstBox, nullptr, -1, DepForceCallback, -1, 0, 0, sw_doc::iSettingsLB},
};
// The confirming button is 1505 with callback 4005 and the setting PassOk, not the standard id 1.
// Id 2 is the standard cancel button and needs no setting. Both texts have room for 7 setting
// words.
const ControlDescription controls9[] = {
    {CTL_LABEL, 1501, 6418, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_EDITTEXT, 1502, 6418, 0, 0, 1, zSetID, nullptr, nullptr, -1, nullptr, -1, 1, 7, sw_doc::szID},
    {CTL_LABEL, 1503, 6421, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_EDITTEXT, 1504, 6421, 0, 0, 1, zSetPassword, nullptr, nullptr, -1, nullptr, -1, 1, 7, sw_doc::szPassword},
    {CTL_PUSHBUTTON, 1505, -1, 0, 4005, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::PassOk},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// All tabs live in this one table, and the hide conditions pick the controls of the open tab.
// Several controls therefore share a setting: 2510 and 2534 both write iBorderType under different
// tabs. The size box 2532 has 0 in the reset column, unlike the other rows with a setting.
const ControlDescription controls10[] = {
    {CTL_TABSTRIP, 2501, -1, 0, 0, 10, zSetJFTab, zConJFTab, nullptr, -1, nullptr, -1, 1, 0, sw_doc::JFTab},
    {CTL_GROUPBOX, 2502, -1, 0, 0, 0, nullptr, zConMultiUP, nullptr, -1, DepHideNUpTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2503, -1, 0, 0, 2, zSetMultiText, zConMultiText, nullptr, -1, DepHideNUpTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2504, 6083, 4505, 0, 8, zSetMultiImage, zConMultiImage, nullptr, -1, DepHideNUpTabCnt, -1, 1, 0, sw_doc::iMultiImage},
    {CTL_CHECKBOX, 2505, 6445, 4504, 0, 0, nullptr, zConScaleBorders, DepHideNUpTabCnt, 0, DepHideNUpTabCnt, -1, 1, 0, sw_doc::fScaleBorders},
    {CTL_CHECKBOX, 2506, 6447, 4503, 0, 0, nullptr, zConRightToLeft, DepHideNUpBookPlace, -1, DepHideNUpBookPlace, -1, 1, 0, sw_doc::fRightToLeft},
    {CTL_PICTURE, 2507, 6449, 0, 0, 8, zSetMimBmp, zConMimBmp, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2508, -1, 0, 0, 8, zSetMimLegend, zConMimLegend, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2509, -1, 0, 0, 2, zSetPageBorderText, zConPageBorderText, DepHideNUpTabCnt, -1, DepHideNUpTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2510, 6103, 4506, 0, 16, zSetPageBorders, zConPageBorders, DepHideNUpTabCnt, -1, DepHideNUpTabCnt, -1, 1, 0, sw_doc::iBorderType},
    {CTL_LABEL, 2511, -1, 0, 0, 2, zSetMultiLayoutText, zConMultiLayoutText, DepMulti1Up, -1, DepHideNUpTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2512, 6476, 4507, 0, 7, zSetMultiLayout, zConMultiLayout, DepMulti1Up, -1, DepHideNUpTabCnt, -1, 1, 0, sw_doc::iPageLayout},
    {CTL_LABEL, 2513, -1, 0, 0, 2, zSetPagePositionText, zConPagePositionText, nullptr, -1, DepHideNupScalePlace, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2514, 6092, 4508, 0, 10, zSetPagePosition, zConPagePosition, DepDisablePosition, -1, DepHideNupScalePlace, -1, 1, 0, sw_doc::iScalePosition},
    {CTL_CHECKBOX, 2515, 4006, 0, 0, 0, nullptr, zConRotationRule, DepNotMultiUpRotate, -1, DepAlways, -1, 1, 0, sw_doc::iRotationRule},
    {CTL_GROUPBOX, 2516, -1, 0, 0, 0, nullptr, zConTiledBookBox, nullptr, -1, DepHideTBookTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 2517, 6496, 4510, 0, 0, nullptr, zConFillSignature, DepHideBookletPlace, -1, DepHideBookletPlace, -1, 1, 0, sw_doc::iFillSignature},
    {CTL_LABEL, 2518, -1, 0, 0, 2, zSetGutterText, zConGutterText, nullptr, -1, DepHideBookletPlace, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2519, 6122, 4512, 0, 0, nullptr, zConGutter, nullptr, -1, DepHideBookletPlace, -1, 1, 0, sw_doc::iGutter},
    {CTL_LABEL, 2521, -1, 0, 0, 2, zSetCreepText, zConCreepText, nullptr, -1, DepHideBookletPlace, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2522, 6500, 4513, 0, 0, nullptr, zConCreep, nullptr, -1, DepHideBookletPlace, -1, 1, 0, sw_doc::iCreep},
    {CTL_LABEL, 2524, -1, 0, 0, 2, zSetSignatureText, zConSignatureText, nullptr, -1, DepHideBookletPlace, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 2525, 6124, 4514, 0, 5, zSetSignature, zConSignature, nullptr, -1, DepHideBookletPlace, -1, 1, 0, sw_doc::iSignature},
    {CTL_LABEL, 2526, -1, 0, 0, 2, zSetCurrSizeLabel, zConCurrSizeLabel, nullptr, -1, DepHideFTPLOPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2527, 6503, 4515, 0, 10, zSetCurrSizeText, zConCurrSizeText, nullptr, -1, DepHideFTPLOPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2528, -1, 0, 0, 2, zSetBookTypeLabel, zConBookTypeLabel, nullptr, -1, DepHideTBookTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 2529, -1, 0, 0, 0, nullptr, zConPageBox, nullptr, -1, DepHideFTPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2530, -1, 0, 0, 2, zSetTargetSizeText, zConTargetSizeText, nullptr, -1, DepHideLOPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2531, -1, 0, 0, 2, zSetFitToPage, zConFitToPage, nullptr, -1, DepHideFTPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 2532, 6026, 4516, 2057, 11, zSetPageSize, zConPageSize, nullptr, -1, DepHideFTPLOPTabCnt, -1, 0, 0, sw_doc::iMultiPaperInd},
    {CTL_LABEL, 2533, -1, 0, 0, 2, zSetCropMarkText, zConCropMarkText, DepHideLOPTabCnt, -1, DepHideLOPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2534, 6120, 4524, 0, 16, zSetCropMarks, zConCropMarks, DepHideLOPTabCnt, -1, DepHideLOPTabCnt, -1, 1, 0, sw_doc::iBorderType},
    {CTL_LABEL, 2535, -1, 0, 0, 2, zSetSizeUnitsStr1, zConSizeUnitsStr1, nullptr, -1, DepHideSizeUnits, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 2536, 6510, 4501, 2050, 3, zSetSizeUnitsCombo, zConSizeUnitsCombo, nullptr, -1, DepHideSizeUnits, -1, 1, 0, sw_doc::iSizeUnitsCombo},
    {CTL_NUMEDIT, 2537, 6510, 0, 0, 0, nullptr, zConSizeUnits, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iSizeUnits},
    {CTL_GROUPBOX, 2539, -1, 0, 0, 0, nullptr, zConDupFrame, nullptr, -1, DepHideDuplexTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 2540, 6519, 4522, 0, 3, zSetDupRadio, zConDupRadio, DepHideGenDupTabCnt, -1, DepHideGenDupTabCnt, -1, 1, 0, sw_doc::iDuplex},
    {CTL_IMAGEMAP, 2543, -1, 0, 0, 2, zGrpDuplexBitmap, zConDuplexBitmap, nullptr, -1, DepHideGenDupTabCnt, -1, 1, 0, sw_run::DuplexBitmap},
    {CTL_GROUPBOX, 2544, -1, 0, 0, 0, nullptr, zConLogOnPhysBox, nullptr, -1, DepHideLOPTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 2545, -1, 0, 0, 0, nullptr, zConScalingBox, nullptr, -1, DepHideScalingTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2546, 6075, 4519, 0, 0, nullptr, zConScaledPageFactor, nullptr, -1, DepHideScaleTabCnt, -1, 1, 0, sw_doc::iScaledPageFactor},
    {CTL_LABEL, 2548, -1, 0, 0, 2, zSetPosterTypeText, zConPosterTypeText, nullptr, -1, DepHidePosterTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_BITMAPCOMBOBOX, 2549, 6077, 4517, 0, 5, zSetPosterType, zConPosterType, nullptr, -1, DepHidePosterTabCnt, -1, 1, 0, sw_doc::iPosterType},
    {CTL_LABEL, 2550, -1, 0, 0, 2, zSetOverlapText, zConOverlapText, nullptr, -1, DepHidePosterTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2551, 6531, 4521, 0, 0, nullptr, zConOverlap, nullptr, -1, DepHidePosterTabCnt, -1, 1, 0, sw_doc::iPosterOverlap},
    {CTL_LABEL, 2553, -1, 0, 0, 2, zSetPosterScaleFactorText, zConPosterScaleFactorText, nullptr, -1, DepHideCustomPoster, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2554, 6075, 4520, 0, 0, nullptr, zConPosterScaleFactor, nullptr, -1, DepHideCustomPoster, -1, 1, 0, sw_doc::iPosterScaleFactor},
    {CTL_LABEL, 2556, -1, 0, 0, 2, zSetScaleFactorText, zConScaleFactorText, DepHideScaleTabCnt, -1, DepHideScaleTabCnt, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 2557, 6075, 0, 0, 0, nullptr, zConScaleFactor, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iScaleFactor},
    {CTL_GROUPBOX, 2559, -1, 0, 0, 0, nullptr, zConPlacementFrame, nullptr, -1, DepHideAllPlacement, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 2560, -1, 0, 0, 2, zSetPageChangeText, zConPageChangeText, nullptr, -1, DepHidePageChange, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 2561, 6535, 4509, 0, 6, zSetPageChanges, zConPageChanges, DepNever, -1, DepHidePageChange, -1, 1, 0, sw_doc::iPageChange},
    {CTL_PUSHBUTTON, 1, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_DEFAULTSBUTTON, 300, 6542, 4523, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// The open condition of this dialog is DepNever. Its rows give settings without a visible control
// a type, an item count or a text size, so that they can be looked up like the others. The push
// button rows have a setting but no range in ModelControlSet.
const ControlDescription controls11[] = {
    {CTL_CHECKBOX, 3501, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::GraphicsQuality},
    {CTL_PUSHBUTTON, 3502, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iMacroMode},
    {CTL_PUSHBUTTON, 3503, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::fEnableMacroQuery},
    {CTL_PUSHBUTTON, 3504, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::iMNumOfOverlays},
    {CTL_PUSHBUTTON, 3505, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPrinterIndex},
    {CTL_NUMEDIT, 3506, -1, 0, 0, 0, nullptr, zConRepeatCount, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iRepeatCount},
    {CTL_CHECKBOX, 3508, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iETech},
    {CTL_CHECKBOX, 3509, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::fGLText},
    {CTL_CHECKBOX, 3510, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::fHideJobPlayer},
    {CTL_CHECKBOX, 3511, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iEconomode},
    {CTL_CHECKBOX, 3512, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fPrintToFile},
    {CTL_FILEEDIT, 3513, -1, 0, 0, 4, zSetPrintToFileName, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::PrintToFileName},
    {CTL_CHECKBOX, 3515, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::PrintOrder},
    {CTL_CHECKBOX, 3516, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::fEnableCharSubst},
    {CTL_CHECKBOX, 3517, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::PageProtection},
    {CTL_RADIOGROUP, 3518, -1, 0, 0, 3, zSetFTPFlag, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iFTPFlag},
    {CTL_CHECKBOX, 3521, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::PasswordOK},
    {CTL_CHECKBOX, 3522, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::MacroDummyCheckBox},
    {CTL_CHECKBOX, 3523, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::RedrawDummyChkBox},
    {CTL_EDITTEXT, 3524, -1, 0, 0, 1, zSetMacroName, nullptr, nullptr, -1, nullptr, -1, 1, 129, sw_doc::MacroName},
    {CTL_LISTBOX, 3525, -1, 0, 0, 7, zSetMacroLB, zConMacroLB, nullptr, -1, nullptr, -1, 1, 0, sw_run::MacroListBox},
    {CTL_EDITTEXT, 3526, -1, 0, 0, 1, zSetUser, nullptr, nullptr, -1, nullptr, -1, 1, 11, sw_doc::szUser},
    {CTL_PUSHBUTTON, 3527, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iReversePrintJob},
    {CTL_PUSHBUTTON, 3528, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::lpszDocName},
    {CTL_RADIOGROUP, 3529, 4007, 0, 0, 2, zSetColourModel, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iColourModel},
    {CTL_COMBOBOX, 3531, 4009, 0, 0, 4, zSetBPP, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iBPP},
    {CTL_CHECKBOX, 3532, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_prt::iCountry},
    {CTL_NUMEDIT, 3533, -1, 0, 0, 0, nullptr, zConNumFaxRecip, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iNumFaxRecip},
    {CTL_CHECKBOX, 3535, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::DBCSFonts},
    {CTL_NUMEDIT, 3536, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPosterScale},
    {CTL_PUSHBUTTON, 3538, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::NumbersFax},
    {CTL_PUSHBUTTON, 3539, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::QkuiIni},
    {CTL_PUSHBUTTON, 3540, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::UniqueJobID},
};
// Six rows are hidden under DepAlways: 4505, 4508, 4509, 4527, 4528 and 4532. The frequency and
// the angle, with their labels, are enabled by the check box 4519.
const ControlDescription controls12[] = {
    {CTL_GROUPBOX, 4501, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 4502, 6546, 8501, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fErrHandler},
    {CTL_CHECKBOX, 4503, 6548, 8503, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fPassThrough},
    {CTL_CHECKBOX, 4504, 6550, 8514, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fPerPage},
    {CTL_CHECKBOX, 4505, 6552, 8502, 0, 0, nullptr, zConSendHeader, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::fSendHeader},
    {CTL_LABEL, 4506, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4507, 6555, 8504, 0, 3, zSetDSC, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::fDSC},
    {CTL_LABEL, 4508, -1, 0, 0, 0, nullptr, zConPagePolicyLabel, nullptr, -1, DepAlways, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4509, 6560, 8505, 0, 8, zSetPageSizePolicy, zConPageSizePolicy, DepAlways, -1, DepAlways, -1, 1, 0, sw_doc::iPageSizePolicy},
    {CTL_GROUPBOX, 4510, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 4511, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 4512, 6571, 8509, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iCSMEJobTimeout},
    {CTL_LABEL, 4514, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 4515, 6573, 8510, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iCSMEWaitTimeout},
    {CTL_LABEL, 4517, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4518, 6575, 8507, 0, 4, zSetCtrlDEscape, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::ControlD},
    {CTL_CHECKBOX, 4519, 6580, 8511, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iDoScreen},
    {CTL_LABEL, 4520, -1, 0, 0, 0, nullptr, zConFrequencyLabel, DepDoScreen, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 4521, 6583, 8512, 0, 0, nullptr, zConScreenFrequency, DepDoScreen, -1, nullptr, -1, 1, 0, sw_doc::iFrequency},
    {CTL_LABEL, 4523, -1, 0, 0, 0, nullptr, zConAngleLabel, DepDoScreen, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 4524, 6585, 8513, 0, 0, nullptr, zConScreenAngle, DepDoScreen, -1, nullptr, -1, 1, 0, sw_doc::iAngle},
    {CTL_GROUPBOX, 4526, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LABEL, 4527, -1, 0, 0, 0, nullptr, zConQualityLabel, nullptr, -1, DepAlways, -1, 0, 0, kNoSettingWord},
    {CTL_COMBOBOX, 4528, 6588, 8506, 0, 3, zSetPrintQuality, zConPrintQuality, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iIDC_PRINTQUALITY},
    {CTL_PUSHBUTTON, 1, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_DEFAULTSBUTTON, 300, 6592, 8508, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 4532, 4010, 0, 0, 0, nullptr, zConPJLCommand, nullptr, -1, DepAlways, -1, 1, 0, sw_doc::iPJLCommand},
};
// The check boxes and texts share callback 808, while the picture button 5519 has 810. The three
// boxes below the recipient's name are forced to 0 when the name is off; the sender's boxes have
// no such condition.
const ControlDescription controls13[] = {
    {CTL_GROUPBOX, 5501, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 5502, -1, 5501, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::RecNameChkBox},
    {CTL_CHECKBOX, 5503, -1, 5502, 808, 0, nullptr, zConRecFaxChkBox, DepNotRecName, 0, nullptr, -1, 1, 0, sw_doc::RecFaxChkBox},
    {CTL_CHECKBOX, 5504, -1, 5503, 808, 0, nullptr, zConRecCompanyChkBox, DepNotRecName, 0, nullptr, -1, 1, 0, sw_doc::RecCompanyChkBox},
    {CTL_CHECKBOX, 5505, -1, 5504, 808, 0, nullptr, zConRecDeptChkBox, DepNotRecName, 0, nullptr, -1, 1, 0, sw_doc::RecDeptChkBox},
    {CTL_LABEL, 5506, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_EDITTEXT, 5507, -1, 5505, 808, 1, zSetCommentEdit, nullptr, nullptr, -1, nullptr, -1, 1, 129, sw_doc::CommentEdit},
    {CTL_GROUPBOX, 5508, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_CHECKBOX, 5509, -1, 5506, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::SendTitleChkBox},
    {CTL_EDITTEXT, 5510, -1, 5507, 808, 1, zSetSendTitleEdit, nullptr, nullptr, -1, nullptr, -1, 1, 33, sw_doc::SendTitleEdit},
    {CTL_CHECKBOX, 5511, -1, 5508, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::SendCompanyChkBox},
    {CTL_EDITTEXT, 5512, -1, 5509, 808, 1, zSetSendCompanyEdit, nullptr, nullptr, -1, nullptr, -1, 1, 21, sw_doc::SendCompanyEdit},
    {CTL_CHECKBOX, 5513, -1, 5510, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::SendNameChkBox},
    {CTL_EDITTEXT, 5514, -1, 5511, 808, 1, zSetSendNameEdit, nullptr, nullptr, -1, nullptr, -1, 1, 21, sw_doc::SendNameEdit},
    {CTL_CHECKBOX, 5515, -1, 5512, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::SendFaxChkBox},
    {CTL_EDITTEXT, 5516, -1, 5513, 808, 1, zSetSendFaxEdit, nullptr, nullptr, -1, nullptr, -1, 1, 21, sw_doc::SendFaxEdit},
    {CTL_CHECKBOX, 5517, -1, 5514, 808, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::SendPhoneChkBox},
    {CTL_EDITTEXT, 5518, -1, 5515, 808, 1, zSetSendPhoneEdit, nullptr, nullptr, -1, nullptr, -1, 1, 21, sw_doc::SendPhoneEdit},
    {CTL_BITMAPBUTTON, 5519, -1, 0, 810, 1, zSetCoverSheetWnd, zConCoverSheetWnd, nullptr, -1, DepForceRedraw, -1, 1, 0, sw_run::CoverSheetWnd},
    {CTL_PUSHBUTTON, 1, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// Width and height have types of their own, for which ModelControlSet reports no range. The two
// limit texts and the edits depend on the unit chosen in 6512. The confirming button is 6514 with
// callback 2063, as the dialog has no id 1.
const ControlDescription controls14[] = {
    {CTL_LABEL, 6501, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_WIDTHEDIT, 6502, 6609, 1501, 0, 0, nullptr, zConCustomWidth, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPaperWidth},
    {CTL_LABEL, 6504, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LENGTHEDIT, 6505, 6611, 1502, 0, 0, nullptr, zConCustomLength, nullptr, -1, nullptr, -1, 1, 0, sw_doc::iPaperHeight},
    {CTL_WIDTHLIMITS, 6507, -1, 0, 0, 0, nullptr, zConCustomWidthLabel, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_LENGTHLIMITS, 6509, -1, 0, 0, 0, nullptr, zConCustomLengthLabel, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_GROUPBOX, 6511, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_RADIOGROUP, 6512, 6615, 1503, 0, 2, zSetUnitsRadiobutton, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::iPaperUnits},
    {CTL_PUSHBUTTON, 6514, -1, 0, 2063, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_run::CustomPaperOK},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_DEFAULTSBUTTON, 300, -1, 1504, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};
// Quality runs from 1 to 100 and smoothing from 0 to 100, as given in NumericRanges under template
// 7500.
const ControlDescription controls15[] = {
    {CTL_LABEL, 7501, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 7502, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::JPEGQuality},
    {CTL_LABEL, 7504, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_NUMEDIT, 7505, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::JPEGSmoothing},
    {CTL_CHECKBOX, 7507, 6225, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 1, 0, sw_doc::JPEGSpeed},
    {CTL_PUSHBUTTON, 1, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_PUSHBUTTON, 2, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
    {CTL_DEFAULTSBUTTON, 300, -1, 0, 0, 0, nullptr, nullptr, nullptr, -1, nullptr, -1, 0, 0, kNoSettingWord},
};

// Help maps: every control of the table, then the companions and the template, ended by {0, 0}.
const HelpMapEntry tab_helps1[] = {{1001, 1000}, {1002, 1001}, {1004, 1000}, {1005, 1000}, {1006, 1000}, {1007, 1002},
    {1009, 1000}, {1010, 1003}, {1011, 1000}, {1012, 1004}, {1013, 1000}, {1014, 1005}, {1015, 1000}, {1016, 1006},
    {1017, 1000}, {1018, 1000}, {1019, 1007}, {1020, 1000}, {1021, 1008}, {1022, 1000}, {1023, 1009}, {1024, 1000},
    {1025, 1011}, {1026, 1000}, {1027, 1000}, {1028, 4519}, {1030, 1000}, {1031, 4517}, {1032, 1000}, {1033, 4505},
    {1034, 1000}, {1035, 4508}, {1036, 1000}, {1037, 4506}, {1038, 1000}, {1039, 4524}, {1040, 1000}, {1041, 4512},
    {1043, 1000}, {1044, 4514}, {1045, 1000}, {1046, 4520}, {1048, 1021}, {1049, 1000}, {1050, 1000}, {1051, 1022},
    {1052, 1023}, {1053, 1000}, {1054, 1000}, {1055, 1024}, {1056, 1000}, {1057, 1025}, {1058, 1000}, {1059, 1026},
    {1060, 1000}, {302, 1027}, {300, 1028}, {1000, 1000}, {1003, 1001}, {1008, 1002}, {1029, 4519}, {1042, 4512},
    {1047, 4520}, {0, 0}};
// A control with help 0 in its table gets the page's own topic here, so 2001 maps to 2000. Ids
// missing from the control table, such as 2005, are the further windows of the control before: the
// second radio button of 2004 has the same topic, 2002. The summary 1059 keeps topic 1026 on every
// page.
const HelpMapEntry tab_helps2[] = {{2001, 2000}, {2002, 2000}, {2003, 2001}, {2004, 2002}, {2006, 2000}, {2007, 2000},
    {2008, 2003}, {2009, 2004}, {2011, 2000}, {2012, 2006}, {1059, 1026}, {1058, 2000}, {2013, 2000}, {300, 2007},
    {2000, 2000}, {2005, 2002}, {2010, 2004}, {0, 0}};
// The ids 3004 to 3006 are the other three buttons of the rotation group and share its topic 3001.
// The scroll bars' second windows, 3010 and 3012, follow their bars in the same way.
const HelpMapEntry tab_helps3[] = {{3001, 3000}, {3002, 3000}, {3003, 3001}, {3007, 3000}, {3008, 3000}, {3009, 3002},
    {3011, 3003}, {3013, 3000}, {3014, 3000}, {3015, 3000}, {3016, 3004}, {3018, 3000}, {3019, 3005}, {3020, 3006},
    {3021, 3000}, {3022, 3009}, {3023, 3000}, {3024, 3008}, {3025, 3011}, {300, 3007}, {1058, 3000}, {1059, 1026},
    {3027, 3000}, {3000, 3000}, {3004, 3001}, {3005, 3001}, {3006, 3001}, {3010, 3002}, {3012, 3003}, {3017, 3004},
    {0, 0}};
// Only the number box 4006 has a companion, 4007, with the same topic 4003. The last row before
// the end mark is the template itself.
const HelpMapEntry tab_helps4[] = {{4001, 4000}, {4002, 4001}, {4003, 4000}, {4004, 4002}, {4005, 4000}, {4006, 4003},
    {4008, 4000}, {4009, 4004}, {4010, 4000}, {4011, 4005}, {4012, 4006}, {4013, 4007}, {4014, 4008}, {300, 4009},
    {4000, 4000}, {4007, 4003}, {0, 0}};
// The topic numbers do not follow the template numbers here: template 5000 has topics from 8000
// on. A new control without a topic of its own must get 8000, not 5000.
const HelpMapEntry tab_helps5[] = {{5001, 8000}, {5002, 8001}, {5004, 8000}, {5005, 8002}, {5006, 8003}, {5007, 8000},
    {5008, 8004}, {5009, 8000}, {5010, 8000}, {5011, 8005}, {5012, 8000}, {5013, 8006}, {5014, 8007}, {5015, 8008},
    {5016, 8009}, {5017, 8010}, {5018, 8000}, {5019, 8011}, {5020, 8012}, {5021, 8013}, {5022, 8000}, {5023, 8014},
    {5024, 8015}, {5025, 8000}, {5026, 8016}, {5028, 8000}, {5029, 8017}, {5031, 8018}, {5032, 8019}, {5033, 8020},
    {5034, 8021}, {5035, 8000}, {5036, 8000}, {5037, 8022}, {5000, 8000}, {5003, 8001}, {5027, 8016}, {5030, 8017},
    {0, 0}};
// Template 6000 uses the topics from 5000 on, and the next two pages are shifted in the same way,
// 7000 to 6000 and 8000 to 7000. The hidden controls from 6026 on have the page's topic.
const HelpMapEntry tab_helps6[] = {{6001, 5000}, {6002, 5001}, {6004, 5000}, {6005, 5002}, {6007, 5000}, {6008, 5000},
    {6009, 5003}, {6010, 5000}, {6011, 5004}, {6012, 5000}, {6013, 5005}, {6014, 5000}, {6015, 5006}, {6016, 5000},
    {6017, 5007}, {6018, 5000}, {6019, 5008}, {6021, 5009}, {6022, 5000}, {6023, 5010}, {6024, 5011}, {300, 5012},
    {1058, 5000}, {1059, 1026}, {6026, 5000}, {6027, 5000}, {6029, 5000}, {6030, 5000}, {6032, 5000}, {6033, 5000},
    {6034, 5000}, {6000, 5000}, {6003, 5001}, {6006, 5002}, {6020, 5008}, {6028, 5000}, {6031, 5000}, {0, 0}};
// Its controls are labels, combo boxes and pictures, which have no second window, so the
// template's row comes right after them.
const HelpMapEntry tab_helps7[] = {{7001, 6000}, {7002, 6000}, {7003, 6001}, {7004, 6000}, {7005, 6000}, {7006, 6000},
    {7007, 6004}, {7008, 6000}, {7009, 6002}, {7010, 6000}, {7011, 6003}, {7012, 6000}, {7013, 6005}, {7014, 6000},
    {7015, 6006}, {7000, 6000}, {0, 0}};
// The frame 8010 and the label inside it share topic 7009, whereas label 8009 has no topic in the
// control table and gets the page's 7000, unlike its frame 8008.
const HelpMapEntry tab_helps8[] = {{8001, 7000}, {8002, 7001}, {8003, 7002}, {8004, 7003}, {8005, 7004}, {8006, 7005},
    {8007, 7007}, {8008, 7008}, {8009, 7000}, {8010, 7009}, {8011, 7009}, {1058, 7000}, {1059, 1026}, {8000, 7000},
    {0, 0}};
// The whole dialog has one topic, 5400, for each control and the template.
const HelpMapEntry dlg_helps1[] = {{1501, 5400}, {1502, 5400}, {1503, 5400}, {1504, 5400}, {1505, 5400}, {2, 5400},
    {1500, 5400}, {0, 0}};
// Adds the second windows of the number boxes, for example 2520 with the topic 4512 of 2519, and
// the other two buttons of the duplex group, 2541 and 2542, with topic 4522. The standard buttons
// 1 and 2 get the dialog's topic.
const HelpMapEntry dlg_helps2[] = {{2501, 4500}, {2502, 4500}, {2503, 4500}, {2504, 4505}, {2505, 4504}, {2506, 4503},
    {2507, 4500}, {2508, 4500}, {2509, 4500}, {2510, 4506}, {2511, 4500}, {2512, 4507}, {2513, 4500}, {2514, 4508},
    {2515, 4500}, {2516, 4500}, {2517, 4510}, {2518, 4500}, {2519, 4512}, {2521, 4500}, {2522, 4513}, {2524, 4500},
    {2525, 4514}, {2526, 4500}, {2527, 4515}, {2528, 4500}, {2529, 4500}, {2530, 4500}, {2531, 4500}, {2532, 4516},
    {2533, 4500}, {2534, 4524}, {2535, 4500}, {2536, 4501}, {2537, 4500}, {2539, 4500}, {2540, 4522}, {2543, 4500},
    {2544, 4500}, {2545, 4500}, {2546, 4519}, {2548, 4500}, {2549, 4517}, {2550, 4500}, {2551, 4521}, {2553, 4500},
    {2554, 4520}, {2556, 4500}, {2557, 4500}, {2559, 4500}, {2560, 4500}, {2561, 4509}, {1, 4500}, {2, 4500},
    {300, 4523}, {2500, 4500}, {2520, 4512}, {2523, 4513}, {2538, 4500}, {2541, 4522}, {2542, 4522}, {2547, 4519},
    {2552, 4521}, {2555, 4520}, {2558, 4500}, {0, 0}};
// Each id is listed, companions included, although none has a topic; the map keeps the same shape
// as the others and ends with the same zero pair.
const HelpMapEntry dlg_helps3[] = {{3501, kNoHelp}, {3502, kNoHelp}, {3503, kNoHelp}, {3504, kNoHelp},
    {3505, kNoHelp}, {3506, kNoHelp}, {3508, kNoHelp}, {3509, kNoHelp}, {3510, kNoHelp}, {3511, kNoHelp},
    {3512, kNoHelp}, {3513, kNoHelp}, {3515, kNoHelp}, {3516, kNoHelp}, {3517, kNoHelp}, {3518, kNoHelp},
    {3521, kNoHelp}, {3522, kNoHelp}, {3523, kNoHelp}, {3524, kNoHelp}, {3525, kNoHelp}, {3526, kNoHelp},
    {3527, kNoHelp}, {3528, kNoHelp}, {3529, kNoHelp}, {3531, kNoHelp}, {3532, kNoHelp}, {3533, kNoHelp},
    {3535, kNoHelp}, {3536, kNoHelp}, {3538, kNoHelp}, {3539, kNoHelp}, {3540, kNoHelp}, {3500, kNoHelp},
    {3507, kNoHelp}, {3514, kNoHelp}, {3519, kNoHelp}, {3520, kNoHelp}, {3530, kNoHelp}, {3534, kNoHelp},
    {3537, kNoHelp}, {0, 0}};
// The four companions 4513, 4516, 4522 and 4525 belong to the number boxes and repeat their
// topics. The topics are not in the order of the controls: 4504 has 8514.
const HelpMapEntry dlg_helps4[] = {{4501, 8500}, {4502, 8501}, {4503, 8503}, {4504, 8514}, {4505, 8502}, {4506, 8500},
    {4507, 8504}, {4508, 8500}, {4509, 8505}, {4510, 8500}, {4511, 8500}, {4512, 8509}, {4514, 8500}, {4515, 8510},
    {4517, 8500}, {4518, 8507}, {4519, 8511}, {4520, 8500}, {4521, 8512}, {4523, 8500}, {4524, 8513}, {4526, 8500},
    {4527, 8500}, {4528, 8506}, {1, 8500}, {2, 8500}, {300, 8508}, {4532, 8500}, {4500, 8500}, {4513, 8509},
    {4516, 8510}, {4522, 8512}, {4525, 8513}, {0, 0}};
// The check boxes and texts have neighbouring topics of their own; labels, frames, the picture
// button and the standard buttons fall back to 5500.
const HelpMapEntry dlg_helps5[] = {{5501, 5500}, {5502, 5501}, {5503, 5502}, {5504, 5503}, {5505, 5504}, {5506, 5500},
    {5507, 5505}, {5508, 5500}, {5509, 5506}, {5510, 5507}, {5511, 5508}, {5512, 5509}, {5513, 5510}, {5514, 5511},
    {5515, 5512}, {5516, 5513}, {5517, 5514}, {5518, 5515}, {5519, 5500}, {1, 5500}, {2, 5500}, {5500, 5500}, {0, 0}};
// The limit texts 6507 and 6509 have second windows as well, 6508 and 6510, so these appear beside
// the companions of the width and length boxes.
const HelpMapEntry dlg_helps6[] = {{6501, 1500}, {6502, 1501}, {6504, 1500}, {6505, 1502}, {6507, 1500}, {6509, 1500},
    {6511, 1500}, {6512, 1503}, {6514, 1500}, {2, 1500}, {300, 1504}, {6500, 1500}, {6503, 1501}, {6506, 1502},
    {6508, 1500}, {6510, 1500}, {6513, 1503}, {0, 0}};
// A single topic, 1600, covers everything, including the default button, which has topics of its
// own in other dialogs.
const HelpMapEntry dlg_helps7[] = {{7501, 1600}, {7502, 1600}, {7504, 1600}, {7505, 1600}, {7507, 1600}, {1, 1600},
    {2, 1600}, {300, 1600}, {7500, 1600}, {7503, 1600}, {7506, 1600}, {0, 0}};

// The pages: {template, sheets, help, callback, counter, help map, controls, table, tab icon, page id}.
const PageDescription tabs[] = {
    {1000, PAGE_DOCUMENT_ONLY, 1000, 0, sw_run::SetupTab, tab_helps1, 57, controls1, 0, 0, {}},
    {2000, PAGE_DOCUMENT_ONLY, 2000, 0, sw_run::CoverTab, tab_helps2, 14, controls2, 0, 0, {}},
    {3000, PAGE_DOCUMENT_ONLY, 3000, 0, sw_run::GraphicsTab, tab_helps3, 23, controls3, 0, 0, {}},
    {4000, PAGE_DEVICE_ONLY, 4000, 0, sw_run::FontsTab, tab_helps4, 14, controls4, 0, 0, {}},
    {5000, PAGE_DOCUMENT_ONLY, 8000, 820, sw_run::FAXTab, tab_helps5, 34, controls5, 0, 0, {}},
    {6000, PAGE_DOCUMENT_ONLY, 5000, 0, sw_run::OutputTab, tab_helps6, 31, controls6, 0, 0, {}},
    {7000, PAGE_DEVICE_ONLY, 6000, 0, sw_run::OptionTab, tab_helps7, 15, controls7, 0, 0, {}},
    {8000, PAGE_DOCUMENT_ONLY, 7000, 362, sw_run::OverlayTab, tab_helps8, 13, controls8, 0, 0, {}},
};

// The sub-dialogs in the order their open conditions are tried.
const DialogDescription dialogs[] = {
    {DepSecurityPass, {1500, PAGE_SUBDIALOG, 5400, 4006, sw_run::PassDialog, dlg_helps1, 6, controls9, 0, 0, {}}},
    {DepAdvancedPopup, {2500, PAGE_SUBDIALOG, 4500, 0, sw_run::JobFinishing, dlg_helps2, 55, controls10, 0, 0, {}}},
    {DepNever, {3500, PAGE_SUBDIALOG, -1, 0, sw_run::JunkDialog, dlg_helps3, 33, controls11, 0, 0, {}}},
    {DepPostscript, {4500, PAGE_SUBDIALOG, 8500, 0, sw_run::PostscriptDialog, dlg_helps4, 28, controls12, 0, 0, {}}},
    {DepCoverButton, {5500, PAGE_SUBDIALOG, 5500, 830, sw_run::CoverSheetDialog, dlg_helps5, 21, controls13, 0, 0, {}}},
    {DepCustomPaperSelected, {6500, PAGE_SUBDIALOG, 1500, 2064, sw_run::CustomPaperDialog, dlg_helps6, 11, controls14, 0, 0, {}}},
    {DepCustomJPEGSelected, {7500, PAGE_SUBDIALOG, 1600, 0, sw_run::JPEGDialog, dlg_helps7, 8, controls15, 0, 0, {}}},
};

// The row joins a condition with two string ids and the icon flag of a Windows message box. The
// count in ImmediateWarnings has to match the number of rows.
const WarningEntry ImmediateWarningList[] = {
    {DepChangeFromBook, 6000, 6001, MB_ICONEXCLAMATION},
};

// The ranges of the numeric edits and scroll bars, as their templates' creation texts give them.
struct NumericRange {
    // Both ids form the key, because a control id by itself is not unique over the pages.
    DWORD templateId, controlId;
    // Both ends belong to the range, as with the limits that ModelControlSet works out from item
    // counts.
    LONG min, max;
};
// Every number box and scroll bar with a setting in the control tables needs a row here; without
// one, ModelControlSet reports no range. Settings with a control on the first page and one in the
// dialog have equal limits in both rows: 1028 and 2546 both run from 25 to 400, and 1041 and 2519
// from 0 to 50.
const NumericRange NumericRanges[] = {
    {1000, 1002, 1, 999},   {1000, 1028, 25, 400},  {1000, 1041, 0, 50},     {1000, 1046, 100, 400},
    {3000, 3007, 10, 400},  {3000, 3009, -50, 50},  {3000, 3011, -50, 50},   {4000, 4006, 1, 999},
    {5000, 5026, 0, 23},    {5000, 5029, 0, 59},    {6000, 6019, 100, 5000}, {2500, 2519, 0, 50},
    {2500, 2522, 0, 50},    {2500, 2537, 0, 600},   {2500, 2546, 25, 400},   {2500, 2551, 0, 300},
    {2500, 2554, 100, 400}, {2500, 2557, 25, 400},  {3500, 3506, 0, 999},    {3500, 3533, 0, 100},
    {3500, 3536, 25, 1600}, {4500, 4512, 0, 9999},  {4500, 4515, 0, 9999},   {4500, 4521, 80, 6000},
    {4500, 4524, 0, 3600},  {7500, 7502, 1, 100},   {7500, 7505, 0, 100},
};

}  // namespace

// The count is written by hand and must equal the rows of tabs. FindModelPage walks the array
// itself, so a count that is too low would not show there.
const PageList TabList = {8, tabs, 0, 0, 0, 0, 0, 0};
// As with the pages, the 7 has to follow the number of rows in dialogs.
const DialogList SubDialogs = {7, dialogs, 0, nullptr};
const WarningList ImmediateWarnings = {1, ImmediateWarningList};
// This list and the next are empty: count 0 and a null pointer, so a reader must go by the count
// before touching the rows.
const WarningList PageChangeWarnings = {0, nullptr};
const WarningList OkOrApplyWarnings = {0, nullptr};

// Searches the pages first and then the sub-dialogs. This works with one id because the pages use
// 1000 to 8000 in steps of 1000 and the dialogs the numbers halfway between. The result points
// into the static tables and is never to be freed; an unknown id gives null.
const PageDescription* FindModelPage(DWORD templateId) {
    for (const PageDescription& p : tabs)
        if (p.dwTemplateId == templateId) return &p;
    // A dialog's page description is embedded in its row, so the caller gets the same type as for
    // a page and cannot tell from it which condition opens the dialog.
    for (const DialogDescription& d : dialogs)
        if (d.page.dwTemplateId == templateId) return &d.page;
    return nullptr;
}

// The template is needed because ids repeat: 1059 is on five pages and 300 on most. Null means
// that either the page or the control is unknown. Second windows such as 1003 stand only in the
// help maps and are not found.
const ControlDescription* FindModelControl(DWORD templateId, DWORD controlId) {
    const PageDescription* page = FindModelPage(templateId);
    if (!page) return nullptr;
    // Relies on nControls matching the length of the table, as each page row states it. The first
    // row with the id wins.
    for (DWORD i = 0; i < page->nControls; ++i)
        if (page->pControls[i].dwControlId == controlId) return &page->pControls[i];
    return nullptr;
}

// Works out the smallest and largest value a control's setting may have, from its type and item
// count or from NumericRanges. Conditions are not considered, so a value in the range may still
// belong to an entry that is ruled out at the moment. On FALSE the two outputs are left as they
// were.
BOOL ModelControlSet(DWORD templateId, const ControlDescription* cd, LONG* min, LONG* max) {
    // Labels, frames and other controls that store nothing carry kNoSettingWord and have no range.
    if (!cd || cd->lSettingWord == kNoSettingWord || !min || !max) return FALSE;
    DWORD values = 0;
    switch (cd->dwType) {
        // Two values, so the range becomes 0 to 1, whatever item count the table gives.
        case CTL_CHECKBOX: values = 2; break;
        // The values are item positions: the paper size box 1010 with 11 items gives 0 to 10, and
        // the duplex group 2540 with 3 items gives 0 to 2. For the image maps the count is the
        // number of groups.
        case CTL_COMBOBOX: case CTL_LISTBOX: case CTL_RADIOGROUP: case CTL_IMAGEMAP: values = cd->nItems; break;
        // These lists have one entry more than the setting has values. Control 2504 with 8 entries
        // gives 0 to 6, the same as the plain combo box 1033 with 7 for the same setting.
        case CTL_BITMAPLISTBOX: case CTL_BITMAPCOMBOBOX: case CTL_TABSTRIP:
            // A list with a single entry keeps its count, since taking one off would leave no
            // value at all.
            values = cd->nItems > 1 ? cd->nItems - 1 : cd->nItems;
            break;
        // The count is 0 for these types, so their limits have to come from the table, looked up
        // by template and control: 2551 in template 2500 gives 0 to 300.
        case CTL_NUMEDIT: case CTL_INTEDIT: case CTL_SCROLLBAR: case CTL_SCROLLBARTEXT:
            for (const NumericRange& r : NumericRanges)
                if (r.templateId == templateId && r.controlId == cd->dwControlId) {
                    *min = r.min;
                    *max = r.max;
                    // Returns at once, since the limits are taken as they stand and must not pass
                    // through the count minus one below.
                    return TRUE;
                }
            // A number control that has no row is reported as having no range instead of being
            // given a guessed one.
            return FALSE;
        // Text and file boxes, push buttons and the width and length boxes end here even when they
        // have a setting word.
        default: return FALSE;
    }
    // Keeps an empty list from giving the range 0 to -1.
    if (values == 0) return FALSE;
    *min = 0;
    *max = LONG(values) - 1;
    // The values start at 0, so the largest is one less than their number; six staple items give 0
    // to 5.
    return TRUE;
}

// The interface conditions of the model data (the dependency expressions that the property
// pages, controls, sub-dialogs and warnings name).
#pragma once
#include "windows.h"

extern const INT CompressNotJPeg[], DepAdvancedPopup[], DepAlternateFinOff[], DepAlternateFinOn[], DepAlways[];
extern const INT DepAlways1[], DepBCoverB[], DepBCoverP[], DepBooklet[], DepChangeFromBook[], DepCoverButton[];
extern const INT DepCovMan[], DepCovTray1[], DepCovTray2[], DepCovTray3[], DepCovTray4[], DepCovTray5[];
extern const INT DepCustomJPEGSelected[], DepCustomPaper[], DepCustomPaperSelected[], DepCustomPaperSize[];
extern const INT DepDestFinF2[], DepDestTray1[], DepDestTray2[], DepDestTray2_1[], DepDestTray3[];
extern const INT DepDestTray3_1[], DepDestTray4[], DepDisableBorders[], DepDisablePosition[], DepDoScreen[];
extern const INT DepDupLong[], DepDupNone[], DepDupShort[], DepECM[], DepFaxUnit[], DepFCoverB[], DepFCoverP[];
extern const INT DepFinisherNotF2[], DepFitToPage[], DepForceCallback[], DepForceRedraw[], DepGroup[];
extern const INT DepHideAllPlacement[], DepHideBooklet[], DepHideBookletPlace[], DepHideCustomPoster[];
extern const INT DepHideLayoutLogo[], DepHideNUp[], DepHideNUpBookPlace[], DepHideNupScale[];
extern const INT DepHideNupScalePlace[], DepHidePageChange[], DepHideScalePg[], DepHideSizeUnits[];
extern const INT DepJapPCOK[], DepJobManual[], DepLeftToRightPrint[], DepLFFTP[], Deplocked[], DepLogOnPhys[];
extern const INT DepLRTStapleP[], DepMacroCreate[], DepMacroDeleteAll[], DepMacroDeleteDown[], DepMacroQuery[];
extern const INT DepMan[], DepModel2[], DepMulti1Up[], DepMultiUp[], DepMUPNotTiledBook[], DepNever[];
extern const INT DepNoCover_1[], DepNoCover_2[], DepNoDuplex[], DepNoGroup[], DepNoOffset[], DepNormalBmp[];
extern const INT DepNormalJF[], DepNotAlternate[], DepNotBook[], DepNotCoverSheet[], DepNotCustomPoster[];
extern const INT DepNotDelayTime[], DepNotHideBookletPlace[], DepNotHideCustomPoster[];
extern const INT DepNotHideNupScalePlace[], DepNotHideSizeUnits[], DepNotLogOnPhys[], DepNotMultiUpRotate[];
extern const INT DepNotNormalJF[], DepNotPoster[], DepNotRecName[], DepNotSendFax[], DepNotSendID[];
extern const INT DepNotStaple[], DepNotSubAdress[], DepOHT[], DepOHTIL[], DepOnlyBorders[], DepOnlyCropMarks[];
extern const INT DepOPTrayMainNoFin[], DepOrientLand[], DepOrientPort[], DepPlacementTab[], DepPostscript[];
extern const INT DepRightToLeftPrint[], DepScaledBook[], DepScalePg[], DepSecurityPass[], DepSendFax[];
extern const INT DepSmoothingType[], DepSort[], DepSPoster[], DepStap[], DepTiledBook[], DepTonerSave[];
extern const INT DepTray1[], DepTray2[], DepTray3[], DepTray4[], DepTray5[], DepTrayAuto[], DepUnlocked[];
extern const INT DisableBackBP[], DisableCovTray[], DisableFrontBP[], EpsFileText[], HeaderFilename[];
extern const INT NoFlateCompression[], SubstituteFonts[], UseSubstitutionTable[], DepSA3[], DepSA4[], DepSA5[];
extern const INT DepSB4[], DepSB5[], DepSTabloid[], DepSLegal[], DepSLetter[], DepSHLetter[], DepSJapPC[];
extern const INT DepSCustomPaperSize[], DepDA3[], DepDA4[], DepDA5[], DepDB4[], DepDB5[], DepDTabloid[];
extern const INT DepDLegal[], DepDLetter[], DepDHLetter[], DepDJapPC[], Dep2Up[], Dep4Up[], Dep6Up[], Dep8Up[];
extern const INT Dep9Up[], Dep16Up[], Dep4UpOneSideP[], Dep4UpDuplexP[], Dep4UpOneSideL[], Dep4UpDuplexL[];
extern const INT Dep6UpOneSideP[], Dep6UpDuplexP[], Dep6UpOneSideL[], Dep6UpDuplexL[], Dep8UpOneSideP[];
extern const INT Dep8UpDuplexP[], Dep8UpOneSideL[], Dep8UpDuplexL[], Dep9UpOneSideP[], Dep9UpDuplexP[];
extern const INT Dep9UpOneSideL[], Dep9UpDuplexL[], Dep16UpOneSideP[], Dep16UpDuplexP[], Dep16UpOneSideL[];
extern const INT Dep16UpDuplexL[], Dep1UpOneSideP[], Dep1UpDuplexP[], Dep1UpOneSideL[], Dep1UpDuplexL[];
extern const INT Dep2UpOneSideP[], Dep2UpOneSideL[], Dep2UpDuplexP[], Dep2UpDuplexL[];
extern const INT DepFitToPageSmallToBigP[], DepFitToPageSmallToBigDuplexP[], DepFitToPageSmallToBigL[];
extern const INT DepFitToPageSmallToBigDuplexL[], DepFitToPageBigToSmallP[], DepFitToPageBigToSmallDuplexP[];
extern const INT DepFitToPageBigToSmallL[], DepFitToPageBigToSmallDuplexL[], DepCoverUp[], DepCoverDn[];
extern const INT DepNoCoverUp[], DepBothCoverUp[], DepFCoverUp[], DepBCoverUp[], DepNoCoverDn[];
extern const INT DepBothCoverDn[], DepFCoverDn[], DepBCoverDn[], DepHideNUpTabCnt[], DepHideFTPTabCnt[];
extern const INT DepHideScaleTabCnt[], DepHidePosterTabCnt[], DepHideLOPTabCnt[], DepHideTBookTabCnt[];
extern const INT DepHideDuplexTabCnt[], DepHideGenDupTabCnt[], DepNotHideNUpTabCnt[], DepNotHideFTPTabCnt[];
extern const INT DepNotHideScaleTabCnt[], DepNotHidePosterTabCnt[], DepNotHideLOPTabCnt[];
extern const INT DepNotHideTBookTabCnt[], DepHideFTPLOPTabCnt[], DepNotHideFTPLOPTabCnt[];
extern const INT DepHideScalingTabCnt[], DepPos1[], DepPos2[], DepPos3[], DepPos4[];

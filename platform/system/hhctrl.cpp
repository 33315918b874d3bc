// HHCTRL.OCX: the HTML help viewer (recorded; nothing is shown).
#include "windows.h"

WIN_EXPORTS_BEGIN
WIN_EXPORT("HtmlHelpW", 0, HtmlHelpW)
WIN_EXPORTS_END

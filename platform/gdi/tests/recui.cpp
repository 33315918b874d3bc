// A printer interface DLL whose DrvDocumentEvent records every event with its inputs and can
// be told what to answer.
#include <cstring>
#include <string>

#include "recording.h"

namespace {

// Answers a printer's document events from tables that a test fills in beforehand.
// DrvDocumentEvent turns the event's input into one line, stores a prepared DEVMODEW or output
// name where the event allows it, sends the line to the sink, may send an escape on the same DC,
// and returns the result set for that event. The tables are indexed by event number, with 0 to 31
// accepted; reset puts back their defaults but keeps the sink.
RecSink g_sink = nullptr;
int g_result[32];
int g_escape_at[32];
// Holds the test's own pointers, not copies, so a DEVMODEW must live until its event has been
// handled or RecUiReset is called.
DEVMODEW* g_devmode_at[32];
// Owns the text handed out at STARTDOCPRE, so the pointer outlives the handler. A later
// RecUiSetOutput may invalidate it.
std::u16string g_output;
bool g_set_output = false;

void reset() {
    for (int i = 0; i < 32; ++i) {
        g_result[i] = 1;
        g_escape_at[i] = 0;
        g_devmode_at[i] = nullptr;
    }
    // The flag alone turns the override off; the old text stays in g_output unused.
    g_set_output = false;
}
struct Init {
    // Runs when the module is loaded. Without it the results would start at 0 instead of 1 until
    // someone called RecUiReset.
    Init() { reset(); }
} g_init;

void rec(const std::string& line) {
    if (g_sink) g_sink(line.c_str());
}

const char* name_of(int ev) {
    switch (ev) {
    case DOCUMENTEVENT_CREATEDCPRE: return "CREATEDCPRE";
    case DOCUMENTEVENT_CREATEDCPOST: return "CREATEDCPOST";
    case DOCUMENTEVENT_RESETDCPRE: return "RESETDCPRE";
    case DOCUMENTEVENT_RESETDCPOST: return "RESETDCPOST";
    case DOCUMENTEVENT_STARTDOCPRE: return "STARTDOCPRE";
    case DOCUMENTEVENT_STARTPAGE: return "STARTPAGE";
    case DOCUMENTEVENT_ENDPAGE: return "ENDPAGE";
    case DOCUMENTEVENT_ENDDOCPRE: return "ENDDOCPRE";
    case DOCUMENTEVENT_ABORTDOC: return "ABORTDOC";
    case DOCUMENTEVENT_DELETEDC: return "DELETEDC";
    case DOCUMENTEVENT_ESCAPE: return "ESCAPE";
    case DOCUMENTEVENT_ENDDOCPOST: return "ENDDOCPOST";
    case DOCUMENTEVENT_STARTDOCPOST: return "STARTDOCPOST";
    default: return "OTHER";
    }
}

}  // namespace

int WINAPI DrvDocumentEvent(HANDLE printer, HDC hdc, int ev, ULONG cbIn, PVOID pvIn, ULONG cbOut, PVOID pvOut) {
    std::string line = std::string(name_of(ev)) + (hdc ? " hdc" : " nohdc") + (printer ? "" : " noprinter");
    switch (ev) {
    case DOCUMENTEVENT_CREATEDCPRE: {
        auto* in = static_cast<DOCEVENT_CREATEDCPRE*>(pvIn);
        line += " driver=" + rec_utf8(in->pszDriver) + " device=" + rec_utf8(in->pszDevice) + " dm=" + rec_dm(in->pdm) +
                " ic=" + std::to_string(in->bIC) + " in=" + std::to_string(cbIn) + " out=" + std::to_string(cbOut);
        // What is stored is a pointer to the DEVMODEW, so the output must have room for a pointer
        // and not for the structure. With nothing prepared, the output is left as it came.
        if (g_devmode_at[ev] && cbOut >= sizeof(PDEVMODEW)) *static_cast<PDEVMODEW*>(pvOut) = g_devmode_at[ev];
        break;
    }
    case DOCUMENTEVENT_RESETDCPRE:
        // The input is a pointer to a DEVMODEW pointer, unlike CREATEDCPRE, whose input is a
        // structure with the pointer inside.
        line += " dm=" + rec_dm(*static_cast<PDEVMODEW*>(pvIn)) + " in=" + std::to_string(cbIn) +
                " out=" + std::to_string(cbOut);
        if (g_devmode_at[ev] && cbOut >= sizeof(PDEVMODEW)) *static_cast<PDEVMODEW*>(pvOut) = g_devmode_at[ev];
        break;
    case DOCUMENTEVENT_CREATEDCPOST:
    case DOCUMENTEVENT_RESETDCPOST:
        line += " dm=" + rec_dm(*static_cast<PDEVMODEW*>(pvIn)) + " in=" + std::to_string(cbIn);
        break;
    case DOCUMENTEVENT_STARTDOCPRE: {
        DOCINFOW* di = *static_cast<DOCINFOW**>(pvIn);
        line += " doc=" + rec_utf8(di->lpszDocName) + " output=" + rec_utf8(di->lpszOutput) +
                " in=" + std::to_string(cbIn);
        // Done after the line was built, so the record shows the output name the caller passed and
        // not the replacement.
        if (g_set_output) di->lpszOutput = g_output.c_str();
        break;
    }
    case DOCUMENTEVENT_STARTDOCPOST:
        line += " job=" + std::to_string(*static_cast<LONG*>(pvIn)) + " in=" + std::to_string(cbIn);
        break;
    case DOCUMENTEVENT_ESCAPE: {
        auto* e = static_cast<DOCEVENT_ESCAPE*>(pvIn);
        line += " code=" + std::to_string(e->iEscape) + " cj=" + std::to_string(e->cjInput) +
                " out=" + std::to_string(cbOut) + " in=" + std::to_string(cbIn);
        break;
    }
    default:
        line += " in=" + std::to_string(cbIn) + " out=" + std::to_string(cbOut);
        break;
    }
    // Logged before the escape, so that lines caused by the escape follow the event that sent it.
    rec(line);
    // An escape needs a DC, so an event that comes without one sends nothing even if an escape is
    // set. A code of 0 means none.
    if (ev >= 0 && ev < 32 && g_escape_at[ev] && hdc) {
        char out[8] = {};
        int r = ExtEscape(hdc, g_escape_at[ev], 0, nullptr, sizeof out, out);
        rec("  escape from event returned " + std::to_string(r));
    }
    // Event numbers outside the table answer 1, the same as the default.
    return ev >= 0 && ev < 32 ? g_result[ev] : 1;
}

void WINAPI RecUiSetSink(RecSink sink) { g_sink = sink; }
void WINAPI RecUiSetResult(int ev, int result) {
    if (ev >= 0 && ev < 32) g_result[ev] = result;
}
void WINAPI RecUiSetOutput(LPCWSTR output) {
    // A null name is stored as an empty one, since the string cannot be assigned from null; the
    // override is switched on in both cases.
    g_output = output ? output : u"";
    g_set_output = true;
}
void WINAPI RecUiEscapeAt(int ev, int escape) {
    if (ev >= 0 && ev < 32) g_escape_at[ev] = escape;
}
void WINAPI RecUiSetDevmode(int ev, DEVMODEW* dm) {
    if (ev >= 0 && ev < 32) g_devmode_at[ev] = dm;
}
void WINAPI RecUiReset() { reset(); }

WIN_EXPORTS_BEGIN
WIN_EXPORT("DrvDocumentEvent", 1, DrvDocumentEvent)
WIN_EXPORT("RecUiSetSink", 2, RecUiSetSink)
WIN_EXPORT("RecUiSetResult", 3, RecUiSetResult)
WIN_EXPORT("RecUiSetOutput", 4, RecUiSetOutput)
WIN_EXPORT("RecUiEscapeAt", 5, RecUiEscapeAt)
WIN_EXPORT("RecUiSetDevmode", 6, RecUiSetDevmode)
WIN_EXPORT("RecUiReset", 7, RecUiReset)
WIN_EXPORTS_END

// The model's steps of the document events: the user name and the fax words of the settings
// block, the per-job fax copies, and the fax step of StartDoc.
#include <string>

#include "printui/escapes.h"
#include "setupui.h"

namespace {

constexpr DWORD kNameChars = 257;

// "%d.%s" of the job stamp in the user's temp folder.
std::u16string UniqueJobName(INT jobId, LPCWSTR suffix) {
    WCHAR dir[MAX_PATH + 1] = {};
    DWORD n = GetTempPathW(MAX_PATH, dir);
    if (n == 0 || n >= MAX_PATH) return u"";
    WCHAR name[40];
    wsprintfW(name, u"%d.%s", jobId, suffix);
    return std::u16string(dir, n) + name;
}

// The user name in the system code page, cut to fit szUser with its NUL.
void PutUserName(DeviceSettings& settings) {
    CHAR* field = settings.Doc<CHAR>(DOC_FIELD(szUser));
    if (!field || DOC_FIELD(szUser) + sizeof(DocSettings::szUser) > settings.size()) return;
    WCHAR user[kNameChars + 1] = {}, domain[kNameChars + 1] = {};
    if (!GetUserAndDomainName(user, domain)) return;
    CHAR text[sizeof(DocSettings::szUser)] = {};
    int n = WideCharToMultiByte(CP_ACP, 0, user, -1, text, int(sizeof text), nullptr, nullptr);
    if (n <= 0) {
        // Too long for the field: the longest whole prefix that fits.
        std::u16string cut(user);
        while (!cut.empty() && n <= 0) {
            cut.pop_back();
            n = WideCharToMultiByte(CP_ACP, 0, cut.c_str(), -1, text, int(sizeof text), nullptr, nullptr);
        }
    }
    text[sizeof text - 1] = 0;
    std::memcpy(field, text, sizeof text);
}

}  // namespace

BOOL GetUserAndDomainName(LPWSTR user, LPWSTR domain) {
    DWORD userChars = kNameChars, domainChars = kNameChars;
    if (GetUserNameW(user, &userChars) && GetComputerNameW(domain, &domainChars)) return TRUE;
    HANDLE token = nullptr;
    if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token) &&
        !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return FALSE;
    BYTE info[256] = {};
    DWORD returned = 0;
    BOOL ok = FALSE;
    if (GetTokenInformation(token, TokenUser, info, sizeof info, &returned)) {
        SID_NAME_USE use;
        userChars = kNameChars;
        domainChars = kNameChars;
        ok = LookupAccountSidW(nullptr, reinterpret_cast<TOKEN_USER*>(info)->User.Sid, user, &userChars, domain,
                               &domainChars, &use);
    }
    CloseHandle(token);
    return ok;
}

// Returns 0 for the events it does nothing for, so that it never masks the table's own answer;
// its own failures (a refused ESCAPE_SET_DEVMODE) do not fail the event.
INT MiniDocumentEvent(MCB* mcb, HANDLE, HDC dc, INT event, ULONG cbIn, PVOID pvIn, ULONG, PVOID) {
    switch (event) {
        case DOCUMENTEVENT_CREATEDCPOST:
        case DOCUMENTEVENT_RESETDCPOST:
        case DOCUMENTEVENT_RESETDCPRE:
        case DOCUMENTEVENT_ABORTDOC:
        case DOCUMENTEVENT_ENDDOCPOST:
        case DOCUMENTEVENT_DELETEDC: break;
        default: return 0;
    }
    if (!dc) return 0;
    DeviceSettings settings(dc, mcb);
    INT* numbers = settings.Doc<INT>(DOC_FIELD(NumbersFax));
    INT* recipients = settings.Doc<INT>(DOC_FIELD(QkuiIni));
    INT* jobId = settings.Doc<INT>(DOC_FIELD(UniqueJobID));
    switch (event) {
        case DOCUMENTEVENT_CREATEDCPOST:
        case DOCUMENTEVENT_RESETDCPOST:
            if (!numbers || !recipients) return 0;
            if (event == DOCUMENTEVENT_CREATEDCPOST) *numbers = *recipients = 0;
            PutUserName(settings);
            settings.Store(dc);
            return 1;
        case DOCUMENTEVENT_RESETDCPRE: {
            if (!numbers || !recipients || !jobId || !pvIn || cbIn < sizeof(PVOID)) return 0;
            auto* dm = *static_cast<DEVMODEW**>(pvIn);
            const auto* own = reinterpret_cast<const DEVMODEW*>(settings.data());
            if (!dm || dm->dmDriverExtra != own->dmDriverExtra) return 0;
            BYTE* target = reinterpret_cast<BYTE*>(dm);
            std::memcpy(target + DOC_FIELD(UniqueJobID), jobId, sizeof(INT));
            std::memcpy(target + DOC_FIELD(NumbersFax), numbers, sizeof(INT));
            std::memcpy(target + DOC_FIELD(QkuiIni), recipients, sizeof(INT));
            *numbers = *recipients = 0;
            settings.Store(dc);
            return 1;
        }
        case DOCUMENTEVENT_ABORTDOC:
        case DOCUMENTEVENT_ENDDOCPOST: {
            const INT* type = settings.Run<INT>(RUN_FIELD(iJobFinishType));
            if (!jobId || *jobId == 0 || (type && *type == 1)) return 0;
            DeleteFileW(UniqueJobName(*jobId, u"UI").c_str());
            DeleteFileW(UniqueJobName(*jobId, u"FAX").c_str());
            return 1;
        }
        case DOCUMENTEVENT_DELETEDC: {
            if (!numbers || !recipients || (!*numbers && !*recipients)) return 0;
            FaxDataPacketHeader packet{0, FAXDATA_FREE};
            ExtEscape(dc, ESCAPE_FAX_DATA, sizeof packet, reinterpret_cast<LPCSTR>(&packet), 0, nullptr);
            return 1;
        }
        default: return 0;
    }
}

// The fax step of StartDoc; a fax job's confirmation and data come with the PC-FAX front end.
INT ModelStartDocCallBack(HDC, MCB*, HANDLE, ULONG, PVOID) { return 1; }

// setupui's job-finishing hook: this model draws no instruction page yet and answers 0 to
// every query, which ends jobplayer's page-mark escapes.
INT WINAPI ModelJobFinishCallBack(MCB*, PDEVHeader*, BYTE*, HDC, INT, void*) { return 0; }

// The user's account name, the machine's name and the user's SID behind the process token:
// the Linux account and host name. WINLAYER_USER and WINLAYER_COMPUTER stand for them when
// set (so that a job's user name does not depend on who runs it).
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "handles.h"
#include "layer.h"
#include "windows.h"

namespace layer {
namespace {

const HANDLE kCurrentProcess = reinterpret_cast<HANDLE>(intptr_t(-1));
const HANDLE kCurrentThread = reinterpret_cast<HANDLE>(intptr_t(-2));

std::u16string user_of_uid(uid_t uid) {
    if (uid == geteuid())
        if (const char* v = std::getenv("WINLAYER_USER"); v && *v) return from_utf8(v);
    struct passwd pw, *found = nullptr;
    char buf[4096];
    if (getpwuid_r(uid, &pw, buf, sizeof buf, &found) == 0 && found && found->pw_name && *found->pw_name)
        return from_utf8(found->pw_name);
    if (uid == geteuid())
        if (const char* v = std::getenv("USER"); v && *v) return from_utf8(v);
    return u"";
}

std::u16string computer_name() {
    if (const char* v = std::getenv("WINLAYER_COMPUTER"); v && *v) return from_utf8(v);
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || !host[0]) return u"LOCALHOST";
    std::string name(host);
    name = name.substr(0, name.find('.'));
    if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
    return from_utf8(name);
}

// The SID of a Linux account: S-1-22-1-<uid>.
constexpr BYTE kSidRevision = 1, kSidAuthority = 22;
struct UnixSid {
    BYTE revision, count, authority[6];
    DWORD sub[2];
};
static_assert(sizeof(UnixSid) == 16);

class TokenObject : public KernelObject {
public:
    explicit TokenObject(uid_t u) : uid(u) {}
    uid_t uid;
};

// Copies text with its NUL into a buffer of *size characters; *size out as GetUserNameW's.
BOOL copy_name(const std::u16string& text, LPWSTR buffer, LPDWORD size, bool count_nul) {
    if (!size) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD needed = DWORD(text.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        set_error(count_nul ? ERROR_INSUFFICIENT_BUFFER : ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
    *size = count_nul ? needed : needed - 1;
    return TRUE;
}

}  // namespace
}  // namespace layer

using namespace layer;

WINBASEAPI HANDLE WINAPI GetCurrentProcess(void) { return kCurrentProcess; }
WINBASEAPI HANDLE WINAPI GetCurrentThread(void) { return kCurrentThread; }

WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size) {
    std::u16string name = user_of_uid(geteuid());
    if (name.empty()) {
        set_error(ERROR_NONE_MAPPED);
        return FALSE;
    }
    return copy_name(name, buffer, size, true);
}

WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size) {
    return copy_name(computer_name(), buffer, size, false);
}

WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE process, DWORD, PHANDLE token) {
    if (!token) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (process != kCurrentProcess) {
        set_error(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *token = register_handle(std::make_shared<TokenObject>(geteuid()));
    return TRUE;
}

WINBASEAPI BOOL WINAPI OpenThreadToken(HANDLE thread, DWORD, BOOL, PHANDLE token) {
    if (!token) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *token = nullptr;
    set_error(thread == kCurrentThread ? ERROR_NO_TOKEN : ERROR_INVALID_HANDLE);
    return FALSE;
}

WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS kind, LPVOID info, DWORD size,
                                           PDWORD returned) {
    auto t = lookup_handle_as<TokenObject>(token);
    if (!t) {
        set_error(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (kind != TokenUser || !returned) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD needed = sizeof(TOKEN_USER) + sizeof(UnixSid);
    *returned = needed;
    if (!info || size < needed) {
        set_error(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* user = static_cast<TOKEN_USER*>(info);
    auto* sid = reinterpret_cast<UnixSid*>(static_cast<BYTE*>(info) + sizeof(TOKEN_USER));
    *sid = UnixSid{kSidRevision, 2, {0, 0, 0, 0, 0, kSidAuthority}, {1, DWORD(t->uid)}};
    user->User.Sid = sid;
    user->User.Attributes = 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI LookupAccountSidW(LPCWSTR system, PSID psid, LPWSTR name, LPDWORD name_size, LPWSTR domain,
                                         LPDWORD domain_size, PSID_NAME_USE use) {
    if (!psid || !name_size || !domain_size) {
        set_error(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    UnixSid sid;
    std::memcpy(&sid, psid, sizeof sid);
    const BYTE authority[6] = {0, 0, 0, 0, 0, kSidAuthority};
    std::u16string user;
    if ((!system || !*system) && sid.revision == kSidRevision && sid.count == 2 &&
        std::memcmp(sid.authority, authority, 6) == 0 && sid.sub[0] == 1)
        user = user_of_uid(uid_t(sid.sub[1]));
    if (user.empty()) {
        set_error(ERROR_NONE_MAPPED);
        return FALSE;
    }
    const std::u16string machine = computer_name();
    if (!name || !domain || *name_size < user.size() + 1 || *domain_size < machine.size() + 1) {
        *name_size = DWORD(user.size() + 1);
        *domain_size = DWORD(machine.size() + 1);
        set_error(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(name, user.c_str(), (user.size() + 1) * sizeof(WCHAR));
    std::memcpy(domain, machine.c_str(), (machine.size() + 1) * sizeof(WCHAR));
    *name_size = DWORD(user.size());
    *domain_size = DWORD(machine.size());
    if (use) *use = SidTypeUser;
    return TRUE;
}

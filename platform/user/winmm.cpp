// The multimedia library without devices: every MCI call is recorded and answers that no
// device is installed, unless a test scripted its answer; the device calls find no device.
// Nothing is opened or played.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "layer.h"
#include "testing_impl.h"
#include "win/mmsystem.h"
#include "win/user_testing.h"

namespace {

// A null pointer gives an empty string. Reading stops at the NUL or after limit code units, so a
// longer command is cut to its first 1024 in the log.
std::string text(LPCWSTR s, size_t limit = 1024) {
    std::u16string u;
    for (size_t i = 0; s && i < limit && s[i]; ++i) u.push_back(s[i]);
    return layer::to_utf8(u);
}

// Asks the test's script first; only when it yields nothing does the error become
// MCIERR_DEVICE_NOT_INSTALLED. Each MCI call takes one answer, so a script is used up in call
// order.
winlayer::MciAnswer next_answer() {
    winlayer::MciAnswer a;
    if (!user::testing_mci_answer(a)) a.error = MCIERR_DEVICE_NOT_INSTALLED;
    return a;
}

}  // namespace

WINBASEAPI MCIERROR WINAPI mciSendCommandW(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    char b[96];
    // The longest output is 16 + 10 + 12 + 12 = 50 characters, which fits b. The closing
    // parenthesis waits until the optional fields are appended.
    std::snprintf(b, sizeof b, "mciSendCommandW(%u, 0x%x, 0x%x", device, message, unsigned(flags));
    std::string line = b;
    if (message == MCI_OPEN && param) {
        const auto* p = reinterpret_cast<const MCI_ANIM_OPEN_PARMSW*>(param);
        // With MCI_OPEN_TYPE_ID the pointer field carries a number instead of a string, so it must
        // not be read as text. The element below follows the same rule.
        if ((flags & MCI_OPEN_TYPE) && !(flags & MCI_OPEN_TYPE_ID)) line += ", type=" + text(p->lpstrDeviceType);
        if ((flags & MCI_OPEN_ELEMENT) && !(flags & MCI_OPEN_ELEMENT_ID))
            line += ", element=" + text(p->lpstrElementName);
    } else if (message == MCI_PLAY && param) {
        const auto* p = reinterpret_cast<const MCI_PLAY_PARMS*>(param);
        if (flags & MCI_FROM) line += ", from=" + std::to_string(p->dwFrom);
        if (flags & MCI_TO) line += ", to=" + std::to_string(p->dwTo);
    } else if (message == MCI_STATUS && param && (flags & MCI_STATUS_ITEM)) {
        // b can be reused because line already holds a copy of its first content.
        std::snprintf(b, sizeof b, ", item=0x%x", reinterpret_cast<const MCI_STATUS_PARMS*>(param)->dwItem);
        line += b;
    }
    // Logged before the answer is fetched, so calls that fail are recorded too.
    user::testing_log_call(line + ")");
    winlayer::MciAnswer a = next_answer();
    // On an error the caller's parameter block stays untouched.
    if (a.error == 0 && param) {
        // The value a command gives back: the new device of an open, the item of a status.
        if (message == MCI_OPEN) reinterpret_cast<MCI_ANIM_OPEN_PARMSW*>(param)->wDeviceID = MCIDEVICEID(a.value);
        if (message == MCI_STATUS) reinterpret_cast<MCI_STATUS_PARMS*>(param)->dwReturn = a.value;
    }
    return a.error;
}

WINBASEAPI MCIERROR WINAPI mciSendStringW(LPCWSTR command, LPWSTR reply, UINT reply_chars, HWND) {
    user::testing_log_call("mciSendStringW(" + text(command) + ")");
    winlayer::MciAnswer a = next_answer();
    if (reply && reply_chars) {
        // One place is kept for the NUL: a 10-character reply into reply_chars 4 copies 3 and
        // terminates. An error gives an empty reply.
        size_t n = a.error ? 0 : std::min<size_t>(a.reply.size(), reply_chars - 1);
        std::memcpy(reply, a.reply.data(), n * sizeof(WCHAR));
        reply[n] = 0;
    }
    return a.error;
}

WINBASEAPI MCIDEVICEID WINAPI mciGetDeviceIDW(LPCWSTR device) {
    user::testing_log_call("mciGetDeviceIDW(" + text(device) + ")");
    winlayer::MciAnswer a = next_answer();
    // This call has no error code to return, so device id 0 stands for failure.
    return a.error ? 0 : MCIDEVICEID(a.value);
}

WINBASEAPI BOOL WINAPI mciGetErrorStringW(MCIERROR error, LPWSTR out, UINT chars) {
    if (!out || !chars) return FALSE;
    const char16_t* msg = error == MCIERR_DEVICE_NOT_INSTALLED ? u"The specified device is not installed."
                          : error == 0                        ? u"The command completed successfully."
                                                              : nullptr;
    // An unknown code still leaves the caller a terminated, empty string.
    if (!msg) {
        out[0] = 0;
        return FALSE;
    }
    // A text too long for the buffer is cut, and the call still returns TRUE.
    size_t n = std::min<size_t>(std::char_traits<char16_t>::length(msg), chars - 1);
    std::memcpy(out, msg, n * sizeof(WCHAR));
    out[n] = 0;
    return TRUE;
}

WINBASEAPI BOOL WINAPI mciSetYieldProc(MCIDEVICEID, YIELDPROC, DWORD) { return FALSE; }

WINBASEAPI YIELDPROC WINAPI mciGetYieldProc(MCIDEVICEID, LPDWORD data) {
    // The caller's variable gets a defined value although no yield procedure exists.
    if (data) *data = 0;
    return nullptr;
}

WINBASEAPI MMRESULT WINAPI midiOutGetDevCapsW(UINT_PTR, LPVOID, UINT) { return MMSYSERR_BADDEVICEID; }
WINBASEAPI MMRESULT WINAPI midiOutSetVolume(HANDLE, DWORD) { return MMSYSERR_NODRIVER; }
WINBASEAPI MMRESULT WINAPI waveOutGetDevCapsW(UINT_PTR, LPVOID, UINT) { return MMSYSERR_BADDEVICEID; }
WINBASEAPI MMRESULT WINAPI waveOutSetVolume(HANDLE, DWORD) { return MMSYSERR_NODRIVER; }
WINBASEAPI MMRESULT WINAPI waveOutGetVolume(HANDLE, LPDWORD volume) {
    if (volume) *volume = 0;
    return MMSYSERR_NODRIVER;
}
WINBASEAPI BOOL WINAPI sndPlaySoundW(LPCWSTR, UINT) { return FALSE; }
WINBASEAPI MMRESULT WINAPI auxGetDevCapsW(UINT_PTR, LPVOID, UINT) { return MMSYSERR_BADDEVICEID; }
WINBASEAPI MMRESULT WINAPI auxSetVolume(UINT, DWORD) { return MMSYSERR_NODRIVER; }

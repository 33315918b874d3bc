// HTUI.DLL's two halftone dialogs, headless: each takes the next scripted answer.
#include <deque>
#include <mutex>
#include <string>

#include "windows.h"
#include "win/htui.h"

namespace {

struct Answer {
    bool ok;
    std::function<void(COLORADJUSTMENT*, DEVHTINFO*)> edit;
    winlayer::HalftoneDialogCall* seen;
};
std::mutex g_mu;
std::deque<Answer> g_answers;

bool NextAnswer(Answer& a) {
    std::lock_guard<std::mutex> lock(g_mu);
    if (g_answers.empty()) return false;
    a = std::move(g_answers.front());
    g_answers.pop_front();
    return true;
}

}  // namespace

namespace winlayer {

WINLAYER_TEST_API void expect_halftone_dialog(bool ok, std::function<void(COLORADJUSTMENT*, DEVHTINFO*)> edit,
                                              HalftoneDialogCall* seen) {
    std::lock_guard<std::mutex> lock(g_mu);
    g_answers.push_back(Answer{ok, std::move(edit), seen});
}

WINLAYER_TEST_API size_t halftone_dialogs_left() {
    std::lock_guard<std::mutex> lock(g_mu);
    return g_answers.size();
}

}  // namespace winlayer

WINBASEAPI LONG WINAPI HTUI_ColorAdjustmentW(LPWSTR callerTitle, HANDLE, LPWSTR, PCOLORADJUSTMENT adjustment,
                                             BOOL monochromeOnly, BOOL updatePermission) {
    if (!adjustment) return -1;
    Answer a;
    if (!NextAnswer(a)) return 0;
    if (a.seen) {
        a.seen->title = callerTitle ? callerTitle : u"";
        a.seen->monochromeOnly = monochromeOnly;
        a.seen->updatePermission = updatePermission;
    }
    if (!a.ok || !updatePermission) return 0;
    if (a.edit) a.edit(adjustment, nullptr);
    return 1;
}

WINBASEAPI LONG WINAPI HTUI_DeviceColorAdjustmentW(LPWSTR deviceName, PDEVHTADJDATA data) {
    if (!data || !data->pAdjHTInfo) return -1;
    Answer a;
    if (!NextAnswer(a)) return 0;
    if (a.seen) {
        a.seen->title = deviceName ? deviceName : u"";
        a.seen->device = *data;
        if (data->pDefHTInfo) a.seen->defaults = *data->pDefHTInfo;
    }
    if (!a.ok) return 0;
    if (a.edit) a.edit(nullptr, data->pAdjHTInfo);
    return 1;
}

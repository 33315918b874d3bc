// Print jobs: a document's bytes go to a temporary file beside its destination (the printer's
// port or the document's output file) and are renamed onto it at EndDocPrinter, so an aborted
// or failed job never leaves a partial file under the final name.
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "../registry/store.h"
#include "layer.h"
#include "spooler_impl.h"
#include "win/winspool.h"

namespace layer::spooler {

namespace {

std::atomic<DWORD> g_next_job{1};
std::mutex g_failure_mutex;
DWORD g_next_write_failure = 0;

DWORD take_write_failure() {
    std::lock_guard<std::mutex> guard(g_failure_mutex);
    DWORD e = g_next_write_failure;
    g_next_write_failure = 0;
    return e;
}

BOOL fail_bool(DWORD code) {
    layer::set_error(code);
    return FALSE;
}

DWORD file_error(int err) { return err == ENOENT ? ERROR_PATH_NOT_FOUND : layer::error_from_errno(err); }

}  // namespace

void set_next_write_failure(DWORD error) {
    std::lock_guard<std::mutex> guard(g_failure_mutex);
    g_next_write_failure = error;
}

void abort_job(PrinterHandle& h) {
    if (!h.job) return;
    if (h.job->fd >= 0) close(h.job->fd);
    unlink(h.job->temp_path.c_str());
    h.job.reset();
}

}  // namespace layer::spooler

using namespace layer::spooler;

WINBASEAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo) {
    auto h = lookup_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    if (Level != 1) return fail_bool(ERROR_INVALID_LEVEL);
    if (!pDocInfo) return fail_bool(ERROR_INVALID_PARAMETER);
    auto* doc = reinterpret_cast<DOC_INFO_1W*>(pDocInfo);
    if (doc->pDatatype && *doc->pDatatype && !layer::reg::equal_nocase(doc->pDatatype, u"RAW"))
        return fail_bool(ERROR_INVALID_DATATYPE);

    std::lock_guard<std::mutex> guard(h->mutex);
    if (h->job) return fail_bool(ERROR_INVALID_PRINTER_STATE);
    std::u16string target;
    if (doc->pOutputFile && *doc->pOutputFile) {
        target = doc->pOutputFile;
    } else {
        DWORD rc = printer_port(h->name, target);
        if (rc != ERROR_SUCCESS) return fail_bool(rc == ERROR_INVALID_PRINTER_NAME ? ERROR_PRINTER_DELETED : rc);
    }
    auto job = std::make_unique<Job>();
    if (target.empty() || !layer::map_path(target, job->final_path) || job->final_path.empty() ||
        job->final_path.back() == '/')
        return fail_bool(ERROR_INVALID_NAME);
    job->id = g_next_job++;
    size_t slash = job->final_path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : job->final_path.substr(0, slash);
    std::string base = slash == std::string::npos ? job->final_path : job->final_path.substr(slash + 1);
    job->temp_path = dir + "/." + base + ".job-" + std::to_string(getpid()) + "-" + std::to_string(job->id);
    job->fd = open(job->temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (job->fd < 0) return fail_bool(file_error(errno));
    DWORD id = job->id;
    h->job = std::move(job);
    return id;
}

WINBASEAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter) {
    auto h = lookup_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(h->mutex);
    if (!h->job) return fail_bool(ERROR_SPL_NO_STARTDOC);
    return TRUE;
}

WINBASEAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter) { return StartPagePrinter(hPrinter); }

WINBASEAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
    auto h = lookup_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    if (!pcWritten || (!pBuf && cbBuf)) return fail_bool(ERROR_INVALID_PARAMETER);
    *pcWritten = 0;
    std::lock_guard<std::mutex> guard(h->mutex);
    if (!h->job) return fail_bool(ERROR_SPL_NO_STARTDOC);
    Job& job = *h->job;
    if (job.error) return fail_bool(job.error);
    if (DWORD injected = take_write_failure()) return fail_bool(injected);
    const char* p = static_cast<const char*>(pBuf);
    DWORD left = cbBuf;
    while (left) {
        ssize_t n = ::write(job.fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            job.error = layer::error_from_errno(errno);
            return fail_bool(job.error);
        }
        p += n;
        left -= DWORD(n);
        *pcWritten += DWORD(n);
    }
    return TRUE;
}

WINBASEAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter) {
    auto h = lookup_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(h->mutex);
    if (!h->job) return fail_bool(ERROR_SPL_NO_STARTDOC);
    Job& job = *h->job;
    DWORD error = job.error;
    if (!error && fsync(job.fd) != 0) error = layer::error_from_errno(errno);
    if (close(job.fd) != 0 && !error) error = layer::error_from_errno(errno);
    job.fd = -1;
    if (!error) error = hand_over_to_module(hPrinter, job);
    if (!error && rename(job.temp_path.c_str(), job.final_path.c_str()) != 0) error = layer::error_from_errno(errno);
    if (error) {
        abort_job(*h);
        return fail_bool(error);
    }
    h->job.reset();
    return TRUE;
}

WINBASEAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter) {
    auto h = lookup_handle(hPrinter);
    if (!h) return fail_bool(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> guard(h->mutex);
    if (!h->job) return fail_bool(ERROR_SPL_NO_STARTDOC);
    abort_job(*h);
    return TRUE;
}

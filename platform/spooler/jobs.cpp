// Print jobs.  A document for a regular file (the printer's port or the document's output
// file, a symbolic link followed to its target) goes to a temporary file beside it and is renamed
// onto it at EndDocPrinter, so an aborted or failed job never leaves a partial file under the
// final name.  A job that delivers no bytes leaves a file that has contents as it is: the driver
// may have written that file itself during the job (the job-finishing core's journal).  A document for a device or a FIFO (a local printer's device file) is spooled in the
// spool folder and written to the device in order at EndDocPrinter; the device is never replaced.
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "../kernel/file_util.h"
#include "registry_store.h"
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

std::string dir_of(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Follows symbolic links from path to what they name (a missing target keeps its path, so a
// dangling link's target is created).  exists and st tell what lies there.
DWORD resolve_destination(const std::string& path, std::string& out, bool& exists, struct stat& st) {
    std::string p = path;
    for (int depth = 0; depth < 40; ++depth) {
        if (lstat(p.c_str(), &st) != 0) {
            if (errno != ENOENT) return file_error(errno);
            exists = false;
            out = p;
            return ERROR_SUCCESS;
        }
        if (!S_ISLNK(st.st_mode)) {
            exists = true;
            out = p;
            return ERROR_SUCCESS;
        }
        char buf[PATH_MAX];
        ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
        if (n <= 0) return file_error(n < 0 ? errno : ENOENT);
        std::string target(buf, size_t(n));
        p = target[0] == '/' ? target : dir_of(p) + "/" + target;
    }
    return file_error(ELOOP);
}

// Writes all bytes to fd.  A device's reader may go away (a FIFO): SIGPIPE is held off for the
// write and a signal it raised is taken back, so the job fails instead of the process.
int write_job(int fd, const char* p, DWORD left, bool direct, DWORD& written) {
    sigset_t pipe_set, old_mask, pending;
    bool was_pending = false;
    if (direct) {
        sigemptyset(&pipe_set);
        sigaddset(&pipe_set, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_set, &old_mask);
        was_pending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    }
    int err = 0;
    while (left) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= DWORD(n);
        written += DWORD(n);
    }
    if (direct) {
        if (err == EPIPE && !was_pending) {
            const timespec now{0, 0};
            sigtimedwait(&pipe_set, nullptr, &now);
        }
        pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
    }
    return err;
}

DWORD write_error(int err) { return err == EIO ? DWORD(ERROR_WRITE_FAULT) : layer::error_from_errno(err); }

// Writes a device job's bytes (the file delivered) to the device in order; the file is removed.
DWORD copy_to_port(Job& job, const std::string& delivered) {
    DWORD error = ERROR_SUCCESS;
    int in = open(delivered.c_str(), O_RDONLY | O_CLOEXEC);
    int out = in < 0 ? -1 : open(job.final_path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (in < 0 || out < 0) error = file_error(errno);
    char buf[65536];
    while (!error) {
        ssize_t n = read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = layer::error_from_errno(errno);
        if (n <= 0) break;
        DWORD written = 0;
        if (int err = write_job(out, buf, DWORD(n), true, written)) error = write_error(err);
    }
    // A device or FIFO that cannot be synchronised has taken the bytes as written.
    if (!error && fsync(out) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        error = layer::error_from_errno(errno);
    if (out >= 0 && close(out) != 0 && !error) error = layer::error_from_errno(errno);
    if (in >= 0) close(in);
    if (!error) unlink(delivered.c_str());
    return error;
}

// Puts the file that is to replace a regular file's port on disk before the rename; meanwhile
// runs while the disk writes it.
DWORD sync_file(const std::string& path, const std::function<void()>& meanwhile) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return file_error(errno);
    sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);  // starts the writing; fsync waits for all of it
    meanwhile();
    DWORD error = fsync(fd) != 0 ? layer::error_from_errno(errno) : DWORD(ERROR_SUCCESS);
    close(fd);
    return error;
}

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
    bool exists = false;
    struct stat st;
    if (DWORD rc = resolve_destination(job->final_path, job->final_path, exists, st)) return fail_bool(rc);
    if (exists && S_ISDIR(st.st_mode)) return fail_bool(ERROR_ACCESS_DENIED);
    // A regular file's job is spooled beside it; a device's in the spool folder.
    job->direct = exists && !S_ISREG(st.st_mode);
    size_t slash = job->final_path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : job->final_path.substr(0, slash);
    std::string base = slash == std::string::npos ? job->final_path : job->final_path.substr(slash + 1);
    if (job->direct && !layer::ensure_win_dir(u"C:\\WINDOWS\\system32\\spool\\PRINTERS", dir))
        return fail_bool(ERROR_PATH_NOT_FOUND);
    const std::string prefix = "." + base + ".job-";
    layer::remove_dead_process_files(dir, prefix);
    job->temp_path = dir + "/" + prefix + std::to_string(getpid()) + "-" + std::to_string(job->id);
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
    if (int err = write_job(job.fd, static_cast<const char*>(pBuf), cbBuf, false, *pcWritten)) {
        job.error = write_error(err);
        return fail_bool(job.error);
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
    if (close(job.fd) != 0 && !error) error = layer::error_from_errno(errno);
    job.fd = -1;
    std::string delivered = job.temp_path;
    if (!error) error = hand_over_to_module(hPrinter, job, delivered);
    // What the module made of the spool file is what replaces the port's file: that is synced.
    // The spool file, once the module's file is made, is not needed: it goes while that is written.
    auto drop_spool = [&] {
        if (delivered != job.temp_path) unlink(job.temp_path.c_str());
    };
    if (!error && !job.direct) error = sync_file(delivered, drop_spool);
    if (!error && job.direct) drop_spool();
    struct stat made, existing;
    if (!error && !job.direct && stat(delivered.c_str(), &made) == 0 && made.st_size == 0 &&
        stat(job.final_path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_size > 0) {
        if (delivered != job.temp_path) unlink(delivered.c_str());
        abort_job(*h);
        return TRUE;
    }
    if (!error) error = job.direct ? copy_to_port(job, delivered)
                                   : rename(delivered.c_str(), job.final_path.c_str()) != 0 ? layer::error_from_errno(errno)
                                                                                           : ERROR_SUCCESS;
    if (error) {
        if (delivered != job.temp_path) unlink(delivered.c_str());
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

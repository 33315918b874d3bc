// prnctl preview: unwraps a job file and has Ghostscript render its pages to PNG files.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "jobstream.h"

extern char** environ;

namespace {

int usage() {
    std::fprintf(stderr, "usage: prnctl preview <job file> [--prefix <output prefix>] [--resolution <dpi>]\n");
    return 2;
}

bool exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Runs gs on the PostScript; its output goes to `log`.
int run_gs(const std::vector<std::string>& args, const std::string& log) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "gs", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "prnctl preview: cannot start gs: %s\n", std::strerror(rc));
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

int cmd_preview(int argc, char** argv) {
    if (argc < 1) return usage();
    std::string job = argv[0], prefix;
    long resolution = 72;
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        if (i + 1 >= argc) return usage();
        std::string value = argv[++i];
        if (opt == "--prefix") {
            prefix = value;
        } else if (opt == "--resolution") {
            char* end = nullptr;
            resolution = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || resolution < 10 || resolution > 1200) return usage();
        } else {
            return usage();
        }
    }
    if (prefix.empty()) {
        size_t dot = job.rfind('.'), slash = job.rfind('/');
        prefix = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? job.substr(0, dot) : job;
    }

    std::string bytes, error;
    if (!jobstream::ReadFile(job, bytes)) {
        std::fprintf(stderr, "prnctl preview: cannot read %s\n", job.c_str());
        return 1;
    }
    jobstream::Job parsed;
    if (!jobstream::Parse(bytes, parsed, error)) {
        std::fprintf(stderr, "prnctl preview: %s: %s\n", job.c_str(), error.c_str());
        return 1;
    }
    for (const std::string& line : parsed.pjl) std::printf("%s\n", line.c_str());

    const std::string ps = prefix + ".ps", log = prefix + ".gs.log";
    FILE* f = std::fopen(ps.c_str(), "wb");
    bool written = f && std::fwrite(parsed.postscript.data(), 1, parsed.postscript.size(), f) == parsed.postscript.size();
    if (f && std::fclose(f) != 0) written = false;
    if (!written) {
        std::fprintf(stderr, "prnctl preview: cannot write %s\n", ps.c_str());
        return 1;
    }
    // Pages from an earlier preview with the same prefix would be counted as this job's.
    for (int page = 1; exists(prefix + "-" + std::to_string(page) + ".png"); ++page)
        std::remove((prefix + "-" + std::to_string(page) + ".png").c_str());

    std::vector<std::string> args = {"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=png16m",
                                     "-r" + std::to_string(resolution), "-sOutputFile=" + prefix + "-%d.png"};
    // The printer's Japanese fonts from the machine's Japanese face.
    std::string face, map = jobstream::WriteFontMap(prefix + ".cidfmap", &face);
    if (!map.empty()) {
        args.push_back("-I" + map);
        args.push_back("--permit-file-read=" + map + "/");
        args.push_back("--permit-file-read=" + face);
    }
    args.push_back(ps);
    int rc = run_gs(args, log);
    std::string output;
    jobstream::ReadFile(log, output);
    if (rc != 0 || output.find("Error:") != std::string::npos) {
        std::fprintf(stderr, "prnctl preview: Ghostscript failed (exit %d):\n%s", rc, output.c_str());
        return 1;
    }
    int pages = 0;
    while (exists(prefix + "-" + std::to_string(pages + 1) + ".png")) ++pages;
    for (int page = 1; page <= pages; ++page) std::printf("%s-%d.png\n", prefix.c_str(), page);
    std::printf("%d pages\n", pages);
    return 0;
}

#include "dsc.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace dsctest {

namespace {

bool Starts(const std::string& line, const char* prefix) { return line.compare(0, strlen(prefix), prefix) == 0; }

std::string ValueOf(const std::string& line) {
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    size_t a = line.find_first_not_of(" \t", colon + 1);
    if (a == std::string::npos)
        return {};
    size_t b = line.find_last_not_of(" \t\r");
    return line.substr(a, b + 1 - a);
}

}  // namespace

std::vector<std::string> Problems(const std::string& ps) {
    std::vector<std::string> out;
    auto fail = [&](size_t lineNo, const std::string& what) {
        if (out.size() < 20)
            out.push_back("line " + std::to_string(lineNo) + ": " + what);
    };
    enum Section { kHeader, kProlog, kAfterProlog, kSetup, kPages, kTrailer } section = kHeader;
    std::vector<std::string> atend, stack;
    int pages = 0, pagesInTrailer = -1;
    bool pageOpen = false, pageTrailer = false, pageSetup = false, eof = false, prolog = false;
    size_t lineNo = 0, at = 0;
    if (ps.compare(0, 14, "%!PS-Adobe-3.0") != 0)
        fail(1, "no \"%!PS-Adobe-3.0\" first line");
    while (at < ps.size()) {
        size_t eol = ps.find('\n', at);
        size_t end = eol == std::string::npos ? ps.size() : eol;
        std::string line = ps.substr(at, end - at);
        ++lineNo;
        at = eol == std::string::npos ? ps.size() : eol + 1;
        // Text lines only: binary data (a binary channel's image rows) has no lines.
        bool text = std::all_of(line.begin(), line.end(), [](char ch) {
            unsigned char b = static_cast<unsigned char>(ch);
            return (b >= 32 && b <= 126) || b == '\t' || b == '\r';
        });
        if (text && line.size() > 255)
            fail(lineNo, "a line of " + std::to_string(line.size()) + " bytes: " + line.substr(0, 60));
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The document ends at "%%EOF"; a ^D after it ends the job on a serial channel.
        if (eof && !line.empty() && line != "\x04")
            fail(lineNo, "text after %%EOF");
        const bool embedded = !stack.empty() && stack.back() == "Document";
        if (Starts(line, "%%BeginData:")) {
            // "%%BeginData: n ..." and n bytes of data, then "%%EndData".
            long n = std::strtol(ValueOf(line).c_str(), nullptr, 10);
            if (n <= 0 || size_t(n) > ps.size() - at) {
                fail(lineNo, "a data section of no or too many bytes");
                continue;
            }
            size_t next = at + size_t(n);
            for (size_t i = at; i < next; ++i)
                lineNo += ps[i] == '\n';
            if (ps.compare(next, 1, "\n") == 0)
                ++next, ++lineNo;
            if (ps.compare(next, 9, "%%EndData") != 0)
                fail(lineNo, "no %%EndData after the announced bytes");
            at = next;
            continue;
        }
        if (Starts(line, "%%BeginData"))
            fail(lineNo, "\"%%BeginData\" without its colon and count");
        if (Starts(line, "%%BeginDocument:") || Starts(line, "%%BeginResource:")) {
            stack.push_back(Starts(line, "%%BeginDocument:") ? "Document" : "Resource");
            continue;
        }
        if (Starts(line, "%%EndDocument") || Starts(line, "%%EndResource")) {
            std::string kind = Starts(line, "%%EndDocument") ? "Document" : "Resource";
            if (stack.empty() || stack.back() != kind)
                fail(lineNo, "%%End" + kind + " without its %%Begin" + kind);
            else
                stack.pop_back();
            continue;
        }
        if (embedded || !Starts(line, "%%"))
            continue;
        if (section == kHeader) {
            if (Starts(line, "%%EndComments")) {
                section = kAfterProlog;
                continue;
            }
            if (line.find("(atend)") != std::string::npos)
                atend.push_back(line.substr(0, line.find(':') + 1));
            if (Starts(line, "%%BeginProlog") || Starts(line, "%%Page:"))
                fail(lineNo, "no %%EndComments before " + line), section = kAfterProlog;
            else
                continue;
        }
        if (Starts(line, "%%BeginProlog")) {
            if (prolog || section != kAfterProlog)
                fail(lineNo, "a second or late prolog");
            prolog = true;
            section = kProlog;
        } else if (Starts(line, "%%EndProlog")) {
            if (section != kProlog)
                fail(lineNo, "%%EndProlog outside the prolog");
            section = kAfterProlog;
        } else if (Starts(line, "%%BeginSetup")) {
            if (section != kAfterProlog)
                fail(lineNo, "%%BeginSetup outside the document setup's place");
            section = kSetup;
        } else if (Starts(line, "%%EndSetup")) {
            if (section != kSetup)
                fail(lineNo, "%%EndSetup without %%BeginSetup");
            section = kAfterProlog;
        } else if (Starts(line, "%%Page:")) {
            if (section == kSetup || section == kProlog)
                fail(lineNo, "a page inside the prolog or setup");
            if (pageOpen && !pageTrailer)
                fail(lineNo, "page " + std::to_string(pages) + " has no %%PageTrailer");
            if (pageSetup)
                fail(lineNo, "an open %%BeginPageSetup");
            ++pages;
            std::string value = ValueOf(line);
            size_t space = value.rfind(' ');
            long ordinal = std::strtol(space == std::string::npos ? "" : value.c_str() + space + 1, nullptr, 10);
            if (ordinal != pages)
                fail(lineNo, "page ordinal " + std::to_string(ordinal) + " where " + std::to_string(pages) + " is due");
            section = kPages;
            pageOpen = true;
            pageTrailer = false;
        } else if (Starts(line, "%%BeginPageSetup")) {
            if (!pageOpen || pageSetup)
                fail(lineNo, "%%BeginPageSetup outside a page");
            pageSetup = true;
        } else if (Starts(line, "%%EndPageSetup")) {
            if (!pageSetup)
                fail(lineNo, "%%EndPageSetup without %%BeginPageSetup");
            pageSetup = false;
        } else if (Starts(line, "%%PageTrailer")) {
            if (!pageOpen || pageTrailer)
                fail(lineNo, "%%PageTrailer outside a page");
            pageTrailer = true;
        } else if (Starts(line, "%%Trailer")) {
            if (section == kSetup || section == kProlog)
                fail(lineNo, "%%Trailer inside the prolog or setup");
            if (pageOpen && !pageTrailer)
                fail(lineNo, "page " + std::to_string(pages) + " has no %%PageTrailer");
            section = kTrailer;
        } else if (Starts(line, "%%EOF")) {
            eof = true;
        } else if (section == kTrailer) {
            std::string key = line.substr(0, line.find(':') + 1);
            for (size_t i = 0; i < atend.size(); ++i)
                if (atend[i] == key)
                    atend.erase(atend.begin() + long(i)), --i;
            if (key == "%%Pages:")
                pagesInTrailer = std::atoi(ValueOf(line).c_str());
        } else if (Starts(line, "%%Pages:") || Starts(line, "%%DocumentNeededResources:") ||
                   Starts(line, "%%DocumentSuppliedResources:")) {
            fail(lineNo, line + " outside the header and the trailer");
        } else if (line.find("(atend)") != std::string::npos) {
            fail(lineNo, line + " is never resolved");
        }
    }
    if (section == kHeader)
        fail(lineNo, "no %%EndComments");
    if (!prolog)
        fail(lineNo, "no %%BeginProlog");
    if (section == kSetup || section == kProlog)
        fail(lineNo, "the prolog or setup is never ended");
    if (section != kTrailer)
        fail(lineNo, "no %%Trailer");
    if (!eof)
        fail(lineNo, "no %%EOF");
    if (pagesInTrailer != pages)
        fail(lineNo, "%%Pages: " + std::to_string(pagesInTrailer) + " for " + std::to_string(pages) + " pages");
    for (const std::string& key : atend)
        fail(lineNo, key + " (atend) is never given");
    for (const std::string& kind : stack)
        fail(lineNo, "%%Begin" + kind + " is never ended");
    return out;
}

std::string Describe(const std::vector<std::string>& problems) {
    std::string s;
    for (const std::string& p : problems)
        s += p + "\n";
    return s;
}

bool PsSelect(const std::vector<std::string>& args, const std::string& in, const std::string& out, std::string* why) {
    std::vector<std::string> all = {"psselect", "-q"};
    all.insert(all.end(), args.begin(), args.end());
    all.push_back(in);
    all.push_back(out);
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, "psselect", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        *why = std::string("cannot start psselect: ") + strerror(rc);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *why = "psselect failed";
        return false;
    }
    return true;
}

}  // namespace dsctest

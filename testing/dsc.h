// Structural check of a PostScript job as DSC readers (page tools, spoolers) take it, and the
// page tools of the distribution (psutils) run on a job.
#pragma once
#include <string>
#include <vector>

namespace dsctest {

// What a DSC reader finds wrong with the job (empty when nothing): the header comments ended
// by "%%EndComments", the prolog and setup sections, pages numbered 1, 2 ... in order each with
// its "%%PageTrailer", "%%Pages:" equal to the pages, "(atend)" values given in the trailer,
// balanced resource, document, page setup and data sections, "%%EOF" last, and no text line
// over 255 bytes (binary data is not read as lines). Embedded documents are checked for their balance only.
std::vector<std::string> Problems(const std::string& postscript);

// The problems as one text for a test message.
std::string Describe(const std::vector<std::string>& problems);

// Runs psselect with the arguments on `in`, writing `out`; false (the reason in *why) on failure.
bool PsSelect(const std::vector<std::string>& args, const std::string& in, const std::string& out, std::string* why);

}  // namespace dsctest

// A bare device for the output tests: a PDEV with the spool filter, whose printer writes land
// in a buffer of the test.
#pragma once
#include <string>
#include <vector>
#include "device.h"
#include "filters.h"
#include "heap.h"
#include "writers.h"

namespace pstest {

// Everything EngWritePrinter received, one entry per call.
struct PrinterLog {
    std::vector<std::string> calls;
    bool fail = false;           // make EngWritePrinter fail
    unsigned long failError = 0; // the last error it leaves when failing
    std::string all() const {
        std::string s;
        for (const auto& c : calls)
            s += c;
        return s;
    }
    void clear() { calls.clear(); }
};
PrinterLog& Printer();

// Number of PSPageOutputStart calls, and what it answers.
extern int g_pageStarts;
extern bool g_pageStartFails;

class Device {
public:
    explicit Device(bool framing = false);
    ~Device();
    PDEV* operator->() { return &pdev; }
    PDEV* get() { return &pdev; }
    // Flushes everything and returns what reached the printer since the last call.
    std::string Output();

    PDEV pdev{};
};

std::string Bytes(std::initializer_list<int> bytes);

}  // namespace pstest

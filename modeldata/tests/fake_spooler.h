// An in-process spooler for the model library's tests: printers with a driver name, a
// DEVMODE and printer data, and a way to make a printer-data write fail.
#pragma once
#include <map>
#include <string>
#include <vector>
#include "windows.h"

namespace fakespool {

struct Value {
    DWORD type;
    std::vector<BYTE> bytes;
};
struct Printer {
    std::u16string name;
    std::u16string driver;
    std::vector<BYTE> devmode;       // empty: none
    std::map<std::u16string, Value> data;
};

// Adds (or replaces) a printer; returns it.
Printer& Add(const std::u16string& name, const std::u16string& driver, std::vector<BYTE> devmode = {});
Printer* Find(const std::u16string& name);
void Reset();
// The next n writes succeed, the ones after fail with ERROR_WRITE_FAULT (-1: never fail).
void FailWritesAfter(int n);
int OpenCount();

}  // namespace fakespool

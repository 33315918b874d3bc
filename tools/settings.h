// The settings of a printer's DEVMODE by field name, as prnctl's commands show and set them: the
// public fields and the driver's document settings, with the choices the model data names.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace prnctl {

enum class FieldKind { Short, Long, Text, Words, Record };

struct SettingField {
    std::string name;
    FieldKind kind;
    size_t offset;  // from the start of the DEVMODE
    size_t count;   // characters of a text, words of a word text, else 1
    DWORD dm_bit;   // the dmFields bit of a public field, else 0
};

// Every field: the public ones first, then the document settings in the block's order.
const std::vector<SettingField>& setting_fields();
const SettingField* find_field(const std::string& name);

// The names closest to an unknown one (at most n, nearest first).
std::vector<std::string> nearest_fields(const std::string& name, size_t n = 5);

// The choices of a field where the model data names them (papers and trays).
struct Choice {
    long value;
    std::string name;  // the short name prnctl takes ("Letter", "Tray1")
    std::string text;  // the model's own text (langpack), when there is one
};
std::vector<Choice> field_choices(const SettingField& field);

// A field's value as text: a choice name where it has one, else the number or the text.
std::string field_value(const std::vector<BYTE>& devmode, const SettingField& field);

// Sets NAME=VALUE (a number in decimal or 0x hex, a text, or a choice name); false with a
// message naming the nearest fields or the choices otherwise. A public field gets its
// dmFields bit; a paper set by number drops the form name and the custom size that would
// otherwise decide it.
bool set_field(std::vector<BYTE>& devmode, const std::string& assignment, std::string& error);

// The paper names `print --paper` takes.
struct PaperName {
    const char* name;
    short dmPaper;
};
const std::vector<PaperName>& paper_names();

// The printer's DEVMODE as an application gets it: DocumentPropertiesW with DM_OUT_BUFFER
// from the printer's own, or with DM_IN_BUFFER | DM_OUT_BUFFER from `start` when given, so the
// driver repairs and syncs it. False with the last error set.
bool driver_devmode(HANDLE printer, const std::vector<BYTE>* start, std::vector<BYTE>& out);

// A DEVMODE file's bytes, checked: false with a message when it is no whole DEVMODE.
bool read_devmode_file(const std::string& path, std::vector<BYTE>& out, std::string& error);
bool write_devmode_file(const std::string& path, const std::vector<BYTE>& devmode);

// langpack.DLL of the installed driver (null when it is not installed), and its string id
// ("" when there is none).
HMODULE langpack_module();
std::u16string langpack_string(UINT id);

// UTF-8 and UTF-16.
std::u16string wide(const std::string& s);
std::string narrow(const WCHAR* s, size_t max = size_t(-1));

}  // namespace prnctl

// The text form of a registry scope file (UTF-8):
//
//   ; comment lines begin with ";" or "#"
//   [Software\Ovak\Zef USBSA]           one section per key, levels joined by "\"
//   "Sample Rate"=dword:0000bb80         REG_DWORD of 4 bytes
//   "Device"="JACK: system"              REG_SZ ending in one null
//   "Path"=expand:"$HOME/x"              REG_EXPAND_SZ ending in one null
//   "Big"=qword:0000000000000010         REG_QWORD of 8 bytes
//   "Blob"=hex(3):01,02,ff               any other type or size, as bytes
//   @="..."                              the key's default value
//   ; end of registry
//
// In quoted texts "\\", "\"", "\n", "\r", "\t" and "\u{hex}" (control characters and
// units that are no Unicode scalar) are escaped; in section names "%" and such
// characters are written "%u{hex}". The last line marks a complete file.
#pragma once

#include "RegistryTree.h"

#include <string>

namespace korvex::platform {

class RegistryFile {
public:
    static std::string write(const RegistryKey& root, const char* scopeName);
    // Loads every line it understands into root (which should be empty); returns false
    // when a line was not understood or the end line is missing.
    static bool read(const std::string& text, RegistryKey& root);
};

} // namespace korvex::platform

// The text source of a world script (Data/README.md): the script's text form, whose bare tokens take
// their binary type from how they look, compiled to either form.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "packageWriter.h"
#include "worldScriptWriter.h"

namespace qftools {

/// Reads a source into a token list: decimal integers become S32, "0x" and eight hexadecimal digits
/// a hexadecimal word, numbers with a point or an exponent floats, quoted texts strings, and anything
/// else a word; comments and line ends are kept for the text form. false with *error naming the line.
bool ParseWorldScriptSource(const std::string& text, WorldScript* out, std::string* error);

/// Compiles every "NAME.vwtm.txt" of a package's files into the binary script "NAME.vwtm".
bool CompileWorldScriptSources(std::vector<PackageFile>* files, std::string* error);

}  // namespace qftools

// The text source of a world script, compiled to the text or the binary form.
#include "worldScriptSource.h"

#include <stdint.h>
#include <stdlib.h>

namespace qftools {

namespace {

// Splits a script's text into tokens and feeds each to a WorldScript by its form: line end,
// comment, quoted text, hex word, integer, float or plain word. The unquoted forms are told apart
// by three tests tried in a fixed order, with a plain word as the fallback. The list compiler runs
// this over the matching package files and replaces each one's text with the script's binary form.
// Tokens passed to the tests are never empty, which the look at the first character relies on.
bool IsDecimal(const std::string& t) {
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i)
    if (t[i] < '0' || t[i] > '9') return false;
  return true;
}

// Takes exactly eight digits after the prefix: 0x0000001F passes, 0x1F does not.
bool IsHexWord(const std::string& t) {
  if (t.size() != 10 || t[0] != '0' || (t[1] != 'x' && t[1] != 'X')) return false;
  for (size_t i = 2; i < 10; ++i)
    if (!isxdigit((unsigned char)t[i])) return false;
  return true;
}

bool IsFloat(const std::string& t) {
  // Without this, strtod would also accept words such as "nan" and "inf" as numbers.
  if (t.find_first_of(".eE") == std::string::npos) return false;
  char* end = nullptr;
  strtod(t.c_str(), &end);
  return end && *end == 0 && end != t.c_str();
}

}  // namespace

bool ParseWorldScriptSource(const std::string& text, WorldScript* out, std::string* error) {
  int line = 1;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const char c = text[i];
    if (c == '\n') {
      out->LineEnd();
      ++line, ++i;
    } else if ((signed char)c < 33) {
      ++i;
    } else if (c == '#') {
      size_t end = text.find('\n', i);
      if (end == std::string::npos) end = n;
      out->Comment(text.substr(i + 1, end - i - 1));
      // The comment's own line end is written with it.
      i = end < n ? end + 1 : end;
      ++line;
    } else if (c == '"') {
      std::string s;
      ++i;
      bool closed = false;
      while (i < n && text[i] != '\n') {
        // Only \" is an escape; a backslash before anything else stays in the text.
        if (text[i] == '\\' && i + 1 < n && text[i + 1] == '"') {
          s += '"';
          i += 2;
        } else if (text[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          s += text[i++];
        }
      }
      // A quoted text must close on its own line, as the loop stops at the line end.
      if (!closed) {
        if (error) *error = "line " + std::to_string(line) + ": a quoted text without its closing quote";
        return false;
      }
      out->Str(s);
    } else {
      std::string t;
      while (i < n && (signed char)text[i] > 32) t += text[i++];
      // Hex goes first because strtod reads hex too: 0x3e800000 contains an 'e' and would pass as
      // a float.
      if (IsHexWord(t)) {
        out->Hex((uint32_t)strtoul(t.c_str() + 2, nullptr, 16));
      } else if (IsDecimal(t)) {
        // A decimal beyond 32 bits would otherwise be cut to its low bits.
        const long long v = strtoll(t.c_str(), nullptr, 10);  // saturates beyond the 64-bit range
        if (v < INT32_MIN || v > INT32_MAX) {
          if (error) *error = "line " + std::to_string(line) + ": '" + t + "' is outside the 32-bit integers";
          return false;
        }
        out->S32(v);
      } else if (IsFloat(t)) {
        out->Float(strtof(t.c_str(), nullptr));
      } else {
        out->Word(t);
      }
    }
  }
  return true;
}

bool CompileWorldScriptSources(std::vector<PackageFile>* files, std::string* error) {
  const std::string ext = ".vwtm.txt";
  for (PackageFile& f : *files) {
    // A name that consists of the extension alone is skipped as well.
    if (f.name.size() <= ext.size() || f.name.compare(f.name.size() - ext.size(), ext.size(), ext) != 0) continue;
    WorldScript script;
    std::string why;
    if (!ParseWorldScriptSource(std::string(f.data.begin(), f.data.end()), &script, &why)) {
      if (error) *error = f.name + ": " + why;
      return false;
    }
    f.data = script.Binary();
    // Drops ".txt", so "a.vwtm.txt" becomes "a.vwtm". Entries are changed one by one, so those
    // before a failing one stay compiled.
    f.name.resize(f.name.size() - 4);
    f.tags.clear();
  }
  return true;
}

}  // namespace qftools

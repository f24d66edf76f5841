// The string-table writer and the reader of its text source.
#include "stringTableWriter.h"

#include "packageWriter.h"

#include <stdlib.h>

#include <map>
#include <sstream>

namespace qftools {

// Every pointer field starts as 0 and is patched with Set32 once its target has been written, so a
// field left at 0 means the entry has none. The order in the image is header, entries, all
// commands, then each entry's text, audio name and extra columns.
std::vector<uint8_t> BuildStringTable(const StringTableDesc& desc) {
  ImageWriter w;
  // The resource header: packageId, groupId, type, pad, context, crc, links.
  w.Put32(desc.packageId);
  w.Put16(desc.groupId);
  w.PutZeros(2 + 4 + 4 + 16);
  const size_t n = desc.entries.size();
  // The entries follow the header directly: the 32-byte resource head and seven 4-byte fields make
  // 60.
  w.Put32((uint32_t)stab::kHeaderSize);
  w.Put32((uint32_t)n);
  w.Put32(0);  // flag
  w.Put32(0);  // hash table
  w.Put32(desc.noofExtraColumns);
  const size_t commandsField = w.Put32(0);
  const size_t noofCommandsField = w.Put32(0);
  const size_t entriesAt = w.PutZeros(n * stab::kEntryBytes);

  uint32_t noofCommands = 0;
  for (const StringEntryDesc& e : desc.entries) noofCommands += (uint32_t)e.commands.size();
  size_t commandsAt = 0;
  // A table without commands keeps 0 in both header fields.
  if (noofCommands) {
    commandsAt = w.Align(4);
    w.Set32(commandsField, (uint32_t)commandsAt);
    w.Set32(noofCommandsField, noofCommands);
  }
  // This follows the write position by hand, 8 bytes a command. If the first entry has two
  // commands and the second has one, they start at commandsAt and commandsAt + 16. Nothing else
  // may be written inside this loop.
  size_t next = commandsAt;
  for (size_t i = 0; i < n; ++i) {
    const StringEntryDesc& e = desc.entries[i];
    const size_t at = entriesAt + i * stab::kEntryBytes;
    w.Set32(at + stab::kEntryCRC, StringCRC(e.id));
    if (e.commands.empty()) continue;
    w.Set32(at + stab::kEntryCommands, (uint32_t)next);
    for (const StringCommandDesc& c : e.commands) {
      w.Put8(c.type);
      w.Put8(c.flags);
      w.Put8(c.duration);
      w.Put8(0);
      // The last four bytes are shared: type 1 stores a 32-bit texture CRC there, other types
      // their four raw parameter bytes. Either way a command takes 8 bytes.
      if (c.type == 1) {
        w.Put32(c.glyphCRC);
      } else {
        w.PutBytes(c.params, 4);
      }
      next += 8;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const StringEntryDesc& e = desc.entries[i];
    const size_t at = entriesAt + i * stab::kEntryBytes;
    if (e.hasText) {
      // An audio name or extra string written before may end on an odd offset, while the text
      // consists of 16-bit units.
      w.Align(2);
      w.Set32(at + stab::kEntryString, (uint32_t)w.Size());
      for (char16_t c : e.text) w.Put16((uint16_t)c);
      w.Put16(0);
      // The length counts 16-bit units without the terminator. An empty text still gets an offset
      // and a terminator; only hasText = false leaves the offset at 0.
      w.Set32(at + stab::kEntryLength, (uint32_t)e.text.size());
    }
    if (!e.audio.empty()) {
      w.Set32(at + stab::kEntryAudio, (uint32_t)w.PutBytes(e.audio.c_str(), e.audio.size() + 1));
    }
    if (desc.noofExtraColumns) {
      // The whole offset array is reserved before its strings, which follow it. With three columns
      // and extra = {"a", "", "b"}, slots 0 and 2 are patched and slot 1 stays 0; values beyond
      // the column count are ignored.
      const size_t array = w.Align(4);
      w.Set32(at + stab::kEntryExtra, (uint32_t)array);
      w.PutZeros(desc.noofExtraColumns * 4);
      for (size_t c = 0; c < desc.noofExtraColumns && c < e.extra.size(); ++c) {
        if (e.extra[c].empty()) continue;
        w.Set32(array + c * 4, (uint32_t)w.PutBytes(e.extra[c].c_str(), e.extra[c].size() + 1));
      }
    }
  }
  w.Align(4);
  return w.Bytes();
}

namespace {

std::string Trim(const std::string& s) {
  // The \r in the set lets sources with CRLF line ends parse like the others.
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

// UTF-8 with the escapes \n, \\ and \uXXXX into 16-bit characters.
bool Decode(const std::string& s, std::u16string* out, std::string* why) {
  out->clear();
  for (size_t i = 0; i < s.size();) {
    unsigned char c = (unsigned char)s[i];
    if (c == '\\') {
      if (i + 1 >= s.size()) return *why = "a lone \\ at the end", false;
      char e = s[i + 1];
      if (e == 'n') {
        out->push_back(u'\n');
        i += 2;
      } else if (e == '\\') {
        out->push_back(u'\\');
        // The escape needs six characters from the backslash on; a shorter one is reported as
        // unknown.
        i += 2;
      } else if (e == 'u' && i + 6 <= s.size()) {
        char* end = nullptr;
        std::string hex = s.substr(i + 2, 4);
        unsigned long v = strtoul(hex.c_str(), &end, 16);
        // Zero is refused because it would end the text early in the image.
        if (*end || v == 0) return *why = "a bad \\u escape", false;
        out->push_back((char16_t)v);
        i += 6;
      } else {
        return *why = "an unknown escape", false;
      }
      continue;
    }
    uint32_t cp;
    int len;
    // The lead byte gives the length. E2 82 AC starts as 2, grows to 0x82 and ends as 0x20AC.
    // Four-byte sequences and stray continuation bytes are both refused, so each character fills
    // one unit.
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else {
      return *why = "a character outside the 16-bit range", false;
    }
    if (i + len > s.size()) return *why = "a cut UTF-8 sequence", false;
    for (int k = 1; k < len; ++k) {
      unsigned char cc = (unsigned char)s[i + k];
      if ((cc & 0xC0) != 0x80) return *why = "a bad UTF-8 sequence", false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    out->push_back((char16_t)cp);
    i += len;
  }
  return true;
}

}  // namespace

bool ParseStringTableSource(const std::string& text, StringTableDesc* out, std::string* error) {
  *out = StringTableDesc();
  // Maps an id to its index in entries, so the lines of one entry need not be adjacent; entries
  // keep the order in which their ids first appear.
  std::map<std::string, size_t> byId;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  auto fail = [&](const std::string& why) {
    if (error) *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  while (std::getline(in, line)) {
    ++number;
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    // This has to precede the lines that set extra columns, which are checked against the count
    // read so far.
    if (t.compare(0, 8, "columns ") == 0) {
      std::istringstream words(t.substr(8));
      std::string why;
      if (!ReadSourceInt(words, "columns", &out->noofExtraColumns, &why, 0, 16)) return fail(why);
      if (SourceHasMore(words)) {
        std::string rest;
        std::getline(words, rest);
        return fail("columns: '" + rest + "' left over");
      }
      continue;
    }
    // Only the first = splits the line, so a text may contain more of them.
    size_t eq = t.find('=');
    if (eq == std::string::npos) return fail("expected ID = text");
    std::string key = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    std::string id = key, field;
    size_t dot = key.find('.');
    if (dot != std::string::npos) {
      id = key.substr(0, dot);
      field = key.substr(dot + 1);
    }
    if (id.empty() || id.find_first_of(" \t") != std::string::npos) return fail("a bad identifier");
    auto it = byId.find(id);
    if (it == byId.end()) {
      it = byId.emplace(id, out->entries.size()).first;
      out->entries.push_back(StringEntryDesc());
      out->entries.back().id = id;
      // Cleared so that the last check can find ids that received only an audio name or extra
      // columns.
      out->entries.back().hasText = false;
    }
    StringEntryDesc& e = out->entries[it->second];
    std::string why;
    if (field.empty()) {
      if (!Decode(value, &e.text, &why)) return fail(why);
      e.hasText = true;
    } else if (field == "audio") {
      e.audio = value;
    } else if (field.compare(0, 5, "extra") == 0) {
      char* end = nullptr;
      long col = strtol(field.c_str() + 5, &end, 10);
      if (*end || col < 1 || col > 16) return fail("extra columns are extra1 to extra16");
      if ((uint32_t)col > out->noofExtraColumns) return fail("an extra column beyond the table's columns");
      // Columns count from 1 in the source: extra3 on a new entry grows the list to three and
      // fills index 2, leaving the first two empty.
      if (e.extra.size() < (size_t)col) e.extra.resize((size_t)col);
      e.extra[(size_t)col - 1] = value;
    } else {
      return fail("unknown field \"" + field + "\"");
    }
  }
  // Missing texts show only after the whole source is read, so this error names the entry instead
  // of a line.
  for (const StringEntryDesc& e : out->entries) {
    if (!e.hasText) {
      if (error) *error = "entry " + e.id + " has no text";
      return false;
    }
  }
  return true;
}

}  // namespace qftools

// The package writer.
#include "packageWriter.h"

#include <float.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>

namespace qftools {

uint32_t PackageID(const std::string& name) { return StringLwrCRC(name) & ~1u; }

// Sorts the files by CRC, gathers the tag and name tables in that order, then lays out header,
// index, tags, names and data. Positions of blocks are stored in units of pauSize, so each block
// is aligned before its unit number is taken.
std::vector<uint8_t> BuildPackage(const std::string& packageName, const std::vector<PackageFile>& files,
                                  const PackageOptions& options, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return std::vector<uint8_t>();
  };
  const uint32_t pau = options.pauSize;
  // Checked first because every position below is divided by the unit size.
  if (pau == 0 || pau % 4) return fail("the unit size must be a positive multiple of 4");
  struct Item {
    const PackageFile* file;
    uint32_t crc;
  };
  std::vector<Item> items;
  for (const PackageFile& f : files) items.push_back({&f, StringCRC(f.name)});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.crc < b.crc; });
  // After the sort equal CRCs are neighbours, so one pass finds them. Different names with the
  // same CRC are refused just like a repeated name, as an index entry holds the CRC as its key.
  for (size_t i = 1; i < items.size(); ++i)
    if (items[i].crc == items[i - 1].crc)
      return fail("two files share the CRC of \"" + items[i].file->name + "\" and \"" + items[i - 1].file->name + "\"");

  std::vector<uint32_t> tags;
  std::vector<uint32_t> tagOffsets;
  std::string names;
  std::vector<uint32_t> nameOffsets;
  for (const Item& it : items) {
    // Byte offset into the tag table, 4 bytes a tag: if the first two files have 1 and 2 tags, the
    // first three offsets are 0, 4 and 12.
    tagOffsets.push_back((uint32_t)tags.size() * 4);
    tags.insert(tags.end(), it.file->tags.begin(), it.file->tags.end());
    nameOffsets.push_back((uint32_t)names.size());
    names += it.file->name;
    names += '\0';
  }

  ImageWriter w;
  w.PutZeros(pak::kHeaderSize);
  // With 32-byte units the 336-byte header ends halfway through unit 10, so the index starts at
  // byte 352, unit 11.
  const uint32_t indexUnit = (uint32_t)(w.Align(pau) / pau);
  // The entries are reserved as zeros and filled in the data loop, once the unit of each file is
  // known.
  const size_t indexAt = w.PutZeros(items.size() * pak::kEntryBytes);
  // Unit 0 holds the header, so 0 can stand for "no table" here and for the names below.
  const uint32_t tagUnit = tags.empty() ? 0 : (uint32_t)(w.Align(pau) / pau);
  for (uint32_t t : tags) w.Put32(t);
  uint32_t namesUnit = 0;
  if (options.fileNames && !items.empty()) {
    namesUnit = (uint32_t)(w.Align(pau) / pau);
    w.PutBytes(names.data(), names.size());
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const uint32_t unit = (uint32_t)(w.Align(pau) / pau);
    w.PutBytes(items[i].file->data.data(), items[i].file->data.size());
    const size_t e = indexAt + i * pak::kEntryBytes;
    w.Set32(e + pak::kEntryOffset, unit);
    w.Set32(e + pak::kEntryCRC, items[i].crc);
    w.Set32(e + pak::kEntrySize, (uint32_t)items[i].file->data.size());
    w.Set32(e + pak::kEntryFilenameOffset, options.fileNames ? nameOffsets[i] : 0);
    w.Set32(e + pak::kEntryNoofTags, (uint32_t)items[i].file->tags.size());
    w.Set32(e + pak::kEntryTagOffset, items[i].file->tags.empty() ? 0 : tagOffsets[i]);
  }
  // Pads after the last file so that the image ends on a whole unit.
  w.Align(pau);

  // The header is filled last because the table positions and sizes are only known now.
  w.Set32(pak::kId, options.id ? options.id : PackageID(packageName));
  w.Set32(pak::kPauSize, pau);
  w.Set32(pak::kFlags, options.samplesOnly ? 2u : 0u);
  w.Set32(pak::kNoofFiles, (uint32_t)items.size());
  w.Set32(pak::kIndexOffset, indexUnit);
  w.Set32(pak::kTagOffset, tagUnit);
  w.Set32(pak::kNoofTags, (uint32_t)tags.size());
  w.Set32(pak::kFilenameTableOffset, namesUnit);
  w.Set32(pak::kFilenameTableSize, namesUnit ? (uint32_t)names.size() : 0);
  w.Set32(48, (uint32_t)(items.size() * pak::kEntryBytes));  // indexSize
  w.Set32(56, options.buildNumber);
  return w.Bytes();
}

// The fields before the body add up to 32 bytes: 4 + 2 + 1 + 1 + 4 + 4 + 16. A change to one of
// them must keep that sum.
std::vector<uint8_t> ResourceImage(uint16_t groupId, const std::vector<uint8_t>& body, uint32_t packageId, uint32_t crc) {
  ImageWriter w;
  w.Put32(packageId);
  w.Put16(groupId);
  w.Put8(0);  // type: set at registration
  w.Put8(0);
  w.Put32(0);  // context
  w.Put32(crc);
  w.PutZeros(16);  // links and pad
  w.PutBytes(body.data(), body.size());
  return w.Bytes();
}

// Blank and comment lines still count towards the line number in an error. A "#" cuts the line
// wherever it stands, so no value can contain one. Settings handed over before a failure are not
// undone.
bool ReadSourceSettings(const std::string& text, const SourceSetting& setting, std::string* error) {
  std::istringstream lines(text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream in(line);
    std::string key;
    if (!(in >> key)) continue;
    std::string why;
    if (!setting(key, in, &why)) {
      if (error) *error = "line " + std::to_string(number) + ": " + (why.empty() ? "bad value" : why);
      return false;
    }
    // A word the setting did not take would otherwise be dropped without a word said.
    if (SourceHasMore(in)) {
      std::string rest;
      std::getline(in, rest);
      if (error) *error = "line " + std::to_string(number) + ": " + key + ": '" + rest + "' left over";
      return false;
    }
  }
  return true;
}

// Skips the blanks before the next word, so trailing spaces do not count as a word. A stream that
// has already failed or reached its end gives false.
bool SourceHasMore(std::istringstream& in) {
  in >> std::ws;
  return in.good() && in.peek() != std::char_traits<char>::eof();
}

namespace {

bool FieldFail(std::string* why, const std::string& field, const std::string& what) {
  if (why) *why = field + ": " + what;
  return false;
}

}  // namespace

// Takes the sign and base off the front, builds the magnitude unsigned, then applies the sign and
// checks the range. *value is written only on success. A leading 0 does not mean octal: "010" is
// ten.
bool ReadSourceInt(std::istringstream& in, const std::string& field, long long lo, long long hi, long long* value,
                   std::string* why) {
  std::string word;
  if (!(in >> word)) return FieldFail(why, field, "missing");
  size_t at = 0;
  const bool negative = word[0] == '-';
  if (word[0] == '-' || word[0] == '+') ++at;
  int base = 10;
  if (word.size() > at + 1 && word[at] == '0' && (word[at + 1] == 'x' || word[at + 1] == 'X')) base = 16, at += 2;
  // Catches a word with no digits after its prefix, such as "-" or "0x".
  if (at >= word.size()) return FieldFail(why, field, "'" + word + "' is not a whole number");
  unsigned long long magnitude = 0;
  for (size_t i = at; i < word.size(); ++i) {
    const char c = word[i];
    int digit = c >= '0' && c <= '9' ? c - '0' : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
              : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (digit < 0) return FieldFail(why, field, "'" + word + "' is not a whole number");
    // Tests before multiplying, so the sum cannot wrap. For "99999999999999999999" the first 19
    // nines fit and the twentieth saturates; the largest value then stays put through further
    // digits and exceeds the limit for either sign.
    if (magnitude > (~0ull - (unsigned)digit) / (unsigned)base) magnitude = ~0ull;  // saturates: out of range below
    else magnitude = magnitude * (unsigned)base + (unsigned)digit;
  }
  // A negative number may have a magnitude of 2^63, one more than LLONG_MAX. That magnitude does
  // not fit a long long to be negated, so LLONG_MIN is chosen directly.
  const unsigned long long most = negative ? 1ull << 63 : (unsigned long long)LLONG_MAX;
  const long long v = magnitude > most ? 0 : !negative ? (long long)magnitude
                    : magnitude == 1ull << 63 ? LLONG_MIN : -(long long)magnitude;
  if (magnitude > most || v < lo || v > hi)
    return FieldFail(why, field, "'" + word + "' is outside " + std::to_string(lo) + " to " + std::to_string(hi));
  *value = v;
  return true;
}

bool ReadSourceFloat(std::istringstream& in, const std::string& field, double* value, std::string* why) {
  std::string word;
  if (!(in >> word)) return FieldFail(why, field, "missing");
  char* end = nullptr;
  const double v = strtod(word.c_str(), &end);
  // The end pointer must reach the end of the word: "1.5x" stops at "x" and is refused.
  if (end == word.c_str() || *end) return FieldFail(why, field, "'" + word + "' is not a number");
  // strtod accepts "inf" and "nan" and turns "1e999" into infinity; all three are refused here.
  if (!std::isfinite(v)) return FieldFail(why, field, "'" + word + "' is not a finite number");
  *value = v;
  return true;
}

bool ReadSourceFloat(std::istringstream& in, const std::string& field, float* value, std::string* why) {
  double v = 0;
  if (!ReadSourceFloat(in, field, &v, why)) return false;
  // Checked while still a double: 1e39 is finite there but above FLT_MAX, about 3.4e38, and must
  // not reach the cast.
  if (fabs(v) > FLT_MAX) return FieldFail(why, field, "outside the range of a float");
  *value = (float)v;
  return true;
}

// Works in place: with ext ".actr.txt", "outrocam.actr.txt" becomes "outrocam". Sources compiled
// before a refused one stay compiled, so after false the list may be mixed.
bool CompileSources(std::vector<PackageFile>* files, const std::string& ext, const char* tag,
                    const SourceCompiler& compile, std::string* error) {
  for (PackageFile& f : *files) {
    if (f.name.size() <= ext.size() || f.name.compare(f.name.size() - ext.size(), ext.size(), ext) != 0) continue;
    std::string why;
    std::vector<uint8_t> image = compile(f, &why);
    if (image.empty()) {
      if (error) *error = f.name + ": " + why;
      return false;
    }
    // The name is cut only after compiling, so the compiler and the error message both see the
    // full source name.
    f.name.resize(f.name.size() - ext.size());
    f.data = std::move(image);
    // Replaces the tags the source had instead of adding to them.
    f.tags = {Tag(tag)};
  }
  return true;
}

}  // namespace qftools

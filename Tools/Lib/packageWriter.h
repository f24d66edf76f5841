// The package writer: builds ".gcp" images (header, index sorted by unsigned CRC, tag table,
// file-name data, file data, all on unit boundaries of pauSize bytes), and plain resource images
// that begin with the 32-byte resource header.
#pragma once
#include <stdint.h>

#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "toolImage.h"

namespace qftools {

struct PackageFile {
  std::string name;  // the name its CRC is taken of (case kept)
  std::vector<uint8_t> data;
  std::vector<uint32_t> tags;
};

struct PackageOptions {
  uint32_t pauSize = 32;
  bool samplesOnly = false;  // header flags bit 1
  bool fileNames = true;     // write the file-name data
  uint32_t id = 0;           // the ID word; 0: PackageID of the package's name
  uint32_t buildNumber = 1;
};

/// The ID word of a package name: the lower-case CRC of its name with bit 0 clear.
uint32_t PackageID(const std::string& name);

/// The package image, or an empty vector with *error set (two files of one CRC, a bad pauSize).
std::vector<uint8_t> BuildPackage(const std::string& packageName, const std::vector<PackageFile>& files,
                                  const PackageOptions& options = {}, std::string* error = nullptr);

/// A resource image: the 32-byte header (packageId, groupId, type, crc as given, links 0) then body.
std::vector<uint8_t> ResourceImage(uint16_t groupId, const std::vector<uint8_t>& body = {}, uint32_t packageId = 0,
                                   uint32_t crc = 0);

/// One setting of a source file: its key and the rest of its line in `in`. False refuses it, with *why
/// (left empty: "bad value").
using SourceSetting = std::function<bool(const std::string& key, std::istringstream& in, std::string* why)>;
/// Reads a source file of settings, one a line ("key values", "#" to the end of a line a comment,
/// blank lines skipped), handing each to setting. False with *error "line N: why" at the first refused,
/// or at the first line with words left over after its setting.
bool ReadSourceSettings(const std::string& text, const SourceSetting& setting, std::string* error);

/// Reads the next word of a source line as a whole number written in decimal or in hex ("16",
/// "0x10", "-0x8"), from lo to hi. False with *why "FIELD: ..." when the word is missing, is not a
/// whole number (nothing may follow the digits) or lies outside the range.
bool ReadSourceInt(std::istringstream& in, const std::string& field, long long lo, long long hi, long long* value,
                   std::string* why);
/// The same into an integer of type T, by default over the whole range of T.
template <class T>
bool ReadSourceInt(std::istringstream& in, const std::string& field, T* value, std::string* why,
                   long long lo = (long long)std::numeric_limits<T>::min(),
                   long long hi = (long long)std::numeric_limits<T>::max()) {
  long long v = 0;
  if (!ReadSourceInt(in, field, lo, hi, &v, why)) return false;
  *value = (T)v;
  return true;
}
/// Reads the next word as a finite number (decimal, with a point or an exponent, or a whole number in
/// hex). False with *why "FIELD: ..." when it is missing or anything follows the number.
bool ReadSourceFloat(std::istringstream& in, const std::string& field, double* value, std::string* why);
bool ReadSourceFloat(std::istringstream& in, const std::string& field, float* value, std::string* why);
/// True when the line has another word (an optional field follows).
bool SourceHasMore(std::istringstream& in);

/// Turns a source file into the image packed in its place; an empty image with *why set refuses it.
using SourceCompiler = std::function<std::vector<uint8_t>(const PackageFile& source, std::string* why)>;
/// Compiles every file of a package folder's files whose name ends in ext (and is longer) into the
/// image packed as the name without ext, tagged tag. False with *error "NAME: why" at the first
/// source refused.
bool CompileSources(std::vector<PackageFile>* files, const std::string& ext, const char* tag,
                    const SourceCompiler& compile, std::string* error);

/// Byte offsets of the header's fields, for tests that build malformed packages.
namespace pak {
constexpr size_t kId = 0, kPauSize = 4, kFlags = 8, kNoofFiles = 12, kIndexOffset = 16, kTagOffset = 20,
                 kNoofTags = 24, kFilenameTableOffset = 40, kFilenameTableSize = 44, kHeaderSize = 336;
// Within an index entry of 32 bytes.
constexpr size_t kEntryOffset = 0, kEntryCRC = 4, kEntrySize = 8, kEntryFilenameOffset = 12, kEntryNoofTags = 16,
                 kEntryTagOffset = 20, kEntryBytes = 32;
}  // namespace pak

}  // namespace qftools

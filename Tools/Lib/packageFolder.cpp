// Gathering a package's files from a folder.
#include "packageFolder.h"

#include <algorithm>
#include <filesystem>

#include "stringTableWriter.h"

namespace fs = std::filesystem;

namespace qftools {

// A file whose extension is not in this list is packed under its full name, with no tag.
static const char* const kTypeTags[] = {"TEXR", "ACTR", "SAMP", "FONT", "STAB", "SPLA", "SET", "CMES", "ASTR", "LIPS",
                                        "FMSH", "FWRL", "SBNK", "SPAT", "LTMX", "SIMD", "SUBT", "MTRL", "BLDR", "VSHR",
                                        "PSHR"};

// Works from the last dot and raises only ASCII letters, so "menu.uk.stab" gives "STAB" under
// every locale. A name whose only dot comes first has no extension here.
uint32_t TagOfExtension(const std::string& fileName) {
  size_t dot = fileName.rfind('.');
  if (dot == std::string::npos || dot == 0) return 0;
  std::string ext = fileName.substr(dot + 1);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = (char)(c - 0x20);
  for (const char* t : kTypeTags)
    if (ext == t) return Tag(ext);
  return 0;
}

static bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool GatherPackageFolder(const std::string& folder, bool compileSources, std::vector<PackageFile>* files,
                         std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    if (error) *error = folder + " is not a folder";
    return false;
  }
  std::vector<fs::path> paths;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) paths.push_back(it->path());
  if (ec) {
    if (error) *error = "cannot list " + folder + ": " + ec.message();
    return false;
  }
  // Directory iteration has no set order, so sorting keeps the gathered list the same from one run
  // to the next.
  std::sort(paths.begin(), paths.end());
  for (const fs::path& p : paths) {
    std::string rel = fs::relative(p, folder).generic_string();
    std::replace(rel.begin(), rel.end(), '/', '\\');
    PackageFile file;
    if (!ReadFileBytes(p.string(), &file.data)) {
      if (error) *error = "cannot read " + p.string();
      return false;
    }
    // This test has to come before the extension lookup: the last extension of "NAME.stab.txt" is
    // "txt", which names no type, so the source would be packed as plain text.
    if (compileSources && EndsWith(rel, ".stab.txt")) {
      StringTableDesc desc;
      std::string why;
      if (!ParseStringTableSource(std::string(file.data.begin(), file.data.end()), &desc, &why)) {
        if (error) *error = p.string() + ": " + why;
        return false;
      }
      file.data = BuildStringTable(desc);
      // 9 is the length of ".stab.txt": "menu.uk.stab.txt" has 16 characters and keeps the first
      // 7, "menu.uk".
      file.name = rel.substr(0, rel.size() - 9);
      file.tags.push_back(Tag("STAB"));
    } else if (uint32_t tag = TagOfExtension(rel)) {
      file.name = rel.substr(0, rel.rfind('.'));
      file.tags.push_back(tag);
    } else {
      file.name = rel;
    }
    // Files are appended to what the caller already holds, and those gathered before a failure
    // stay in the list.
    files->push_back(std::move(file));
  }
  return true;
}

}  // namespace qftools

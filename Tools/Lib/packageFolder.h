// Gathering a package's files from a folder, as the package command and the sample disc builder do.
#pragma once
#include <string>
#include <vector>

#include "packageWriter.h"

namespace qftools {

/// The resource type tag named by a file's last extension ("menu.uk.stab": "STAB"), or 0.
uint32_t TagOfExtension(const std::string& fileName);

/// Every regular file below folder, in name order: named by its path inside the folder with "\"
/// separators. A file whose last extension names a resource type is packed under its name without
/// that extension and carries the type's tag; with compileSources, a string table's text source
/// ("NAME.stab.txt") is compiled and packed as NAME with the tag "STAB". false with *error.
bool GatherPackageFolder(const std::string& folder, bool compileSources, std::vector<PackageFile>* files,
                         std::string* error);

}  // namespace qftools

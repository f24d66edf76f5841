// gcpack: builds a package (".gcp") from a folder or from a list of files with their tags.
//
//   gcpack -o OUT.gcp [--pau N] [--samples-only] [--no-names] [--id WORD] --dir FOLDER
//   gcpack -o OUT.gcp [options] FILE[@NAME][#TAG,TAG...] ...
//
// From a folder, every file is packed under its path inside the folder ("\" separators); a file
// whose last extension names a resource type ("menu.uk.stab") is packed without it and carries that
// tag. From a list, each file is packed under NAME (default: its file name) with the tags given.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "packageFolder.h"
#include "packageWriter.h"

static int Usage() {
  fprintf(stderr,
          "usage: gcpack -o OUT.gcp [--pau N] [--samples-only] [--no-names] [--id WORD]\n"
          "              (--dir FOLDER | FILE[@NAME][#TAG,TAG...] ...)\n");
  return 2;
}

int main(int argc, char** argv) {
  std::string out, dir;
  qftools::PackageOptions options;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (a == "-o") {
      const char* v = value();
      if (!v) return Usage();
      out = v;
    } else if (a == "--pau") {
      const char* v = value();
      if (!v) return Usage();
      options.pauSize = (uint32_t)strtoul(v, nullptr, 0);
    } else if (a == "--id") {
      const char* v = value();
      if (!v) return Usage();
      options.id = (uint32_t)strtoul(v, nullptr, 0);
    } else if (a == "--dir") {
      const char* v = value();
      if (!v) return Usage();
      dir = v;
    } else if (a == "--samples-only") {
      options.samplesOnly = true;
    } else if (a == "--no-names") {
      options.fileNames = false;
    } else if (!a.empty() && a[0] == '-') {
      return Usage();
    } else {
      inputs.push_back(a);
    }
  }
  if (out.empty() || (dir.empty() == inputs.empty())) return Usage();

  std::vector<qftools::PackageFile> files;
  std::string error;
  if (!dir.empty()) {
    if (!qftools::GatherPackageFolder(dir, false, &files, &error)) {
      fprintf(stderr, "gcpack: %s\n", error.c_str());
      return 1;
    }
  }
  for (const std::string& in : inputs) {
    std::string path = in, name, tags;
    size_t hash = path.find('#');
    if (hash != std::string::npos) {
      tags = path.substr(hash + 1);
      path = path.substr(0, hash);
    }
    size_t at = path.find('@');
    if (at != std::string::npos) {
      name = path.substr(at + 1);
      path = path.substr(0, at);
    }
    qftools::PackageFile file;
    file.name = name.empty() ? std::filesystem::path(path).filename().string() : name;
    if (!qftools::ReadFileBytes(path, &file.data)) {
      fprintf(stderr, "gcpack: cannot read %s\n", path.c_str());
      return 1;
    }
    size_t start = 0;
    while (start < tags.size()) {
      size_t comma = tags.find(',', start);
      if (comma == std::string::npos) comma = tags.size();
      std::string t = tags.substr(start, comma - start);
      if (t.empty() || t.size() > 4) {
        fprintf(stderr, "gcpack: a tag has one to four characters: \"%s\"\n", t.c_str());
        return 1;
      }
      file.tags.push_back(qftools::Tag(t));
      start = comma + 1;
    }
    files.push_back(std::move(file));
  }
  std::string stem = std::filesystem::path(out).stem().string();
  std::vector<uint8_t> image = qftools::BuildPackage(stem, files, options, &error);
  if (image.empty()) {
    fprintf(stderr, "gcpack: %s\n", error.c_str());
    return 1;
  }
  if (!qftools::WriteFileBytes(out, image)) {
    fprintf(stderr, "gcpack: cannot write %s\n", out.c_str());
    return 1;
  }
  printf("gcpack: %s: %zu files, %zu bytes\n", out.c_str(), files.size(), image.size());
  return 0;
}

// Package images and the registry: a package fixed up in memory and one opened from the disc, every
// resource of every kind made from it (twice in memory: the second time from the images the first
// made), every file found by its CRC, and all of it deleted and closed.
#include "bKernel/file.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

using qffuzz::Member;

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  const std::vector<qftools::PackageFile> kinds = {
      Member("tex", "TEXR", qffuzz::SeedTexture()),
      Member("font", "FONT", qffuzz::SeedFont(qftools::kFont16Bit)),
      Member("stab", "STAB", qffuzz::SeedStringTable()),
      Member("light", "LTMX", qffuzz::SeedLightMatrix(true)),
      Member("subs", "SUBT", qffuzz::SeedSubtitles()),
      Member("splash", "SPLA", qffuzz::SeedSplash()),
      Member("plain", "ACTR", qftools::ResourceImage(0, {1, 2, 3, 4})),
  };
  seeds.Add("every_kind", qftools::BuildPackage("kinds", kinds));
  // A member tagged as two types, and a package inside a package.
  qftools::PackageFile both = Member("both", "TEXR", qffuzz::SeedTexture());
  both.tags.push_back(qftools::Tag("SPLA"));
  seeds.Add("two_tags", qftools::BuildPackage("tags", {both}));
  seeds.Add("nested",
            qftools::BuildPackage("outer", {Member("inner.gcp", "PACK", qftools::BuildPackage("inner", kinds))}));
  qftools::PackageOptions noNames;
  noNames.fileNames = false;
  noNames.pauSize = 4;
  seeds.Add("no_names", qftools::BuildPackage("bare", kinds, noNames));
}

namespace {

void FindEveryFile(_TBPackageIndex* p) {
  for (int i = 0; p->index && i < p->noofFiles; ++i) {
    const unsigned int crc = p->index.get()[i].crc;
    int size = 0;
    unsigned char* data = bkLoadFileByCRC(p, crc, nullptr, &size, nullptr, 0);
    if (data && !p->id.loaded) bkHeapFree(data);
  }
}

}  // namespace

void QfFuzzOne(const uint8_t* data, size_t size) {
  if (_TBPackageIndex* p = qffuzz::InMemoryPackage(data, size)) {
    FindEveryFile(p);
    for (int round = 0; round < 2; ++round) {
      bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0);
      bDeletePackageResources(p->id, 0xFFFFFFFFu);
    }
    // A package inside it, opened in place twice over as the loader does for a nested package.
    for (int i = 0; p->index && i < p->noofFiles && i < 4; ++i) {
      const _TBFileIndex& e = p->index.get()[i];
      if (e.size < BPACKAGE_HEADER_SIZE || ((e.offset * p->pauSize) & 3)) continue;
      unsigned char* at = p->data.get() + (size_t)e.offset * p->pauSize;
      for (int round = 0; round < 2; ++round) {
        _TBPackageIndex* inner = bFixupPackage("inner.gcp", 0x100, at, e.size);
        if (!inner) break;
        bLoadPackageResources(inner, 0xFFFFFFFFu, 0, 0);
        bClosePackage(inner, 0);
      }
    }
    bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0);
    bkClosePackage(p);
  }
  if (qffuzz::PutOnDisc("fuzz.gcp", data, size)) {
    if (_TBPackageIndex* p = bkOpenPackage("fuzz")) {
      FindEveryFile(p);
      bLoadPackageResources(p, 0xFFFFFFFFu, 0, 0);
      bkClosePackage(p);
    }
  }
  bDeleteAllResources();
}

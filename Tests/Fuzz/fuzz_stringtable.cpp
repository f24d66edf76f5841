// "STAB" images, twice from one in-memory image: every entry's text, audio name and columns read,
// and lookups by key with offsets.
#include "bKernel/stringTable.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("two_entries", qffuzz::SeedStringTable());
  seeds.Add("empty", qftools::BuildStringTable(qftools::StringTableDesc()));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_STRINGTABLE, "STAB", data, size, [](_TBResourceInfo* r) {
    _TBStringTable* t = (_TBStringTable*)r;
    for (u32 i = 0; i < t->noofStrings; ++i) {
      const _TBStringTableString& s = t->strings.get()[i];
      for (const unsigned short* c = s.string.get(); c && *c; ++c) qffuzz::Touch(*c);
      if (s.audioFilename) qffuzz::Touch(strlen(s.audioFilename.get()));
      for (u32 col = 0; s.extraColumns && col < t->noofExtraColumns; ++col)
        if (const char* text = s.extraColumns.get()[col].get()) qffuzz::Touch(strlen(text));
      if (s.commands) qffuzz::Touch(s.commands->commandType);
      if (const _TBStringTableString* found = bkFindStringByCRC(t, s.crc, 1)) qffuzz::Touch(found->length);
    }
    qffuzz::Touch(bkFindString(t, "A", -1) != nullptr);
  });
}

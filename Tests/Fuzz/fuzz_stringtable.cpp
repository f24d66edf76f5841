// "STAB" images, twice from one in-memory image: every entry's text, audio name and columns read,
// and lookups by key with offsets.
#include "bKernel/crc.h"
#include "bKernel/stringTable.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("two_entries", qffuzz::SeedStringTable());
  seeds.Add("empty", qftools::BuildStringTable(qftools::StringTableDesc()));
  // The driving levels' race texts: a "$" text, one without, one with nothing after it, a long one.
  qftools::StringTableDesc driving;
  const std::pair<const char*, std::u16string> entries[] = {
      {"DRIVING_TIME_GAINED", u"+$ SECONDS"}, {"DRIVING_LAP_TIME", u"NO NUMBER"},
      {"DRIVING_CHECKPOINT", u"CHECKPOINT $"}, {"DRIVING_START_GO", std::u16string(200, u'G') + u"$"}};
  for (const auto& e : entries) {
    qftools::StringEntryDesc d;
    d.id = e.first;
    d.text = e.second;
    driving.entries.push_back(d);
  }
  seeds.Add("driving", qftools::BuildStringTable(driving));
}

// The keys the driving levels' overlays look up.
static const char* const kDrivingKeys[] = {"DRIVING_CHECKPOINT", "DRIVING_TIME_GAINED", "DRIVING_LAP_COMPLETE",
                                           "DRIVING_LAP_TIME",   "DRIVING_WRONG_WAY",   "DRIVING_LOW_TIME",
                                           "DRIVING_LOSER",      "DRIVING_START_GO",    "DRIVING_START_ONE",
                                           "DRIVING_START_TWO",  "DRIVING_START_THREE"};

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
    for (const char* key : kDrivingKeys)
      if (const _TBStringTableString* found = bkFindStringByCRC(t, bkStringCRC(key, 0), 0))
        for (const unsigned short* c = found->string.get(); c && *c; ++c) qffuzz::Touch(*c);
  });
}

// "SUBT" images, twice from one in-memory image: every item's strings read.
#include "bDisplay/subtitle.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("two_items", qffuzz::SeedSubtitles());
  // An empty list, the case where the item loop has nothing to visit.
  seeds.Add("none", qftools::BuildSubtitles({}));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_SUBTITLE, "SUBT", data, size, [](_TBResourceInfo* r) {
    _TBSubtitle* set = (_TBSubtitle*)r;
    for (s32 i = 0; i < set->numSubtitles; ++i) {
      const _TBSubtitleItem& it = set->Items()[i];
      // Either string may be absent, so each is tested before strlen, which walks it to its
      // terminating zero.
      if (it.identifier) qffuzz::Touch(strlen(it.identifier.get()));
      if (it.params) qffuzz::Touch(strlen(it.params.get()));
    }
  });
}

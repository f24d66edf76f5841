// The credits' string table as the scrolling credits read it, twice from one in-memory image: the
// header's image count and image names, then every entry's command column (group delays, offsets,
// colours, images and their sizes, the style changes, the end).
#include "FrontEnd/CGameCreditsOverlay.h"
#include "bKernel/stringTable.h"
#include "feCore/CFStringTableResource.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"
#include "sampleCreditsWorld.h"

#include <iterator>
#include <string>

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("sample", qftools::BuildStringTable(qftools::SampleCreditsTable()));
  // A header naming more images than the credits keep, and commands cut short, unknown or overlong.
  qftools::StringTableDesc bad = qftools::SampleCreditsTable();
  bad.entries[1].text = u"(99)";
  const std::string commands[] = {"G(", "Q(1)", "C(1,2,3)", "O(1)G(2", "Ts", "G(" + std::string(80, '1') + ")"};
  for (size_t i = 0; i < std::size(commands) && 4 + i < bad.entries.size(); ++i) bad.entries[4 + i].extra = {commands[i]};
  seeds.Add("malformed", qftools::BuildStringTable(bad));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_STRINGTABLE, "STAB", data, size, [](_TBResourceInfo* r) {
    _TBStringTable* t = (_TBStringTable*)r;
    CFStringTableResource* table = new ("File", 0, 0x1001) CFStringTableResource(0, "gamecreditsstringtable");
    table->stringTablePtr = t;
    CGameCreditsOverlay* credits = new ("File", 0, 0x1001) CGameCreditsOverlay();
    credits->m_pxStringTable = table;
    credits->m_pxCurrentString = t->noofStrings ? t->strings.get() : nullptr;
    credits->ProcessCreditsHeader();
    _TBStringTableString* end = t->strings.get() + t->noofStrings;
    for (_TBStringTableString* s = credits->m_pxCurrentString; s && s < end; ++s) {
      const char* column = t->noofExtraColumns >= 1 && s->extraColumns ? s->extraColumns.get()[0].get() : nullptr;
      qffuzz::Touch(credits->ProcessCommands(column));
      qffuzz::Touch(credits->m_nNextTexture);
    }
    credits->m_pxStringTable = nullptr;
    delete credits;
    table->stringTablePtr = nullptr;
    table->Release();
  });
}

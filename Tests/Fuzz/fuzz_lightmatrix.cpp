// "LTMX" images, dense and octree, twice from one in-memory image: the corners and the middle read.
#include "bDisplay/lightMatrix.h"
#include "fuzzSeeds.h"
#include "fuzzSupport.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  seeds.Add("dense", qffuzz::SeedLightMatrix(false));
  seeds.Add("octree", qffuzz::SeedLightMatrix(true));
  seeds.Add("dense565", qftools::BuildDenseLightMatrix(3, 1, 2, true, [](int, int, int) { return 0x808080u; }));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_LIGHTMATRIX, "LTMX", data, size, [](_TBResourceInfo* r) {
    _TBLightMatrix* m = (_TBLightMatrix*)r;
    // The first point, the middle and the last along each axis (as ints, the lookup's type).
    auto along = [](u32 n, int k) {
      const u32 at = k == 0 ? 0 : k == 1 ? n / 2 : (n ? n - 1 : 0);
      return (int)(at > 0x7FFFFFFFu ? 0x7FFFFFFFu : at);
    };
    int red, green, blue;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          bdGetLightMatrixElement(m, along(m->xPoints, i), along(m->yPoints, j), along(m->zPoints, k), &red, &green,
                                  &blue);
  });
}

#include "PowLookUpTables.h"

#include <math.h>

float g_powLookUpTables[POW_TABLE_ROWS][POW_TABLE_COLUMNS];

void InitPowLookUpTables() {
  for (int r = 0; r < POW_TABLE_ROWS; ++r) {
    const double e = (double)(r + 1) / 20.0 * 2.0;
    for (int c = 0; c < POW_TABLE_COLUMNS; ++c) g_powLookUpTables[r][c] = (float)pow((double)c / 1000.0, e);
  }
}

float HomerPow(float x, float dt) {
  const int row = (int)((dt - 0.05f) / 0.1f);
  if ((unsigned int)row < (unsigned int)POW_TABLE_ROWS) {
    // Factors come from entity-class data too; a base outside 0..1 would index outside the columns.
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    return g_powLookUpTables[row][(int)(x * 1000.0f)];
  }
  return powf(x, dt);
}

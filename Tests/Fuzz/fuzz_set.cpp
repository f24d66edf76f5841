// "SET " images, twice from one in-memory image: every cell's primitives and the vertices read.
#include "bActor/set.h"
#include "fuzzSupport.h"
#include "setWriter.h"

void QfFuzzSeeds(qffuzz::Seeds& seeds) {
  qftools::SetDesc d;
  d.xCells = 2, d.yCells = 1, d.zCells = 2;
  d.cells.resize(2);
  qftools::SetPrim p;
  p.texture = qftools::StringCRC("tex");
  p.noofVerts = 3;
  // Both primitives and the three vertices go to the second cell, so the first one stays empty.
  d.cells[1].prims = {p, p};
  d.cells[1].noofVerts = 3;
  d.vertices.resize(3);
  seeds.Add("grid", qftools::BuildSet(d));
  // The descriptor is reused, so this seed is the same grid plus 16 display list bytes.
  d.displayList.assign(16, 0x90);
  seeds.Add("displaylist", qftools::BuildSet(d));
}

void QfFuzzOne(const uint8_t* data, size_t size) {
  qffuzz::LoadResourceTwice(EBRESTYPE_SET, "SET", data, size, [](_TBResourceInfo* r) {
    _TBSetRegCells* s = (_TBSetRegCells*)r;
    const long long cells = (long long)s->xNoofCells * s->yNoofCells * s->zNoofCells;
    size_t sum = 0;
    for (long long c = 0; c < cells; ++c) {
      const _TBRegCell& cell = s->cells[c];
      for (s32 k = 0; k < cell.noofPrims; ++k) sum += cell.prims[k].noofVerts + (size_t)cell.prims[k].texture.raw();
      // An empty cell is skipped because its last index, firstVert + noofVerts - 1, would fall
      // before its first.
      if (s->hal.vertBuffer && cell.noofVerts > 0) {
        const _TBPrimVertex* v = (const _TBPrimVertex*)s->hal.vertBuffer->verts;
        // Only the ends of the cell's run are read: firstVert 0 with 3 vertices reads v[0] and
        // v[2].
        sum += (size_t)v[cell.firstVert].x + v[cell.firstVert + cell.noofVerts - 1].rgba[3];
      }
    }
    if (s->hal.outCodes) {
      // Corners outnumber cells by one along each axis: 2 x 1 x 2 cells give 3 x 2 x 3 = 18, so
      // index 17 is read.
      const long long corners = ((long long)s->xNoofCells + 1) * (s->yNoofCells + 1) * (s->zNoofCells + 1);
      sum += s->hal.outCodes[corners - 1];
    }
    qffuzz::Touch(sum);
  });
}

/*
 * Turns a grid of cells, with their primitives and vertices, into the bytes of a "SET " image.
 * CompileSetSources runs each source text through ReadSetSource, which fills a SetDesc, and then
 * through BuildSet, which lays that out; code may also fill a SetDesc itself. The reader keeps the
 * vertex counts and first-vertex numbers up to date line by line, and BuildSet writes them as they
 * stand without recounting.
 */
#include "setWriter.h"

#include <string.h>

#include <sstream>

namespace qftools {

namespace {

// Copies the bit pattern, since a cast would convert the value: 1.0f gives 0x3F800000.
uint32_t FloatBits(float f) {
  uint32_t u;
  memcpy(&u, &f, 4);
  return u;
}

}  // namespace

// The order and widths of the writes are the layout. The head must come to kHeaderSize, 176 bytes,
// because the cells follow it directly.
std::vector<uint8_t> BuildSet(const SetDesc& desc) {
  ImageWriter w;
  w.PutBytes(ResourceImage(desc.groupId).data(), 32);
  w.Put32((uint32_t)desc.method);
  w.PutZeros(12);
  // Stored geometry: the counts of the vertices and triangles.
  w.Put32((uint32_t)desc.vertices.size());
  uint32_t triangles = 0;
  // A primitive of n vertices counts as n - 2 triangles whatever its type: 4 give 2. The test
  // keeps fewer than 3 from wrapping to a huge unsigned number.
  for (const SetCell& c : desc.cells)
    for (const SetPrim& p : c.prims) triangles += p.noofVerts >= 3 ? (uint32_t)p.noofVerts - 2 : 0;
  w.Put32(triangles);
  w.PutZeros(8 + 16);
  w.Put32((uint32_t)desc.xCells);
  w.Put32((uint32_t)desc.yCells);
  w.Put32((uint32_t)desc.zCells);
  for (float b : desc.bounds) w.Put32(FloatBits(b));
  w.Put32(setimg::kHeaderSize);  // cells: set at load
  w.Put32(desc.flags);
  w.PutZeros(4 + 8);  // pad2, vertBuffer, outCodes
  const bool list = !desc.displayList.empty();
  // No vertices follow when there is a display list, so this total is 0 then, while the count at
  // kNoofVertices keeps the real number.
  w.Put32(list ? 0u : (uint32_t)desc.vertices.size());
  w.PutZeros(4 + 4);
  // Remembers where the offset sits, to be filled in once the primitives are written; it stays 0
  // in the vertex form.
  const size_t displayListAt = w.Put32(0);
  w.Put32(desc.vertexType);
  w.PutZeros(4 + 16);

  // Multiplied in 64 bits, as three int32 sizes can overflow their own type.
  const int64_t noofCells = (int64_t)desc.xCells * desc.yCells * desc.zCells;
  for (int64_t i = 0; i < noofCells; ++i) {
    const SetCell empty;
    const SetCell& c = i < (int64_t)desc.cells.size() ? desc.cells[(size_t)i] : empty;
    w.Put32((uint32_t)c.prims.size());
    w.Put32((uint32_t)c.noofVerts);
    w.Put32(0);  // prims: set at load
    w.Put32((uint32_t)c.firstVert);
    // The default of -1 becomes the cell's own count, so 3 primitives give 3 and an empty cell
    // gives 0.
    w.Put32((uint32_t)(c.noofSolidPrims < 0 ? (int32_t)c.prims.size() : c.noofSolidPrims));
    w.Put32((uint32_t)c.noofCKeyPrims);
    w.Put32((uint32_t)c.noofAlphaPrims);
    w.Put32((uint32_t)c.firstCKeyVert);
    w.Put32((uint32_t)c.firstAlphaVert);
    // Nine words make 36 bytes, and these 28 fill the cell to 64.
    w.PutZeros(28);
  }
  // A second pass, so that the cells stay together. No offset to a cell's primitives is stored, so
  // both passes must go through the cells in the same order.
  for (int64_t i = 0; i < noofCells && i < (int64_t)desc.cells.size(); ++i)
    for (const SetPrim& p : desc.cells[(size_t)i].prims) {
      w.Put32((uint32_t)p.type);
      w.Put32(p.texture);
      w.Put32((uint32_t)p.noofPrimVerts);
      w.Put16(p.noofVerts);
      w.Put16(p.flags);
      w.Put32(p.texture2);
      w.Put32(0);
    }
  if (list) {
    w.Set32(displayListAt, (uint32_t)w.Size());
    w.PutBytes(desc.displayList.data(), desc.displayList.size());
    w.Align(4);
  } else {
    for (const SetVertex& v : desc.vertices) {
      for (float f : {v.x, v.y, v.z, v.nx, v.ny, v.nz}) w.Put32(FloatBits(f));
      w.Put8(v.r);
      w.Put8(v.g);
      w.Put8(v.b);
      w.Put8(v.a);
      w.Put32(FloatBits(v.u));
      w.Put32(FloatBits(v.v));
    }
  }
  return w.Bytes();
}

bool ReadSetSource(const std::string& text, SetDesc* out, std::string* error) {
  SetDesc d;
  // Points into the last cell's vector, which may move when it grows, so it is taken anew after
  // each push and cleared at each new cell.
  SetPrim* prim = nullptr;
  auto setting = [&](const std::string& key, std::istringstream& in, std::string* why) -> bool {
    if (key == "grid") {
      if (!ReadSourceInt(in, "grid x", &d.xCells, why, 1, 4096) || !ReadSourceInt(in, "grid y", &d.yCells, why, 1, 4096) ||
          !ReadSourceInt(in, "grid z", &d.zCells, why, 1, 4096))
        return false;
      if ((int64_t)d.xCells * d.yCells * d.zCells > 4096) return *why = "a grid holds 4096 cells at most", false;
      return true;
    }
    if (key == "bounds") {
      for (float& b : d.bounds)
        if (!ReadSourceFloat(in, "bounds", &b, why)) return false;
      return true;
    }
    if (key == "flags") return ReadSourceInt(in, "flags", &d.flags, why);
    if (key == "cell") {
      SetCell c;
      // The vertices of all cells share one array: after a first cell of 8 vertices, the next
      // starts at 8.
      c.firstVert = (int32_t)d.vertices.size();
      d.cells.push_back(c);
      prim = nullptr;
      return true;
    }
    if (key == "prim") {
      if (d.cells.empty()) {
        *why = "a prim before the first cell";
        return false;
      }
      SetPrim p;
      std::string tex, tex2;
      if (!ReadSourceInt(in, "prim type", &p.type, why)) return false;
      // Both texture words must be present, with "-" for none, or the flags would be taken for a
      // texture.
      if (!(in >> tex >> tex2)) return *why = "prim TYPE TEXTURE TEXTURE2 FLAGS", false;
      if (!ReadSourceInt(in, "prim flags", &p.flags, why)) return false;
      p.texture = tex == "-" ? 0 : StringCRC(tex);
      p.texture2 = tex2 == "-" ? 0 : StringCRC(tex2);
      d.cells.back().prims.push_back(p);
      prim = &d.cells.back().prims.back();
      return true;
    }
    if (key == "vert") {
      if (!prim) {
        *why = "a vert before the first prim of its cell";
        return false;
      }
      SetVertex v;
      if (!ReadSourceFloat(in, "vert x", &v.x, why) || !ReadSourceFloat(in, "vert y", &v.y, why) ||
          !ReadSourceFloat(in, "vert z", &v.z, why) || !ReadSourceFloat(in, "vert nx", &v.nx, why) ||
          !ReadSourceFloat(in, "vert ny", &v.ny, why) || !ReadSourceFloat(in, "vert nz", &v.nz, why) ||
          !ReadSourceInt(in, "vert r", &v.r, why) || !ReadSourceInt(in, "vert g", &v.g, why) ||
          !ReadSourceInt(in, "vert b", &v.b, why) || !ReadSourceInt(in, "vert a", &v.a, why) ||
          !ReadSourceFloat(in, "vert u", &v.u, why) || !ReadSourceFloat(in, "vert v", &v.v, why))
        return false;
      d.vertices.push_back(v);
      // These counters must move together with the push above.
      ++prim->noofVerts;
      ++prim->noofPrimVerts;
      ++d.cells.back().noofVerts;
      return true;
    }
    *why = "unknown key " + key;
    return false;
  };
  if (!ReadSourceSettings(text, setting, error)) return false;
  // Checked only after the last line, because the grid line may come after the cells.
  if ((int64_t)d.cells.size() > (int64_t)d.xCells * d.yCells * d.zCells) {
    *error = "more cells than the grid holds";
    return false;
  }
  *out = d;
  return true;
}

bool CompileSetSources(std::vector<PackageFile>* files, std::string* error) {
  auto compile = [](const PackageFile& f, std::string* why) -> std::vector<uint8_t> {
    SetDesc d;
    // A failed read gives no bytes and leaves the reason in *why; a built image has at least its
    // head and one cell.
    if (!ReadSetSource(std::string(f.data.begin(), f.data.end()), &d, why)) return {};
    return BuildSet(d);
  };
  return CompileSources(files, ".set.txt", "SET", compile, error);
}

}  // namespace qftools

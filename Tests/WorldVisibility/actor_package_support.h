// What the drawn-world tests share to put actors of their own into a world: quads of a strip for a
// test mesh, the one still segment every test actor has, and a package of the writers' files fixed up
// in the engine heap with its resources loaded.
#pragma once
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "actorWriter.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"
#include "packageWriter.h"

namespace vistest {

/// One solid batch of a four-vertex strip starting at the mesh's vertex `first`.
inline void AddStripQuad(qftools::ActorMeshDesc& m, uint16_t first) {
  qftools::ActorPrim p;
  p.kind = 4;
  p.noofVertices = 4;
  p.indices = {first, (uint16_t)(first + 1), (uint16_t)(first + 2), (uint16_t)(first + 3)};
  qftools::ActorBatch b;
  b.prims.push_back(p);
  m.solid.push_back(b);
}

/// The still segment "pose".
inline void AddPoseSegment(qftools::ActorDesc& d) {
  qftools::ActorSegmentDesc s;
  s.name = "pose";
  s.anims = {qftools::ActorAnim()};
  d.segments = {s};
}

/// The files as the package "props", fixed up in the engine heap and its resources loaded; null (a
/// test failure) when it does not fix up.
inline _TBPackageIndex* OpenMemoryPackage(const std::vector<qftools::PackageFile>& files) {
  const std::vector<uint8_t> image = qftools::BuildPackage("props", files);
  unsigned char* block = (unsigned char*)bkHeapAllocEx((unsigned)image.size(), "Test", 0, 0x2001, nullptr, 32);
  memcpy(block, image.data(), image.size());
  _TBPackageIndex* package = bFixupPackage("props.gcp", 1, block, (int)image.size());
  EXPECT_NE(package, nullptr);
  if (!package) return nullptr;
  testing::internal::CaptureStderr();
  bLoadPackageResources(package, 0xFFFFFFFFu, BRESOURCE_KEEPGROUP, 0);
  testing::internal::GetCapturedStderr();
  return package;
}

/// Deletes the package's resources and closes it (nothing for null).
inline void CloseMemoryPackage(_TBPackageIndex* package) {
  if (!package) return;
  bDeletePackageResources(package->id, 0xFFFFFFFFu);
  bkClosePackage(package);
}

}  // namespace vistest

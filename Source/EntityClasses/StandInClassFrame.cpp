/*
 * Gives derived entity classes a fixed sequence for loading, fix-up and copying, with virtual
 * hooks for their own fields. Parse returns 0 for an accepted record and 1 for a refused one,
 * after restoring the defaults; copying silently ignores null, itself and other types.
 */
#include "StandInClassFrame.h"

#include <typeinfo>

#include "EntityClassRecordReader.h"
#include "bKernel/crc.h"

void CStandInClassFrame::SetIdentity(const char* ident, int id, unsigned int contentsCRC, const char* nodeClass) {
  classIdent = ident;
  classCrc = bkStringLwrCRC(ident, 0);
  classFlags.allFlags = 0;
  classContentsCrc = contentsCRC;
  runtimeCRC = bkStringCRC(nodeClass, 0);
  classEnum = (short)id;
}

int CStandInClassFrame::Parse(CFWorldFileParser* parser) {
  EntityClassRecordReader in(parser, classIdent);
  ReadValues(in);
  if (in.ok()) return 0;
  InitEntityClass();
  return 1;
}

void CStandInClassFrame::PostLoadFixup(CFMode_World* world, int passNumber) {
  if (passNumber == 0) FixupRefs(world);
}

void CStandInClassFrame::CopyEntityClass(CFEntityClass* src) {
  if (!src || src == this || typeid(*src) != typeid(*this)) return;
  CopyValues(src);
}

// The frame the hand-written entity classes of the front end and the overlay kinds share until their
// generated classes land: the identity, reading a record through the reader (defaults again when it is
// refused), the references resolved in the first fix-up pass, and copying a class of the same type.
#pragma once
#include "frRuntime/CFEntityClass.h"

class EntityClassRecordReader;

class CStandInClassFrame : public CFEntityClass {
 public:
  int Parse(CFWorldFileParser* parser) override;
  void PostLoadFixup(CFMode_World* world, int passNumber) override;
  int HasParentClass(EFEntityClassId) const override { return 0; }
  void InitEntityClass() override { InitValues(); }
  void CopyEntityClass(CFEntityClass* src) override;

 protected:
  void SetIdentity(const char* ident, int id, unsigned int contentsCRC, const char* nodeClass);
  virtual void InitValues() {}
  virtual void ReadValues(EntityClassRecordReader&) {}
  virtual void FixupRefs(CFMode_World*) {}
  /// src is of this class.
  virtual void CopyValues(const CFEntityClass*) {}
};

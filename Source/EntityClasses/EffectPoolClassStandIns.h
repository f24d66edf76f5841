// STAND-IN until the presentation entity classes are generated: the entity class of an effect-pool
// node's rows ("Effect Pool Manager Header"): the template effect, the pool size and whether a
// never-ending template is saved with the level. Replaced by the generated descriptor.
#pragma once
#include "bKernel/heap.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/fAttributeTypes.h"

struct _TFEEffectPoolManagerHeaderPSD {
  TFWorldNodeRef effect;      // the template effect node, resolved on fix-up pass 0
  unsigned int poolSize;      // entries, the template included
  unsigned char saveInfo;     // non-zero: a never-ending template and its copies are saved
};

class CECEffectPoolManagerHeader : public CFEntityClass, public _TFEEffectPoolManagerHeaderPSD {
 public:
  CECEffectPoolManagerHeader() { CECEffectPoolManagerHeader::InitEntityClass(); }
  int HasParentClass(EFEntityClassId) const override { return 0; }
  CFEntityClass* ReplicateEntityClass() const override { return new ("File", 0, 0x1001) CECEffectPoolManagerHeader(); }
  void InitEntityClass() override {
    effect.nodeCrc = 0, effect.nodePtr = nullptr, effect.isSector = 0;
    poolSize = 10;
    saveInfo = 1;
  }
  void CopyEntityClass(CFEntityClass* src) override {
    const CECEffectPoolManagerHeader* s = dynamic_cast<const CECEffectPoolManagerHeader*>(src);
    if (s && s != this) static_cast<_TFEEffectPoolManagerHeaderPSD&>(*this) = *s;
  }
  /// Resolves the template's reference (pass 0; left unresolved without a world).
  void PostLoadFixup(CFMode_World* world, int passNumber) override {
    if (passNumber == 0 && world) fFixupNodeRef(world, effect);
  }
};

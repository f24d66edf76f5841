// Stand-ins for the load and delete functions of the resource types whose modules are not built yet.
// Each takes the file as a plain resource (its 32-byte header swapped, nothing else fixed up) under
// the load contract, so packages of every type load, register, look up and delete already.
//
// To replace one: write the type's real loader and deleter in its module, delete its pair here, and
// point its slot of bResLoadFunction / bResDeleteFunction (resources.cpp) at the real pair (with a
// small adapter there if the real functions return the type's own structure).
#include "bKernel/resource.h"

#define BRES_STAND_IN(Load, Delete, what)                                                           \
  _TBResourceInfo* Load(_TBPackageIndex* pak, unsigned int crc) { return bLoadPlainResourceByCRC(pak, crc, what); } \
  void Delete(_TBResourceInfo* resource) { bDeletePlainResource(resource); }


/*
 * Each function returns a newly allocated object through its CFFactoryClass base.
 */
#include "GameContextStandIns.h"

#include "bKernel/heap.h"

CFFactoryClass* ClassFactory_CQFController() { return new ("File", 0, 0x1001) CQFController(); }
CFFactoryClass* ClassFactory_CQFCameraContext() { return new ("File", 0, 0x1001) CQFCameraContext(); }

// A texture of a package (see the header).
#include "feCore/CFTextureResource.h"

#include "bKernel/heap.h"
#include "bKernel/package.h"
#include "bKernel/resource.h"

// Finds a texture in a package by its CRC and keeps a bare pointer to it together with its size,
// format and frame count. Load fills these in only when the texture is found, and Unload clears
// the pointer but leaves the other values as they were. The frame setters need a loaded texture
// and return -1 without one.
CFTextureResource::CFTextureResource(unsigned int pakNameCRC, const char* resourceName)
    : CFResourceClient(pakNameCRC, resourceName, EFRESCLIENT_TEXTURE),
      width(0), height(0), noofFrames(0), format((EBTextureFormat)0), texturePtr(nullptr) {}

CFTextureResource::CFTextureResource(unsigned int pakNameCRC, unsigned int resourceCRC)
    : CFResourceClient(pakNameCRC, resourceCRC, EFRESCLIENT_TEXTURE),
      width(0), height(0), noofFrames(0), format((EBTextureFormat)0), texturePtr(nullptr) {}

CFTextureResource::~CFTextureResource() {}

int CFTextureResource::Load(_TBPackageIndex* pakIndexIn) {
  CFResourceClient::Load(pakIndexIn);
  if (!pakIndexIn) return 0;
  texturePtr = (_TBTexture*)bkFindResourceByCRC(EBRESTYPE_TEXTURE, nameCRC, pakIndexIn->id, BRESOURCE_KEEPGROUP, 1);
  if (!texturePtr) return 0;
  // The query writes ints while the members are shorts, so the size goes through locals.
  int w = 0, h = 0;
  bdGetTextureInfo(texturePtr, &w, &h, &format, &noofFrames, nullptr);
  width = (short)w;
  height = (short)h;
  return 1;
}

void CFTextureResource::Unload() {
  texturePtr = nullptr;
  CFResourceClient::Unload();
}

CFResourceClient* CFTextureResource::ReplicateResourceClient(CFResourceClient* dest, CFMode* modePtr) {
  if (!dest) dest = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_VANTORCORE) CFTextureResource(0, 0u);
  return CFResourceClient::ReplicateResourceClient(dest, modePtr);
}

int CFTextureResource::SetFrame(int frame) { return texturePtr ? bdSetTextureFrame(texturePtr, frame) : -1; }

int CFTextureResource::SetFrameByTime(float seconds) {
  if (!texturePtr) return -1;
  // The time is passed in whole milliseconds, cut off and not rounded: 1.2345 seconds becomes
  // 1234.
  return bdSetTextureFrameByTime(texturePtr, (int)(seconds * 1000.0f));
}

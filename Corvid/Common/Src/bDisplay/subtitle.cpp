// Subtitles: the "SUBT" loader with its checks, the timing of the items and the drawing of the line.
#include "bDisplay/subtitle.h"

#include "bDisplay/display.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "bKernel/file.h"
#include "bKernel/heap.h"
#include "bKernel/package.h"

// Loading checks a big-endian subtitle image completely, then turns it in place into host order
// with real string pointers. At run time one update call starts the next item when its time has
// come, asks the callback whether to show it, draws the line while time remains and then advances
// the clock. These globals are the whole playback state: bSubtitleNext and bSubtitleIndex move
// together through the set, and bSubtitleParams carries the current item to the callback and the
// drawing.
int bSubtitlesEnabled = 0;
_TBSubtitle* bSubtitles = nullptr;
_TBSubtitleItem* bSubtitleNext = nullptr;
int bSubtitleIndex = 0;
_TBFont* bSubtitleFont = nullptr;
TBSubtitleCallback bSubtitleCallback = nullptr;
void* bSubtitleCBContext = nullptr;
float bSubtitlesTimeElapsed = 0.0f;
float bSubtitleItemTimeRemaining = 0.0f;
u8 bSubtitleColour[4] = {0, 0, 0, 0};
_TBSubtitleParams bSubtitleParams = {};
// X is the left edge and Y the upper edge, with y upwards: the box runs from -256 to 256 across
// and from -64 down to -192.
float bSubtitleRectX = -256.0f, bSubtitleRectY = -64.0f;
float bSubtitleRectW = 512.0f, bSubtitleRectH = 128.0f;
u8 bSubtitleRectColour[4] = {0, 0, 0, 96};
u8 bSubtitleDefaultColour[4] = {127, 127, 127, 127};
int bSubtitlePersistentColour = 1;

namespace {

// The first byte is widened before the shift, since 0x80 or more shifted by 24 would overflow a
// signed int.
u32 Be32(const u8* p) { return (u32)p[0] << 24 | (u32)p[1] << 16 | (u32)p[2] << 8 | p[3]; }

// A string offset: 0, or a zero-terminated string wholly inside the strings behind the items.
bool StringOk(const u8* image, u32 size, u32 itemsEnd, u32 offset) {
  if (offset == 0) return true;
  if (offset < itemsEnd || offset >= size) return false;
  for (u32 i = offset; i < size; ++i)
    if (image[i] == 0) return true;
  return false;
}

}  // namespace

_TBSubtitle* bFixupSubtitleImage(void* image, int size) {
  // The structures are laid directly over the image, so it must hold a whole header and be aligned
  // to four bytes.
  if (!image || size < (int)sizeof(_TBSubtitle) || ((uintptr_t)image & 3)) {
    bkPrintf("bLoadSubtitleByCRC: subtitles refused: %d bytes cannot hold a set\n", size);
    return nullptr;
  }
  u8* raw = (u8*)image;
  _TBSubtitle* set = (_TBSubtitle*)image;
  // A set this run made from this image before (an in-memory package whose resources are made again)
  // is in host order already, its offsets turned into addresses. Nothing in the file can say so.
  const bool fixed = bkImageFixedUp(image, (unsigned int)size) != 0;
  const s32 count = fixed ? set->numSubtitles : (s32)Be32(raw + 32);
  // The sum is done in 64 bits, so a huge count cannot wrap round to a size that seems to fit.
  if (count < 0 || (u64)sizeof(_TBSubtitle) + (u64)count * sizeof(_TBSubtitleItem) > (u64)size) {
    bkPrintf("bLoadSubtitleByCRC: subtitles refused: %d items do not fit %d bytes\n", (int)count, size);
    return nullptr;
  }
  const u32 itemsEnd = (u32)(sizeof(_TBSubtitle) + (u64)count * sizeof(_TBSubtitleItem));
  // All strings are checked before anything is written, so a refused image keeps its file order.
  for (s32 i = 0; i < count; ++i) {
    const u8* item = raw + sizeof(_TBSubtitle) + i * sizeof(_TBSubtitleItem);
    const _TBSubtitleItem& it = set->Items()[i];
    for (int s = 0; s < 2; ++s) {
      const TBPtr32<char>& p = s ? it.params : it.identifier;
      // Addresses in a converted set are turned back into offsets, so both kinds of image pass the
      // same check. In the file the two offsets sit 12 and 16 bytes into the item.
      const u32 offset = fixed ? (p ? (u32)((uintptr_t)p.get() - (uintptr_t)raw) : 0u) : Be32(item + 12 + 4 * s);
      if (!StringOk(raw, (u32)size, itemsEnd, offset)) {
        bkPrintf("bLoadSubtitleByCRC: subtitles refused: item %d names a string outside the file\n", (int)i);
        return nullptr;
      }
    }
  }
  // Swapping a second time would turn the values back into file order, so a converted set is
  // returned as it is.
  if (fixed) return set;
  bkSwapResourceInfo(&set->resInfo);
  set->numSubtitles = count;
  for (s32 i = 0; i < count; ++i) {
    _TBSubtitleItem& it = set->Items()[i];
    bkSwapWords32(&it.startTime, 2);
    const u32 id = bkBigEndian32(it.identifier.raw()), pa = bkBigEndian32(it.params.raw());
    // Offset 0 becomes a null pointer, which marks an absent string.
    it.identifier = id ? (char*)raw + id : nullptr;
    it.params = pa ? (char*)raw + pa : nullptr;
  }
  return set;
}

_TBResourceInfo* bLoadSubtitleByCRC(_TBPackageIndex* pakIndex, unsigned int crc) {
  auto fixup = [](unsigned char* image, int size, void*) -> void* { return bFixupSubtitleImage(image, size); };
  _TBSubtitle* set = (_TBSubtitle*)bkLoadFixedUpFile(pakIndex, crc, fixup, nullptr);
  return set ? &set->resInfo : nullptr;
}

void bDeleteSubtitle(_TBResourceInfo* subtitlePtr) {
  // A set whose package is marked as loaded is not freed here.
  if (subtitlePtr && !subtitlePtr->packageId.loaded) bkHeapFree(subtitlePtr);
}

namespace {

void StartDueItem() {
  _TBSubtitleItem* item = bSubtitleNext;
  // At most one item starts per call, so two items due at the same moment start on successive
  // updates. A new item replaces one that is still showing.
  if (!item || bSubtitlesTimeElapsed < item->startTime) return;
  bSubtitleParams.timeElapsed = bSubtitlesTimeElapsed;
  bSubtitleParams.identifier = item->identifier;
  bSubtitleParams.params = item->params;
  // Zero alpha means the item has no colour of its own. It then takes the default colour if
  // bSubtitlePersistentColour is set, and otherwise keeps the colour left by the item before.
  if (item->a) {
    bSubtitleColour[0] = item->r;
    bSubtitleColour[1] = item->g;
    bSubtitleColour[2] = item->b;
    bSubtitleColour[3] = item->a;
  } else if (bSubtitlePersistentColour) {
    for (int i = 0; i < 4; ++i) bSubtitleColour[i] = bSubtitleDefaultColour[i];
  }
  // The callback receives the parameters and can supply the string. Without a callback, or when it
  // returns 0, the item is passed over with no time on the screen.
  const int show = bSubtitleCallback ? bSubtitleCallback(EBSUBTITLEREASONCODE_QUERYSTRING, &bSubtitleParams,
                                                         bSubtitleCBContext)
                                     : 0;
  bSubtitleItemTimeRemaining = show ? item->duration : 0.0f;
  ++bSubtitleIndex;
  // The index has already advanced: with 3 items it is 3 after the last, and the null pointer ends
  // the playback.
  bSubtitleNext = bSubtitles && bSubtitleIndex < bSubtitles->numSubtitles ? item + 1 : nullptr;
}

void CountDown(float timeIncrement) {
  if (bSubtitleItemTimeRemaining > 0.0f) {
    bSubtitleItemTimeRemaining -= timeIncrement;
    if (bSubtitleItemTimeRemaining < 0.0f) bSubtitleItemTimeRemaining = 0.0f;
  }
  bSubtitlesTimeElapsed += timeIncrement;
}

void DrawLine() {
  bdPushRenderState(BDRENDERSTATE_ZTEST, 3, 0);
  bdSetIdentityObjectMatrix();
  // The projection and the cleared texture stay set after drawing; only the depth test is
  // restored.
  bdSetProjectionMode(BDPROJECTION_ORTHO, 0);
  bdSetTexture(0, nullptr);
  const float X = bSubtitleRectX, Y = bSubtitleRectY, W = bSubtitleRectW, H = bSubtitleRectH;
  _TBPrimVertex v[4] = {};
  const float xs[4] = {X, X, X + W, X + W};
  const float ys[4] = {Y, Y - H, Y, Y - H};
  const float us[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  const float vs[4] = {0.0f, 1.0f, 0.0f, 1.0f};
  for (int i = 0; i < 4; ++i) {
    v[i].x = xs[i];
    v[i].y = ys[i];
    v[i].z = 0.1f;
    for (int c = 0; c < 4; ++c) v[i].rgba[c] = bSubtitleRectColour[c];
    v[i].u = us[i];
    v[i].v = vs[i];
  }
  bdDrawPrimitive(BDPRIMTYPE_QUADLIST, v, 4);
  // The text gets the same rectangle as the backing box, so it is centred inside it.
  const _TBFontFormatting fmt = {X, Y, W, H, EBFONTFORMATTING_CENTRE, EBFONTFORMATTING_CENTRE, 1, 0.0f};
  bdPrintFont(bSubtitleFont, bSubtitleParams.string, bkStringLength16(bSubtitleParams.string), &fmt,
              bSubtitleColour[0], bSubtitleColour[1], bSubtitleColour[2], bSubtitleColour[3], nullptr, nullptr);
  bdPopRenderState(BDRENDERSTATE_ZTEST);
}

}  // namespace

int bVideoUpdateSubtitles(float timeIncrement, void* params) {
  (void)params;
  // While subtitles are disabled the clock stands still as well, so they resume where they
  // stopped.
  if (!bSubtitlesEnabled) return 0;
  StartDueItem();
  // Drawing comes before the countdown, so an item shorter than one time step still appears once.
  if (bSubtitleItemTimeRemaining > 0.0f && bSubtitleParams.string) DrawLine();
  CountDown(timeIncrement);
  return 1;
}

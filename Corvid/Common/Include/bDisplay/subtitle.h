// Subtitles: "SUBT" resources, timed lines of text shown in a box over a playing movie. A set is a
// list of items (start time, duration, colour and two strings that identify the line); when an item
// becomes due a callback the game supplies is asked for the 16-bit text to show. The movie player
// advances them once per pass of its loop.
//
// The "SUBT" file is a big-endian memory image: the resource head, the item count, 20-byte items,
// then the zero-terminated strings the items name by offset from the file's start. The loader checks
// every count and offset against the file, swaps it in place and turns the offsets into addresses.
#pragma once
#include "bDisplay/font.h"
#include "bKernel/bPtr32.h"
#include "bKernel/bTypes.h"
#include "bKernel/resource.h"

struct _TBSubtitleItem {
  float startTime;  // milliseconds from the start of the subtitles
  float duration;   // milliseconds
  u8 r, g, b, a;    // 0..127; a = 0: no colour of its own
  TBPtr32<char> identifier;  // file: offset, 0 = none
  TBPtr32<char> params;
};
static_assert(sizeof(_TBSubtitleItem) == 20, "a subtitle item is 20 bytes");

struct _TBSubtitle {
  _TBResourceInfo resInfo;
  s32 numSubtitles;
  _TBSubtitleItem* Items() { return (_TBSubtitleItem*)(this + 1); }
};
static_assert(sizeof(_TBSubtitle) == 36, "a SUBT head is 36 bytes");

/// What the callback receives; it writes string (NULL shows nothing).
struct _TBSubtitleParams {
  float timeElapsed;  // milliseconds
  char* identifier;
  char* params;
  unsigned short* string;
};

enum EBSubtitleReasonCode {
  EBSUBTITLEREASONCODE_QUERYSTRING = 0,
};

/// A nonzero result shows the item.
typedef int (*TBSubtitleCallback)(EBSubtitleReasonCode reason, _TBSubtitleParams* params, void* context);

/// The subtitle state a game sets before it plays a movie: bSubtitles, bSubtitleNext (the set's first
/// item), bSubtitleIndex 0, bSubtitlesTimeElapsed 0, bSubtitleFont and bSubtitleCallback, then
/// bSubtitlesEnabled.
extern int bSubtitlesEnabled;
extern _TBSubtitle* bSubtitles;
extern _TBSubtitleItem* bSubtitleNext;
extern int bSubtitleIndex;
extern _TBFont* bSubtitleFont;
extern TBSubtitleCallback bSubtitleCallback;
extern void* bSubtitleCBContext;
extern float bSubtitlesTimeElapsed;
extern float bSubtitleItemTimeRemaining;
extern u8 bSubtitleColour[4];
extern _TBSubtitleParams bSubtitleParams;
extern float bSubtitleRectX, bSubtitleRectY, bSubtitleRectW, bSubtitleRectH;
extern u8 bSubtitleRectColour[4];
extern u8 bSubtitleDefaultColour[4];
extern int bSubtitlePersistentColour;

/// The load function of EBRESTYPE_SUBTITLE: NULL when the member is missing or malformed (logged).
_TBResourceInfo* bLoadSubtitleByCRC(_TBPackageIndex* pakIndex, unsigned int crc);
/// The delete function: frees the set unless it lives in a loaded package.
void bDeleteSubtitle(_TBResourceInfo* subtitlePtr);
static inline void bDeleteSubtitle(_TBSubtitle* subtitlePtr) { bDeleteSubtitle(&subtitlePtr->resInfo); }
/// Checks a "SUBT" image of size bytes (big-endian, or fixed up by an earlier load) and fixes it up in
/// place; NULL with a log line naming the fault when it is malformed (then it is left untouched).
_TBSubtitle* bFixupSubtitleImage(void* image, int size);

/// Advances the subtitles by timeIncrement milliseconds: starts at most one due item (asking the
/// callback for its text; with no callback the item shows nothing), draws the current line in its
/// box, and counts the line down. params is not used. 0 when subtitles are disabled, else 1.
int bVideoUpdateSubtitles(float timeIncrement, void* params);

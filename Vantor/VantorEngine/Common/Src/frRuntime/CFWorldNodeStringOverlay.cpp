// The text overlay: text sources, the glyph block, the layout, the inline effects and the drawing.
#include "frRuntime/CFWorldNodeStringOverlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "bDisplay/font.h"
#include "bDisplay/renderState.h"
#include "bDisplay/texture.h"
#include "bDisplay/view.h"
#include "bKernel/bkString.h"
#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/debug.h"
#include "bMaths/scalar.h"
#include "feCore/CFResource.h"
#include "feCore/CFResourceHandler.h"
#include "feCore/CFStringTableResource.h"
#include "feCore/CFSystem.h"
#include "frRuntime/CFMode_World.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/CFWorldNodeOverlaySet.h"
#include "frRuntime/CFWorldSector.h"
#include "frRuntime/Runtime.h"

// Lays out and draws a line or a wrapped block of text with inline effects. Text comes straight
// from SetString or SetFormatted, or from a string table entry that Render fetches when
// dirtyString is set. Layout turns characters into glyph records when something is dirty; Render
// then works out corners and effects each frame and draws runs that share a texture. Layout and
// Render must skip the same command characters, since records are matched to text by counting.
// This corner array is shared by all overlays, so its contents last only until the next one
// renders.
_TFGlyphPosColour CFWorldNodeStringOverlay::glyphPositions[FSTRINGOVERLAY_MAXGLYPHS];

// A line may break after these; a quotation mark only when it closes.
static const unsigned short g_usTerminators[20] = {0x0021, 0x002C, 0x002E, 0x003F, 0x0029, 0x005D, 0x003E,
                                                   0x007D, 0x0022, 0x2006, 0x200B, 0x3000, 0x3001, 0x3002,
                                                   0x300D, 0x30FB, 0xFF01, 0xFF0C, 0xFF1A, 0xFF1F};
// A line may break before these.
static const unsigned short g_usPrefixes[2] = {0x300C, 0x300C};

// Characters from 0xE000 to 0xE100, in Unicode's private use area, stand for commands and not for
// text. The value less 0xE000 is the position in the entry's run, so 0xE002 means its third
// command.
static bool IsCommandChar(unsigned short c) { return c >= 0xE000 && c <= 0xE100; }

// True when no further token follows. ParseNode asks this ahead of each group of reads, so that a
// short record fails instead of yielding made-up values.
static bool RecordCut(CFWorldFileParser* parser) { return !parser->fTokenFollows(); }

CFWorldNodeStringOverlay::CFWorldNodeStringOverlay()
    : CFWorldNodeOverlay(EFWORLDNODETYPE_OVERLAY, EFWORLDNODESUBTYPE_STRINGOVERLAY),
      strPtr(nullptr),
      glyphs(nullptr),
      fontResource(nullptr),
      fontCRC(0),
      stringTableResource(nullptr),
      stringTableEntry(nullptr),
      stringTableCRC(0),
      shadowColour{0, 0, 0, 0},
      stringID(0),
      stringTableOffset(0),
      fontDeployLocation(0),
      stringTableDeployLocation(0),
      postProcessGlyphsCallback(nullptr),
      postProcessVertsCallback(nullptr),
      glyphCallbackContext(nullptr),
      vertCallbackContext(nullptr),
      stringCallback(nullptr),
      stringCallbackContext(nullptr),
      horzFormat(EFSTRINGFORMATHORZ_LEFT),
      vertFormat(EFSTRINGFORMATVERT_TOP),
      lineSpacing(0.0f),
      characterSpacing(0.0f),
      maxStringLength(0),
      blendMode(0),
      stringFlags{},
      baseX(0.0f),
      baseY(0.0f),
      shadowOffset(0.0f),
      textScaleX(1.0f),
      textScaleY(1.0f),
      totalWidth(0.0f),
      totalHeight(0.0f) {
  pollFlags.allFlags = 0;
  stringTableValid.Refresh();
  fontValid.Refresh();
  // Starting dirty makes the first Render fetch the string and lay it out.
  stringFlags.dirtyGlyphs = 1;
  stringFlags.dirtyString = 1;
  memset(lineOffsets, 0, sizeof lineOffsets);
  noofLaidOut = 0;
}

CFWorldNodeStringOverlay::~CFWorldNodeStringOverlay() { FreeGlyphData(); }

// The records and the text share one block, so a single free covers both and strPtr must go null
// with it. maxStringLength is left as it is; callers that want another capacity set it themselves.
void CFWorldNodeStringOverlay::FreeGlyphData() {
  if (glyphs) bkHeapFree(glyphs);
  glyphs = nullptr;
  strPtr = nullptr;
}

// Makes one zeroed block for maxStringLength records followed by the text with room for its
// terminator: a capacity of 10 gives 10 records and 11 units. The records come first, which keeps
// them aligned whatever the length. If the allocation fails, both pointers stay null while the
// capacity stays set, so users test strPtr and not the length.
void CFWorldNodeStringOverlay::AllocateGlyphData() {
  FreeGlyphData();
  const int n = maxStringLength;
  if (n <= 0) return;
  const unsigned int size = (unsigned int)(n * sizeof(_TFPrintGlyphInfo) + (n + 1) * sizeof(unsigned short));
  void* block = bkHeapAllocEx(size, "File", 0, 0x2001, nullptr, 0);
  if (!block) {
    bkPrintf("CFWorldNodeStringOverlay::AllocateGlyphData: *** ERROR node 0x%08x: no room for %d units\n", crc, n);
    return;
  }
  memset(block, 0, size);
  glyphs = (_TFPrintGlyphInfo*)block;
  strPtr = (unsigned short*)(glyphs + n);
}

// Reads the record in its fixed order, checking ranges before values are narrowed to short or
// char. The text itself is not fetched here: only the string's key is kept, and Render looks it up
// once the table is there.
void CFWorldNodeStringOverlay::ParseNode(CFMode_World* world) {
  CFWorldNodeOverlay::ParseNode(world);
  if (world->parseStatus == EFPARSESTATUS_FAILED) return;
  CFWorldFileParser* parser = world;
  int c[4];
  for (int i = 0; i < 4; ++i) {
    if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
    c[i] = parser->fGetNextInt();
  }
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  const int blend = parser->fGetNextInt();
  const int horz = parser->fGetNextInt();
  const int vert = parser->fGetNextInt();
  for (int i = 0; i < 4; ++i)
    if (c[i] < 0 || c[i] > 255) return world->fFailParse("text overlay colour out of range");
  if (horz < EFSTRINGFORMATHORZ_LEFT || horz > EFSTRINGFORMATHORZ_RIGHT || vert < EFSTRINGFORMATVERT_TOP ||
      vert > EFSTRINGFORMATVERT_BOTTOM)
    return world->fFailParse("text overlay alignment out of range");
  if (blend < -32768 || blend > 32767) return world->fFailParse("text overlay blend mode out of range");
  blendMode = (short)blend;
  horzFormat = (EFStringFormatHorz)horz;
  vertFormat = (EFStringFormatVert)vert;
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  stringFlags.wrapText = parser->fGetNextInt() & 1;
  stringFlags.preallocate = parser->fGetNextInt() & 1;
  stringFlags.hasShadow = parser->fGetNextInt() & 1;
  lineSpacing = parser->fGetNextFloat();
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  // The capacity is read whether or not it is used, to keep the following tokens in place. Without
  // preallocation the length of the first string decides.
  const int maxLen = parser->fGetNextInt();
  if (stringFlags.preallocate) {
    if (maxLen < 0 || maxLen > 32767) return world->fFailParse("text overlay capacity out of range");
    maxStringLength = (short)maxLen;
  } else {
    maxStringLength = 0;
  }
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  shadowOffset = parser->fGetNextFloat();
  textScaleX = parser->fGetNextFloat();
  textScaleY = parser->fGetNextFloat();
  characterSpacing = parser->fGetNextFloat();
  char token[FWORLDFILEPARSER_DEFAULT_TOKEN];
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  parser->fGetNextToken(token, sizeof token);
  fontCRC = bkStringLwrCRC(token, 0);
  const int fontLoc = parser->fGetNextInt();
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  parser->fGetNextToken(token, sizeof token);
  stringTableCRC = bkStringLwrCRC(token, 0);
  const int tableLoc = parser->fGetNextInt();
  if (fontLoc < 0 || fontLoc >= EFDEPLOYLOCATION_NOOF || tableLoc < 0 || tableLoc >= EFDEPLOYLOCATION_NOOF)
    return world->fFailParse("text overlay deploy location out of range");
  fontDeployLocation = (unsigned char)fontLoc;
  stringTableDeployLocation = (unsigned char)tableLoc;
  if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
  parser->fGetNextToken(token, sizeof token);
  stringID = bkStringCRC(token, 0);
  if (maxStringLength) AllocateGlyphData();
  // 0.0078125 is 1/128, so a component of 128 becomes 1.0 and 64 becomes 0.5.
  for (int i = 0; i < 4; ++i)
    fePropertyInit(&properties[EFOVERLAYPROPERTY_R + i], (float)c[i] * 0.0078125f, 2);
  dirtyColour = 2;
  int s[4];
  for (int i = 0; i < 4; ++i) {
    if (RecordCut(parser)) return world->fFailParse("text overlay record cut short");
    s[i] = parser->fGetNextInt();
    if (s[i] < 0 || s[i] > 255) return world->fFailParse("text overlay shadow colour out of range");
  }
  shadowColour = {(unsigned char)s[0], (unsigned char)s[1], (unsigned char)s[2], (unsigned char)s[3]};
}

void CFWorldNodeStringOverlay::RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                                                       unsigned int localPackageCRC) {
  CFWorldNode::RegisterResourceClients(worldPtr, globalPackageCRC, localPackageCRC);
  if (!feResourceHandler) return;
  // An existing client for the same name is shared and gains a reference. Otherwise a new one is
  // made and registered, and the pointer that registration returns is the one kept. A client
  // already held is not replaced.
  if (!fontResource && fontCRC) {
    CFResourceClient* client =
        feResourceHandler->FindResourceClientEx(fontCRC, EFRESCLIENT_FONT, worldPtr, globalPackageCRC, localPackageCRC,
                                                (EFDeployLocation)fontDeployLocation, 1, 1);
    if (client) {
      client->AddRef();
    } else {
      client = new ("File", 0, 0x1001) CFResource(0, fontCRC, EFRESCLIENT_FONT);
      client = fRegisterResourceClientEx(client, worldPtr, globalPackageCRC, localPackageCRC,
                                         (EFDeployLocation)fontDeployLocation, 1);
    }
    fontResource = dynamic_cast<CFResource*>(client);
  }
  if (!stringTableResource && stringTableCRC) {
    CFResourceClient* client = feResourceHandler->FindResourceClientEx(
        stringTableCRC, EFRESCLIENT_STRINGTABLE, worldPtr, globalPackageCRC, localPackageCRC,
        (EFDeployLocation)stringTableDeployLocation, 1, 0);
    if (client) {
      client->AddRef();
    } else {
      client = new ("File", 0, 0x1001) CFStringTableResource(0, stringTableCRC);
      client = fRegisterResourceClientEx(client, worldPtr, globalPackageCRC, localPackageCRC,
                                         (EFDeployLocation)stringTableDeployLocation, 1);
    }
    stringTableResource = dynamic_cast<CFStringTableResource*>(client);
  }
}

void CFWorldNodeStringOverlay::UnregisterResourceClients() {
  if (fontResource) fontResource->Release();
  if (stringTableResource) stringTableResource->Release();
  fontResource = nullptr;
  stringTableResource = nullptr;
  // The entry lies inside the table's data, so it may not outlive the reference on the table.
  stringTableEntry = nullptr;
  CFWorldNode::UnregisterResourceClients();
}

// Sizes the buffer ahead of the first Render once the table's data is in. The characters are not
// copied here; that is left to FetchString.
void CFWorldNodeStringOverlay::GlobalPackageLoaded() {
  if (!stringID || !stringTableResource || !stringTableResource->stringTablePtr) return;
  stringTableEntry = stringTableResource->FindStringTableEntryByCRC(stringID, stringTableOffset);
  if (!stringTableEntry) return;
  // maxStringLength is a short, hence the cut at 32767.
  const int len = stringTableEntry->length > 32767 ? 32767 : (int)stringTableEntry->length;
  if (maxStringLength == 0) maxStringLength = (short)len;
  if (len > maxStringLength) {
    // Too small: nothing reads the old buffer; the next Render allocates and fetches.
    maxStringLength = (short)len;
    FreeGlyphData();
    stringFlags.dirtyGlyphs = 1;
    stringFlags.dirtyString = 1;
  } else if (!glyphs) {
    AllocateGlyphData();
  }
}

// Copies the caller's text into the overlay's own buffer, so the source need not live on. A null
// string empties the text but keeps the buffer. With the table entry dropped, Command finds
// nothing, so command characters in such text are skipped.
void CFWorldNodeStringOverlay::SetString(unsigned short* string) {
  if (string) {
    int len = bkStringLength16(string);
    if (len > 32767) len = 32767;
    // Text that fits keeps the present buffer: a capacity of 10 serves a string of 5, while one of
    // 12 frees it and sets up a capacity of 12.
    if (len > maxStringLength) {
      FreeGlyphData();
      maxStringLength = 0;
    }
    if (!glyphs && len) {
      if (maxStringLength == 0) maxStringLength = (short)len;
      AllocateGlyphData();
    }
    if (strPtr) {
      memcpy(strPtr, string, len * sizeof(unsigned short));
      strPtr[len] = 0;
    }
  } else if (strPtr) {
    strPtr[0] = 0;
  }
  stringID = 0;
  stringTableEntry = nullptr;
  // Clearing this keeps Render from fetching a table string over the text just set.
  stringFlags.dirtyString = 0;
  stringFlags.dirtyGlyphs = 1;
}

// Only records the key; Render fetches the text later. A key of 0 empties the overlay and detaches
// it from the table.
void CFWorldNodeStringOverlay::SetString(unsigned int stringCRC, int offset) {
  if (!stringCRC) {
    if (strPtr) strPtr[0] = 0;
    stringID = 0;
    stringTableEntry = nullptr;
    stringFlags.dirtyString = 0;
    stringFlags.dirtyGlyphs = 1;
    return;
  }
  // Asking again for the string already shown costs no new layout. The offset is compared as
  // stored, cut to 16 bits.
  if (stringCRC == stringID && (unsigned short)offset == stringTableOffset) return;
  stringID = stringCRC;
  stringTableOffset = (unsigned short)offset;
  stringFlags.dirtyGlyphs = 1;
  stringFlags.dirtyString = 1;
}

// Changes the table as well as the key. The overlay holds one reference on its table, so the old
// one is released and the new one gains one; a null table is accepted.
void CFWorldNodeStringOverlay::SetString(CFStringTableResource* stringTable, unsigned int stringCRC, int offset) {
  if (stringTable != stringTableResource) {
    if (stringTableResource) stringTableResource->Release();
    stringTableResource = stringTable;
    if (stringTable) stringTable->AddRef();
    stringTableEntry = nullptr;
    stringFlags.dirtyGlyphs = 1;
    stringFlags.dirtyString = 1;
    stringID = 0;  // the new table's entry is fetched even for the same key
  }
  SetString(stringCRC, offset);
}

// Prints one number into the text buffer and detaches the overlay from its table string. The
// format must take exactly one argument, a double if isFloat is set and an int if not.
void CFWorldNodeStringOverlay::SetFormatted(const char* format, double value, int isFloat) {
  if (!glyphs) {
    // An overlay with no capacity of its own gets 12 characters.
    if (maxStringLength == 0) maxStringLength = 12;
    AllocateGlyphData();
  }
  stringID = 0;
  stringTableEntry = nullptr;
  stringFlags.dirtyString = 0;
  stringFlags.dirtyGlyphs = 1;
  if (!strPtr) return;
  // Printed through an 8-bit buffer first so that a long number is cut to the capacity.
  char text[64];
  if (isFloat)
    snprintf(text, sizeof text, format, value);
  else
    snprintf(text, sizeof text, format, (int)value);
  int len = (int)strlen(text);
  // The buffer is not grown for a long number. At a capacity of 12, "1234567.500000" is shown as
  // "1234567.5000".
  if (len > maxStringLength) len = maxStringLength;
  // Going through unsigned char keeps a byte above 127 from being sign-extended into a different
  // 16-bit character.
  for (int i = 0; i < len; ++i) strPtr[i] = (unsigned char)text[i];
  strPtr[len] = 0;
}

void CFWorldNodeStringOverlay::SetIntAsString(int intValue) { SetFormatted("%d", intValue, 0); }

void CFWorldNodeStringOverlay::SetFloatAsString(float floatValue, int dp) {
  if (dp < 0) dp = 0;
  // At 20 places the longest float takes a sign, 39 digits, a point and 20 decimals, 61 characters
  // in all, which fits the 64-byte buffer in SetFormatted.
  if (dp > 20) dp = 20;
  char format[16];
  // Builds the format first: a dp of 3 gives "%.3f".
  snprintf(format, sizeof format, "%%.%df", dp);
  SetFormatted(format, floatValue, 1);
}

// Copies settings and text but not the resource references: the copy keeps the two CRCs and gets
// its own clients when it is registered.
void CFWorldNodeStringOverlay::fReplicateNodeData(CFWorldNode* destPtr) {
  CFWorldNodeOverlay::fReplicateNodeData(destPtr);
  CFWorldNodeStringOverlay* d = dynamic_cast<CFWorldNodeStringOverlay*>(destPtr);
  if (!d) return;
  d->fontCRC = fontCRC;
  d->fontDeployLocation = fontDeployLocation;
  d->stringTableCRC = stringTableCRC;
  d->stringTableDeployLocation = stringTableDeployLocation;
  d->stringCallback = stringCallback;
  d->stringCallbackContext = stringCallbackContext;
  d->blendMode = blendMode;
  d->horzFormat = horzFormat;
  d->vertFormat = vertFormat;
  d->stringFlags = stringFlags;
  d->lineSpacing = lineSpacing;
  d->characterSpacing = characterSpacing;
  d->baseX = baseX;
  d->baseY = baseY;
  d->shadowOffset = shadowOffset;
  d->shadowColour = shadowColour;
  d->textScaleX = textScaleX;
  d->textScaleY = textScaleY;
  if (d->fontResource) d->fontResource->Release();
  if (d->stringTableResource) d->stringTableResource->Release();
  d->fontResource = nullptr;
  d->stringTableResource = nullptr;
  d->stringTableValid.Refresh();
  d->fontValid.Refresh();
  // The old block was sized for the copy's former capacity, so it goes before the new capacity is
  // stored.
  d->FreeGlyphData();
  d->maxStringLength = maxStringLength;
  if (maxStringLength) d->AllocateGlyphData();
  if (stringID) {
    // The characters are copied into the copy's own buffer, and SetString leaves its stringID at
    // 0, so it then holds direct text.
    if (stringTableResource) d->SetString(stringTableResource->FindStringByCRC(stringID, stringTableOffset));
  } else if (strPtr) {
    d->SetString(strPtr);
  }
  d->stringFlags.dirtyGlyphs = 1;
}

void CFWorldNodeStringOverlay::InitialiseFromStructure(void* params) {
  if (!params) return;
  _TStringOverlayParams* p = (_TStringOverlayParams*)params;
  if (p->fontResource) {
    if (fontResource) fontResource->Release();
    // A client that allows sharing is used as it is, with one more reference; any other is
    // replicated. Either way the overlay owns one reference and the caller keeps its own. A null
    // in the structure leaves the present client in place.
    if (p->fontResource->clientFlags.allowSharing) {
      p->fontResource->AddRef();
      fontResource = p->fontResource;
    } else {
      fontResource = dynamic_cast<CFResource*>(p->fontResource->ReplicateResourceClient(nullptr, nullptr));
    }
  }
  if (p->stringTableResource) {
    if (stringTableResource) stringTableResource->Release();
    if (p->stringTableResource->clientFlags.allowSharing) {
      p->stringTableResource->AddRef();
      stringTableResource = p->stringTableResource;
    } else {
      stringTableResource =
          dynamic_cast<CFStringTableResource*>(p->stringTableResource->ReplicateResourceClient(nullptr, nullptr));
    }
  }
  stringFlags.dirtyGlyphs = 1;
}

const _TBStringCommand* CFWorldNodeStringOverlay::Command(unsigned short c) const {
  // An entry's commands are a run inside the table's array: an entry without any, or an index past
  // the array, has no command there.
  if (!stringTableEntry || !stringTableResource || !stringTableResource->stringTablePtr) return nullptr;
  const _TBStringTable* table = stringTableResource->stringTablePtr;
  const _TBStringCommand* first = stringTableEntry->commands;
  const _TBStringCommand* all = table->commands;
  if (!first || !all) return nullptr;
  // If the entry's run starts at index 5 of the table's array, 0xE002 leads to index 7, which
  // needs at least 8 commands in the table. The check is against the whole array, not against the
  // length of this entry's run.
  const long index = (long)(first - all) + (long)(c - 0xE000);
  if (first < all || index >= (long)table->noofCommands) return nullptr;
  const _TBStringCommand* cmd = all + index;
  // An unknown type is treated as no command, so callers may rely on the type being one of the
  // listed values.
  if (cmd->commandType < EBSTRINGCOMMAND_CUSTOMGLYPH || cmd->commandType > EBSTRINGCOMMAND_NEWLINE) return nullptr;
  return cmd;
}

// Looks the entry up afresh, since a reloaded table may have moved it, and copies its text into
// the buffer, growing that when needed. It returns 0 if the table, the entry or the memory is
// missing; dirtyString then stays set, so the next Render tries again.
int CFWorldNodeStringOverlay::FetchString() {
  if (!stringTableResource || !stringTableResource->stringTablePtr) return 0;
  stringTableEntry = stringTableResource->FindStringTableEntryByCRC(stringID, stringTableOffset);
  if (!stringTableEntry || !stringTableEntry->string) return 0;
  int len = stringTableEntry->length > 32767 ? 32767 : (int)stringTableEntry->length;
  if (len < 0) len = 0;
  if (len > maxStringLength) {
    maxStringLength = (short)len;
    FreeGlyphData();
  }
  if (!glyphs) {
    if (maxStringLength == 0) return 0;
    AllocateGlyphData();
  }
  if (!strPtr) return 0;
  const unsigned short* src = stringTableEntry->string;
  int n = 0;
  // Stops at the stated length or at the first zero, whichever comes first, so the terminator
  // below always has room.
  while (n < len && src[n]) {
    strPtr[n] = src[n];
    ++n;
  }
  strPtr[n] = 0;
  stringFlags.dirtyString = 0;
  stringFlags.dirtyGlyphs = 1;
  return 1;
}

static bool InTable(const unsigned short* table, int n, unsigned short c) {
  for (int i = 0; i < n; ++i)
    if (table[i] == c) return true;
  return false;
}

// Keeps just the script bits, so two neighbours can be compared for a change of script. Other
// characters give 0 and cause no such break.
static unsigned char KanaClass(unsigned char flags) {
  return flags & (FGLYPH_HIRAGANA | FGLYPH_KATAKANA | FGLYPH_IDEOGRAPH);
}

// Needs a loaded font and a text buffer, which Render checks first. Pass 1 fills one record per
// visible character along a single endless line; pass 2, for wrapped text, cuts that into lines
// and moves the records. Characters outside the capacity are left out.
void CFWorldNodeStringOverlay::Layout() {
  const _TBFontUnicode* font = (const _TBFontUnicode*)fontResource->fontPtr;
  _TBTexture* fontTexture = font->texture;
  const float texW = fontTexture && fontTexture->xDim > 0 ? (float)fontTexture->xDim : 1.0f;
  const float texH = fontTexture && fontTexture->yDim > 0 ? (float)fontTexture->yDim : 1.0f;
  const float w = size[0], h = size[1];
  // The box is placed around its pivot with y pointing up, so baseY is the top edge. A box of 200
  // by 50 with both pivots at 0.5 starts at -100 and 25.
  baseX = -w * pivot[0];
  baseY = pivot[1] * h;
  // Bounded both by this overlay's own records and by the shared corner array that Render fills by
  // the same index.
  const int capacity = maxStringLength < FSTRINGOVERLAY_MAXGLYPHS ? maxStringLength : FSTRINGOVERLAY_MAXGLYPHS;
  const bool wrap = stringFlags.wrapText;

  // Pass 1: the glyph records and the word widths.
  float cursor = 0.0f, tallest = 0.0f;
  int n = 0, quotes = 0, wordStart = -1;
  bool afterBreak = false;  // after a space or a NEWLINE command
  for (int i = 0; strPtr[i] && n < capacity; ++i) {
    const unsigned short c = strPtr[i];
    _TFPrintGlyphInfo& g = glyphs[n];
    if (IsCommandChar(c)) {
      const _TBStringCommand* cmd = Command(c);
      // Such a character takes up no record, so n counts records and not characters. Pass 2 and
      // Render skip by the same rule; a difference would shift all later glyphs.
      if (!cmd) continue;
      if (cmd->commandType == EBSTRINGCOMMAND_NEWLINE) {
        afterBreak = true;
        continue;
      }
      if (cmd->commandType != EBSTRINGCOMMAND_CUSTOMGLYPH) continue;
      _TBTexture* t = cmd->glyphParms.glyphTexture;
      g = _TFPrintGlyphInfo{};
      g.height = font->lineHeight * textScaleY;
      // The picture is scaled to the line height and keeps its proportions: 64 by 32 texels at a
      // height of 20 come out 40 wide. Without a texture the space is square.
      g.width = t && t->yDim > 0 ? (float)t->xDim * g.height / (float)t->yDim : g.height;
      g.texture = t;
      g.flags = FGLYPH_CUSTOM;
      g.u[1] = g.v[1] = 1.0f;
    } else {
      const _TBFontUnicodeGlyphInfo* fg = bFindGlyphW(font, c);
      // A character the font lacks is shown as glyph 0x001B. If that is missing too, the record
      // stays one unscaled unit wide with empty texture coordinates.
      if (!fg) fg = bFindGlyphW(font, 0x001B);
      g = _TFPrintGlyphInfo{};
      g.width = (fg ? (float)fg->width : 1.0f) * textScaleX;
      g.height = font->lineHeight * textScaleY;
      g.texture = fontTexture;
      if (fg) {
        // Both edges are moved by half a texel: a glyph at x = 10 and 8 wide in a 256-wide texture
        // runs from 10.5/256 to 18.5/256.
        g.u[0] = fg->xPos / texW + 0.5f / texW;
        g.u[1] = (fg->xPos + fg->width) / texW + 0.5f / texW;
        g.v[0] = fg->yPos / texH + 0.5f / texH;
        g.v[1] = (fg->yPos + fg->height) / texH + 0.5f / texH;
      }
      if (c == 0x0020) g.flags |= FGLYPH_SPACE;
      if (wrap) {
        if (InTable(g_usPrefixes, 2, c)) g.flags |= FGLYPH_PREFIX;
        if (c == 0x0022) {
          // Quotes are counted through the text: the first opens, the second closes and may end a
          // line, the third opens again.
          if (quotes++ & 1) g.flags |= FGLYPH_TERMINATOR;
        } else if (InTable(g_usTerminators, 20, c)) {
          g.flags |= FGLYPH_TERMINATOR;
        }
        if (c >= 0x3041 && c <= 0x9FA5) g.flags |= FGLYPH_CJK;
        if (c >= 0x3041 && c <= 0x3094) g.flags |= FGLYPH_HIRAGANA;
        if (c >= 0x30A1 && c <= 0x30FA) g.flags |= FGLYPH_KATAKANA;
        if (c >= 0x4E00 && c <= 0x9FA5) g.flags |= FGLYPH_IDEOGRAPH;
      }
    }
    // For now this is the place on one unbroken line; pass 2 subtracts where the line starts.
    g.xPos = cursor;
    g.yPos = 0.0f;
    g.line = 0;
    g.wordWidth = 0.0f;
    // A word's width is gathered on its first record, so pass 2 can tell there whether the whole
    // word still fits. The other records keep a wordWidth of 0, and a space counts towards the
    // word before it.
    bool starts = false;
    if (n > 0) {
      const _TFPrintGlyphInfo& p = glyphs[n - 1];
      if (g.flags & FGLYPH_CUSTOM) {
        starts = (p.flags & FGLYPH_SPACE) != 0;
      } else {
        starts = afterBreak || (p.flags & FGLYPH_SPACE);
        if (wrap) {
          // Besides spaces, a word starts at a prefix character, after a run of terminators, or
          // where the Japanese script changes. Terminators in a row stay together, so "?!" is not
          // split in the middle.
          starts = starts || (g.flags & FGLYPH_PREFIX) ||
                   ((p.flags & FGLYPH_TERMINATOR) && !(g.flags & FGLYPH_TERMINATOR)) ||
                   (KanaClass(p.flags) && KanaClass(g.flags) && KanaClass(p.flags) != KanaClass(g.flags));
        }
      }
    } else {
      starts = (g.flags & FGLYPH_PREFIX) != 0;
    }
    if (starts) {
      g.wordWidth = g.width;
      wordStart = n;
    } else if (wordStart >= 0) {
      glyphs[wordStart].wordWidth += g.width;
    } else if (n == 0) {
      wordStart = 0;  // the first record collects the widths of the rest of its word
      if (g.flags & FGLYPH_CUSTOM) g.wordWidth = g.width;
    }
    afterBreak = false;
    cursor += g.width + characterSpacing;
    if (g.height > tallest) tallest = g.height;
    ++n;
  }

  if (!wrap) {
    totalWidth = cursor;
    totalHeight = tallest;
    noofLaidOut = n;
    // A text 80 wide in a box of 200 is moved right by 60 when centred and by 120 when set to the
    // right.
    if (horzFormat == EFSTRINGFORMATHORZ_CENTRE) baseX += w / 2.0f - totalWidth / 2.0f;
    if (horzFormat == EFSTRINGFORMATHORZ_RIGHT) baseX += w - totalWidth;
  } else {
    // Pass 2: the lines.
    float lineWidths[FSTRINGOVERLAY_MAXLINES] = {};
    int line = 0;
    // lineX is the shift from the endless line to the current one: it turns into minus the x of
    // the record that opens the line, so that record lands at 0.
    float lineX = 0.0f, lineY = 0.0f, lineHeight = n ? glyphs[0].height : 0.0f;
    totalWidth = totalHeight = 0.0f;
    bool pending = false;
    int r = 0;
    // Runs on at r == n so that a NEWLINE command after the last glyph still counts; the check
    // further down stops at any other character.
    for (int i = 0; strPtr[i] && r <= n; ++i) {
      const unsigned short c = strPtr[i];
      bool isNewlineCmd = false;
      if (IsCommandChar(c)) {
        const _TBStringCommand* cmd = Command(c);
        if (!cmd) continue;
        if (cmd->commandType == EBSTRINGCOMMAND_NEWLINE) {
          pending = true;
          isNewlineCmd = true;
        } else if (cmd->commandType != EBSTRINGCOMMAND_CUSTOMGLYPH) {
          continue;
        }
      }
      if (!isNewlineCmd && r >= n) break;
      _TFPrintGlyphInfo* g = isNewlineCmd ? nullptr : &glyphs[r];
      // A NEWLINE command has no record of its own, so the new line is measured from the next
      // record, or from the end of the text if there is none.
      const float gx = g ? g->xPos : (r < n ? glyphs[r].xPos : cursor);
      bool brk = pending || c == 0x000A;
      if (c == 0x000A) bkPrintf("    > 0x0a-forced newline From %d\n", i);
      // Breaks if the glyph itself would pass the right edge, or if it opens a word that would. At
      // width 200 a word of 30 starting at 180 moves to the next line. A word wider than the box
      // is then cut between glyphs by the first test.
      if (g && (g->xPos + g->width + lineX > w || (g->wordWidth > 0.0f && g->xPos + g->wordWidth + lineX > w)))
        brk = true;
      if (brk && line + 1 < FSTRINGOVERLAY_MAXLINES && (r > 0 || isNewlineCmd)) {
        if (r > 0) {
          lineY += lineHeight + lineSpacing;
          // A space at the end of the line is taken off its width, since it would push centred and
          // right-aligned text to the left.
          if (glyphs[r - 1].flags & FGLYPH_SPACE) lineWidths[line] -= glyphs[r - 1].width + characterSpacing;
        }
        totalHeight += lineHeight + lineSpacing;
        // The next line's height grows from the glyphs it actually holds.
        lineHeight = 0.0f;
        lineX = -gx;
        ++line;
      } else if (brk && line + 1 >= FSTRINGOVERLAY_MAXLINES && g && r > 0) {
        break;  // the line table is full: the rest of the text is cut
      }
      if (isNewlineCmd) {
        pending = false;
        continue;
      }
      pending = false;
      lineWidths[line] += g->width + characterSpacing;
      g->line = (signed char)line;
      if (g->height > lineHeight) lineHeight = g->height;
      g->xPos += lineX;
      g->yPos += lineY;
      ++r;
    }
    // Records past a cut are dropped from the count, so Render does not draw glyphs that were
    // never placed on a line.
    n = r;
    totalHeight += lineHeight;
    for (int l = 0; l <= line; ++l) {
      if (lineWidths[l] > totalWidth) totalWidth = lineWidths[l];
      // The offsets are stored per line and added by Render, because a line's width is known only
      // once all its glyphs are placed.
      lineOffsets[l] = horzFormat == EFSTRINGFORMATHORZ_CENTRE  ? (w - lineWidths[l]) / 2.0f
                       : horzFormat == EFSTRINGFORMATHORZ_RIGHT ? w - lineWidths[l]
                                                                 : 0.0f;
    }
    noofLaidOut = n;
  }
  // With y pointing up, a negative change moves the text down: for a height of 20 in a box of 50,
  // centring adds -15 and setting it to the bottom adds -30.
  if (vertFormat == EFSTRINGFORMATVERT_CENTRE) baseY += totalHeight / 2.0f - h / 2.0f;
  if (vertFormat == EFSTRINGFORMATVERT_BOTTOM) baseY += totalHeight - h;
  dirtySize = 0;
  stringFlags.dirtyGlyphs = 0;
  // Tells Render that the line offsets have yet to be added to these records.
  stringFlags.doTextWrap = stringFlags.wrapText;
}

static void PutVert(_TBPrimVertex* v, float x, float y, const TFColour& c, float u, float tv) {
  // Fields not set below are left at 0 and not at whatever the locked buffer held.
  memset(v, 0, sizeof *v);
  v->x = x;
  v->y = y;
  v->z = 0.0f;
  v->rgba[0] = c.r;
  v->rgba[1] = c.g;
  v->rgba[2] = c.b;
  v->rgba[3] = c.a;
  v->u = u;
  v->v = tv;
}

/// Writes a quad top-left, top-right, bottom-right, bottom-left.
static void PutQuad(_TBPrimVertex* v, const _TFGlyphPosColour& p, float dx, float dy, const TFColour& c,
                    const _TFPrintGlyphInfo& g) {
  PutVert(v + 0, p.xPos[0] + dx, p.yPos[0] + dy, c, g.u[0], g.v[0]);
  PutVert(v + 1, p.xPos[1] + dx, p.yPos[1] + dy, c, g.u[1], g.v[0]);
  // Corners are stored as two rows, 2 being bottom left and 3 bottom right. Going round the quad
  // therefore takes 3 before 2; in stored order the sides would cross.
  PutVert(v + 2, p.xPos[3] + dx, p.yPos[3] + dy, c, g.u[1], g.v[1]);
  PutVert(v + 3, p.xPos[2] + dx, p.yPos[2] + dy, c, g.u[0], g.v[1]);
}

// Brings the text up to date, lays it out if needed, places the glyphs and then draws them. The
// order matters: table and font changes are noticed first, the callback sees the fetched text, and
// Layout runs after the callback may have altered it.
void CFWorldNodeStringOverlay::Render() {
  if (!strPtr && !(stringFlags.dirtyString && stringID)) return;
  // The layout reads the 16-bit glyph table: a font with the 8-bit one draws nothing.
  if (!fontResource || !fontResource->fontPtr || fontResource->fontPtr->fontType == EBFONTTYPE_ASCII) return;
  // A changed handle means the table's data is a different one, so the text is fetched again. A
  // changed font, below, needs only a new layout.
  if (stringID && stringTableResource && stringTableResource->valid.handle != stringTableValid.handle) {
    stringTableValid = stringTableResource->valid;
    stringFlags.dirtyGlyphs = stringFlags.dirtyString = 1;
  }
  if (fontResource->valid.handle != fontValid.handle) {
    fontValid = fontResource->valid;
    stringFlags.dirtyGlyphs = 1;
  }
  if (stringFlags.dirtyString && stringID) {
    if (!FetchString()) return;
  }
  if (!strPtr) return;
  if (stringCallback) {
    stringCallback(this, stringCallbackContext, stringTableEntry, strPtr);
    // The callback may write into the buffer, so the last unit is made a terminator again; it must
    // not write past maxStringLength units. The text then counts as changed, which means a layout
    // on every frame.
    strPtr[maxStringLength] = 0;
    stringFlags.dirtyGlyphs = 1;
  }
  // With the table's data gone the entry would point at nothing valid, and Command goes through
  // it.
  if (stringTableResource && !stringTableResource->stringTablePtr) stringTableEntry = nullptr;
  if (!strPtr[0]) return;

  CFMode_World* world = sector ? sector->world : nullptr;
  bdSetProjectionMode(overlaySet && overlaySet->overlaySetMode == EFOVERLAYSETMODE_2D ? 0 : 1, 0);
  bdSetObjectMatrix(objectMatrix);
  if (renderStates) {
    if (!nodeFlags.dontSetRenderStates) frSetRenderStateBlock(renderStates);
  } else if (!nodeFlags.dontSetRenderStates) {
    bdSetRenderState(4, 0, 0);
    bdSetRenderState(3, 0, 0);
    bdSetRenderState(12, 1, 0);
    bdSetRenderState(5, 0, 0);
    bdSetRenderState(6, blendMode == 4 ? 0 : 1, 0);
    bdSetRenderState(10, (unsigned int)blendMode, 0);
  }
  // A change of the box size also moves the line breaks and the alignment.
  if (stringFlags.dirtyGlyphs || dirtySize) Layout();

  // Positions and effects.
  const _TBStringCommand* stack[FSTRINGOVERLAY_MAXEFFECTS];
  // The open effects form a stack. overflow counts those that found it full, so that their END
  // commands are matched to them and do not close an effect that is in force.
  int depth = 0, overflow = 0, count = 0;
  const float T = CFSystem::timeRunning60ths;
  for (int i = 0; strPtr[i] && count < noofLaidOut; ++i) {
    const unsigned short c = strPtr[i];
    if (IsCommandChar(c)) {
      const _TBStringCommand* cmd = Command(c);
      if (!cmd) continue;
      switch (cmd->commandType) {
        case EBSTRINGCOMMAND_WAVE:
        case EBSTRINGCOMMAND_ITALIC:
        case EBSTRINGCOMMAND_COLOUR:
          // Nesting past the stack is cut: such an effect is ignored, and so is its end.
          if (depth < FSTRINGOVERLAY_MAXEFFECTS)
            stack[depth++] = cmd;
          else
            ++overflow;
          continue;
        case EBSTRINGCOMMAND_END:
          if (overflow)
            --overflow;
          else if (depth)
            --depth;
          continue;
        case EBSTRINGCOMMAND_CUSTOMGLYPH:
          break;
        default:
          continue;
      }
    }
    // count follows the records while i follows the characters; skipped commands advance i alone.
    _TFPrintGlyphInfo& g = glyphs[count];
    // This changes the stored record, so it may happen once per layout. The flag is cleared once
    // the glyphs are drawn; otherwise a centred line would drift further on each frame.
    if (stringFlags.doTextWrap && g.line >= 0 && g.line < FSTRINGOVERLAY_MAXLINES) g.xPos += lineOffsets[(int)g.line];
    _TFGlyphPosColour& p = glyphPositions[count];
    p.xPos[0] = p.xPos[2] = baseX + g.xPos;
    p.xPos[1] = p.xPos[3] = baseX + g.xPos + g.width;
    p.yPos[0] = p.yPos[1] = baseY - g.yPos;
    p.yPos[2] = p.yPos[3] = baseY - g.yPos - g.height;
    p.colour = {colour.r, colour.g, colour.b, colour.a};
    // The effects are applied from the outermost to the innermost, each on the result of the one
    // before, so nested colours multiply.
    for (int e = 0; e < depth; ++e) {
      const _TBStringCommand* fx = stack[e];
      if (fx->commandType == EBSTRINGCOMMAND_ITALIC) {
        // Slants the glyph by moving its lower corners sideways; a tilt of 20 moves them by 2
        // units.
        p.xPos[2] += fx->italicParms.tilt * 0.1f;
        p.xPos[3] += fx->italicParms.tilt * 0.1f;
      } else if (fx->commandType == EBSTRINGCOMMAND_WAVE) {
        // A period of 0 would divide by zero and is read as 1.
        const float period = fx->waveParms.period ? (float)fx->waveParms.period : 1.0f;
        const float amp = fx->waveParms.amplitude * 0.1f;
        const float d0 = amp * sinf(bmVanillaAngularLimit(T / period + fx->waveParms.offset * (float)i));
        // The right edge takes the phase of the next character. Where two characters follow each
        // other directly, the edge they share moves as one and the text bends without gaps.
        const float d1 = amp * sinf(bmVanillaAngularLimit(T / period + fx->waveParms.offset * (float)(i + 1)));
        if (fx->waveParms.axes & 1) p.xPos[0] += d0, p.xPos[2] += d0, p.xPos[1] += d1, p.xPos[3] += d1;
        if (fx->waveParms.axes & 2) p.yPos[0] += d0, p.yPos[2] += d0, p.yPos[1] += d1, p.yPos[3] += d1;
      } else {
        // 128 leaves a component as it is and 64 halves it: 200 * 64 / 128 gives 100.
        p.colour.r = (unsigned char)(p.colour.r * fx->colourParms.r / 128);
        p.colour.g = (unsigned char)(p.colour.g * fx->colourParms.g / 128);
        p.colour.b = (unsigned char)(p.colour.b * fx->colourParms.b / 128);
        p.colour.a = (unsigned char)(p.colour.a * fx->colourParms.a / 128);
      }
    }
    ++count;
  }
  // The callback may still change the corners and colours, since the vertices are written from
  // this array afterwards.
  if (postProcessGlyphsCallback) postProcessGlyphsCallback(this, glyphCallbackContext, glyphPositions, count);

  // Drawing: one batch per run of glyphs with the same texture.
  if (!world) return;
  // Starts from the texture the overlays bound last, a value they all share.
  _TBTexture* current = CFWorldNodeOverlaySet::lastTexture;
  bool changed = false;
  _TBPrimVertex* verts = nullptr;
  int available = 0, used = 0;
  char description[] = "3D Verts";
  for (int k = 0; k < count; ++k) {
    const _TFPrintGlyphInfo& g = glyphs[k];
    const _TFGlyphPosColour& p = glyphPositions[k];
    if (g.texture != current) {
      // The vertices gathered so far belong to the previous texture and must be drawn before the
      // switch.
      if (verts) {
        bdSetTexture(0, current);
        world->UnlockAndDrawTextVertexBuffer(used, BDPRIMTYPE_QUADLIST_RING, description);
        verts = nullptr;
        used = 0;
      }
      current = g.texture;
      changed = true;
    }
    // Fully transparent glyphs use no vertices, so text faded out completely does not even lock
    // the buffer.
    if (p.colour.a == 0) continue;
    if (!verts) {
      verts = (_TBPrimVertex*)world->LockTextVertexBuffer(&available, 8);
      if (!verts) break;
    }
    // Room for 8 vertices is required, a shadow quad and a glyph quad, even without a shadow. With
    // 20 available and 16 used the remaining glyphs are cut.
    if (available - used <= 7) break;
    if (stringFlags.hasShadow) {
      // The shadow keeps its own colour but fades with the glyph. It is written first so that the
      // glyph covers it, and a positive offset puts it to the lower right.
      const TFColour sc = {shadowColour.r, shadowColour.g, shadowColour.b, p.colour.a};
      PutQuad(verts + used, p, shadowOffset, -shadowOffset, sc, g);
      used += 4;
    }
    // A custom glyph ignores the text colour and takes only its alpha.
    const TFColour gc = (g.flags & FGLYPH_CUSTOM) ? TFColour{127, 127, 127, p.colour.a} : p.colour;
    PutQuad(verts + used, p, 0.0f, 0.0f, gc, g);
    used += 4;
  }
  stringFlags.doTextWrap = 0;
  if (verts) {
    if (used) {
      bdSetTexture(0, current);
      if (changed) CFWorldNodeOverlaySet::lastTexture = current;
      if (postProcessVertsCallback) postProcessVertsCallback(this, vertCallbackContext, verts, used);
    }
    // A locked buffer has to be unlocked even if nothing was written, so this runs with used at 0
    // too.
    world->UnlockAndDrawTextVertexBuffer(used, BDPRIMTYPE_QUADLIST_RING, description);
  }
}

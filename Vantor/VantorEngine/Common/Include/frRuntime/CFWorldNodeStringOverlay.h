// A text overlay: a line or block of text in an overlay set, either a string-table entry (following
// the language and reloads of its table) or a literal text set at run time (numbers included). The
// text is laid out with a bitmap font into glyph rectangles (word wrap, forced breaks, the Japanese
// line-break conventions), aligned in the rectangle, given the table entry's inline commands (picture
// glyphs, wave, italic, colour) and drawn as one quad per glyph (and a shadow quad) through the
// world's text vertex buffer.
#pragma once
#include "bDisplay/primitive.h"
#include "bKernel/stringTable.h"
#include "frRuntime/CFWorldNodeOverlay.h"
#include "feCore/TFValidationHandle.h"
#include "feCore/fColour.h"

struct _TBTexture;
class CFResource;
class CFStringTableResource;

enum EFStringFormatHorz { EFSTRINGFORMATHORZ_LEFT = 0, EFSTRINGFORMATHORZ_CENTRE = 1, EFSTRINGFORMATHORZ_RIGHT = 2 };
enum EFStringFormatVert { EFSTRINGFORMATVERT_TOP = 0, EFSTRINGFORMATVERT_CENTRE = 1, EFSTRINGFORMATVERT_BOTTOM = 2 };

// Glyph flag bits.
#define FGLYPH_SPACE 0x01
#define FGLYPH_CUSTOM 0x02
#define FGLYPH_PREFIX 0x04
#define FGLYPH_TERMINATOR 0x08
#define FGLYPH_CJK 0x10
#define FGLYPH_KATAKANA 0x20
#define FGLYPH_HIRAGANA 0x40
#define FGLYPH_IDEOGRAPH 0x80

/// One laid-out glyph: top-left relative to the text origin (y down), size, texture rectangle.
struct _TFPrintGlyphInfo {
  float xPos, yPos;
  float width, height;
  float u[2];  // left, right
  float v[2];  // top, bottom
  _TBTexture* texture;
  unsigned char flags;
  signed char line;
  float wordWidth;
};

/// The four corners of a glyph quad in overlay space (top-left, top-right, bottom-left, bottom-right;
/// y up) and its colour.
struct _TFGlyphPosColour {
  float xPos[4];
  float yPos[4];
  TFColour colour;
};

struct TFStringOverlayFlags {
  unsigned char preallocate : 1;
  unsigned char wrapText : 1;
  unsigned char doTextWrap : 1;
  unsigned char dirtyGlyphs : 1;
  unsigned char dirtyString : 1;
  unsigned char hasShadow : 1;
};

/// What InitialiseFromStructure takes.
struct _TStringOverlayParams {
  CFResource* fontResource;
  CFStringTableResource* stringTableResource;
};

/// The most glyphs drawn of one text, lines of one wrapped text and nested text effects.
#define FSTRINGOVERLAY_MAXGLYPHS 512
#define FSTRINGOVERLAY_MAXLINES 32
#define FSTRINGOVERLAY_MAXEFFECTS 4

class CFWorldNodeStringOverlay : public CFWorldNodeOverlay {
 public:
  typedef void (*TGlyphCallback)(CFWorldNodeStringOverlay*, void* context, _TFGlyphPosColour*, int count);
  typedef void (*TVertCallback)(CFWorldNodeStringOverlay*, void* context, _TBPrimVertex*, int count);
  typedef void (*TStringCallback)(CFWorldNodeStringOverlay*, void* context, _TBStringTableString*, unsigned short*);

  CFWorldNodeStringOverlay();
  ~CFWorldNodeStringOverlay() override;
  void ParseNode(CFMode_World* world) override;
  void GlobalPackageLoaded() override;
  void RegisterResourceClients(CFMode_World* worldPtr, unsigned int globalPackageCRC,
                               unsigned int localPackageCRC) override;
  void UnregisterResourceClients() override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void InitialiseFromStructure(void* params) override;
  void Render() override;
  /// One block for maxStringLength glyph records and maxStringLength + 1 text units (nothing for 0).
  virtual void AllocateGlyphData();

  void SetString(unsigned short* string);
  void SetString(unsigned int stringCRC, int offset);
  void SetString(CFStringTableResource* stringTable, unsigned int stringCRC, int offset);
  void SetIntAsString(int intValue);
  void SetFloatAsString(float floatValue, int dp);

  /// The positions of the text being drawn, shared by every text overlay.
  static _TFGlyphPosColour glyphPositions[FSTRINGOVERLAY_MAXGLYPHS];

  unsigned short* strPtr;
  _TFPrintGlyphInfo* glyphs;
  CFResource* fontResource;
  unsigned int fontCRC;
  CFStringTableResource* stringTableResource;
  _TBStringTableString* stringTableEntry;
  unsigned int stringTableCRC;
  TFColour shadowColour;
  unsigned int stringID;
  unsigned short stringTableOffset;
  unsigned char fontDeployLocation;
  unsigned char stringTableDeployLocation;
  TGlyphCallback postProcessGlyphsCallback;
  TVertCallback postProcessVertsCallback;
  void* glyphCallbackContext;
  void* vertCallbackContext;
  TStringCallback stringCallback;
  void* stringCallbackContext;
  EFStringFormatHorz horzFormat;
  EFStringFormatVert vertFormat;
  float lineSpacing;
  float characterSpacing;
  short maxStringLength;
  short blendMode;
  TFStringOverlayFlags stringFlags;
  float baseX, baseY;
  float shadowOffset;
  float textScaleX, textScaleY;
  float totalWidth, totalHeight;
  TFValidationHandle stringTableValid;
  TFValidationHandle fontValid;

 private:
  void FreeGlyphData();
  /// The entry's command for a command character, NULL when the entry has none there.
  const _TBStringCommand* Command(unsigned short c) const;
  /// The table entry's text into the buffer (reallocated when too small); 0 when nothing can be shown.
  int FetchString();
  void Layout();
  void SetFormatted(const char* format, double value, int isFloat);
  float lineOffsets[FSTRINGOVERLAY_MAXLINES];
  int noofLaidOut;  // glyph records the last layout kept (a text past the line table is cut)
};

/// Text bent around a rotating circle: its width spread over the entity class's angle of arc, its y
/// the radius.
class CFWorldNodeCircularStringOverlay : public CFWorldNodeStringOverlay {
 public:
  CFWorldNodeCircularStringOverlay();
  virtual void PostProcessGlyphs(_TFGlyphPosColour* glyphInfo, int noofGlyphs);
};

/// Text scrolling through its rectangle, fading within the entity class's fade distance of the edges.
class CFWorldNodeScrollingStringOverlay : public CFWorldNodeStringOverlay {
 public:
  CFWorldNodeScrollingStringOverlay();
  virtual void PostProcessGlyphs(_TFGlyphPosColour* glyphInfo, int noofGlyphs);
};

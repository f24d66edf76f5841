// The screen overlay: the base of every element drawn over the 3D view (HUD pieces, menus, counters,
// captions, pictures). An overlay is owned by an overlay set, which advances its tweens, rebuilds its
// matrix and colour when they are dirty, culls it and calls its Render. Overlay units form a virtual
// 640 x 480 screen centred on the display, +y up; the rectangle is size around the pivot point.
#pragma once
#include "feCore/fProperty.h"
#include "frRuntime/CFWorldNode.h"

class CFWorldNodeOverlaySet;

/// The tweenable properties of an overlay.
enum EFOverlayProperty {
  EFOVERLAYPROPERTY_POS_X = 0,
  EFOVERLAYPROPERTY_POS_Y = 1,
  EFOVERLAYPROPERTY_ROT_X = 2,
  EFOVERLAYPROPERTY_ROT_Y = 3,
  EFOVERLAYPROPERTY_ROT_Z = 4,
  EFOVERLAYPROPERTY_SCALE_X = 5,
  EFOVERLAYPROPERTY_SCALE_Y = 6,
  EFOVERLAYPROPERTY_R = 7,
  EFOVERLAYPROPERTY_G = 8,
  EFOVERLAYPROPERTY_B = 9,
  EFOVERLAYPROPERTY_A = 10,
  EFOVERLAYPROPERTY_TIME = 11,
  EFOVERLAYPROPERTY_NOOF = 12,
};

/// The masks of activeTasks that dirty the matrix (position, rotation, scale) and the colour.
#define FOVERLAY_MATRIXTASKS 0x7Fu
#define FOVERLAY_COLOURTASKS 0x780u

struct TFOverlayColour {
  unsigned char r, g, b, a;
};

class CFWorldNodeOverlay : public CFWorldNode {
 public:
  CFWorldNodeOverlay(EFWorldNodeType nodeType = EFWORLDNODETYPE_OVERLAY,
                     EFWorldNodeSubType nodeSubType = EFWORLDNODESUBTYPE_OVERLAY);
  ~CFWorldNodeOverlay() override;
  void ParseNode(CFMode_World* world) override;
  void fReplicateNodeData(CFWorldNode* destPtr) override;
  void ShowNode(int isVisible) override;
  /// Draws the overlay; the base draws nothing.
  virtual void Render() {}

  void RecalculateObjectMatrix();
  void RecalculateColour();
  /// Nonzero when the overlay's rectangle reaches the screen.
  int TestVisibility();
  /// Restricts drawing to the overlay's screen rectangle (nothing for a rectangle under a pixel or off
  /// screen).
  void SetClipArea();

  // Tweens; each returns the task of the last property started.
  int AlterColour(unsigned char srcR, unsigned char srcG, unsigned char srcB, unsigned char srcA, unsigned char destR,
                  unsigned char destG, unsigned char destB, unsigned char destA, float duration, float durationOffset,
                  char style, char loopStyle);
  int AlterAlpha(unsigned char srcA, unsigned char destA, float duration, float durationOffset, char style,
                 char loopStyle);
  int AlterToColour(unsigned char destR, unsigned char destG, unsigned char destB, unsigned char destA, float duration,
                    char style);
  int AlterToRGB(unsigned char destR, unsigned char destG, unsigned char destB, float duration, char style);
  int AlterToAlpha(unsigned char destA, float duration, char style);
  int AlterPosition(float srcX, float srcY, float destX, float destY, float duration, float durationOffset, char style,
                    char loopStyle, int relative);
  int AlterToPosition(float destX, float destY, float duration, char style, int relative);
  int AlterToPositionX(float destX, float duration, char style, int relative);
  int AlterToPositionY(float destY, float duration, char style, int relative);
  int AlterScale(float srcX, float srcY, float destX, float destY, float duration, float durationOffset, char style,
                 char loopStyle, int relative);
  int AlterToScale(float destX, float destY, float duration, char style, int relative);
  int AlterToOrientation(float destOrientation, float duration, char style, int relative);
  int AlterToTime(float destTime, float duration, char style, int relative);

  void SetSize(float x, float y) {
    size[0] = x;
    size[1] = y;
    dirtySize = 1;
  }
  void SetWidth(float width) {
    size[0] = width;
    dirtySize = 1;
  }
  /// The four corners of the rectangle (x, y, 0, 1) in overlay units, top-left first, clockwise.
  void GetCorners(float corners[4][4]) const;
  /// The properties from the transform: position, rotations 0, scale, colour 1.0 relative to the parent,
  /// time added to the parent's.
  void InitPropertiesFromTransform();

  float objectMatrix[4][4];
  float size[2];
  float pivot[2];
  _TFProperty properties[EFOVERLAYPROPERTY_NOOF];
  CFWorldNodeOverlay* prevOverlay;
  CFWorldNodeOverlay* nextOverlay;
  CFWorldNodeOverlay* parentOverlay;
  signed char renderPriority;
  char dirtyMatrix;
  char dirtyColour;
  char dirtySize;
  char dirtyMatrix2;
  char offScreen;
  char setClipArea;
  char addWhileReplicating;
  CFWorldNodeOverlaySet* overlaySet;
  TFOverlayColour colour;
  unsigned int activeTasks;
};

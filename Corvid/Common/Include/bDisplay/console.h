// The console window: a debugging overlay, a scrolling text window drawn over the frame with a font,
// showing the most recent of the 50 lines that the program printed. The debug log echoes into it when
// its stream asks for that, end-scene draws it, the kernel's shutdown switches it off. It exists only
// while enabled, and draws only once a caller gives it a font.
#pragma once
#include <stdarg.h>

#include "bDisplay/font.h"

#define BCONSOLE_LINES 50
#define BCONSOLE_LINE_CHARS 128  // 16-bit characters of a line slot, the terminator included
#define BCONSOLE_CBUF_SIZE 2048

class CBConsoleWindow {
 public:
  _TBFont* font;                              // NULL draws nothing
  unsigned short* lineBuffer[BCONSOLE_LINES];  // slices of one 12800-byte block; NULL when it failed
  int freeLineIndex;                          // the line being written
  int freeCharIndex;                          // the next character position in it
  int r, g, b, a;                             // 0..127
  int xp, yp, width, height;                  // orthographic 2D coordinates; yp is the top
  int show;
  float scaler;                               // text scale, 0 counts as 1
  int insidePrintf;

  CBConsoleWindow();
  ~CBConsoleWindow();
  /// Each value that is not -1 replaces its member.
  void SetRect(int xpIn, int ypIn, int widthIn, int heightIn);
  /// font and scaler always; each colour component that is not -1.
  void SetFont(_TBFont* fontIn, float scalerIn, int rIn, int gIn, int bIn, int aIn);
  /// Empties every line and cbuf.
  void Clear();
  /// Appends the text in cbuf: a line feed or backslash-n ends a line, at most 127 characters a line.
  void Print();
  /// Draws the complete lines that fit the window's height, oldest at the top.
  void Render();
};

extern CBConsoleWindow* consoleWindow;
/// The text being printed.
extern char cbuf[BCONSOLE_CBUF_SIZE];

/// Creates the window for a non-zero enable or destroys it for 0, when that differs from whether it
/// exists.
void bdEnableConsoleWindow(int enable);
/// Formats into cbuf (truncated to fit) and appends it, when the window exists and no print is in
/// progress.
void bdConsoleWindowPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void bdConsoleWindowVPrintf(const char* format, va_list argp);
/// Draws the window when it exists and is shown; called by end-scene.
void bRenderConsoleWindow();

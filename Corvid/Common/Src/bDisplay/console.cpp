// The console window: its line ring, the print that splits text into lines, and the draw.
#include "bDisplay/console.h"

#include <stdio.h>
#include <string.h>

#include "bDisplay/display.h"
#include "bKernel/bkString.h"
#include "bKernel/debug.h"
#include "bKernel/heap.h"
#include "bMaths/matrix.h"

// Keeps the latest printed text in a ring of 16-bit character lines and draws the finished ones. A
// print is formatted into the shared cbuf, and Print then copies it into the ring, splitting it at
// newlines. Render reads back from the line being filled. bdEnableConsoleWindow creates and
// deletes the single window, and without one the print and draw functions do nothing.
CBConsoleWindow* consoleWindow = nullptr;
char cbuf[BCONSOLE_CBUF_SIZE];

namespace {
// The 2 is the size in bytes of one stored character, an unsigned short.
const unsigned int kLineBlockBytes = BCONSOLE_LINES * BCONSOLE_LINE_CHARS * 2;
}

CBConsoleWindow::CBConsoleWindow() {
  insidePrintf = 0;
  font = nullptr;
  freeLineIndex = freeCharIndex = 0;
  r = g = b = a = 127;
  xp = yp = width = height = 0;
  show = 0;
  scaler = 1.0f;
  unsigned short* block =
      (unsigned short*)bkHeapAllocEx(kLineBlockBytes, "File", 0, BALLOCFLAG_MALLOC | EBMODULEID_USER,
                                        "ConsoleWindow", 0);
  if (!block) {
    bkPrintf("bdEnableConsoleWindow: OUT OF MEMORY, console window not enabled\n");
    // Clear, Print and Render test lineBuffer[0], so null lines turn them into no-ops, and show
    // stays 0.
    for (unsigned short*& line : lineBuffer) line = nullptr;
    return;
  }
  // The lines are slices of one block, which is why the destructor frees lineBuffer[0] alone.
  for (int i = 0; i < BCONSOLE_LINES; ++i) lineBuffer[i] = block + i * BCONSOLE_LINE_CHARS;
  Clear();
  // No font is set yet, so Render draws nothing until SetFont is given one.
  SetFont(nullptr, 1.0f, 127, 127, 127, 127);
  SetRect(-100, 100, 200, 200);
  show = 1;
}

CBConsoleWindow::~CBConsoleWindow() {
  bkHeapFree(lineBuffer[0]);
  lineBuffer[0] = nullptr;
}

// An argument of -1 keeps the present value, so -1 itself cannot be set as a coordinate; -100 can.
void CBConsoleWindow::SetRect(int xpIn, int ypIn, int widthIn, int heightIn) {
  if (xpIn != -1) xp = xpIn;
  if (ypIn != -1) yp = ypIn;
  if (widthIn != -1) width = widthIn;
  if (heightIn != -1) height = heightIn;
}

// The font and scaler are replaced on every call; -1 keeps the old value for the colour parts
// only.
void CBConsoleWindow::SetFont(_TBFont* fontIn, float scalerIn, int rIn, int gIn, int bIn, int aIn) {
  font = fontIn;
  scaler = scalerIn;
  if (rIn != -1) r = rIn;
  if (gIn != -1) g = gIn;
  if (bIn != -1) b = bIn;
  if (aIn != -1) a = aIn;
}

void CBConsoleWindow::Clear() {
  if (!lineBuffer[0]) return;
  freeLineIndex = freeCharIndex = 0;
  for (unsigned short* line : lineBuffer) line[0] = 0;
  cbuf[0] = 0;
}

// The write position outlives the call, so text without a newline is continued by the next print.
// A backslash is never stored: followed by n it ends the line, and before another character it is
// simply dropped.
void CBConsoleWindow::Print() {
  if (!lineBuffer[0]) return;
  bool escape = false;
  for (const char* p = cbuf; *p; ++p) {
    const char c = *p;
    if (c == '\\') {
      escape = true;
      continue;
    }
    if ((escape && c == 'n') || c == '\n') {
      lineBuffer[freeLineIndex][freeCharIndex] = 0;
      freeCharIndex = 0;
      // Wraps round to reuse the oldest line once the ring is full.
      freeLineIndex = (freeLineIndex + 1) % BCONSOLE_LINES;
    } else if (freeCharIndex < BCONSOLE_LINE_CHARS - 1) {
      // The byte is taken as signed, as the console's compiler does.
      lineBuffer[freeLineIndex][freeCharIndex++] = (unsigned short)(short)(signed char)c;
    }
    escape = false;
  }
  // Ends the line in progress as well, which also cuts off old text left in a reused line.
  lineBuffer[freeLineIndex][freeCharIndex] = 0;
}

void CBConsoleWindow::Render() {
  // Leaves before the first push, so the pushes and pops below stay paired.
  if (!font || !lineBuffer[0]) return;
  bdPushProjectionMode(BDPROJECTION_ORTHO);
  bdPushRenderState(BDRENDERSTATE_ALPHABLENDENABLE, 1, 0);
  bdPushRenderState(BDRENDERSTATE_WORLDMATRIX2D, 1, 0);
  bdSetRenderState(BDRENDERSTATE_ZTEST, 2, 0);
  bdSetRenderState(BDRENDERSTATE_ALPHABLENDMODE, 0, 0);
  const float s = scaler != 0.0f ? scaler : 1.0f;
  TBMatrix scale;
  bmVanillaMatScale(scale, s, s, 1.0f);
  bdSetObjectMatrix(scale);
  // The matrix scales by s, so the position is divided first: xp -100 at scale 2 becomes -50 and
  // lands at -100 again.
  const float x = (float)xp / s;
  float y = (float)yp / s;
  // A font whose line height is below one pixel shows no line rather than dividing by zero.
  const int lineHeight = (int)font->lineHeight;
  const int n = lineHeight > 0 ? (int)((float)height / s) / lineHeight : 0;
  // Starts n lines back, so the last one drawn is the line before freeLineIndex, and the line
  // still being filled is not shown.
  int line = freeLineIndex - n;
  while (line < 0) line += BCONSOLE_LINES;
  for (int i = 0; i < n; ++i, line = (line + 1) % BCONSOLE_LINES) {
    const int length = bkStringLength16(lineBuffer[line]);
    if (length > 0) bdPrintFontLite(font, lineBuffer[line], length, x, y, r, g, b, a, nullptr, nullptr);
    y -= font->lineHeight;
  }
  bdPopRenderState(BDRENDERSTATE_WORLDMATRIX2D);
  bdPopRenderState(BDRENDERSTATE_ALPHABLENDENABLE);
  bdPopProjectionMode();
}

void bdEnableConsoleWindow(int enable) {
  // Asking for the state already in force does nothing, so a second enable neither leaks nor
  // clears the window.
  if ((enable != 0) == (consoleWindow != nullptr)) return;
  if (enable) {
    consoleWindow = new ("File", 0, BALLOCFLAG_NEW | EBMODULEID_DISPLAY) CBConsoleWindow();
  } else {
    delete consoleWindow;
    consoleWindow = nullptr;
  }
}

void bdConsoleWindowVPrintf(const char* format, va_list argp) {
  // A print made while another is in progress is dropped, as it would overwrite cbuf while Print
  // is reading it.
  if (!consoleWindow || consoleWindow->insidePrintf) return;
  consoleWindow->insidePrintf = 1;
  // Bounded: a longer text is cut at the buffer's end.
  vsnprintf(cbuf, sizeof cbuf, format, argp);
  consoleWindow->Print();
  consoleWindow->insidePrintf = 0;
}

void bdConsoleWindowPrintf(const char* format, ...) {
  va_list argp;
  va_start(argp, format);
  bdConsoleWindowVPrintf(format, argp);
  va_end(argp);
}

void bRenderConsoleWindow() {
  if (consoleWindow && consoleWindow->show) consoleWindow->Render();
}

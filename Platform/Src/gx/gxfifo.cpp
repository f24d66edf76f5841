// The FIFO and display lists: every call is encoded into the command stream here. Outside a
// display list the stream runs as soon as a command is complete, so the processor is never behind.
#include <stdarg.h>
#include <stdio.h>

#include "gxdraw.h"
#include "gxstate.h"
#include "sdk/os.h"

namespace gx {

u8* gPut = nullptr;
u8* gPutEnd = nullptr;

namespace {

// The FIFO: the first `used` bytes of mem are the commands not yet run.
struct FifoBuffer {
  std::vector<u8> mem;
  size_t used = 0;
};

FifoBuffer& Fifo() {
  static FifoBuffer* f = new FifoBuffer();
  return *f;
}

// The room gPut .. gPutEnd follows the FIFO's commands. Whatever else reads or changes the FIFO
// closes it first (CloseWindow); the next write that finds no room opens it again.
void CloseWindow() {
  if (!gPut) return;
  FifoBuffer& f = Fifo();
  f.used = (size_t)(gPut - f.mem.data());
  gPut = gPutEnd = nullptr;
}

void Append(const u8* p, size_t n) {
  Library& l = Lib();
  if (l.recording) {
    if (l.listUsed + n > l.listSize) {
      l.listOverflow = true;
      return;
    }
    memcpy(l.listStart + l.listUsed, p, n);
    l.listUsed += (u32)n;
    return;
  }
  CloseWindow();
  FifoBuffer& f = Fifo();
  if (f.used + n > f.mem.size()) f.mem.resize(std::max<size_t>(f.used + n, std::max<size_t>(4096, f.mem.size() * 2)));
  memcpy(f.mem.data() + f.used, p, n);
  f.used += n;
  if (!l.redirect) {
    gPut = f.mem.data() + f.used;
    gPutEnd = f.mem.data() + f.mem.size();
  }
}

}  // namespace

std::atomic<Processor*> gProcessor{nullptr};

Processor& MakeProcessor() {
  static Processor* p = [] {
    Processor* q = new Processor();
    q->color.assign((size_t)kEfbW * kEfbH, 0);
    q->depth.assign((size_t)kEfbW * kEfbH, GX_MAX_Z24);
    gProcessor.store(q, std::memory_order_release);
    return q;
  }();
  return *p;
}

Library& Lib() {
  static Library* l = new Library();
  return *l;
}

void Error(const char* fmt, ...) {
  Processor& gp = GP();
  gp.stats.errors++;
  if (gp.errorsLogged >= 32) return;
  gp.errorsLogged++;
  char text[512];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  OSReport("GX: %s\n", text);
}

// While the pipe is redirected every write goes to memory as a host-order value, as the console's
// CPU writes its own order there.
template <typename T>
bool Redirected(T v) {
  Library& l = Lib();
  if (!l.redirect) return false;
  memcpy(l.redirect, &v, sizeof v);
  l.redirect += sizeof v;
  return true;
}

void PutSlow8(u8 v) {
  if (!Redirected(v)) Append(&v, 1);
}
void PutSlow16(u16 v) {
  if (Redirected(v)) return;
  u8 b[2];
  GXStorePutU16(b, v);
  Append(b, 2);
}
void PutSlow32(u32 v) {
  if (Redirected(v)) return;
  u8 b[4];
  GXStorePutU32(b, v);
  Append(b, 4);
}
void PutBytes(const void* p, size_t n) { Append((const u8*)p, n); }

size_t StreamPosition() {
  const Library& l = Lib();
  if (l.recording) return l.listUsed;
  CloseWindow();
  return Fifo().used;
}

void StreamTruncate(size_t position) {
  Library& l = Lib();
  if (l.recording) {
    if (position < l.listUsed) l.listUsed = (u32)position;
    return;
  }
  CloseWindow();
  if (position < Fifo().used) Fifo().used = position;
}

void Kick() {
  Library& l = Lib();
  if (l.recording) return;
  CloseWindow();
  FifoBuffer& f = Fifo();
  if (f.used == 0) return;
  const size_t ran = Execute(f.mem.data(), f.used, true, false);
  // What ran may have written more commands (a callback's): they follow what was there.
  CloseWindow();
  if (ran >= f.used) {
    f.used = 0;
  } else if (ran > 0) {
    memmove(f.mem.data(), f.mem.data() + ran, f.used - ran);
    f.used -= ran;
  }
}

void WriteBP(u32 reg, u32 value) {
  value &= 0xFFFFFF;
  Lib().bp[reg & 0xFF] = value;
  Put8(GX_CMD_LOAD_BP);
  Put32(((reg & 0xFF) << 24) | value);
  if (!Lib().inBegin) Kick();
}

void WriteCP(u32 reg, u32 value) {
  Put8(GX_CMD_LOAD_CP);
  Put8((u8)reg);
  Put32(value);
  if (!Lib().inBegin) Kick();
}

void WriteXF(u32 addr, const u32* values, int count) {
  if (count <= 0) return;
  Put8(GX_CMD_LOAD_XF);
  Put16((u16)(count - 1));
  Put16((u16)addr);
  for (int i = 0; i < count; ++i) Put32(values[i]);
  if (!Lib().inBegin) Kick();
}

void WriteXFReg(u32 addr, u32 value) {
  if (addr >= 0x1000 && addr < 0x1000 + kXfRegs) Lib().xfReg[addr - 0x1000] = value;
  WriteXF(addr, &value, 1);
}

u32 SetBits(u32 word, int shift, int bits, u32 value) {
  u32 mask = ((1u << bits) - 1) << shift;
  return (word & ~mask) | ((value << shift) & mask);
}

void SetBPField(u32 reg, int shift, int bits, u32 value) {
  WriteBP(reg, SetBits(Lib().bp[reg & 0xFF], shift, bits, value));
}

}  // namespace gx

using namespace gx;

PLWGPipe GXWGFifo;

extern "C" {

void PLGXPipeWriteU8(u8 v) { Put8(v); }
void PLGXPipeWriteU16(u16 v) { Put16(v); }
void PLGXPipeWriteU32(u32 v) { Put32(v); }
void PLGXPipeWriteF32(f32 v) { Put32(AsBits(v)); }

GXFifoObj* GXInit(void* base, u32 size) {
  // What was drawn before is drawn into the frame buffer before it is reset.
  FinishEfb();
  CloseWindow();
  Fifo().used = 0;
  InitDefaults();
  // The FIFO object records where the system's FIFO memory is; the stand-in's stream runs at once
  // and needs no ring of its own.
  Library& l = Lib();
  u32 b = PLGXEncodeAddress32(base);
  memcpy(l.fifoObj.pad, &b, 4);
  memcpy(l.fifoObj.pad + 4, &size, 4);
  return &l.fifoObj;
}

GXFifoObj* GXGetCPUFifo(void) { return &Lib().fifoObj; }
GXFifoObj* GXGetGPFifo(void) { return &Lib().fifoObj; }

void GXSetDrawSync(u16 token) {
  WriteBP(GX_BP_TOKEN, token);
  WriteBP(GX_BP_TOKEN_INT, token);
  Kick();
}

u16 GXReadDrawSync(void) {
  Kick();
  return GP().token;
}

GXDrawSyncCallback GXSetDrawSyncCallback(GXDrawSyncCallback cb) {
  GXDrawSyncCallback old = Lib().drawSyncCb;
  Lib().drawSyncCb = cb;
  return old;
}

GXDrawDoneCallback GXSetDrawDoneCallback(GXDrawDoneCallback cb) {
  GXDrawDoneCallback old = Lib().drawDoneCb;
  Lib().drawDoneCb = cb;
  return old;
}

void GXSetDrawDone(void) {
  WriteBP(GX_BP_DRAWDONE, 2);
  Kick();
}

void GXWaitDrawDone(void) {
  Kick();
  FinishDraw();
}

void GXDrawDone(void) {
  GXSetDrawDone();
  GXWaitDrawDone();
}

void GXFlush(void) { Kick(); }
void GXPixModeSync(void) { Kick(); }
void GXTexModeSync(void) { Kick(); }

void GXAbortFrame(void) {
  // What is left in the FIFO is dropped, as the console's abort does; what ran is drawn.
  FinishEfb();
  CloseWindow();
  Fifo().used = 0;
  Lib().inBegin = false;
}

void GXInvalidateVtxCache(void) {
  Put8(GX_CMD_INVL_VC);
  Kick();
}

void GXInvalidateTexAll(void) {
  WriteBP(GX_BP_TEXINVALIDATE, 0);
}

volatile void* GXRedirectWriteGatherPipe(void* ptr) {
  Kick();
  CloseWindow();
  Lib().redirect = (u8*)ptr;
  return (volatile void*)&GXWGFifo;
}

void GXRestoreWriteGatherPipe(void) { Lib().redirect = nullptr; }

void GXGetGPStatus(GXBool* overhi, GXBool* underlow, GXBool* readIdle, GXBool* cmdIdle, GXBool* brkpt) {
  Kick();
  if (overhi) *overhi = GX_FALSE;
  if (underlow) *underlow = GX_TRUE;
  if (readIdle) *readIdle = GX_TRUE;
  if (cmdIdle) *cmdIdle = GX_TRUE;
  if (brkpt) *brkpt = GX_FALSE;
}

void GXSetGPMetric(GXPerf0, GXPerf1) {}
void GXClearGPMetric(void) {}
void GXReadGPMetric(u32* cnt0, u32* cnt1) {
  if (cnt0) *cnt0 = 0;
  if (cnt1) *cnt1 = 0;
}
void GXReadXfRasMetric(u32* xfWaitIn, u32* xfWaitOut, u32* rasBusy, u32* clocks) {
  if (xfWaitIn) *xfWaitIn = 0;
  if (xfWaitOut) *xfWaitOut = 0;
  if (rasBusy) *rasBusy = 0;
  if (clocks) *clocks = 0;
}
void GXClearVCacheMetric(void) {}
void GXReadVCacheMetric(u32* check, u32* miss, u32* stall) {
  if (check) *check = 0;
  if (miss) *miss = 0;
  if (stall) *stall = 0;
}
void GXReadPixMetric(u32* topIn, u32* topOut, u32* bottomIn, u32* bottomOut, u32* clearIn, u32* copyClocks) {
  u32* all[] = {topIn, topOut, bottomIn, bottomOut, clearIn, copyClocks};
  for (u32* p : all)
    if (p) *p = 0;
}
void GXClearPixMetric(void) {}

void GXBeginDisplayList(void* list, u32 size) {
  Library& l = Lib();
  Kick();
  CloseWindow();
  l.listStart = (u8*)list;
  l.listSize = size;
  l.listUsed = 0;
  l.listOverflow = false;
  l.recording = true;
}

u32 GXEndDisplayList(void) {
  Library& l = Lib();
  if (!l.recording) return 0;
  while ((l.listUsed & 31) != 0 && l.listUsed < l.listSize) l.listStart[l.listUsed++] = GX_CMD_NOP;
  l.recording = false;
  if (l.listOverflow || (l.listUsed & 31) != 0) return 0;
  return l.listUsed;
}

void GXCallDisplayList(const void* list, u32 nbytes) {
  Library& l = Lib();
  if (l.recording) {
    // A list called while another is recorded becomes part of it.
    PutBytes(list, nbytes);
    return;
  }
  Kick();
  if (!list || nbytes == 0) return;
  if (!PLGXReadable(list, nbytes)) {
    Error("display list at %p (%u bytes) is not readable memory", list, nbytes);
    return;
  }
  Execute((const u8*)list, nbytes, false, true);
}

void PLGXGetStats(PLGXStats* stats) {
  FinishDraw();
  if (stats) *stats = GP().stats;
}

void PLGXResetStats(void) {
  FinishDraw();
  GP().stats = PLGXStats{};
  GP().errorsLogged = 0;
}

}  // extern "C"

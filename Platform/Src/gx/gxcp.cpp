// The command processor: decodes the command stream (FIFO or display list) into register loads and
// primitives. A display list is outside data (actor files carry them), so every length, address and
// opcode is checked; a malformed list is refused where it goes wrong with a logged error.
#include "gxhot.h"
#include "gxstate.h"

namespace gx {

namespace {

void LoadIndexed(int array, u16 index, u16 word) {
  Processor& gp = GP();
  u32 addr = word & 0xFFF;
  u32 len = (u32)(word >> 12) + 1;
  u8* base = PLGXResolveAddress32(gp.arrayBase[array]);
  if (!base) {
    Error("indexed load from array %d with no base", array);
    return;
  }
  const u8* src = base + (size_t)index * gp.arrayStride[array];
  if (!PLGXReadable(src, len * 4)) {
    Error("indexed load from array %d, index %u, is outside memory", array, index);
    return;
  }
  for (u32 i = 0; i < len; ++i) {
    u32 v;
    memcpy(&v, src + i * 4, 4);  // host order, as the system's arrays hold it
    LoadXF(addr + i, v);
  }
}

}  // namespace

void LoadBP(u32 reg, u32 value) {
  Processor& gp = GP();
  reg &= 0xFF;
  value &= 0xFFFFFF;
  if (reg == GX_BP_MASK) {
    gp.bpMask = value;
    return;
  }
  if (gp.bpMask != 0xFFFFFF) {
    value = (gp.bp[reg] & ~gp.bpMask) | (value & gp.bpMask);
    gp.bpMask = 0xFFFFFF;
  }
  gp.dirty = true;
  switch (reg) {
    // The callbacks run when the processor reaches the command, as the console's interrupts do:
    // for a token inside a display list, when the list runs.
    case GX_BP_DRAWDONE:
      gp.drawDone = true;
      if (Lib().drawDoneCb) Lib().drawDoneCb();
      break;
    case GX_BP_TOKEN:
      gp.token = (u16)value;
      break;
    case GX_BP_TOKEN_INT:
      gp.token = (u16)value;
      if (Lib().drawSyncCb) Lib().drawSyncCb((u16)value);
      break;
    case GX_BP_COPY_EXEC:
      gp.bp[reg] = value;
      ExecuteCopy(value);
      return;
    case GX_BP_LOADTLUT1:
      gp.bp[reg] = value;
      LoadTlut(gp.bp[GX_BP_LOADTLUT0], value);
      return;
    case GX_BP_TEXINVALIDATE:
      InvalidateTextureCache();
      break;
    default:
      break;
  }
  // The TEV colour registers share their addresses with the konstant colours (bit 23).
  if (reg >= GX_BP_TEV_REG_RA && reg < GX_BP_TEV_REG_RA + 8 && (value & 0x800000)) {
    gp.konst[reg - GX_BP_TEV_REG_RA] = value;
    return;
  }
  gp.bp[reg] = value;
}

void LoadCP(u32 reg, u32 value) {
  Processor& gp = GP();
  reg &= 0xFF;
  // The vertex formats are read at each draw; nothing of the draw set-up depends on them.
  if (reg == GX_CP_MTXIDX_A) {
    gp.mtxIdxA = value;
  } else if (reg == GX_CP_MTXIDX_B) {
    gp.mtxIdxB = value;
  } else if (reg == GX_CP_VCD_LO) {
    gp.vcdLo = value;
  } else if (reg == GX_CP_VCD_HI) {
    gp.vcdHi = value;
  } else if (reg >= GX_CP_VAT_A && reg < GX_CP_VAT_A + 8) {
    gp.vat[reg - GX_CP_VAT_A][0] = value;
  } else if (reg >= GX_CP_VAT_B && reg < GX_CP_VAT_B + 8) {
    gp.vat[reg - GX_CP_VAT_B][1] = value;
  } else if (reg >= GX_CP_VAT_C && reg < GX_CP_VAT_C + 8) {
    gp.vat[reg - GX_CP_VAT_C][2] = value;
  } else if (reg >= GX_CP_ARRAY_BASE && reg < GX_CP_ARRAY_BASE + 16) {
    gp.arrayBase[reg - GX_CP_ARRAY_BASE] = value;
  } else if (reg >= GX_CP_ARRAY_STRIDE && reg < GX_CP_ARRAY_STRIDE + 16) {
    gp.arrayStride[reg - GX_CP_ARRAY_STRIDE] = value & 0xFF;
  }
}

void LoadXF(u32 addr, u32 value) {
  Processor& gp = GP();
  if (addr < (u32)kXfMemWords) {
    // Matrices and lights are read per vertex; they do not change the draw set-up.
    gp.xfMem[addr] = value;
  } else if (addr >= 0x1000 && addr < 0x1000u + kXfRegs) {
    gp.dirty = true;
    gp.xfReg[addr - 0x1000] = value;
    if (addr == GX_XF_MTXIDX_A) gp.mtxIdxA = value;
    if (addr == GX_XF_MTXIDX_B) gp.mtxIdxB = value;
  }
  // Other addresses (metrics, unused memory) are accepted and ignored.
}

size_t Execute(const u8* p, size_t n, bool partial, bool inList) {
  Processor& gp = GP();
  size_t pos = 0;
  auto truncated = [&](const char* what) -> size_t {
    if (partial) return pos;
    Error("%s at offset %zu runs past the end of the %s (%zu bytes)", what, pos, inList ? "display list" : "stream", n);
    return n;
  };
  while (pos < n) {
    u8 op = p[pos];
    size_t left = n - pos;
    if (op == GX_CMD_NOP) {
      pos += 1;
    } else if (op == GX_CMD_LOAD_BP) {
      if (left < 5) return truncated("register load");
      LoadBP(p[pos + 1], Rd24(p + pos + 2));
      pos += 5;
    } else if (op == GX_CMD_LOAD_CP) {
      if (left < 6) return truncated("register load");
      LoadCP(p[pos + 1], Rd32(p + pos + 2));
      pos += 6;
    } else if (op == GX_CMD_LOAD_XF) {
      if (left < 5) return truncated("transform load");
      u32 count = (u32)Rd16(p + pos + 1) + 1;
      u32 addr = Rd16(p + pos + 3);
      size_t size = 5 + (size_t)count * 4;
      if (left < size) return truncated("transform load");
      for (u32 i = 0; i < count; ++i) LoadXF(addr + i, Rd32(p + pos + 5 + i * 4));
      pos += size;
    } else if (op == GX_CMD_LOAD_INDX_A || op == GX_CMD_LOAD_INDX_B || op == GX_CMD_LOAD_INDX_C ||
               op == GX_CMD_LOAD_INDX_D) {
      if (left < 5) return truncated("indexed load");
      LoadIndexed(12 + (op - GX_CMD_LOAD_INDX_A) / 8, Rd16(p + pos + 1), Rd16(p + pos + 3));
      pos += 5;
    } else if (op == GX_CMD_CALL_DL) {
      if (left < 9) return truncated("display-list call");
      u32 addr = Rd32(p + pos + 1);
      u32 size = Rd32(p + pos + 5);
      pos += 9;
      if (inList) {
        Error("a display list calls another display list; refused");
        return n;
      }
      const u8* list = PLGXResolveAddress32(addr);
      if (!list || !PLGXReadable(list, size)) {
        Error("display-list call to 0x%08x (%u bytes) outside memory", addr, size);
        continue;
      }
      Execute(list, size, false, true);
    } else if (op == GX_CMD_INVL_VC) {
      pos += 1;
    } else if ((op & 0x80) != 0) {
      if (left < 3) return truncated("primitive");
      int vat = op & GX_CMD_VAT_MASK;
      int prim = op & GX_CMD_DRAW_MASK;
      int count = Rd16(p + pos + 1);
      if (prim > GX_POINTS) {
        Error("unknown primitive 0x%02x", op);
        return n;
      }
      size_t size = 3 + VertexSize(vat) * (size_t)count;
      if (left < size) return truncated("primitive");
      DrawPrimitive(prim, vat, p + pos + 3, count);
      pos += size;
    } else {
      Error("unknown command 0x%02x at offset %zu", op, pos);
      // The console would hang; the stand-in drops the rest of what it was given.
      return n;
    }
  }
  (void)gp;
  return pos;
}

}  // namespace gx

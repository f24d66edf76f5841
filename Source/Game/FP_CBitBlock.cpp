/*
 * Keeps bits packed in bytes together with a running count of the set ones. Init gives the block
 * its bytes and lets go of any earlier buffer. The range methods work bit by bit through the
 * single-bit ones, which ignore positions past the end and touch the count only when a bit really
 * changes. Code that writes the bytes directly must call DataChanged afterwards.
 */
#include "FP_CBitBlock.h"

#include <string.h>

#include "bKernel/heap.h"

FP_CBitBlock::~FP_CBitBlock() { FreeData(); }

void FP_CBitBlock::FreeData() {
  // Only a buffer allocated by Init is deleted; one handed in stays the caller's.
  if (m_dynamic && m_data) delete[] m_data;
  m_data = nullptr;
  m_dynamic = false;
}

void FP_CBitBlock::Init(unsigned int numBits, unsigned char* buffer) {
  FreeData();
  m_numBits = numBits;
  m_numBitsSet = 0;
  if (numBits == 0) {
    m_numBytes = 0;
    return;
  }
  // Rounds up: 8 bits need 1 byte, 9 need 2. Zero was handled above because numBits - 1 would
  // wrap.
  m_numBytes = (numBits - 1) / 8 + 1;
  if (buffer) {
    m_data = buffer;
  } else {
    m_data = new ("File", 0, 0x1001) unsigned char[m_numBytes];
    m_dynamic = m_data != nullptr;
    if (!m_data) {  // out of memory: an empty block
      m_numBits = m_numBytes = 0;
      return;
    }
  }
  memset(m_data, 0, m_numBytes);
}

int FP_CBitBlock::IsBitSet(unsigned int n) const {
  if (n >= m_numBits) return 0;
  return m_data[n >> 3] & (1u << (n & 7));
}

int FP_CBitBlock::GetBit(unsigned int n) const { return IsBitSet(n) ? 1 : 0; }

void FP_CBitBlock::SetBit(unsigned int n) {
  if (n >= m_numBits || IsBitSet(n)) return;
  m_data[n >> 3] |= (unsigned char)(1u << (n & 7));
  ++m_numBitsSet;
}

void FP_CBitBlock::ClearBit(unsigned int n) {
  if (n >= m_numBits || !IsBitSet(n)) return;
  m_data[n >> 3] &= (unsigned char)~(1u << (n & 7));
  --m_numBitsSet;
}

void FP_CBitBlock::SetBits(unsigned int start, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) SetBit(start + i);
}

void FP_CBitBlock::ClearBits(unsigned int start, unsigned int count) {
  for (unsigned int i = 0; i < count; ++i) ClearBit(start + i);
}

int FP_CBitBlock::AreBitsSet(unsigned int first, unsigned int last) const {
  for (unsigned int n = first; n <= last; ++n) {
    if (!IsBitSet(n)) return 0;
    if (n == 0xFFFFFFFFu) break;
  }
  return 1;
}

void FP_CBitBlock::DataChanged() {
  m_numBitsSet = 0;
  for (unsigned int n = 0; n < m_numBits; ++n)
    if (IsBitSet(n)) ++m_numBitsSet;
}

int FP_CBitBlock::Equals(const FP_CBitBlock* other, unsigned int numBits) const {
  unsigned int byte = 0;
  // Leaves 1 to 8 bits for the mask: 12 bits compare one whole byte, then the low 4 with mask
  // 0x0F. The caller must keep numBits within both blocks.
  while (numBits > 8) {
    if (m_data[byte] != other->m_data[byte]) return 0;
    ++byte;
    numBits -= 8;
  }
  if (numBits == 0) return 1;
  const unsigned char mask = (unsigned char)((1u << numBits) - 1u);
  return (m_data[byte] & mask) == (other->m_data[byte] & mask);
}

void FP_CBitBlock::CopyToOtherBitfield(FP_CBitBlock* other) const {
  if (!other || other->m_numBytes != m_numBytes) return;
  if (m_numBytes) memcpy(other->m_data, m_data, m_numBytes);
  // Recounted rather than copied, because equal byte sizes can hide different bit counts, such as
  // 9 and 16.
  other->DataChanged();
}

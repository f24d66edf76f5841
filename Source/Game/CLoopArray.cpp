/*
 * Hands out slots of one heap block as a ring, working on indices alone and leaving the records'
 * contents to the caller. GetNew moves the youngest index down and, when the new slots run into
 * the oldest ones, has DiscardOldest give those up first. The two getters then turn an offset into
 * a wrapped index.
 */
#include "CLoopArray.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include "bKernel/heap.h"

static void FormatName(char* name, const char* fmt, va_list ap) {
  char work[256];
  vsnprintf(work, sizeof work, fmt, ap);
  strncpy(name, work, 31);
  name[31] = 0;
}

CLoopArray::CLoopArray(unsigned char itemSize, int numElements, const char* nameFmt, ...) : m_items(nullptr) {
  m_name[0] = 0;
  // Init frees a block already held, which is why m_items starts as null. The name is formatted
  // here because variadic arguments cannot be passed on to another `...`.
  Init(itemSize, numElements, nullptr);
  if (nameFmt) {
    va_list ap;
    va_start(ap, nameFmt);
    FormatName(m_name, nameFmt, ap);
    va_end(ap);
  }
}

CLoopArray::~CLoopArray() {
  if (m_items) bkHeapFree(m_items);
}

void CLoopArray::Init(unsigned char itemSize, int numElements, const char* nameFmt, ...) {
  m_oldest = -1;
  m_youngest = -1;
  m_totalArraySize = numElements;
  m_size = 0;
  m_itemSize = itemSize;
  if (m_items) bkHeapFree(m_items);
  m_items = bkHeapAlloc((unsigned int)(numElements * itemSize), "File", 0, 0x2001);
  if (nameFmt) {
    va_list ap;
    va_start(ap, nameFmt);
    FormatName(m_name, nameFmt, ap);
    va_end(ap);
  }
}

void* CLoopArray::GetNew(int numNew) {
  const int n = m_totalArraySize;
  if (m_size == 0 || numNew == n) {
    m_oldest = n - 1;
    m_youngest = n - numNew;
    m_size = numNew;
  } else {
    int y = m_youngest;
    const int o = m_oldest;
    int p = y - numNew;
    m_youngest = p;
    // With n = 4, youngest 1 and oldest 3, two new records give p = -1: the youngest becomes 3, p
    // and y move to 3 and 5, the overlap is 3 - 3 + 1 = 1, and the oldest drops to 2.
    if (p < 0) {
      m_youngest = p + n;
      if (o > y) {  // the held records did not wrap
        p += n;
        y += n;
      }
    }
    if (y > o) {  // the new records reach the oldest ones
      const int overlap = o - p + 1;
      if (overlap > 0) DiscardOldest(overlap);
    }
    m_size += numNew;
  }
  return numNew == 1 ? Item(m_youngest) : nullptr;
}

void* CLoopArray::GetYoungest(int offset) {
  if (m_size == 0) return nullptr;
  if (offset < 0) offset = 0;
  int index = m_youngest + offset;
  if (index >= m_totalArraySize) index -= m_totalArraySize;
  return Item(index);
}

void* CLoopArray::GetOldest(int offset) {
  if (m_size == 0) return nullptr;
  if (offset < 0) offset = 0;
  int index = m_oldest - offset;
  if (index < 0) index += m_totalArraySize;
  return Item(index);
}

void CLoopArray::DiscardOldest(int numToDiscard) {
  if (m_size == 0) return;
  m_oldest -= numToDiscard;
  if (m_oldest < 0) m_oldest += m_totalArraySize;
  m_size -= numToDiscard;
  if (m_size < 0) m_size = 0;
}

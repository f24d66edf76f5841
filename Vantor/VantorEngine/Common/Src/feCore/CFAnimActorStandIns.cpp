// Stand-ins of the world runtime for animated actors (see the header).
#include "feCore/CFAnimActorStandIns.h"

#include <ctype.h>
#include <stdlib.h>

#include "bKernel/heap.h"

int fStandInPropActorChanges = 0;

int CFAnimEventTextReader::fGetNextInt(bool* ok) {
  if (ok) *ok = false;
  if (!vwtPos || !vwtEnd) return 0;
  while (vwtPos < vwtEnd && *vwtPos && isspace((unsigned char)*vwtPos)) {
    if (*vwtPos == '\n') ++vwtLine;
    ++vwtPos;
  }
  const char* start = vwtPos;
  if (vwtPos < vwtEnd && (*vwtPos == '-' || *vwtPos == '+')) ++vwtPos;
  long value = 0;
  bool digits = false;
  while (vwtPos < vwtEnd && isdigit((unsigned char)*vwtPos)) {
    if (value < 100000000L) value = value * 10 + (*vwtPos - '0');
    ++vwtPos;
    digits = true;
  }
  if (!digits) {
    vwtPos = start;
    return 0;
  }
  if (ok) *ok = true;
  return (int)(*start == '-' ? -value : value);
}

CFActionListEntry* CFAnimEventTextReader::fParseActionList(int count) {
  CFActionListEntry* head = nullptr;
  for (int i = 0; i < count; ++i) {
    bool ok = false;
    const int id = fGetNextInt(&ok);
    if (!ok) break;
    CFActionListEntry* e = new ("File", 0, 0x2001) CFActionListEntry();
    if (!e) break;
    e->repeatCount = (unsigned short)id;
    if (!head) {
      head = e;
    } else {
      e->prev = head->prev;
      e->next = head;
      head->prev->next = e;
      head->prev = e;
    }
    if (i == count - 1) return head;
  }
  // Ended early: nothing is kept.
  while (head) {
    CFActionListEntry* next = head->next == head ? nullptr : head->next;
    if (next) {
      head->prev->next = next;
      next->prev = head->prev;
    }
    delete head;
    head = next;
  }
  return nullptr;
}

void fSetPropActorChanged(CFWorldNode*) { ++fStandInPropActorChanges; }

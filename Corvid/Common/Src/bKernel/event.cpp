// Named events.
#include "bKernel/event.h"

#include <assert.h>
#include <string.h>

#include "bKernel/crc.h"
#include "bKernel/heap.h"
#include "bKernel/kernel.h"

_TBEvent events;
OSMutex eventMutex;
int bInsideEventCallback = 0;

static const unsigned short kEventAllocFlags = 0x2001;

static void MakeRingEmpty(_TBEvent* event) {
  event->clients.next = &event->clients;
  event->clients.prev = &event->clients;
}

// Frees every client of the event. Each successor is taken before its client is freed.
static void FreeClients(_TBEvent* event) {
  _TBEventClient* client = event->clients.next;
  while (client != &event->clients) {
    _TBEventClient* next = client->next;
    bkHeapFree(client);
    client = next;
  }
  MakeRingEmpty(event);
}

static _TBEvent* FindEventByName(const char* eventName) { return bFindEvent(bkStringLwrCRC(eventName, 0)); }

// The list head is zeroed before bInitEvents and again after bShutdownEvents; calls outside that span
// (a module shutting down after the event system) find no events and change nothing.
static bool EventsRunning() { return events.next != nullptr; }

void bInitEvents() {
  bInsideEventCallback = 0;
  events.next = &events;
  events.prev = &events;
  events.crc = 0;
  events.name[0] = 0;
  events.refCount = 0;
  events.noofQueues = 0;
  MakeRingEmpty(&events);
  bkCreateMutex(&eventMutex);
}

void bShutdownEvents() {
  if (!EventsRunning()) return;
  bInsideEventCallback = 0;
  bkDeleteEvent(nullptr);
  bkDeleteMutex(&eventMutex);
  // Events created more than once survive the deletion above with one reference less; they are
  // left to the leak report rather than freed behind their owners' backs.
  events.next = nullptr;
  events.prev = nullptr;
}

_TBEvent* bFindEvent(unsigned int crc) {
  if (!EventsRunning()) return nullptr;
  for (_TBEvent* event = events.next; event != &events; event = event->next)
    if (event->crc == crc) return event;
  return nullptr;
}

int bEventHasClients(_TBEvent* event) { return event && event->clients.next != &event->clients; }

int bkCreateEvent(const char* eventName) {
  if (!EventsRunning()) return 0;
  unsigned int crc = bkStringLwrCRC(eventName, 0);
  bkWaitMutex(&eventMutex);
  _TBEvent* event = bFindEvent(crc);
  if (event) {
    ++event->refCount;
  } else {
    event = (_TBEvent*)bkHeapAllocEx(sizeof(_TBEvent), "File", 0, kEventAllocFlags, "Event", 0);
    if (!event) {
      bkReleaseMutex(&eventMutex);
      return 0;
    }
    event->next = &events;
    event->prev = events.prev;
    events.prev->next = event;
    events.prev = event;
    strncpy(event->name, eventName, BEVENT_NAME_LENGTH - 1);
    event->name[BEVENT_NAME_LENGTH - 1] = 0;
    event->crc = crc;
    event->noofQueues = 0;
    event->refCount = 1;
    MakeRingEmpty(event);
  }
  bkReleaseMutex(&eventMutex);
  return 1;
}

void DeleteEvent(_TBEvent* event) {
  assert(event && event != &events);
  bkWaitMutex(&eventMutex);
  if (event->refCount >= 2) {
    --event->refCount;
    bkReleaseMutex(&eventMutex);
    return;
  }
  FreeClients(event);
  event->prev->next = event->next;
  event->next->prev = event->prev;
  bkReleaseMutex(&eventMutex);
  bkHeapFree(event);
}

void bkDeleteEvent(const char* eventName) {
  if (!EventsRunning()) return;
  bkWaitMutex(&eventMutex);
  if (eventName) {
    _TBEvent* event = FindEventByName(eventName);
    if (event) DeleteEvent(event);
  } else {
    // Step to the next event before the current one may be freed.
    _TBEvent* event = events.next;
    while (event != &events) {
      _TBEvent* next = event->next;
      DeleteEvent(event);
      event = next;
    }
  }
  bkReleaseMutex(&eventMutex);
}

_TBEventClient* bkTrapEventCallback(const char* eventName, TBEventCallback callback, void* context) {
  if (!EventsRunning()) return nullptr;
  unsigned int crc = bkStringLwrCRC(eventName, 0);
  bkWaitMutex(&eventMutex);
  _TBEvent* event = bFindEvent(crc);
  _TBEventClient* client = nullptr;
  if (event) {
    client = (_TBEventClient*)bkHeapAllocEx(sizeof(_TBEventClient), "File", 0, kEventAllocFlags,
                                            "Event Client (Callback)", 0);
    if (client) {
      client->type = EBEVENTCLIENTTYPE_CALLBACK;
      client->event = event;
      client->cb.callback = callback;
      client->cb.callbackContext = context;
      // At the tail, so that clients are called in trapping order.
      client->next = &event->clients;
      client->prev = event->clients.prev;
      event->clients.prev->next = client;
      event->clients.prev = client;
    }
  }
  bkReleaseMutex(&eventMutex);
  return client;
}

void bkDeleteEventClient(_TBEventClient* client) {
  if (!client || !EventsRunning()) return;
  bkWaitMutex(&eventMutex);
  client->prev->next = client->next;
  client->next->prev = client->prev;
  bkReleaseMutex(&eventMutex);
  bkHeapFree(client);
}

void bkDeleteEventTraps(const char* eventName) {
  if (!EventsRunning()) return;
  bkWaitMutex(&eventMutex);
  _TBEvent* event = FindEventByName(eventName);
  if (event) FreeClients(event);
  bkReleaseMutex(&eventMutex);
}

int bkGenerateEvent(const char* eventName, const char* parmString, void* data, int takeMutex) {
  if (!EventsRunning()) return 0;
  if (takeMutex) bkWaitMutex(&eventMutex);
  _TBEvent* event = FindEventByName(eventName);
  if (event) {
    _TBEventClient* client = event->clients.next;
    while (client != &event->clients) {
      // Taken before the call, so that a callback may delete its own client.
      _TBEventClient* next = client->next;
      bInsideEventCallback = 1;
      client->cb.callback(eventName, parmString, data, client->cb.callbackContext);
      bInsideEventCallback = 0;
      client = next;
    }
  }
  if (takeMutex) bkReleaseMutex(&eventMutex);
  return event ? 1 : 0;
}

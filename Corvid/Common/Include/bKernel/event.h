// Named events: an event is created once by name, any number of callbacks are trapped on it, and
// raising it calls every trapped callback in trapping order. Events live in one list in creation
// order, are found by the lower-case CRC of their name (so names match without regard to case) and
// are reference-counted, so two modules may each create and each delete the same event. One
// recursive mutex guards the whole event system, so a callback may create, trap, raise or delete
// other events on the thread that raised it.
#pragma once
#include "sdk/os.h"

#define BEVENT_NAME_LENGTH 32

/// A trapped callback: the name exactly as the raiser spelled it, the raiser's parameter string and
/// data (either may be NULL) and the client's own context.
typedef void (*TBEventCallback)(const char* eventName, const char* parmString, void* data, void* context);

enum EBEventClientType {
  EBEVENTCLIENTTYPE_CALLBACK = 0,
  EBEVENTCLIENTTYPE_QUEUE = 1,  // named for completeness; nothing creates one
};

struct _TBEvent;

struct _TBEventClientCallback {
  TBEventCallback callback;
  void* callbackContext;
};

/// One trapped callback, a member of its event's client ring.
struct _TBEventClient {
  _TBEventClient* next;
  _TBEventClient* prev;
  EBEventClientType type;
  _TBEvent* event;
  _TBEventClientCallback cb;
};

/// One named event, a member of the global event list.
struct _TBEvent {
  char name[BEVENT_NAME_LENGTH];  // the name at creation, cut to 31 characters
  unsigned int crc;               // bkStringLwrCRC of the whole name
  _TBEvent* next;
  _TBEvent* prev;
  _TBEventClient clients;  // head of the client ring; links to itself when nothing is trapped
  int noofQueues;          // always 0: no queue clients exist
  int refCount;            // creations not yet matched by a deletion
};

/// Head of the global event list (links to itself when there are no events).
extern _TBEvent events;
extern OSMutex eventMutex;
/// 1 while a callback runs, else 0 (set and cleared around each callback, not nested).
extern int bInsideEventCallback;

// --- Start and shutdown ---
/// Empties the event list and creates the event mutex; called by the kernel's start.
void bInitEvents();
/// Drops one reference of every event and deletes the mutex; called by the kernel's shutdown.
void bShutdownEvents();

// --- Events ---
/// The first event in creation order with this lower-case name CRC, or NULL.
_TBEvent* bFindEvent(unsigned int crc);
/// Creates the event, or adds a reference to an existing one; 1 on success, 0 when out of memory.
int bkCreateEvent(const char* eventName);
/// Drops one reference of the named event (nothing happens if there is none), or of every event
/// when eventName is NULL; an event whose last reference goes is freed with all its clients.
void bkDeleteEvent(const char* eventName);
/// The step behind bkDeleteEvent: drops one reference of the event, freeing it at the last.
void DeleteEvent(_TBEvent* event);
/// Whether the event has any client trapped on it.
int bEventHasClients(_TBEvent* event);

// --- Clients ---
/// Appends a callback to the named event's clients; NULL when no such event exists or when out of
/// memory. The event must have been created first.
_TBEventClient* bkTrapEventCallback(const char* eventName, TBEventCallback callback, void* context);
/// Unlinks and frees one client.
void bkDeleteEventClient(_TBEventClient* client);
/// Frees every client of the named event and leaves the event in place; nothing happens if there is
/// no such event.
void bkDeleteEventTraps(const char* eventName);

// --- Raising ---
/// Calls every client of the named event in trapping order with the arguments as given. Returns 1
/// when the event exists (with or without clients), 0 when it does not. With takeMutex the event
/// mutex is held across all callbacks; with 0 the caller answers for exclusion. A callback may
/// delete its own client, but no other client of the event being raised.
int bkGenerateEvent(const char* eventName, const char* parmString, void* data, int takeMutex);

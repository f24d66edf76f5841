// Camera instances and extra systems of the actor module. A camera instance describes a view by a
// source (the eye) and a target (what it looks at, or how it is turned), each driven by one of eight
// control modes, with a field of view and clip planes; one can be current, and the display's view
// set-up asks the module to apply it. Extra systems are pools of small per-instance records with
// create, update, delete and render callbacks, kept in a list that can be reset or emptied. Their
// users fill the records and link them into the lists.
#pragma once
#include "bActor/actorInstance.h"
#include "bDisplay/view.h"
#include "bMaths/dataArray.h"
#include "bMaths/mathsTypes.h"

enum EBCameraCtrlMode {
  BCAMERACTRL_POSITION = 0,
  BCAMERACTRL_TRACKING_POSITION = 1,
  BCAMERACTRL_ACTOR = 2,
  BCAMERACTRL_QUATERNION = 3,
  BCAMERACTRL_TRACKING_QUATERNION = 4,
  BCAMERACTRL_EULER = 5,
  BCAMERACTRL_TRACKING_EULER = 6,
  BCAMERACTRL_CUSTOM = 7,
};

struct _TBCameraInstanceControlStatic {
  float x, y, z, roll;
};
struct _TBCameraInstanceControlVector {
  const float* vector;  // 3 floats, followed
  float roll;
};
struct _TBCameraInstanceControlActor {
  _TBActorInstance* actorInstance;
  _TBActorNodeInstance* nodeInstance;  // or null
  float x, y, z;                       // an offset
  float roll;
};
struct _TBCameraInstanceControlQuaternion {
  float quaternion[4];
};
struct _TBCameraInstanceControlTQuaternion {
  const float* quaternion;  // 4 floats, followed
};
struct _TBCameraInstanceControlEuler {
  float xr, yr, zr;
  EBViewportRotationOrder order;
};
struct _TBCameraInstanceControlTEuler {
  const float* angle;  // 3 floats, followed
  EBViewportRotationOrder order;
};
typedef void (*TBCameraCustomCallback)(float* position, float* roll, UBContext32 context);
struct _TBCameraInstanceControlCustom {
  TBCameraCustomCallback callback;
  UBContext32 context;
};

struct _TBCameraInstanceControl {
  union {
    _TBCameraInstanceControlStatic staticParms;
    _TBCameraInstanceControlVector vectorParms;
    _TBCameraInstanceControlActor actorParms;
    _TBCameraInstanceControlQuaternion quaternionParms;
    _TBCameraInstanceControlTQuaternion tQuaternionParms;
    _TBCameraInstanceControlEuler eulerParms;
    _TBCameraInstanceControlTEuler tEulerParms;
    _TBCameraInstanceControlCustom customParms;
  };
  EBCameraCtrlMode ctrlMode;
};

#define BCAMERAFLAG_OWNED 1u  // the module frees the record on delete (bkHeapFree)

struct _TBCameraInstance {
  _TBCameraInstanceControl source;
  _TBCameraInstanceControl target;
  unsigned int flags;
  UBContext32 context;
  float xFov, yFov;
  float nearClip, farClip;
  _TBCameraInstance* next;
  _TBCameraInstance* prev;
};

/// The sentinel heading the circular camera list, and the current camera (null when none).
extern _TBCameraInstance cameraList;
extern _TBCameraInstance* currentCamera;

/// An empty camera list; 1.
int bInitCamera();
/// Deletes every camera instance.
void bShutdownCamera();
/// Links a filled camera record at the end of the list (its users' way in).
void baAddCameraInstance(_TBCameraInstance* camera);
/// Makes camera (or none) current; the camera current before.
_TBCameraInstance* baSetCameraInstance(_TBCameraInstance* camera);
/// Deletes one camera instance, or all of them for null.
void baDeleteCameraInstance(_TBCameraInstance* camera);
/// The position and roll of a position control; the orientation modes leave both as they were.
void EvalCameraControl(float* position, float* roll, const _TBCameraInstanceControl* control);
/// Applies the current camera to the view; 0 (nothing changed) when none is current, else 1.
int bUpdateViewFromCamera();

struct _TBExtraSystem;
typedef void (*TBExtraInstanceFunc)(_TBExtraSystem* system, unsigned char* data);
typedef void (*TBExtraRenderFunc)(_TBExtraSystem* system);
typedef void (*TBExtraSysInitFunc)(_TBExtraSystem* system, int reason);

#define BEXTRASYSINIT_DELETE 1  // the system is being deleted

struct _TBExtraSystem {
  unsigned int crc;
  unsigned int flags;
  _TBExtraSystem* next;
  _TBExtraSystem* prev;
  int maxInstances;
  int dataSize;
  int noofInstances;
  int nextInstance;
  TBExtraInstanceFunc createFunc;
  TBExtraInstanceFunc updateFunc;
  TBExtraInstanceFunc deleteFunc;
  TBExtraRenderFunc renderFunc;
  TBExtraSysInitFunc sysInitFunc;
  int* activeFlags;             // maxInstances words
  unsigned char** dataPtrs;     // the instances' data
  unsigned char* data;
  unsigned char* sysData;
  int sysDataSize;
  int highestNoofInstances;
  float position[4];
  float orientation[4];
  TBMatrix systemToWorld;
  _TBActorInstance* actorAttachedTo;
  _TBActorNodeInstance* nodeAttachedTo;
};

/// The sentinel heading the circular list of extra systems.
extern _TBExtraSystem bExtraSystemList;

/// An empty extra-system list; 1.
int bInitExtras();
/// Deletes every extra system.
void bShutdownExtras();
/// Links a filled system (a heap block of its own) at the end of the list.
void baAddExtraSystem(_TBExtraSystem* system);
/// Deletes one system (reset, told by sysInitFunc with reason 1, unlinked, freed), or all for null.
void baDeleteExtraSystem(_TBExtraSystem* system);
/// Deletes every instance of one system, or of every system for null.
void baResetExtraSystem(_TBExtraSystem* system);

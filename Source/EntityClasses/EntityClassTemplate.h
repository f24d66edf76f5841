// The hand-written part of the generated entity classes (the qexp_<Name> headers): how each attribute
// type is read that needs more than one reader call, how asset references are registered (one
// reference per registration) and released, and how numbers blend. Every generated class calls these,
// so a rule of the template is changed here once.
#pragma once
#include "bKernel/heap.h"
#include "bMaths/vector.h"
#include "feCore/CFResourceClient.h"
#include "feCore/fColour.h"
#include "frRuntime/CFEntityClass.h"
#include "frRuntime/CFWorldFileParser.h"
#include "frRuntime/FunctionAction.h"
#include "frRuntime/fEntityClassBlending.h"
#include "frRuntime/fAttributeTypes.h"

class CFMode_World;

/// The forms in which an asset reference of an entity class registers its resource. The first five
/// look for a registered client first and share; the last four make a client of their own, unshared.
enum EECAssetKind {
  EECASSETKIND_TEXTURE = 0,               // a basic client of the texture type (CFResource)
  EECASSETKIND_ACTOR = 1,                 // a basic client of the actor type (CFResource)
  EECASSETKIND_FULL_TEXTURE = 2,          // a texture client (CFTextureResource)
  EECASSETKIND_STRING_TABLE = 3,          // a local string table (CLocalStringTableResource)
  EECASSETKIND_ANIMATING_ACTOR = 4,       // an animating actor, animation queue length 2
  EECASSETKIND_CAMERA_ACTOR = 5,          // a camera actor, never shared
  EECASSETKIND_ANIMATION = 6,             // animation data, never shared
  EECASSETKIND_PRIVATE_TEXTURE = 7,       // a basic texture client, never shared
  EECASSETKIND_PRIVATE_STRING_TABLE = 8,  // a basic string-table client, never shared
};

// --- Reading ---------------------------------------------------------------------------------------

/// One token into a string field of capacity bytes: at most capacity - 1 characters and the zero are
/// kept; a longer token is cut, with a log line naming the class and the field.
void ecReadString(CFWorldFileParser* parser, char* field, int capacity, const char* classIdent, const char* fieldName);
/// One flag of an engine flag word: the token's lowest bit sets (1) or clears (0) the flag at mask and
/// leaves the other flags.
inline void ecReadEngineFlag(CFWorldFileParser* parser, unsigned int& word, unsigned int mask) {
  if (parser->fGetNextInt() & 1)
    word |= mask;
  else
    word &= ~mask;
}
/// An action list: a count, then that many actions; the list the field held before is freed. A count
/// of 0 or below leaves the field null.
inline void ecReadActionList(CFWorldFileParser* parser, CFActionListEntry*& field) {
  frFreeActionList(&field);
  field = parser->fParseActionList(parser->fGetNextInt());
}

// --- Registration ------------------------------------------------------------------------------------

/// Registers the reference's resource when its CRC is not 0, one reference per call: in a form with a
/// look-up a registered client of the same resource gains a reference, else a new client of the form is
/// registered (and may itself be exchanged for an equal shared one). A form without a look-up makes a
/// client of its own on the instance's first registration; when the instance is registered again
/// (again set: it was registered before this call) the client it holds gains a reference instead, so
/// that no client is overwritten and lost. The client is kept in clientPtr.
void ecRegisterAssetRef(TFAssetRef& ref, EECAssetKind kind, CFMode_World* worldPtr, unsigned int globalPackageCRC,
                        unsigned int localPackageCRC, int again = 0);
/// Releases the reference one registration took; clientPtr is cleared once the client is gone.
void ecUnregisterAssetRef(TFAssetRef& ref);

// --- Blending -----------------------------------------------------------------------------------------

// The blending rules (ecBlendFloat, ecBlendNumber, ecBlendColour, ecBlendVector) are the upper layer's,
// shared with the engine's default classes: frRuntime/fEntityClassBlending.h.

// --- The generated classes ---------------------------------------------------------------------------

/// Adds every generated class's factory at its class id to the descriptors the entity-class tables are
/// built from (generated: qexpEntityClasses.cpp).
void GameAddEntityClassDescriptors();

// The global counter of validation handles.
#include "feCore/TFValidationHandle.h"

unsigned int TFValidationHandle::lastHandle = 0;

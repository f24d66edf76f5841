#include "GameServiceStandIns.h"

/*
 * Defines the one shared CGameDisplay::m_fEnvMapValue, which starts at zero.
 */
#include "GameServiceStandIns.h"

float CGameDisplay::m_fEnvMapValue = 0.0f;

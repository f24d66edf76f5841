// STAND-INS until the mini-games land: the controllers' class-wide values that the HUD's game
// variables point into and their nodes with the result flags the script conditions read. Replaced by
// the mini-game classes.
#pragma once
#include "Game/GameNodeStandIns.h"
#include "Game/LevelManagerStandIns.h"
#include "Game/ScriptCallLogStandIns.h"
#include "frRuntime/CFWorldNodeSimpleKinds.h"
#include "CMiniGameManager.h"
#include "CMiniGame_BusinessOwnership.h"
#include "CTrainStopersController.h"
#include "CAsteroidsController.h"
#include "CScrapScrambleController.h"
#include "CSneakySneakyController.h"
#include "CWakeyShakeyController.h"


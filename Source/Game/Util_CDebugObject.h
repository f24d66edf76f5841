// The empty base of the game's utility objects.
#pragma once

class Util_CDebugObject {};

// STAND-IN until the character's trigger-box callback (its hits and health) and the operator trigger
// box land: an operator box's report that the character stands inside it, with the box's object mover
// and activation point. The report is recorded in g_scriptCallLog, and the Operate state is asked for
// when the player may work that mover now. Replaced by the operator case of InTriggerBoxCallback.
#pragma once

class CFWorldNodeRefPoint;
class CPropMainCharacter;
class CPropObjectMover;

/// 1 when the Operate state was asked for: attack 2 went down this frame, the character is in its Move
/// state and may operate machines, and the mover is enabled, unlocked, not done and of a type the
/// character works.
int MainCharacterOperatorBoxReport(CPropMainCharacter* i_pxCharacter, CPropObjectMover* i_pxObjectMover,
                                   CFWorldNodeRefPoint* i_pxActivationPoint);

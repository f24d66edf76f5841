// The switch widget (see the header).
#include <initializer_list>

#include "COverlayVariableSwitch.h"

#include "Game/CGlobalData.h"
#include "feCore/CFTextureResource.h"
#include "feCore/fChangeFactor.h"
#include "frRuntime/CFWorldNodeStringOverlay.h"
#include "frRuntime/CFWorldNodeTextureOverlay.h"
#include "qexp_VariableSwitchOverlay.h"

namespace {
// How long a change of selection takes to scale the two nodes.
const float kScaleSeconds = 0.5f;
}  // namespace

// Reduces the value to on or off and applies it in the way switchType names. Nodes are looked up
// on each call, and a missing node, string or texture leaves what is on screen as it was. An
// entity of another class gets only the base's change sound.
void COverlayVariableSwitch::ValueChanged() {
  COverlayVariableSet::ValueChanged();
  const CECVariableSwitchOverlay* e = dynamic_cast<const CECVariableSwitchOverlay*>(m_pxEntityInfo);
  if (!e) return;
  const int on = OnOffState();
  switch (e->switchType) {
    case EPSESWITCH_TYPE_SWITCH_STRING:
      if (CFWorldNodeStringOverlay* s = dynamic_cast<CFWorldNodeStringOverlay*>(e->stringNode.Node()))
        if (unsigned short* text = g_globalData.GetStringByCRC((on ? e->onString : e->offString).attributeCRC, 0, 0))
          s->SetString(text);
      break;
    case EPSESWITCH_TYPE_SWITCH_TEXTURE:
      if (CFWorldNodeTextureOverlay* t = dynamic_cast<CFWorldNodeTextureOverlay*>(e->textureNode.Node()))
        if (CFTextureResource* tex = dynamic_cast<CFTextureResource*>((on ? e->onTexture : e->offTexture).clientPtr))
          t->SetTexture(tex);
      break;
    case EPSESWITCH_TYPE_HIGHLIGHT_NODE: {
      CFWorldNodeOverlay* onNode = dynamic_cast<CFWorldNodeOverlay*>(e->onNode.Node());
      CFWorldNodeOverlay* offNode = dynamic_cast<CFWorldNodeOverlay*>(e->offNode.Node());
      // Both nodes are first set to the unselected scale with no delay, so the chosen one grows
      // from there. Without scaleItems both simply stay at that scale.
      for (CFWorldNodeOverlay* n : {onNode, offNode})
        if (n) n->AlterToScale(e->unselectedItemScale, e->unselectedItemScale, 0.0f, EFCHANGETYPE_EASEOUT, 0);
      CFWorldNodeOverlay* chosen = on ? onNode : offNode;
      CFWorldNodeOverlay* other = on ? offNode : onNode;
      if (e->scaleItems) {
        // The first scaling takes no time, so the initial state appears without an animation;
        // later changes take half a second. The flag is cleared only when scaling is in use.
        const float t = m_boFirstSetup ? 0.0f : kScaleSeconds;
        m_boFirstSetup = 0;
        if (chosen) chosen->AlterToScale(e->selectedItemScale, e->selectedItemScale, t, EFCHANGETYPE_EASEOUT, 0);
        if (other) other->AlterToScale(e->unselectedItemScale, e->unselectedItemScale, t, EFCHANGETYPE_EASEOUT, 0);
      }
      CFWorldNodeOverlay* highlight = dynamic_cast<CFWorldNodeOverlay*>(e->highlight.Node());
      // The highlight jumps to the chosen node's current position. If that node is missing it
      // stays where it was, even though the state has changed.
      if (highlight && chosen)
        highlight->AlterToPosition(chosen->properties[EFOVERLAYPROPERTY_POS_X].value,
                                   chosen->properties[EFOVERLAYPROPERTY_POS_Y].value, 0.0f, EFCHANGETYPE_NONE, 0);
      break;
    }
    default:
      break;
  }
}

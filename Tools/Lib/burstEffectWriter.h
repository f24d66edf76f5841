// The burst effects' records for the world-script writer: the values of the text effect's ("Text
// Effect"), the super-nova's ("Super Nova Effect"), the teleport's ("Teleport Effect") and the flash's
// ("Flash Effect") entity classes in their reading order, each field at its default unless set by
// name, and the class records (private instances, kind 1) that hold them.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "worldScriptWriter.h"

namespace qftools {

enum class BurstClass { Text, SuperNova, Teleport, Flash };

/// Tokens by field name: one number a token (a colour's four, an asset's CRC and deploy location, an
/// asset attribute's two CRCs). The flash's nested fields are named "particle1.useThisParticle",
/// "particle1.behaviour2.duration" and so on.
using BurstFieldValues = std::map<std::string, std::vector<double>>;

/// The record's values: every field in order (the first `fields` of them when that is not -1), at its
/// default unless given; a NaN given for a token writes the word "oops" there (a token of no number).
WorldScript BurstEffectValues(BurstClass kind, const BurstFieldValues& set = {}, int fields = -1);
/// The fields' names in reading order.
std::vector<std::string> BurstEffectFields(BurstClass kind);
EntityClassRecordDesc BurstEffectClass(BurstClass kind, const WorldScript& values);

}  // namespace qftools

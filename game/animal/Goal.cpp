/*
 * Defines the texts that telegrams are matched by; the header's extern declarations give these
 * const pointers external linkage.
 */
#include "game/animal/Goal.h"

namespace Game
{

const char* const kStartPursuitTelegram = "StartPursuitTelegram";
const char* const kEndPursuitTelegram = "EndPursuitTelegram";
const char* const kStartEvadeTelegram = "StartEvadeTelegram";
const char* const kEndEvadeTelegram = "EndEvadeTelegram";
const char* const kClosestAttractionChangeTelegram = "ClosestAttractionChangeTelegram";
const char* const kClosestRepulsionChangeTelegram = "ClosestRepulsionChangeTelegram";
// Spelled with a small "f", unlike the constant's name; the comparison is case-sensitive, so
// "MaintainFinishedTelegram" would not match.
const char* const kMaintainFinishedTelegram = "MaintainfinishedTelegram";
const char* const kTurnRoundTelegram = "TurnRoundTelegram";
const char* const kCollideTelegram = "CollideTelegram";

} // namespace Game

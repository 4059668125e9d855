/*
 * Refreshes each objective's secured state, gathers the garrisons that groups split off, then
 * sends groups to goals in one of two ways. A defender's free groups go, one per goal, to the
 * goals taken by adjusted value, highest first; each sent group also absorbs that goal's holding
 * group. An attacker's free groups make trial choices round after round, and each round the group
 * nearest its chosen goal is settled. Group modes carry the goal as an offset from kSentBase or
 * kHoldingBase.
 */
#include <algorithm>
#include <vector>

#include "framework/core/Quorl.h"
#include "game/ai/AIGoalGroup.h"
#include "game/ai/AIGroupGoals.h"
#include "game/ai/AIOperational.h"
#include "game/ai/AIPlanContext.h"
#include "game/battle/AIGroup.h"
#include "game/battle/Battle.h"

namespace {

// The distance of a group not sent anywhere, which sorts after every real one.
constexpr float kNoGoalDistance = 9e20f;

}  // namespace

void AIOperational::AssignGoals(const AIPlanContext& context) {
  Battle& battle = *context.battle;
  const int32_t side = context.side;
  GObjectGroup* list = battle.aiGroups[static_cast<size_t>(side)];
  GObjectGroup* goals = context.Objectives();
  if (list == nullptr || goals == nullptr) return;
  for (int32_t i = 0; i < goals->Count(); ++i) static_cast<AIGoalGroup*>(goals->GetItem(i))->UpdateSecured(context);

  // Garrisons split off while the groups are walked join the list afterwards.
  GObjectGroup split;
  split.IObjectGroup();
  split.SetOwnsMembers(false);
  // The loop bound reads list->Count() each pass, so adding to list here would make the walk visit
  // the new garrisons too.
  for (int32_t g = 0; g < list->Count(); ++g) AIGroupGoals::LeaveGarrison(context, *battle.AIGroupAt(side, g), split);
  for (int32_t i = 0; i < split.Count(); ++i) list->Append(split.GetItem(i));
  split.DeleteAll(false);

  if (context.defender) {
    SendDefendersToGoals(context);
  } else {
    SendAttackersToGoals(context);
  }
}

void AIOperational::SendDefendersToGoals(const AIPlanContext& context) {
  Battle& battle = *context.battle;
  const int32_t side = context.side;
  GObjectGroup& list = *battle.aiGroups[static_cast<size_t>(side)];
  const GObjectGroup& goals = *context.Objectives();
  std::vector<AIGroup*> free;
  for (int32_t g = 0; g < list.Count(); ++g) {
    AIGroup* group = battle.AIGroupAt(side, g);
    if (group->mode != AIGroup::kDefendingFree) continue;
    group->UpdateCentre();
    free.push_back(group);
  }
  if (free.empty()) return;

  std::vector<AIGoalGroup*> order;
  for (int32_t i = 0; i < goals.Count(); ++i) {
    auto* goal = static_cast<AIGoalGroup*>(goals.GetItem(i));
    goal->UpdateAdjustedValue(context);
    order.push_back(goal);
  }
  std::stable_sort(order.begin(), order.end(),
                   [](const AIGoalGroup* a, const AIGoalGroup* b) { return a->adjustedValue > b->adjustedValue; });
  // n is at least 3, so 1/n never exceeds one third; r is the share of turns gone, or 0 when no
  // last turn is set.
  const float n = std::max(static_cast<float>(goals.Count()), 3.0f);
  const float r =
      battle.lastTurn > 0 ? static_cast<float>(battle.currentTurn) / static_cast<float>(battle.lastTurn) : 0.0f;
  for (AIGoalGroup* goal : order) {
    if (free.empty()) break;
    // With 4 free groups, n = 3, turn 5 of 10 and a value of 0.1, the demand is 4 × (0.333 + 0.5)
    // × 0.1 × 4 ≈ 1.33, so a group is sent. Free groups only shrink and values only fall along the
    // order, so once demand drops to 1 or below, no later goal can pass.
    const float demand = static_cast<float>(free.size()) * (1.0f / n + r) * goal->adjustedValue * 4.0f;
    if (demand <= 1.0f) break;
    std::stable_sort(free.begin(), free.end(), [goal](const AIGroup* a, const AIGroup* b) {
      return goal->DistanceTo(a->centreX, a->centreY) < goal->DistanceTo(b->centreX, b->centreY);
    });
    // The goal's index is encoded in the sent group's mode, so a goal missing from the context's
    // list is fatal.
    const int32_t k = goal->IndexIn(context);
    if (k < 0) FatalError(5781, "AIOperational");
    AIGroup* sent = free.front();
    free.erase(free.begin());
    sent->mode = AIGroup::kSentBase + k;
    // Only the first group holding this goal is folded into the sent group.
    for (int32_t g = 0; g < list.Count(); ++g) {
      AIGroup* holder = battle.AIGroupAt(side, g);
      if (holder->mode != AIGroup::kHoldingBase + k) continue;
      for (int32_t i = 0; i < holder->Count(); ++i) sent->Append(holder->GetItem(i));
      list.RemoveObject(holder, true);
      break;
    }
  }
}

void AIOperational::SendAttackersToGoals(const AIPlanContext& context) {
  Battle& battle = *context.battle;
  const int32_t side = context.side;
  std::vector<AIGroup*> pool;
  for (int32_t g = 0; g < battle.AIGroupCount(side); ++g) {
    AIGroup* group = battle.AIGroupAt(side, g);
    // Goals of groups already sent are marked before any free group chooses, so the choices can
    // take them into account.
    if (group->mode >= AIGroup::kSentBase) AIGroupGoals::MarkGoalTargeted(context, *group);
    if (group->mode == AIGroup::kFree) pool.push_back(group);
  }
  // Every free group tries its choice; the one nearest its goal keeps it, and the rest try
  // again against the goals now targeted.
  while (!pool.empty()) {
    size_t nearest = 0;
    float nearestDistance = 0.0f;
    for (size_t i = 0; i < pool.size(); ++i) {
      AIGroup* group = pool[i];
      AIGroupGoals::ChooseGoal(context, *group, true);
      // A group left free, or one with no reference point, gets the sentinel distance and loses to
      // any real one.
      float d = kNoGoalDistance;
      float fromX = 0.0f;
      float fromY = 0.0f;
      if (group->mode != AIGroup::kFree && group->GetReferencePoint(fromX, fromY)) {
        const AIGoalGroup* goal = context.Goal(group->mode - AIGroup::kSentBase);
        if (goal == nullptr) FatalError(5817, "AIOperational");
        d = goal->DistanceTo(fromX, fromY);
      }
      // Index 0 seeds the minimum; on ties the earlier group in the pool wins.
      if (i == 0 || d < nearestDistance) {
        nearest = i;
        nearestDistance = d;
      }
    }
    AIGroup* chosen = pool[nearest];
    pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(nearest));
    // Each round removes exactly one group, so the loop runs once per group in the pool.
    AIGroupGoals::ChooseGoal(context, *chosen, false);
  }
}

// Whole turns of the large battle (150 squads and teams a side on the 250 x 250 tile
// reference map, written by make_large_battle) through the headless battle on one core: the
// set-up GO, then three turns of GO (the 2,401-slice action and its replay) and next turn,
// and the canonical pass alone. Counters: ms per turn and each turn's own, with the processor
// time of each turn apart (the program's, the route workers' included, and the battle
// thread's: on a loaded machine the clock's figures wait for the processor, these do not) and
// the process's peak memory (its resident high-water mark, the reading of the battle included)
// with its rise in each turn (the first turn meets its map-sized tables fresh), the system's
// share of each turn's processor time and the page faults behind it, packets per turn,
// lines of sight traced and points weighed along them per turn, route searches per turn (asked,
// answered from memory, made, out of nodes) with the nodes the made ones took, the cost
// grids priced cell by cell and the whole grids loaded into the search's frame (a map-sized
// table each, which a first turn meets fresh), vehicles in the battle, and the digest of the battle after its
// turns (a faster build must leave it as it was). The same turns of the battle with 600 units
// a side show how the turn grows with the battle.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

#include "LargeBattleWorld.h"
#include "framework/core/Quorl.h"
#include "game/battle/BattleCanonicalPass.h"
#include "game/map/Map.h"
#include "game/map/TraceLineCounter.h"

namespace {

// The process's resident high-water mark, MB.
double PeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// The process's time in the system so far (mostly memory met for the first time: the pages
// faulted in and cleared), ms, and its page faults.
double SystemMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_stime.tv_sec) * 1e3 + static_cast<double>(usage.ru_stime.tv_usec) * 1e-3;
}
double PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

double CpuMs(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

#ifndef TARVANE_LARGE_BATTLE_600
#define TARVANE_LARGE_BATTLE_600 "large/Large Battle 600.wrb"
#endif

void LargeBattleTurns(benchmark::State& state, const char* scenario) {
  LargeBattleWorld::Get("battleturn");
  double totalMs = 0.0;
  double turnMs[3] = {0.0, 0.0, 0.0};
  double turnCpuMs[3] = {0.0, 0.0, 0.0};        // the program's processor time
  double turnThreadCpuMs[3] = {0.0, 0.0, 0.0};  // the battle thread's
  double turnPeakGrowthMb[3] = {0.0, 0.0, 0.0};  // the rise of the resident high-water mark
  double turnSystemMs[3] = {0.0, 0.0, 0.0};      // of the processor time, the system's
  double turnFaults[3] = {0.0, 0.0, 0.0};        // page faults
  int64_t turns = 0;
  int64_t packets = 0;
  int64_t traces = 0;
  int64_t samples = 0;
  int64_t vehicles = 0;
  uint32_t digest = 0;
  // Route searches over the timed turns: asked, answered from memory, ended by the start's
  // region, out of nodes, and the nodes taken; cost grids priced in full or taken over from the
  // other side's, grids loaded into the search's frame, and regions labelled.
  int64_t searches = 0;
  int64_t recalled = 0;
  int64_t settled = 0;
  int64_t spent = 0;
  int64_t nodes = 0;
  int64_t gridBuilds = 0;
  int64_t gridShared = 0;
  int64_t frameLoads = 0;
  int64_t labelled = 0;
  for (auto _ : state) {
    state.PauseTiming();
    HeadlessBattle headless;
    if (!LargeBattleWorld::Load(headless, scenario)) {
      state.SkipWithError("the large battle could not be read");
      return;
    }
    SeedRandom(1);
    headless.Go(1);  // the set-up GO
    vehicles = 0;
    for (int32_t i = 0; i < headless.GetBattle()->GetUnitCount(); ++i) {
      vehicles += dynamic_cast<const Vehicle*>(headless.GetBattle()->GetUnit(i)) != nullptr ? 1 : 0;
    }
    state.ResumeTiming();
    for (int32_t turn = 0; turn < 3; ++turn) {
      const int64_t traced = TraceLineCounter::calls;
      const int64_t weighed = TraceLineCounter::samples;
      const Map::Routes& routes = headless.GetBattle()->GetMap()->routes;
      const int64_t searchesBefore = routes.work.searches;
      const int64_t recalledBefore = routes.work.recalled;
      const int64_t settledBefore = routes.work.settled;
      const int64_t spentBefore = routes.work.spentSearches;
      const int64_t nodesBefore = routes.work.expandedTotal;
      const uint64_t buildsBefore = routes.fullBuilds;
      const uint64_t sharedBefore = routes.sharedBuilds;
      const int64_t loadsBefore = routes.work.frameLoads;
      const int64_t labelledBefore = routes.regions.labelled;
      const double peak0 = PeakMb();
      const double program0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
      const double thread0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
      const double system0 = SystemMs();
      const double faults0 = PageFaults();
      const auto start = std::chrono::steady_clock::now();
      headless.Go(static_cast<uint16_t>(100 + turn));
      const auto end = std::chrono::steady_clock::now();
      turnCpuMs[turn] += CpuMs(CLOCK_PROCESS_CPUTIME_ID) - program0;
      turnThreadCpuMs[turn] += CpuMs(CLOCK_THREAD_CPUTIME_ID) - thread0;
      turnPeakGrowthMb[turn] += PeakMb() - peak0;
      turnSystemMs[turn] += SystemMs() - system0;
      turnFaults[turn] += PageFaults() - faults0;
      traces += TraceLineCounter::calls - traced;
      samples += TraceLineCounter::samples - weighed;
      searches += routes.work.searches - searchesBefore;
      recalled += routes.work.recalled - recalledBefore;
      settled += routes.work.settled - settledBefore;
      spent += routes.work.spentSearches - spentBefore;
      nodes += routes.work.expandedTotal - nodesBefore;
      gridBuilds += static_cast<int64_t>(routes.fullBuilds - buildsBefore);
      gridShared += static_cast<int64_t>(routes.sharedBuilds - sharedBefore);
      frameLoads += routes.work.frameLoads - loadsBefore;
      labelled += routes.regions.labelled - labelledBefore;
      const double ms = std::chrono::duration<double, std::milli>(end - start).count();
      totalMs += ms;
      turnMs[turn] += ms;
      packets += headless.GetBattle()->packets.Count();
      ++turns;
      headless.NextTurn();
      if (headless.GetBattle()->IsOver()) break;
    }
    state.PauseTiming();
    digest = headless.Digest();
    state.ResumeTiming();
  }
  state.counters["ms_per_turn"] = turns > 0 ? totalMs / static_cast<double>(turns) : 0.0;
  // Each of the three turns apart (over the iterations run), as the turns differ in load.
  const double runs = static_cast<double>(state.iterations());
  for (int32_t turn = 0; turn < 3; ++turn) {
    const std::string n = std::to_string(turn + 1);
    state.counters["ms_turn" + n] = runs > 0.0 ? turnMs[turn] / runs : 0.0;
    state.counters["cpu_ms_turn" + n] = runs > 0.0 ? turnCpuMs[turn] / runs : 0.0;
    state.counters["thread_cpu_ms_turn" + n] = runs > 0.0 ? turnThreadCpuMs[turn] / runs : 0.0;
    state.counters["peak_rss_growth_mb_turn" + n] = runs > 0.0 ? turnPeakGrowthMb[turn] / runs : 0.0;
    state.counters["system_ms_turn" + n] = runs > 0.0 ? turnSystemMs[turn] / runs : 0.0;
    state.counters["page_faults_turn" + n] = runs > 0.0 ? turnFaults[turn] / runs : 0.0;
  }
  state.counters["peak_rss_mb"] = PeakMb();
  state.counters["vehicles"] = static_cast<double>(vehicles);
  state.counters["digest"] = static_cast<double>(digest);
  state.counters["traces_per_turn"] = turns > 0 ? static_cast<double>(traces) / static_cast<double>(turns) : 0.0;
  state.counters["samples_per_turn"] = turns > 0 ? static_cast<double>(samples) / static_cast<double>(turns) : 0.0;
  state.counters["packets_per_turn"] = turns > 0 ? static_cast<double>(packets) / static_cast<double>(turns) : 0.0;
  const auto perTurn = [turns](int64_t n) { return turns > 0 ? static_cast<double>(n) / static_cast<double>(turns) : 0.0; };
  state.counters["routes_per_turn"] = perTurn(searches);
  state.counters["routes_recalled_per_turn"] = perTurn(recalled);
  state.counters["routes_settled_per_turn"] = perTurn(settled);
  state.counters["routes_searched_per_turn"] = perTurn(searches - recalled - settled);
  state.counters["routes_out_of_nodes_per_turn"] = perTurn(spent);
  state.counters["route_nodes_per_turn"] = perTurn(nodes);
  state.counters["cost_grid_builds_per_turn"] = perTurn(gridBuilds);
  state.counters["cost_grid_shared_per_turn"] = perTurn(gridShared);
  state.counters["route_frame_loads_per_turn"] = perTurn(frameLoads);
  state.counters["grids_labelled_per_turn"] = perTurn(labelled);
}
void BM_LargeBattleTurns(benchmark::State& state) { LargeBattleTurns(state, TARVANE_LARGE_BATTLE); }
BENCHMARK(BM_LargeBattleTurns)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeBattleTurns600(benchmark::State& state) { LargeBattleTurns(state, TARVANE_LARGE_BATTLE_600); }
BENCHMARK(BM_LargeBattleTurns600)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LargeBattleCanonicalPass(benchmark::State& state) {
  LargeBattleWorld::Get("battleturn");
  HeadlessBattle headless;
  if (!LargeBattleWorld::Load(headless)) {
    state.SkipWithError("the large battle could not be read");
    return;
  }
  SeedRandom(1);
  headless.Go(1);
  for (auto _ : state) BattleCanonicalPass::Run(*headless.GetBattle());
}
BENCHMARK(BM_LargeBattleCanonicalPass)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

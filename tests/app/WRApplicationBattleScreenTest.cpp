// The application opening the battle screen of its battle on a started kernel: the screen's
// services and keys installed, the strip and the battlefield view built, keys and option texts
// reaching the view, frames drawn, and everything taken down again; the screen answering the
// units' orders while it is open.
#include <SDL_events.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>

#include "ShellRig.h"
#include "framework/core/GGroup.h"
#include "framework/media/GGraph3D.h"
#include "framework/ui/GControl.h"
#include "framework/ui/GView.h"
#include "game/battle/BattleOrderHost.h"
#include "game/battle/screen/BattleProgressBar.h"
#include "game/battle/screen/BattleScreenParts.h"
#include "game/battle/screen/BattleSecondsDisplay.h"
#include "game/map/Building.h"
#include "game/map/Crater.h"
#include "game/map/Map.h"
#include "game/map/MapObjectList.h"
#include "game/map/OrderState.h"
#include "game/ui/MapView.h"
#include "game/ui/WaypointMenu.h"
#include "game/units/TestInfantry.h"
#include "game/units/draw/UnitDrawHost.h"
#include "game/units/ports/UnitOrderHost.h"
#include "game/units/ports/UnitScreen.h"
#include "game/units/ports/UnitServices.h"
#include "platform/PClock.h"
#include "platform/PKey.h"
#include "platform/PMessage.h"
#include "platform/PSurface.h"

TEST(ShellBattleScreenTest, TheApplicationOpensDrawsAndClosesTheBattleScreen) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  EXPECT_TRUE(app.OpenBattleScreen());
  ASSERT_NE(battle.Screen().views.root, nullptr);
  EXPECT_EQ(battle.keyHost, static_cast<BattleKeyHost*>(&static_cast<WRBattleScreen&>(app.Screen())));
  EXPECT_EQ(battle.replayScreen, static_cast<ReplayScreen*>(&static_cast<WRBattleScreen&>(app.Screen())));
  // The replay's controls reach the strip.
  battle.replayScreen->ShowSeconds(42);
  ASSERT_NE(battle.Screen().views.secondsDisplay, nullptr);
  EXPECT_EQ(battle.Screen().views.secondsDisplay->GetSeconds(), 42);
  if (battle.Screen().views.goPicture != nullptr) {
    battle.replayScreen->ShowGoButton(false);
    EXPECT_FALSE(battle.Screen().views.goPicture->IsVisible());
    battle.replayScreen->ShowGoButton(true);
  }
  ASSERT_TRUE(app.Screen().HasMapView());
  auto* view = dynamic_cast<MapView*>(battle.map->display.battleView);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Width(), 640);
  EXPECT_EQ(view->Height(), 390);
  EXPECT_TRUE(app.Screen().IsMapViewVisible());

  // A key of the battle turns the camera; an option key's text shows in the view.
  const float before = battle.map->camera.bearing[0];
  app.HandleKey('.', false, false);
  EXPECT_NE(battle.map->camera.bearing[0], before);
  app.HandleKey('Z', false, false);
  const char* line = view->ModeLine(gKernel->GetFrameTick(), false, false, false);
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(std::string(line).rfind("Camera Dip = ", 0), 0u) << line;

  // Frames draw the battlefield with its texts, through the projection the map's camera gives
  // over the view's own rectangle.
  EXPECT_EQ(view->GetFieldOfView(), 0.0f);
  for (int i = 0; i < 3; ++i) rig.kernel->UpdateScreen();
  EXPECT_EQ(view->GetFieldOfView(), battle.map->frame.fieldOfView);
  EXPECT_GT(view->GetFieldOfView(), 0.0f);
  EXPECT_GT(view->GetNearPlane(), 0.0f);
  // The turn's notices reach the strip: the GO panel goes for the action and comes back with
  // the next orders; the bar follows the computing (a new fill shows at once).
  ASSERT_NE(battle.Screen().views.networkPanel, nullptr);
  battle.replayScreen->HideGoStrip();
  EXPECT_FALSE(battle.Screen().views.networkPanel->IsVisible());
  battle.replayScreen->ShowGoStrip();
  EXPECT_TRUE(battle.Screen().views.networkPanel->IsVisible());
  ASSERT_NE(battle.Screen().views.progressBar, nullptr);
  EXPECT_FALSE(battle.Screen().views.progressBar->IsVisible());
  battle.replayScreen->ShowProgress(1200);
  EXPECT_GT(battle.Screen().views.progressBar->GetFill(), 0);
  EXPECT_TRUE(battle.Screen().views.progressBar->IsVisible());
  battle.replayScreen->ShowProgress(-1);
  EXPECT_FALSE(battle.Screen().views.progressBar->IsVisible());

  // Leaving the 3-D view for a briefing hides it; back after the results every crater shows.
  battle.SetViewActive(false);
  EXPECT_FALSE(app.Screen().IsMapViewVisible());
  auto* crater = new Crater(battle.map);
  crater->lasting = 1;
  battle.map->objects.craters->Append(crater);
  battle.map->IndexLastingCrater(*crater);
  battle.currentTurn = battle.lastTurn + 1;
  battle.ReturnToMapAfterEnd();
  EXPECT_TRUE(app.Screen().IsMapViewVisible());
  EXPECT_EQ(crater->revealed, 1);
  rig.kernel->UpdateScreen();

  app.CloseBattleScreen(false);
  EXPECT_EQ(battle.Screen().views.root, nullptr);
  EXPECT_EQ(battle.map->display.battleView, nullptr);
  EXPECT_FALSE(app.Screen().HasMapView());
  EXPECT_EQ(battle.keyHost, nullptr);
  EXPECT_EQ(battle.replayScreen, nullptr);
}

TEST(ShellBattleScreenTest, TheBattleScreenAnswersTheUnitsOrdersWhileItIsOpen) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  battle.setupPhase = 0;
  EXPECT_EQ(GetUnitOrderHost(), nullptr);
  ASSERT_TRUE(app.OpenBattleScreen());
  auto& screen = static_cast<WRBattleScreen&>(app.Screen());
  UnitOrderHost* host = GetUnitOrderHost();
  ASSERT_EQ(host, static_cast<UnitOrderHost*>(&app.InPlay().Orders()));
  EXPECT_EQ(GetUnitDrawHost(), static_cast<UnitDrawHost*>(&screen));
  ASSERT_EQ(&GetUnitScreen(), static_cast<UnitScreen*>(&screen));

  auto* squad = new TestInfantry;
  squad->x = 100.0f;
  squad->y = 100.0f;
  battle.units.Append(squad);
  battle.SelectUnit(squad);
  battle.SetSelectedWaypoint(2);
  EXPECT_EQ(host->GetSelectedWaypoint(), 2);
  host->ClearSelectedWaypoint();
  EXPECT_EQ(battle.selectedWaypoint, -1);
  EXPECT_FALSE(host->InOperation());

  // The level question of a waypoint on a building opens at the last click as the map's menu.
  battle.map->orders.questionX = 200;
  battle.map->orders.questionY = 100;
  GetUnitScreen().OpenWaypointMenu(*squad);
  auto* menu = dynamic_cast<WaypointMenu*>(battle.map->camera.openMenu);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Count(), 2);
  EXPECT_TRUE(app.Screen().HasMapMenuOpen());
  // Its 'b' answers it and the menu goes.
  EXPECT_TRUE(app.OrdersMenuTakesKey(battle.map->camera.openMenu, 'b'));
  EXPECT_EQ(battle.map->camera.openMenu, nullptr);

  // A crew that bails out joins the battle's units after the slice.
  auto* crew = new TestInfantry;
  host->AddUnit(crew);
  ASSERT_EQ(battle.laterUnits.Count(), 1);
  EXPECT_EQ(battle.laterUnits.GetItem(0), static_cast<GObject*>(static_cast<Unit*>(crew)));
  battle.laterUnits.DeleteAll(false);
  delete crew;

  host->Deselect(*squad);
  EXPECT_EQ(battle.selectedUnit, nullptr);
  app.CloseBattleScreen(false);
  EXPECT_EQ(GetUnitOrderHost(), nullptr);
  EXPECT_EQ(GetUnitDrawHost(), nullptr);
  EXPECT_NE(&GetUnitScreen(), static_cast<UnitScreen*>(&screen));
  EXPECT_NE(GetUnitServices(), nullptr);  // the application's services stay
}

namespace {

// A view whose timed action runs a given step.
class TickingView : public GView {
 public:
  explicit TickingView(std::function<void()> step) : step_(std::move(step)) {}
  void TickAction() override { step_(); }

 private:
  std::function<void()> step_;
};

}  // namespace

// The unit balloon closed from inside the views' tick pass, when no view may be deleted, goes
// at the end of that pass.
TEST(ShellBattleScreenTest, TheUnitBalloonClosedDuringTheTickPassGoesAtItsEnd) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  ASSERT_TRUE(app.OpenBattleScreen());
  auto* squad = new TestInfantry;
  battle.units.Append(squad);
  battle.SelectUnit(squad);
  battle.map->ToggleUnitInfoBalloon();
  ASSERT_NE(battle.map->display.unitBalloon, nullptr);
  auto* battleView = dynamic_cast<GView*>(battle.map->display.battleView);
  ASSERT_NE(battleView, nullptr);
  const int32_t withBalloon = battleView->GetChildCount();
  int32_t duringPass = -1;
  auto* ticker = new TickingView([&] {
    if (battle.map->display.unitBalloon == nullptr) return;
    battle.map->ToggleUnitInfoBalloon();
    duringPass = battleView->GetChildCount();
  });
  ticker->Place(nullptr, 0, 0, 1, 1);
  ticker->SetTickInterval(0);
  rig.kernel->TickViews();
  EXPECT_EQ(battle.map->display.unitBalloon, nullptr);
  EXPECT_EQ(duringPass, withBalloon);
  EXPECT_EQ(battleView->GetChildCount(), withBalloon - 1);
  delete ticker;
  app.CloseBattleScreen(false);
}

// A battle whose file places no camera opens with each side looking over its own units, and
// the first frame draws every pixel of the battlefield view: nothing of the loading picture or
// of an earlier screen is left under it, not even at the view's first column.
TEST(ShellBattleScreenTest, TheFirstFrameShowsTheWholeBattlefieldFromEachSidesOwnUnits) {
  ShellRig rig(true, 1024, 768);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  Map& map = *battle.map;
  ASSERT_EQ(map.camera.viewLevel[0], Map::kViewLevelUnset);
  ASSERT_EQ(map.camera.viewLevel[1], Map::kViewLevelUnset);
  auto* squad = new TestInfantry;
  squad->x = 200.0f;
  squad->y = 600.0f;
  squad->side = 0;  // Allied: side index 1
  battle.units.Append(squad);
  ASSERT_EQ(battle.FirstUnitOfSide(1), squad);

  ASSERT_TRUE(app.OpenBattleScreen());
  // The squad's side stands 25 m behind it, looking toward the map's centre (400, 400); the
  // side without units looks across its own zone, the east strip, from 25 m inside the edge.
  EXPECT_EQ(map.camera.viewLevel[1], 2);
  EXPECT_NEAR(map.camera.x[1], 200.0f - 25.0f * 0.70710678f, 0.01f);
  EXPECT_NEAR(map.camera.y[1], 600.0f + 25.0f * 0.70710678f, 0.01f);
  EXPECT_NEAR(std::cos(map.camera.bearing[1]), 0.70710678f, 0.0001f);
  EXPECT_NEAR(std::sin(map.camera.bearing[1]), -0.70710678f, 0.0001f);
  EXPECT_EQ(map.camera.viewLevel[0], 2);
  EXPECT_FLOAT_EQ(map.camera.x[0], 775.0f);
  EXPECT_NEAR(map.camera.y[0], 400.0f, 0.01f);

  // Both screen buffers painted a colour nothing draws; one frame later none of it is left in
  // the battlefield view, whose sky and ground cover it whole.
  constexpr uint16_t kUnpainted = 0xF81F;
  for (PSurface* surface : {rig.kernel->GetPrimarySurface(), rig.kernel->GetBackBuffer()}) {
    ASSERT_NE(surface, nullptr);
    for (int32_t y = 0; y < surface->Height(); ++y) std::fill_n(surface->Row16(y), surface->Width(), kUnpainted);
  }
  rig.kernel->UpdateScreen();
  auto* view = dynamic_cast<MapView*>(map.display.battleView);
  ASSERT_NE(view, nullptr);
  const PSurface& front = *rig.kernel->GetPrimarySurface();
  ASSERT_EQ(view->Width(), front.Width());
  for (int32_t y = 0; y < view->Height(); ++y) {
    const uint16_t* row = front.Row16(y);
    ASSERT_EQ(std::count(row, row + front.Width(), kUnpainted), 0) << "row " << y;
  }
  // The frame kept the camera it was given: no fallback placed it elsewhere.
  EXPECT_EQ(map.GetViewLevel(), 2);
  // The battle answers the view's size, within which the landmark names are kept (a 0 x 0
  // answer piled every name into the top-left corner).
  int32_t width = 0;
  int32_t height = 0;
  battle.GetBattlefieldViewSize(width, height);
  EXPECT_EQ(width, 1024);
  EXPECT_EQ(height, 768 - 90);
  app.CloseBattleScreen(false);
}

// The battle screen on the real clock's pacing (frames at the display's rate while the player
// acts, a still frame every half second at rest): after five seconds at rest the first camera
// keys step and turn the camera as the moving frames' rate says, not as the still frames'
// would, a level change keeps its transition, and the rest drew two frames a second.
TEST(ShellBattleScreenTest, AfterARestTheCameraKeysStepAtTheRateOfTheMovingFrames) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  ASSERT_TRUE(app.OpenBattleScreen());
  Map& map = *battle.map;
  static uint64_t now = 0;
  now = 100000;
  PClock::SetFake([] { return now; });
  GKernel& kernel = *rig.kernel;
  kernel.PaceFramesOnFakeClock(true);
  // A pass of the loop takes a millisecond, or its wait when the pass before had nothing to do.
  auto run = [&](uint32_t ms) {
    for (const uint64_t end = now + ms; now < end;) {
      now += std::max<uint32_t>(kernel.IdleWaitMs(), 1);
      kernel.DoEvent();
    }
  };
  auto keypad = [&](uint8_t digit) {
    PMessage key;
    key.type = PMessageType::kChar;
    key.param = static_cast<uint32_t>('0' + digit);
    key.keys.SetDown(static_cast<uint8_t>(kKeyPad0 + digit), true);
    rig.fake->ScriptMessage(key);
    kernel.DoEvent();
  };
  const int32_t side = app.GetCurrentSide() == 1 ? 1 : 0;
  map.camera.viewLevel[side] = 7;
  // The player turns the camera for a second, then looks for five.
  for (int i = 0; i < 20; ++i) {
    keypad(9);
    run(50);
  }
  run(1000);
  const float moving = kernel.GetFrameRate();
  EXPECT_GT(moving, 40.0f);
  const int presented = rig.fake->PresentCount();
  run(5000);
  EXPECT_GE(rig.fake->PresentCount() - presented, 9);
  EXPECT_LE(rig.fake->PresentCount() - presented, 11);
  EXPECT_FLOAT_EQ(kernel.GetFrameRate(), moving);

  // Keypad 8 moves 1200 m a second at level 7, keypad 7 turns 3 radians a second.
  map.camera.x[side] = map.size.worldWidth * 0.5f;
  map.camera.y[side] = map.size.worldHeight * 0.5f;
  const float x = map.camera.x[side];
  const float y = map.camera.y[side];
  keypad(8);
  EXPECT_NEAR(std::hypot(map.camera.x[side] - x, map.camera.y[side] - y), 1200.0f / moving, 0.01f);
  const float bearing = map.camera.bearing[side];
  keypad(7);
  EXPECT_NEAR(map.camera.bearing[side] - bearing, 3.0f / moving, 1e-4f);

  // A level change after a rest, by the strip's button, blends over a third of a second.
  run(5000);
  std::function<GControl*(GView*)> find = [&](GView* view) -> GControl* {
    for (int32_t i = 0; view != nullptr && i < view->GetChildCount(); ++i)
      if (GControl* found = find(view->GetChild(i))) return found;
    auto* control = dynamic_cast<GControl*>(view);
    return control != nullptr && control->GetCommand() == 7 && control->IsVisible() ? control : nullptr;
  };
  GControl* down = find(kernel.GetRootView());
  ASSERT_NE(down, nullptr);
  for (PMessageType type : {PMessageType::kLeftDown, PMessageType::kLeftUp}) {
    PMessage click;
    click.type = type;
    click.x = (down->Bounds().left + down->Bounds().right) / 2;
    click.y = (down->Bounds().top + down->Bounds().bottom) / 2;
    rig.fake->ScriptMessage(click);
    kernel.DoEvent();
  }
  EXPECT_EQ(map.camera.viewLevel[side], 6);
  EXPECT_FLOAT_EQ(map.frame.levelBlend, 1.0f);
  run(100);
  EXPECT_GT(map.frame.levelBlend, 0.0f);
  run(400);
  EXPECT_FLOAT_EQ(map.frame.levelBlend, 0.0f);

  // On an AZERTY keyboard the '&' key is the 1 key: shifted, it takes the camera to level 1.
  for (bool press : {true, false}) {
    SDL_Event key{};
    key.type = press ? SDL_KEYDOWN : SDL_KEYUP;
    key.key.keysym.sym = SDLK_AMPERSAND;
    key.key.keysym.scancode = SDL_SCANCODE_1;
    key.key.keysym.mod = KMOD_LSHIFT;
    rig.fake->ScriptEvent(key);
  }
  run(50);
  EXPECT_EQ(map.camera.viewLevel[side], 0);
  kernel.PaceFramesOnFakeClock(false);
  app.CloseBattleScreen(false);
}

// The battlefield view's pick through the battle screen's own frame: a click on a two-storey
// building's wall above six metres picks its upper floor, one lower on the wall its ground
// floor, and an order's pick from a selected unit starts where the frame shows the unit.
TEST(ShellBattleScreenTest, APickOnATallBuildingTakesItsFloorAndAnOrdersPickStartsAtTheUnit) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  ASSERT_TRUE(app.OpenBattleScreen());
  Map& map = *battle.map;
  auto* view = dynamic_cast<MapView*>(map.display.battleView);
  ASSERT_NE(view, nullptr);
  // A tall building on tile (20, 20), the camera 100 m south of it at the lowest level,
  // looking north.
  const float ground = map.ElevationAt(410.0f, 410.0f);
  auto* building = new Building(map);
  const MapCorner corners[4] = {{401.0f, 419.0f}, {419.0f, 419.0f}, {419.0f, 401.0f}, {401.0f, 401.0f}};
  building->Setup(34, ground, false, corners);
  ASSERT_TRUE(building->HasUpperStorey());
  map.objects.buildings->Append(building);
  const int32_t side = app.GetCurrentSide() == 1 ? 1 : 0;
  map.camera.viewLevel[side] = 0;
  map.camera.x[side] = 410.0f;
  map.camera.y[side] = 310.0f;
  map.camera.bearing[side] = 1.5707964f;
  rig.kernel->UpdateScreen();

  // The wall's middle at 8 m and at 2 m above the ground, where the frame shows them.
  auto pickAt = [&](float height) {
    rig.kernel->UpdateScreen();  // projections through the frame's camera, not the last pick's
    float x = 410.0f;
    float y = 401.0f;
    EXPECT_TRUE(gGraph3D->ProjectToScreen(&x, &y, ground + height, false));
    view->PickAt(static_cast<int32_t>(x) - view->Bounds().left, static_cast<int32_t>(y) - view->Bounds().top);
    EXPECT_EQ(map.GetPickedBuilding(), building);
    EXPECT_NEAR(map.orders.pickX, 410.0f, 5.0f);
    return map.orders.groundZ - map.ElevationAt(map.orders.pickX, map.orders.pickY);
  };
  EXPECT_NEAR(pickAt(8.0f), 6.0f, 1e-4f);
  EXPECT_NEAR(pickAt(2.0f), 0.0f, 1e-4f);
  // A shaking camera: the pick looks through the shake the picture was drawn with.
  app.SetOption(8, 1);
  for (int32_t i = 0; i < 5; ++i) {
    map.frame.shake = 1.0f;
    EXPECT_NEAR(pickAt(8.0f), 6.0f, 1e-4f) << i;
  }
  app.SetOption(8, 0);
  // A building of one storey has no upper floor to pick.
  building->tall = 0;
  EXPECT_NEAR(pickAt(8.0f), 0.0f, 1e-4f);

  // A unit selected, then an order's pick: its origin is the unit's place on the screen.
  rig.kernel->UpdateScreen();
  auto* squad = new TestInfantry;
  squad->x = 405.0f;
  squad->y = 370.0f;
  squad->side = static_cast<uint8_t>(side);  // the other side's, unseen: not drawn
  battle.units.Append(squad);
  battle.SelectUnit(squad);
  rig.kernel->UpdateScreen();
  float sx = squad->x;
  float sy = squad->y;
  ASSERT_TRUE(gGraph3D->ProjectToScreen(&sx, &sy, squad->GetBaseHeight(), false));
  battle.BeginPick(InputModes::kMovePick);
  EXPECT_EQ(map.orders.originScreenX, static_cast<int32_t>(sx));
  EXPECT_EQ(map.orders.originScreenY, static_cast<int32_t>(sy));
  EXPECT_EQ(map.orders.menuX, map.orders.originScreenX);
  EXPECT_GT(sy, 0.0f);
  // Off the view but in front of the camera, west and east of it: the origin is the unit's
  // point past the view's edge on its own side, and the menu keeps its place. Behind the
  // camera the origin stays as it was.
  const int32_t menuX = map.orders.menuX;
  auto originAt = [&](float x, float y) {
    squad->x = x;
    squad->y = y;
    rig.kernel->UpdateScreen();
    float px = x;
    float py = y;
    EXPECT_FALSE(gGraph3D->ProjectToScreen(&px, &py, squad->GetBaseHeight(), false));
    battle.BeginPick(InputModes::kMovePick);
    EXPECT_EQ(map.orders.menuX, menuX);
    return std::make_pair(map.orders.originScreenX, static_cast<int32_t>(px));
  };
  const auto west = originAt(210.0f, 370.0f);
  EXPECT_EQ(west.first, west.second);
  EXPECT_LT(west.first, view->Bounds().left);
  const auto east = originAt(610.0f, 370.0f);
  EXPECT_EQ(east.first, east.second);
  EXPECT_GT(east.first, view->Bounds().right);
  EXPECT_EQ(originAt(410.0f, 250.0f).first, east.first);
  app.CloseBattleScreen(false);
}

// A battle opened with tiles burning is heard burning at once, and its replay stands before
// its start with no packet played.
TEST(ShellBattleScreenTest, ABattleOpenedWithTilesBurningSoundsTheFiresAtOnce) {
  ShellRig rig(true);
  LinkAllBitmaps(rig.folder);
  WRApplication& app = *rig.app;
  Battle& battle = *app.GetBattle();
  Map& map = *battle.map;
  map.IgniteTile(210.0f, 210.0f, false);
  map.IgniteTile(430.0f, 250.0f, false);
  battle.replay.cursor = 5;
  ASSERT_TRUE(app.OpenBattleScreen());
  ASSERT_NE(map.display.loopedSounds, nullptr);
  EXPECT_EQ(map.display.loopedSounds->Count(), 2);
  EXPECT_EQ(battle.replay.cursor, 0);
  EXPECT_EQ(battle.replay.current, -1);
  app.CloseBattleScreen(false);
}

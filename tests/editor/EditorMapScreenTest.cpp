// The map editor screen: its controls and their visibility, the size commands and their
// limits, the elevation keys, the palette, drawing on a recording canvas, painting, landmarks
// and the round trip of a scenario through the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditorRig.h"
#include "app/AlertButton.h"
#include "app/WRApplication.h"
#include "editor/EditorMapPreview.h"
#include "editor/EditorStatusLine.h"
#include "editor/EditorTerrainPalette.h"
#include "editor/EditorValueLabel.h"
#include "editor/EditorZonePanel.h"
#include "framework/core/GString63.h"
#include "framework/core/Quorl.h"
#include "framework/ui/GLabel.h"
#include "framework/ui/GStripButton.h"
#include "framework/ui/GTextEntry.h"
#include "game/battle/Battle.h"
#include "game/battle/Campaign.h"
#include "game/map/Map.h"
#include "game/map/TerrainCodeTable.h"

namespace {

using Colour = EditorMapCanvas::Colour;

// Records each drawing call as an Op instead of drawing, so the tests can count and inspect what
// the map preview drew. Ops are kept in call order and are cleared only by the tests themselves.
// BeginToFront counts each call in fronts and returns true, and the painting tests read that count
// as the number of tiles redrawn.
class RecordingCanvas : public EditorMapCanvas {
 public:
  // One recorded call. Fields that a kind does not use stay zero or empty: a fill has no point or
  // text, and a sheet has no colour.
  struct Op {
    char kind;  // F fill, S sheet, L line, T text
    // For a line, the two end points are packed here as x1, y1, x2, y2. For a sheet, this is the
    // source rectangle on the sheet.
    GRect rect;
    int32_t x;
    int32_t y;
    Colour colour;
    std::string text;
  };
  void Fill(const GRect& rect, Colour colour) override { ops.push_back({'F', rect, 0, 0, colour, {}}); }
  // The source rectangle goes into rect and the destination point into x and y, so a test can
  // check both the cell drawn and where it landed.
  void Sheet(const GRect& source, int32_t x, int32_t y) override { ops.push_back({'S', source, x, y, {}, {}}); }
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Colour colour) override {
    // Because the ends are stored in GRect order, a test compares a line against GRect{x1, y1, x2,
    // y2}, as the landmark check does.
    ops.push_back({'L', GRect{x1, y1, x2, y2}, 0, 0, colour, {}});
  }
  // The size argument and the final flag are dropped. The text is copied into a std::string so the
  // record outlives the GString.
  void Text(const GString& text, int32_t x, int32_t y, int32_t, Colour colour, bool) override {
    ops.push_back({'T', GRect{}, x, y, colour, text.CStr()});
  }
  // Always returns true so drawing goes on. The count is what lets a test tell a redraw from no
  // redraw.
  bool BeginToFront(const GRect&) override {
    ++fronts;
    return true;
  }
  // Keeps the call order, so Of('T') lists the texts in the order they were drawn.
  std::vector<Op> Of(char kind) const {
    std::vector<Op> out;
    for (const Op& op : ops)
      if (op.kind == kind) out.push_back(op);
    return out;
  }
  std::vector<Op> ops;
  int32_t fronts = 0;
};

// The editor open on a new battle with its map made w x h tiles, and the map editor screen.
struct MapScreen {
  // The rig is built at the given screen size first. The battle map is then remade at 20 m per
  // tile (the default 60 x 40 tiles is 1200 x 800 m) before command 106 opens the map editor. The
  // state and the view are read only after that command, because mapView is filled in by it.
  explicit MapScreen(int32_t w = 60, int32_t h = 40, int32_t screenW = 640, int32_t screenH = 480)
      : rig(screenW, screenH) {
    Map* map = rig.App().GetBattle()->map;
    EXPECT_TRUE(map->NewMap(static_cast<float>(w) * 20.0f, static_cast<float>(h) * 20.0f, nullptr));
    rig.App().DoCommand(106);
    state = rig.State();
    view = state->mapView;
  }
  // Read through the application on every call rather than cached, so it always gives the map of
  // the battle the application holds at that moment.
  Map& BattleMap() { return *rig.App().GetBattle()->map; }
  // The state keeps both size fields as plain controls. The cast gives SetLabelValue and GetValue,
  // which the size tests need.
  EditorValueLabel* Field(bool width) {
    return dynamic_cast<EditorValueLabel*>(width ? state->mapWidthControl : state->mapHeightControl);
  }
  // A point inside tile (x, y) at the current scroll.
  int32_t PixelX(int32_t x) const { return 16 * (x - view->ScrollColumn()) + 8; }
  // Rows count upward from the view's bottom edge. At scroll row 0 on a 480-high view, row 0 is y
  // 472.
  int32_t PixelY(int32_t y) const { return view->Height() - 16 * (y - view->ScrollRow()) - 8; }
  // A whole click on one tile: down, one Track step, then up. The shift flag gives the larger
  // brush and the control flag the landmark click, as the tests below use them.
  void Drag(int32_t x, int32_t y, bool shift = false, bool control = false) {
    view->MouseDown(PixelX(x), PixelY(y), 0, shift ? 1 : 0, control ? 1 : 0);
    view->Track(PixelX(x), PixelY(y), 1, 0);
    view->MouseUp(PixelX(x), PixelY(y), 0);
  }
  // Initialised in the constructor's list ahead of the other members, so state and view can be
  // read from it in the constructor body.
  EditorRig rig;
  EditorState* state = nullptr;
  EditorMapPreview* view = nullptr;
};

// Depth-first over the view tree. A child whose command matches is returned before its own
// children are searched, and views that are not GControl are still descended. Returns null when
// nothing in the tree carries the command.
GView* ChildWithCommand(GView* parent, int32_t command) {
  for (int32_t i = 0; i < parent->GetChildCount(); ++i) {
    GView* child = parent->GetChild(i);
    auto* control = dynamic_cast<GControl*>(child);
    if (control != nullptr && control->GetCommand() == command) return child;
    if (GView* inner = ChildWithCommand(child, command)) return inner;
  }
  return nullptr;
}

// The offset of a view's top-left corner from the screen's, so placements hold wherever the screen
// itself sits.
std::pair<int32_t, int32_t> At(GView* view, GView* screen) {
  return {view->Bounds().left - screen->Bounds().left, view->Bounds().top - screen->Bounds().top};
}

}  // namespace

TEST(EditorMapScreen, ControlsStandWhereTheScreenPlacesThem) {
  MapScreen s;
  GView* screen = s.state->screenView;
  ASSERT_NE(screen, nullptr);
  EXPECT_FALSE(s.state->mainView->IsVisible());
  // Each triple is a command and the x, y offset expected for the control that carries it.
  // Commands 141 and 142 share (4, 74); the tool test shows their two buttons are never visible
  // together.
  const std::vector<std::tuple<int32_t, int32_t, int32_t>> places = {
      {136, 0, 0},     {137, 0, 36},    {141, 4, 74},    {142, 4, 74},    {138, 122, 2},  {139, 122, 36},
      {140, 122, 70},  {146, 84, 107},  {147, 104, 107}, {148, 230, 107}, {149, 250, 107}, {143, 185, 0},
      {152, 215, 35},  {153, 245, 50},  {154, 215, 65},  {155, 185, 50},  {150, 0, 184},  {151, 61, 184}};
  for (auto [command, x, y] : places) {
    GView* control = ChildWithCommand(screen, command);
    ASSERT_NE(control, nullptr) << command;
    EXPECT_EQ(At(control, screen), std::make_pair(x, y)) << command;
  }
  EXPECT_EQ(At(s.state->statusLine, screen), std::make_pair(122, 179));
  EXPECT_EQ(At(s.state->terrainPalette, screen), std::make_pair(0, 209));
  // The preview takes the rest of the 640 x 480 screen: it starts at x 280, is 360 wide and is
  // full height.
  EXPECT_EQ(At(s.view, screen), std::make_pair(280, 0));
  EXPECT_EQ(s.view->Width(), 360);
  EXPECT_EQ(s.view->Height(), 480);
  EXPECT_EQ(s.view->GetWidthInTiles(), 60);
  EXPECT_EQ(s.view->GetHeightInTiles(), 40);
  // A battle allows 200 tiles a side; the operation case below expects 150.
  EXPECT_EQ(s.state->maxMapTiles, 200);
  // Opening the screen by itself leaves the scenario marked as modified.
  EXPECT_EQ(s.state->modified, 1);
  // Leaving puts the main view back and forgets every control of the screen.
  s.rig.App().DoCommand(136);
  EXPECT_EQ(s.state->screenView, nullptr);
  EXPECT_EQ(s.state->mapView, nullptr);
  EXPECT_EQ(s.state->terrainPalette, nullptr);
  EXPECT_TRUE(s.state->mainView->IsVisible());
}

TEST(EditorMapScreen, EachToolShowsItsOwnControls) {
  MapScreen s;
  EditorState& st = *s.state;
  // The palette and its buttons show only in mode 0, and the zone panel only in mode 2. The
  // elevation buttons are passed per call because they follow whether elevation is shown, not only
  // the mode.
  auto check = [&](int32_t mode, bool showButton, bool hideButton) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(st.toolMode, mode);
    EXPECT_EQ(st.terrainPalette->IsVisible(), mode == 0);
    EXPECT_EQ(st.paletteButtonPanel->IsVisible(), mode == 0);
    EXPECT_EQ(st.zonePanel->IsVisible(), mode == 2);
    EXPECT_EQ(st.elevationShowButton->IsVisible(), showButton);
    EXPECT_EQ(st.elevationHideButton->IsVisible(), hideButton);
  };
  check(0, false, true);
  s.rig.App().DoCommand(139);
  // In mode 1 neither elevation button shows.
  check(1, false, false);
  // Elevation is hidden while in mode 1. Mode 2 then shows the show button, so the hidden state
  // carries across tool changes.
  s.rig.App().DoCommand(142);
  EXPECT_FALSE(s.view->ShowsElevation());
  s.rig.App().DoCommand(140);
  check(2, true, false);
  s.rig.App().DoCommand(141);
  check(2, false, true);
  s.rig.App().DoCommand(138);
  check(0, false, true);
}

TEST(EditorMapScreen, WidthFieldRoundsTheMetresAndOperationsAllowFewerTiles) {
  {
    EditorRig rig;
    rig.App().GetBattle()->map->size.worldWidth = 1999.6f;
    rig.App().DoCommand(106);
    auto* field = dynamic_cast<EditorValueLabel*>(rig.State()->mapWidthControl);
    GString63 text;
    field->GetDrawnText(text);
    // 1999.6 m shows as 2000m, so the field rounds to the nearest metre instead of cutting the
    // fraction off.
    EXPECT_STREQ(text.CStr(), "2000m");
  }
  EditorRig rig;
  rig.App().DoCommand(114);
  ASSERT_NE(rig.App().GetCampaign(), nullptr);
  rig.App().DoCommand(106);
  EXPECT_EQ(rig.State()->maxMapTiles, 150);
}

TEST(EditorMapScreen, SizeCommandsStepWithinTheirLimits) {
  MapScreen s;
  EditorValueLabel* width = s.Field(true);
  EditorValueLabel* height = s.Field(false);
  // Sets the width field, runs one command, and returns the value the field then holds.
  auto stepWidth = [&](int32_t from, int32_t command) {
    width->SetLabelValue(from);
    s.rig.App().DoCommand(command);
    return width->GetValue();
  };
  // 300 m grows to 320 m, and 1210 m grows to 1280 m (64 tiles, which the view then shows). 320 m
  // shrinks to 240 m, while 300 m does not shrink.
  EXPECT_EQ(stepWidth(300, 146), 320);
  EXPECT_EQ(stepWidth(1210, 146), 1280);
  EXPECT_EQ(s.view->GetWidthInTiles(), 64);
  EXPECT_EQ(stepWidth(320, 147), 240);
  EXPECT_EQ(stepWidth(300, 147), 300);
  // The area limit: 2,000 m high allows 2,480 m across.
  height->SetLabelValue(2000);
  EXPECT_EQ(stepWidth(2400, 146), 2480);
  // 2480 m is the ceiling at this height: a further step leaves it there.
  EXPECT_EQ(stepWidth(2480, 146), 2480);
}

TEST(EditorMapScreen, OperationLimitsFollowTheAttack) {
  EditorRig rig;
  rig.App().DoCommand(114);
  Campaign* operation = rig.App().GetCampaign();
  ASSERT_NE(operation, nullptr);
  rig.App().DoCommand(106);
  EditorState& st = *rig.State();
  auto* width = dynamic_cast<EditorValueLabel*>(st.mapWidthControl);
  auto* height = dynamic_cast<EditorValueLabel*>(st.mapHeightControl);
  operation->attackerEdge = 0;  // from the West: the attack runs along the width
  width->SetLabelValue(4800);
  // With the attack from the West, five steps from 4800 m stop at 4960 m, and the height likewise
  // stops at 2960 m.
  for (int i = 0; i < 5; ++i) rig.App().DoCommand(146);
  EXPECT_EQ(width->GetValue(), 4960);
  height->SetLabelValue(2800);
  for (int i = 0; i < 5; ++i) rig.App().DoCommand(148);
  EXPECT_EQ(height->GetValue(), 2960);
  width->SetLabelValue(1200);
  rig.App().DoCommand(147);
  // For this operation, 1200 m does not shrink.
  EXPECT_EQ(width->GetValue(), 1200);
  operation->attackerEdge = 1;  // from the North: the width is limited by the tile count
  width->SetLabelValue(2880);
  for (int i = 0; i < 5; ++i) rig.App().DoCommand(146);
  // From the North, five steps from 2880 m also stop at 2960 m.
  EXPECT_EQ(width->GetValue(), 2960);
}

TEST(EditorMapScreen, ShiftedResizeMovesTheGridsAndPlainResizeUncoversOldCells) {
  MapScreen s;
  EditorMapGrids& g = s.view->Grids();
  g.SetZone(0, 0, 3);
  g.SetCode(61, 0, 5);
  s.Field(true)->SetLabelValue(1280);
  // A plain resize keeps each cell at its column, so the code at column 61 stays there once the
  // map is 64 tiles wide.
  s.state->ResizeMap(false);
  EXPECT_EQ(s.view->GetWidthInTiles(), 64);
  EXPECT_EQ(g.Code(61, 0), 5);
  s.Field(true)->SetLabelValue(1360);
  s.state->ResizeMap(true);
  EXPECT_EQ(s.view->GetWidthInTiles(), 68);
  EXPECT_EQ(g.Zone(4, 0), 3);
  // The shifted resize to 68 tiles moves every old column up by 4, so the zone at column 0 also
  // appears at column 4 and the code at 61 moves to 65. Column 0 keeps its zone because the shift
  // does not write zones into the uncovered columns.
  EXPECT_EQ(g.Zone(0, 0), 3);
  EXPECT_EQ(g.Code(65, 0), 5);
  // Made smaller, the map keeps only the landmarks still on it.
  ASSERT_TRUE(s.view->CommitToMap());
  Map& map = s.BattleMap();
  GString63 name;
  name.Assign("Mill");
  map.SetLandmark(2, 1, name);
  name.Assign("Chapel");
  map.SetLandmark(50, 1, name);
  s.Field(true)->SetLabelValue(800);
  s.state->ResizeMap(false);
  ASSERT_TRUE(s.view->CommitToMap());
  ASSERT_EQ(map.objects.landmarks.Count(), 1);
  map.GetLandmarkNameAt(2, 1, name);
  EXPECT_STREQ(name.CStr(), "Mill");
}

TEST(EditorMapScreen, ElevationKeysStepTheToolAndAltMovesTheWholeMapInElevationMode) {
  MapScreen s;
  EditorState& st = *s.state;
  // '+' and '=' step up to 18 at most, '-' steps down to -1 at least, and other keys are ignored.
  for (int i = 0; i < 20; ++i) st.HandleElevationKey('+', false);
  EXPECT_EQ(st.elevationLevel, 18);
  st.elevationLevel = 10;
  st.HandleElevationKey('=', false);
  EXPECT_EQ(st.elevationLevel, 11);
  for (int i = 0; i < 20; ++i) st.HandleElevationKey('-', false);
  EXPECT_EQ(st.elevationLevel, -1);
  st.HandleElevationKey('x', false);
  EXPECT_EQ(st.elevationLevel, -1);
  // Alt in paint mode does nothing.
  EditorMapGrids& g = s.view->Grids();
  g.SetLevel(0, 0, 18);
  st.HandleElevationKey('+', true);
  // 2 and 6 are the grid's levels inside and outside the map after filling. Alt in paint mode
  // leaves both alone.
  EXPECT_EQ(g.Level(1, 1), 2);
  EXPECT_EQ(g.Level(200, 200), 6);
  s.rig.App().DoCommand(139);
  st.HandleElevationKey('+', true);
  // In elevation mode, Alt raises every cell by one, both on and off the map, leaves a cell
  // already at 18 where it is, and does not touch the tool's own level.
  EXPECT_EQ(g.Level(1, 1), 3);
  EXPECT_EQ(g.Level(200, 200), 7);
  EXPECT_EQ(g.Level(0, 0), 18);
  EXPECT_EQ(st.elevationLevel, -1);
  // The status line names the level in elevation mode.
  st.elevationLevel = 18;
  const auto lines = st.statusLine->Lines();
  ASSERT_EQ(lines.size(), 3u);
  // Level 18 reads as 19, just as the preview's labels show each level plus one.
  EXPECT_EQ(lines[0].text, "Elevation tool is set to: 19");
  EXPECT_EQ(lines[2].y, 28);
  // Nothing while the map is visited in 3-D.
  st.previewRunning = 1;
  st.HandleElevationKey('-', false);
  EXPECT_EQ(st.elevationLevel, 18);
  st.previewRunning = 0;
}

TEST(EditorMapScreen, PaletteRowsAndPagesFollowTheScreenHeight) {
  struct Case {
    int32_t height;
    int32_t rows;
    int32_t pages;
  };
  for (const Case& c : {Case{480, 15, 3}, Case{600, 23, 2}, Case{768, 32, 2}}) {
    SCOPED_TRACE(c.height);
    // Each height gets the screen width that usually goes with it. The first page hides the back
    // button.
    MapScreen s(60, 40, c.height == 480 ? 640 : (c.height == 600 ? 800 : 1024), c.height);
    EXPECT_EQ(s.state->terrainPalette->RowsPerPage(), c.rows);
    EXPECT_EQ(s.state->terrainPalette->PageCount(), c.pages);
    EXPECT_FALSE(s.state->paletteBackButton->IsVisible());
    EXPECT_TRUE(s.state->paletteForwardButton->IsVisible());
  }
}

TEST(EditorMapScreen, PaletteClicksAndPaging) {
  MapScreen s;
  EditorTerrainPalette& palette = *s.state->terrainPalette;
  // Palette cells are 17 pixels wide, so x 56 is in cell 3, which selects woods and names it on
  // the status line.
  palette.MouseDown(17 * 3 + 5, 5, 0, 0, 0);
  EXPECT_EQ(s.state->GetPaletteCode(), 3);
  EXPECT_EQ(s.state->statusLine->Lines()[0].text, "woods");
  // A click at x 272 selects nothing, and the previous choice stays.
  palette.MouseDown(272, 5, 0, 0, 0);
  EXPECT_EQ(palette.SelectedCode(), 3);
  palette.MouseDown(17 * 11 + 5, 5, 0, 0, 0);  // code 11 is not used
  EXPECT_EQ(palette.SelectedCode(), 3);
  s.rig.App().DoCommand(151);
  EXPECT_EQ(palette.Page(), 1);
  // Paging forward selects the page's first code, here 240.
  EXPECT_EQ(palette.SelectedCode(), 240);
  EXPECT_TRUE(s.state->paletteBackButton->IsVisible());
  s.rig.App().DoCommand(151);
  EXPECT_EQ(palette.Page(), 2);
  EXPECT_FALSE(s.state->paletteForwardButton->IsVisible());
  s.rig.App().DoCommand(151);
  // Past the last page, forward does nothing.
  EXPECT_EQ(palette.Page(), 2);
  s.rig.App().DoCommand(150);
  EXPECT_EQ(palette.Page(), 1);
  // Paging back to page 1 selects code 0, and the status line names it.
  EXPECT_EQ(palette.SelectedCode(), 0);
  EXPECT_EQ(s.state->statusLine->Lines()[0].text, "open ground");
}

TEST(EditorMapScreen, LevelLabelsAndZoneColours) {
  // The level colours clamp: -40 gets the colour of -1, and 25 the colour of 18. Zones 7 and 99
  // both fall back to grey.
  EXPECT_EQ(EditorMapPreview::LevelColour(-1), (Colour{30, 135, 255}));
  EXPECT_EQ(EditorMapPreview::LevelColour(0), (Colour{72, 155, 255}));
  EXPECT_EQ(EditorMapPreview::LevelColour(5), (Colour{255, 255, 255}));
  EXPECT_EQ(EditorMapPreview::LevelColour(18), (Colour{100, 0, 0}));
  EXPECT_EQ(EditorMapPreview::LevelColour(25), (Colour{100, 0, 0}));
  EXPECT_EQ(EditorMapPreview::LevelColour(-40), (Colour{30, 135, 255}));
  EXPECT_EQ(EditorMapPreview::ZoneColour(6), (Colour{255, 253, 21}));
  EXPECT_EQ(EditorMapPreview::ZoneColour(99), (Colour{190, 190, 190}));
  EXPECT_EQ(EditorMapPreview::ZoneColour(7), (Colour{190, 190, 190}));

  // One row of three tiles. Only two labels are drawn: the tile at level 6 gets none.
  MapScreen s(3, 1);
  RecordingCanvas canvas;
  s.view->SetCanvas(&canvas);
  EditorMapGrids& g = s.view->Grids();
  g.SetLevel(0, 0, 18);
  g.SetLevel(1, 0, 6);
  g.SetLevel(2, 0, 25);
  s.view->Draw();
  const auto texts = canvas.Of('T');
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "26");  // drawn right to left
  EXPECT_EQ(texts[0].colour, (Colour{100, 0, 0}));
  EXPECT_EQ(texts[1].text, "19");
  // The label for tile 0 sits 7 pixels in, and 12 pixels down from the top of the bottom row (480
  // - 16).
  EXPECT_EQ(texts[1].x, 7);
  EXPECT_EQ(texts[1].y, 480 - 16 + 12);
  // One sheet per tile, whatever its level.
  EXPECT_EQ(canvas.Of('S').size(), 3u);
  s.view->SetCanvas(nullptr);
}

TEST(EditorMapScreen, ZoneModeLandmarksAndTheLoadingBox) {
  MapScreen s(2, 1);
  RecordingCanvas canvas;
  s.view->SetCanvas(&canvas);
  s.view->Grids().SetCode(0, 0, 3);
  s.view->Grids().SetZone(0, 0, 4);
  s.view->Grids().SetLevel(0, 0, 6);
  s.view->Grids().SetLevel(1, 0, 6);
  s.state->toolMode = 2;
  // In zone mode a tile is a zone-colour fill (zone 4 is green) followed by its terrain cell.
  s.view->DrawTile(0, 0, false);
  ASSERT_EQ(canvas.ops.size(), 2u);
  EXPECT_EQ(canvas.ops[0].kind, 'F');
  EXPECT_EQ(canvas.ops[0].colour, (Colour{0, 255, 0}));
  EXPECT_EQ(canvas.ops[1].kind, 'S');
  // The terrain cell is inset by 3 on the 17-pixel sheet, giving a 12 x 12 source drawn 2 pixels
  // into the 16-pixel tile.
  EXPECT_EQ(canvas.ops[1].rect, (GRect{3 * 17 + 3, 3, 3 * 17 + 15, 15}));
  EXPECT_EQ(canvas.ops[1].x, 2);
  EXPECT_EQ(canvas.ops[1].y, 480 - 16 + 2);
  canvas.ops.clear();
  s.state->toolMode = 0;
  GString63 name;
  name.Assign("Hill 112");
  s.BattleMap().SetLandmark(1, 0, name);
  s.view->DrawTile(1, 0, false);
  const auto lines = canvas.Of('L');
  // A landmark adds four lines in pale yellow over its tile.
  ASSERT_EQ(lines.size(), 4u);
  for (const auto& line : lines) EXPECT_EQ(line.colour, (Colour{255, 255, 100}));
  // The last line runs along the tile's bottom pixel row (464 + 15 = 479), from x 21 to 27 within
  // tile 1, which starts at x 16.
  EXPECT_EQ(lines[3].rect, (GRect{16 + 5, 464 + 15, 16 + 11, 464 + 15}));
  canvas.ops.clear();
  s.state->previewRunning = 1;
  s.view->Draw();
  ASSERT_FALSE(canvas.Of('T').empty());
  // With the 3-D view loading, the last text drawn is the loading notice.
  EXPECT_EQ(canvas.Of('T').back().text, "Loading Preview...");
  s.state->previewRunning = 0;
  s.view->SetCanvas(nullptr);
}

TEST(EditorMapScreen, PaintingWritesTheToolsValueAndDrawsOnlyChangedTiles) {
  MapScreen s(6, 6);
  RecordingCanvas canvas;
  s.view->SetCanvas(&canvas);
  s.Drag(2, 2);  // code 0 onto code 0
  // Painting code 0 onto code 0 changes nothing, so no tile is redrawn.
  EXPECT_EQ(canvas.fronts, 0);
  s.state->terrainPalette->MouseDown(17 * 2 + 3, 3, 0, 0, 0);
  s.Drag(2, 2);
  EXPECT_EQ(s.view->Grids().Code(2, 2), 2);
  EXPECT_EQ(canvas.fronts, 1);
  // The Shift brush: 25 tiles, those off the map skipped.
  canvas.fronts = 0;
  s.Drag(0, 0, true);
  // The Shift brush is 5 x 5 around (0, 0). Only the 3 x 3 part on the map is painted, and (2, 2)
  // already held code 2, giving 8 redraws.
  EXPECT_EQ(canvas.fronts, 9 - 1);  // (2, 2) holds the code already
  // Releasing the mouse puts the brush back to its normal size.
  EXPECT_FALSE(s.view->IsBrushEnlarged());
  // Elevation and zone tools.
  s.rig.App().DoCommand(139);
  s.state->elevationLevel = 12;
  s.Drag(5, 5);
  EXPECT_EQ(s.view->Grids().Level(5, 5), 12);
  s.rig.App().DoCommand(140);
  // Zone cells are 39 pixels wide. Cell 6 paints zone 0 and cell 2 paints zone 3.
  s.state->zonePanel->MouseDown(39 * 6 + 2, 5, 0, 0, 0);
  s.Drag(5, 5);
  EXPECT_EQ(s.view->Grids().Zone(5, 5), 0);
  s.state->zonePanel->MouseDown(39 * 2 + 2, 5, 0, 0, 0);
  s.Drag(5, 5);
  EXPECT_EQ(s.view->Grids().Zone(5, 5), 3);
  s.state->zonePanel->MouseDown(39 * 7 + 2, 5, 0, 0, 0);
  s.state->zonePanel->MouseDown(5, 40, 0, 0, 0);
  // A click past the last cell and one below the first row both leave the selection at 2, the cell
  // chosen before.
  EXPECT_EQ(s.state->zonePanel->Selected(), 2);
  // A Control-click off the map leaves the landmark flag clear, so the drag paints.
  s.view->MouseDown(16 * 7 + 3, s.view->Height() - 3, 0, 0, 1);
  EXPECT_FALSE(s.view->IsLandmarkClick());
  EXPECT_EQ(s.state->landmarkDialog, nullptr);
  s.view->SetCanvas(nullptr);
}

TEST(EditorMapScreen, BrushAtTheLeftEdgeStaysSquare) {
  MapScreen s(100, 40);
  RecordingCanvas canvas;
  s.view->SetCanvas(&canvas);
  // One step right and 8 columns back leaves the view at column 4. The scroll test shows each step
  // moves 12 columns.
  s.rig.App().DoCommand(153);
  s.view->Scroll(-8, 0);
  ASSERT_EQ(s.view->ScrollColumn(), 4);
  s.state->terrainPalette->MouseDown(17 * 1 + 3, 3, 0, 0, 0);
  const int32_t y = s.view->Height() - 8;  // row 0
  s.view->MouseDown(0, y, 0, 1, 0);
  s.view->Track(0, y, 1, 0);
  // Shift-clicking at the view's left pixel, in column 4, paints columns 2 to 6: the brush stays
  // centred and square rather than being cut at the view's edge.
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(s.view->Grids().Code(x, 1), (x >= 2 && x <= 6) ? 1 : 0) << x;
  // A pixel left of the view maps to the column before the scroll. A point below the view maps to
  // row -1.
  EXPECT_EQ(s.view->ColumnAt(-1), 3);
  EXPECT_EQ(s.view->RowAt(s.view->Height() + 1), -1);
  s.view->SetCanvas(nullptr);
}

TEST(EditorMapScreen, ScrollingStopsAtTheMapsEdges) {
  MapScreen s(100, 30);
  // 30 rows fill the 480-high view exactly, so scrolling up stays at row 0.
  s.rig.App().DoCommand(152);  // the map is no higher than the view
  EXPECT_EQ(s.view->ScrollRow(), 0);
  for (int i = 0; i < 10; ++i) s.rig.App().DoCommand(153);
  // The last scroll shows the map's final 22 columns (360 / 16, whole tiles), and one step back
  // moves 12 columns.
  EXPECT_EQ(s.view->ScrollColumn(), 100 - 360 / 16);
  s.rig.App().DoCommand(155);
  EXPECT_EQ(s.view->ScrollColumn(), 100 - 22 - 12);
}

TEST(EditorMapScreen, LandmarkDialogNamesRenamesAndDeletes) {
  MapScreen s;
  Map& map = s.BattleMap();
  // A control-click on a tile opens the naming dialog with an empty field.
  s.view->MouseDown(s.PixelX(3), s.PixelY(4), 0, 0, 1);
  EXPECT_TRUE(s.view->IsLandmarkClick());
  ASSERT_NE(s.state->landmarkDialog, nullptr);
  auto* entry = dynamic_cast<GTextEntry*>(s.state->nameEntry);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->Text(), "");
  // An unnamed tile gets three children. A named one gets five, with the hint shown.
  EXPECT_EQ(s.state->landmarkDialog->GetChildCount(), 3);  // no hint
  // The drag after a landmark click paints nothing.
  s.view->Track(s.PixelX(3), s.PixelY(4), 1, 0);
  for (char c : std::string("Hill 112")) entry->KeyChar(c);
  s.rig.App().DoCommand(156);
  EXPECT_EQ(s.state->landmarkDialog, nullptr);
  GString63 name;
  map.GetLandmarkNameAt(3, 4, name);
  EXPECT_STREQ(name.CStr(), "Hill 112");
  // On a named tile: the name and the hint; Cancel changes nothing.
  s.state->NameLandmark(3, 4);
  entry = dynamic_cast<GTextEntry*>(s.state->nameEntry);
  EXPECT_STREQ(entry->Text(), "Hill 112");
  EXPECT_EQ(s.state->landmarkDialog->GetChildCount(), 5);
  entry->Clear();
  // Cancel keeps the old name, even with the field emptied.
  s.rig.App().DoCommand(157);
  map.GetLandmarkNameAt(3, 4, name);
  EXPECT_STREQ(name.CStr(), "Hill 112");
  // An emptied field and OK delete it.
  s.state->NameLandmark(3, 4);
  dynamic_cast<GTextEntry*>(s.state->nameEntry)->Clear();
  // OK with an empty field removes the landmark.
  s.rig.App().DoCommand(156);
  EXPECT_EQ(map.objects.landmarks.Count(), 0);
}

TEST(EditorMapScreen, LongLandmarkNamesAreCutOnlyByOk) {
  MapScreen s;
  Map& map = s.BattleMap();
  const std::string longName(40, 'a');
  GString63 name;
  name.Assign(longName.c_str());
  map.SetLandmark(1, 1, name);
  s.state->NameLandmark(1, 1);
  // The field shows at most 31 characters of a 40-character name.
  EXPECT_EQ(std::string(dynamic_cast<GTextEntry*>(s.state->nameEntry)->Text()).size(), 31u);
  s.rig.App().DoCommand(157);
  map.GetLandmarkNameAt(1, 1, name);
  // Cancel keeps all 40 characters; only OK stores the cut name.
  EXPECT_EQ(name.Length(), 40);
  s.state->NameLandmark(1, 1);
  s.rig.App().DoCommand(156);
  map.GetLandmarkNameAt(1, 1, name);
  EXPECT_EQ(name.Length(), 31);
}

TEST(EditorMapScreen, ScenarioPassesThroughTheMapEditorByteForByte) {
  // For both ground conditions: save, open, pass through the map editor unchanged, save again, and
  // the bytes must match the first save.
  for (int32_t ground : {1, 7}) {
    SCOPED_TRACE(ground);
    EditorRig rig;
    Battle* battle = rig.App().GetBattle();
    battle->groundCondition = ground;
    Map& map = *battle->map;
    ASSERT_TRUE(map.NewMap(400.0f, 300.0f, nullptr));
    const uint8_t codes[4] = {12, 16, 45, 46};
    for (int32_t x = 0; x < 4; ++x) map.terrain.tiles.At(x, 3).code = codes[x];
    map.terrain.tiles.At(9, 9).code = 14;
    // A height of 7 × 3 × heightScale, which the resave must reproduce exactly.
    map.terrain.tileHeight.At(5, 5) = 7.0f * 3.0f * map.size.heightScale;
    map.terrain.tiles.At(6, 6).zone = 2;
    map.camera.viewLevel[0] = 3;
    map.camera.x[0] = 100.0f;
    GString63 name;
    name.Assign("Crossroads");
    map.SetLandmark(8, 8, name);
    rig.State()->modified = 1;
    const std::string first = rig.SaveAndOpen("Through", ".wrb");
    ASSERT_FALSE(first.empty());
    Map& opened = *rig.App().GetBattle()->map;
    // Under ground 7 the opened map holds codes 27 and 0 where 12 and 16 were set.
    if (ground == 7) {
      EXPECT_EQ(opened.terrain.tiles.At(0, 3).code, 27);
      EXPECT_EQ(opened.terrain.tiles.At(1, 3).code, 0);
    }
    rig.App().DoCommand(106);
    EditorMapGrids& g = rig.State()->mapView->Grids();
    // Even so, the grids read marsh and grain, and the resave still matches.
    EXPECT_EQ(g.Code(0, 3), 1);  // marsh
    EXPECT_EQ(g.Code(1, 3), 6);  // grain
    rig.App().DoCommand(136);
    rig.Choose("Through");
    rig.App().DoCommand(102);
    EXPECT_EQ(rig.shell.folder.ReadFile("Saved Games/Through.wrb"), first);
  }
}

TEST(EditorMapScreen, CharactersTypedIntoTheLandmarkNameStayThere) {
  MapScreen s;
  s.state->elevationLevel = 6;
  s.state->NameLandmark(2, 2);
  s.rig.Type("A+-=");
  // Each DoEvent call handles queued events; eight are enough for the typed keys.
  for (int i = 0; i < 8; ++i) s.rig.shell.kernel->DoEvent();
  auto* entry = dynamic_cast<GTextEntry*>(s.state->nameEntry);
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->Text(), "A+-=");
  // While the dialog is open, '+', '-' and '=' go into the name and do not step the elevation
  // tool.
  EXPECT_EQ(s.state->elevationLevel, 6);
  // Return closes the dialog as OK does and stores the typed name.
  s.rig.Type("\r");
  for (int i = 0; i < 8; ++i) s.rig.shell.kernel->DoEvent();
  EXPECT_EQ(s.state->landmarkDialog, nullptr);
  GString63 name;
  s.BattleMap().GetLandmarkNameAt(2, 2, name);
  EXPECT_STREQ(name.CStr(), "A+-=");
}

namespace {

// The open alert's lines joined by "|", and its buttons (YES before NO).
std::string AlertText(WRApplication& app) {
  // Each label's text followed by "|". The result is empty when no alert is open.
  std::string text;
  GView* box = app.GetAlertBox();
  for (int32_t i = 0; box != nullptr && i < box->GetChildCount(); ++i)
    if (auto* label = dynamic_cast<GLabel*>(box->GetChild(i))) text += std::string(label->GetText().CStr()) + "|";
  return text;
}

void Answer(WRApplication& app, bool yes) {
  std::vector<AlertButton*> buttons;
  GView* box = app.GetAlertBox();
  for (int32_t i = 0; box != nullptr && i < box->GetChildCount(); ++i)
    if (auto* button = dynamic_cast<AlertButton*>(box->GetChild(i))) buttons.push_back(button);
  // Exactly two buttons are expected, YES first in child order. On a mismatch the ASSERT returns
  // from this helper without pressing anything.
  ASSERT_EQ(buttons.size(), 2u);
  buttons[yes ? 0 : 1]->Activate();
}

}  // namespace

// Houses in a row on ground one level up and down: OK and the 3-D view ask first, NO changes
// nothing, YES goes on, and the map keeps the one house that can stand.
TEST(EditorMapScreen, OkAndTheThreeDViewAskBeforeBuildingsThatCannotStandLevelGo) {
  MapScreen s;
  // Bitmaps are linked into the rig's folder before the 3-D view is opened further down.
  LinkAllBitmaps(s.rig.shell.folder);
  WRApplication& app = s.rig.App();
  const int16_t house = static_cast<int16_t>(TerrainCodeTable::FindTerrainCode(59, 0, 0));
  EditorMapGrids& g = s.view->Grids();
  for (int32_t x = 5; x <= 8; ++x) {
    g.SetCode(x, 5, house);
    g.SetLevel(x, 5, static_cast<int8_t>(x % 2 == 0 ? 7 : 6));
  }
  g.SetCode(20, 20, house);
  g.SetCode(21, 20, house);
  const Map* before = &s.BattleMap();
  // Asking must not draw from the shared generator: its state is checked to still be 77 once the
  // question is up.
  SeedRandom(77);
  app.DoCommand(136);
  EXPECT_EQ(AlertText(app), "Buildings on uneven ground beside other buildings cannot stand.|"
                            "3 buildings will be removed.  Remove them?|");
  EXPECT_EQ(RandomState(), 77u);
  Answer(app, false);
  EXPECT_EQ(app.GetAlertBox(), nullptr);
  ASSERT_EQ(s.state->mapView, s.view);
  // NO keeps the same map object with nothing committed, and the grids keep every house and level.
  EXPECT_EQ(&s.BattleMap(), before);
  EXPECT_EQ(s.BattleMap().terrain.tiles.At(5, 5).code, 0);
  EXPECT_EQ(g.Code(5, 5), house);
  EXPECT_EQ(g.Level(6, 5), 7);

  // Two houses fewer in the row: one goes, and the question says so.
  g.SetCode(5, 5, 0);
  g.SetCode(6, 5, 0);
  // Command 137 asks before the 3-D view opens. With only two houses left in the row, one of them
  // goes.
  app.DoCommand(137);
  EXPECT_EQ(AlertText(app), "Buildings on uneven ground beside other buildings cannot stand.|"
                            "1 building will be removed.  Remove it?|");
  Answer(app, false);
  EXPECT_FALSE(s.state->IsBattleViewOpen());
  g.SetCode(5, 5, house);
  g.SetCode(6, 5, house);
  app.DoCommand(137);
  // After YES the 3-D view shows the row without its lost house, keeping the one at (8, 5).
  Answer(app, true);
  ASSERT_TRUE(s.state->IsBattleViewOpen());
  const Map* shown = app.GetBattle()->map;
  EXPECT_EQ(shown->terrain.tiles.At(5, 5).code, 0);
  EXPECT_EQ(shown->terrain.tiles.At(8, 5).code, 59);
  // Closing the 3-D view leaves the grids as they were painted.
  app.DoCommand(9);
  ASSERT_FALSE(s.state->IsBattleViewOpen());
  // The grids still hold what was painted: OK asks again, and YES leaves the screen.
  app.DoCommand(136);
  EXPECT_NE(app.GetAlertBox(), nullptr);
  Answer(app, true);
  EXPECT_EQ(s.state->mapView, nullptr);
  const Map& kept = s.BattleMap();
  int32_t houses = 0;
  for (int32_t x = 0; x < kept.size.tilesX; ++x)
    for (int32_t y = 0; y < kept.size.tilesY; ++y) houses += kept.terrain.tiles.At(x, y).code == 59 ? 1 : 0;
  // The three houses are (8, 5) and the level pair at (20, 20) and (21, 20).
  EXPECT_EQ(houses, 3);  // the last of the row and the level pair
  // Opened again, the screen holds only houses that stand: OK asks nothing.
  app.DoCommand(106);
  ASSERT_NE(s.state->mapView, nullptr);
  app.DoCommand(136);
  // The reopened screen is filled from the committed map, so no house needs removing and OK closes
  // the screen directly.
  EXPECT_EQ(app.GetAlertBox(), nullptr);
  EXPECT_EQ(s.state->mapView, nullptr);
}

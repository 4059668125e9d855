/*
 * Draws named pictograms with cairo on a 16 by 16 unit grid that is scaled to the requested square
 * size. Known checks a name against the kNames table. Draw compares the name against each branch
 * in turn, builds the shape's path and fills or strokes it in the given ink. Helpers in the
 * anonymous namespace draw shared parts: a soldier figure, a filled polygon from x, y pairs, an
 * arrow rotated about the cell centre, a turn arrow that can be mirrored, and a tank. Draw saves
 * the cairo state first and restores it last, so the caller's transform, colour, line settings and
 * dash come back unchanged.
 */
#include "Pictogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Names accepted by Known; each has a branch in Draw below. Several share one drawing, such as
// forward and arrow-up.
const char* const kNames[] = {"man",        "squad",     "gun",      "mortar",     "tank",       "truck",
                              "ammunition", "clock",     "flag",     "wheel",      "track",      "binoculars",
                              "grenade",    "hatch",     "warning",  "arrow-up",   "arrow-down", "arrow-left",
                              "arrow-right", "turn-left", "turn-right", "forward",  "back",       "left",
                              "right",      "up",        "down",     "box",        "box-lit",    "paint",
                              "elevation",  "zone",      "go",       "bars",       "restart",    "rewind",
                              "pause",      "fast-forward", "chevrons"};

// cx is the horizontal centre, top is the y of the head's top edge, and s scales every coordinate
// and the arm width, so s = 1 spans about 15.5 units. The head and the body-and-legs polygon are
// filled as separate paths, and only the two arm lines are stroked.
void Figure(cairo_t* cr, double cx, double top, double s) {
  // Head, body, legs and arms of a standing soldier, s = height / 16.
  cairo_arc(cr, cx, top + 2.2 * s, 1.8 * s, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_move_to(cr, cx - 2.2 * s, top + 4.6 * s);
  cairo_line_to(cr, cx + 2.2 * s, top + 4.6 * s);
  cairo_line_to(cr, cx + 1.8 * s, top + 10 * s);
  cairo_line_to(cr, cx + 2.0 * s, top + 15.5 * s);
  cairo_line_to(cr, cx + 0.6 * s, top + 15.5 * s);
  cairo_line_to(cr, cx, top + 10.5 * s);
  cairo_line_to(cr, cx - 0.6 * s, top + 15.5 * s);
  cairo_line_to(cr, cx - 2.0 * s, top + 15.5 * s);
  cairo_line_to(cr, cx - 1.8 * s, top + 10 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.1 * s);
  cairo_move_to(cr, cx - 2.0 * s, top + 5 * s);
  cairo_line_to(cr, cx - 3.2 * s, top + 9.5 * s);
  cairo_move_to(cr, cx + 2.0 * s, top + 5 * s);
  cairo_line_to(cr, cx + 4.5 * s, top + 3 * s);  // the rifle held up
  cairo_stroke(cr);
}

// Reads the list as x, y pairs: the first pair starts the path, each later pair adds a straight
// edge, and the shape is closed and filled. The fill clears the path, so calls can follow one
// another without leftover edges.
void Poly(cairo_t* cr, std::initializer_list<double> xy) {
  bool first = true;
  for (auto it = xy.begin(); it != xy.end(); it += 2) {
    if (first)
      cairo_move_to(cr, *it, *(it + 1));
    else
      cairo_line_to(cr, *it, *(it + 1));
    first = false;
  }
  cairo_close_path(cr);
  cairo_fill(cr);
}

// The block arrow is defined pointing up, with its tip at grid y 1, and is rotated about the
// centre (8, 8). In cairo's y-down space a positive angle turns clockwise: M_PI / 2 moves the tip
// from (0, -7) to (7, 0), so the arrow points right.
void Arrow(cairo_t* cr, double angle) {
  cairo_save(cr);
  cairo_translate(cr, 8, 8);
  cairo_rotate(cr, angle);
  Poly(cr, {0, -7, 6.5, 0, 2.5, 0, 2.5, 7, -2.5, 7, -2.5, 0, -6.5, 0});
  cairo_restore(cr);
}

// Draws a right turn: an arc over the top of the circle at (8, 9) from 0.95π to 1.85π, ending near
// (12.6, 6.6), where the filled triangle forms the head.
void Turn(cairo_t* cr, bool left) {
  cairo_save(cr);
  // For a left turn the whole drawing is mirrored, with x mapped to 16 - x, so one set of
  // coordinates serves both directions.
  if (left) {
    cairo_translate(cr, 16, 0);
    cairo_scale(cr, -1, 1);
  }
  cairo_set_line_width(cr, 2.4);
  cairo_arc(cr, 8, 9, 5.2, M_PI * 0.95, M_PI * 1.85);
  cairo_stroke(cr);
  Poly(cr, {15.2, 4.2, 11.0, 1.6, 10.0, 7.6});
  cairo_restore(cr);
}

// Filled hull, turret and gun; the gun reaches the right edge of the cell at x = 16.
void Tank(cairo_t* cr) {
  cairo_rectangle(cr, 1, 9, 14, 4.5);  // hull and tracks
  cairo_fill(cr);
  cairo_rectangle(cr, 4.5, 5.5, 6.5, 3.5);  // turret
  cairo_fill(cr);
  cairo_rectangle(cr, 11, 6.5, 5, 1.3);  // gun
  cairo_fill(cr);
}

}  // namespace

// Linear, case-sensitive search of kNames that returns true on the first exact match. Draw does
// not call this; it simply draws nothing for a name without a branch.
bool Pictogram::Known(const std::string& name) {
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// Draws the pictogram called name with its top-left corner at (x, y), filling a side by side
// square in ink. level is read only by bars and chevrons.
void Pictogram::Draw(cairo_t* cr, const std::string& name, double x, double y, double side, Painter::Colour ink,
                     int level) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Shapes below use grid coordinates. With side 32 the scale is 2, so (8, 8) lands at (x + 16, y
  // + 16). Line widths are scaled too: a width of 1.6 strokes 3.2 device units at that size.
  cairo_scale(cr, side / 16.0, side / 16.0);
  cairo_set_source_rgb(cr, ink.r, ink.g, ink.b);
  // Round caps and joins apply to every stroked shape below, such as the figure's arms and the gun
  // barrel.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (name == "man") {
    Figure(cr, 7, 0.3, 1.0);
  } else if (name == "squad") {
    // The two smaller flankers are drawn first and the taller centre figure last, so it overlaps
    // them. With top 2.5 and s = 0.82, the flankers' feet reach about 2.5 + 15.5 × 0.82 ≈ 15.2.
    Figure(cr, 4, 2.5, 0.82);
    Figure(cr, 12, 2.5, 0.82);
    Figure(cr, 8, 0.3, 0.95);
  } else if (name == "gun") {
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 1, 12.5);
    cairo_line_to(cr, 15, 6);  // barrel
    cairo_stroke(cr);
    // The shield is filled, then the wheel at (6, 13) is stroked as a ring, and a trail runs from
    // its hub to the bottom-left corner.
    Poly(cr, {3, 8, 9, 6, 9, 11, 3, 12});  // shield
    cairo_arc(cr, 6, 13, 2.6, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    cairo_move_to(cr, 6, 13);
    cairo_line_to(cr, 1, 15.5);
    cairo_stroke(cr);
  } else if (name == "mortar") {
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, 5, 13);
    cairo_line_to(cr, 11, 2);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, 9, 6.5);
    cairo_line_to(cr, 13, 14);
    cairo_stroke(cr);
    cairo_rectangle(cr, 1.5, 13, 8, 2);
    cairo_fill(cr);
  } else if (name == "tank") {
    Tank(cr);
  } else if (name == "truck") {
    cairo_rectangle(cr, 1, 4, 9, 7.5);
    cairo_fill(cr);
    Poly(cr, {10.5, 6.5, 13.5, 6.5, 15.5, 9, 15.5, 11.5, 10.5, 11.5});
    cairo_arc(cr, 4, 13, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 12.5, 13, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
  } else if (name == "ammunition") {
    // Three rounds centred at x = 3.5, 8 and 12.5. Each is a 3 by 9 casing topped by a curve whose
    // control points at y = 2 put its peak at y = 3.
    for (int i = 0; i < 3; ++i) {
      const double cx = 3.5 + i * 4.5;
      cairo_rectangle(cr, cx - 1.5, 6, 3, 9);
      cairo_fill(cr);
      cairo_move_to(cr, cx - 1.5, 6);
      cairo_curve_to(cr, cx - 1.5, 2, cx + 1.5, 2, cx + 1.5, 6);
      cairo_close_path(cr);
      cairo_fill(cr);
    }
  } else if (name == "clock") {
    cairo_set_line_width(cr, 1.6);
    cairo_arc(cr, 8, 8, 6.3, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_move_to(cr, 8, 8);
    // One hand points straight up to (8, 3.5) and the other to (11.5, 9.5); both are stroked
    // together.
    cairo_line_to(cr, 8, 3.5);
    cairo_move_to(cr, 8, 8);
    cairo_line_to(cr, 11.5, 9.5);
    cairo_stroke(cr);
  } else if (name == "flag") {
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, 3, 15.5);
    cairo_line_to(cr, 3, 1);
    cairo_stroke(cr);
    Poly(cr, {3.7, 1.5, 14.5, 3.5, 11.5, 5.8, 14.5, 8.2, 3.7, 9.5});
  } else if (name == "wheel") {
    cairo_set_line_width(cr, 2.2);
    cairo_arc(cr, 8, 8, 6, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.1);
    // Six spokes 60 degrees apart end at radius 5.5, inside the rim of radius 6. All of them go
    // into one path that is stroked once.
    for (int i = 0; i < 6; ++i) {
      const double a = i * M_PI / 3;
      cairo_move_to(cr, 8, 8);
      cairo_line_to(cr, 8 + 5.5 * std::cos(a), 8 + 5.5 * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_arc(cr, 8, 8, 1.8, 0, 2 * M_PI);
    cairo_fill(cr);
  } else if (name == "track") {
    cairo_set_line_width(cr, 1.5);
    // The loop is built from the top edge, a half circle round the right end, the bottom edge and
    // a half circle round the left end, then closed and stroked. Four road wheels at x = 3.5, 6.5,
    // 9.5 and 12.5 sit on its centre line.
    cairo_move_to(cr, 3.5, 4.5);
    cairo_line_to(cr, 12.5, 4.5);
    cairo_arc(cr, 12.5, 8.5, 4, -M_PI / 2, M_PI / 2);
    cairo_line_to(cr, 3.5, 12.5);
    cairo_arc(cr, 3.5, 8.5, 4, M_PI / 2, M_PI * 1.5);
    cairo_close_path(cr);
    cairo_stroke(cr);
    for (int i = 0; i < 4; ++i) {
      cairo_arc(cr, 3.5 + i * 3, 8.5, 1.3, 0, 2 * M_PI);
      cairo_fill(cr);
    }
  } else if (name == "binoculars") {
    cairo_arc(cr, 4.5, 10, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, 11.5, 10, 3.5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 2, 3, 5, 7);
    cairo_fill(cr);
    cairo_rectangle(cr, 9, 3, 5, 7);
    cairo_fill(cr);
    cairo_rectangle(cr, 6, 5, 4, 3);
    cairo_fill(cr);
  } else if (name == "grenade") {
    cairo_arc(cr, 8, 10, 5, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 6, 2.5, 4, 3.5);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, 10, 3.5);
    cairo_line_to(cr, 13.5, 6);
    cairo_stroke(cr);
  } else if (name == "hatch") {
    cairo_set_line_width(cr, 1.8);
    cairo_arc(cr, 8, 9, 6, 0, 2 * M_PI);
    cairo_stroke(cr);
    cairo_arc(cr, 8, 9, 3.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_rectangle(cr, 6.5, 1, 3, 3);
    cairo_fill(cr);
  } else if (name == "warning") {
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 8, 1.2);
    cairo_line_to(cr, 15.2, 14.8);
    cairo_line_to(cr, 0.8, 14.8);
    cairo_close_path(cr);
    cairo_stroke(cr);
    cairo_rectangle(cr, 7.1, 5.5, 1.8, 5.2);
    cairo_fill(cr);
    cairo_rectangle(cr, 7.1, 11.8, 1.8, 1.8);
    cairo_fill(cr);
  } else if (name == "arrow-up" || name == "forward") {
    Arrow(cr, 0);
  } else if (name == "arrow-right" || name == "right") {
    Arrow(cr, M_PI / 2);
  } else if (name == "arrow-down" || name == "back") {
    Arrow(cr, M_PI);
  } else if (name == "arrow-left" || name == "left") {
    Arrow(cr, -M_PI / 2);
  } else if (name == "turn-left" || name == "turn-right") {
    // Both names share one branch; only turn-left sets the mirror flag.
    Turn(cr, name == "turn-left");
  } else if (name == "up" || name == "down") {
    // Camera height: a figure of a camera post with an arrow up or down beside it.
    cairo_rectangle(cr, 2, 14, 7, 1.6);
    cairo_fill(cr);
    cairo_rectangle(cr, 4.7, 4, 1.6, 10);
    cairo_fill(cr);
    cairo_rectangle(cr, 2.5, 2, 6, 3.5);
    cairo_fill(cr);
    if (name == "up")
      Poly(cr, {12.5, 2, 16, 7, 14, 7, 14, 14, 11, 14, 11, 7, 9, 7});
    else
      Poly(cr, {12.5, 14, 16, 9, 14, 9, 14, 2, 11, 2, 11, 9, 9, 9});
  } else if (name == "box" || name == "box-lit") {
    cairo_set_line_width(cr, 1.5);
    cairo_rectangle(cr, 3, 3, 10, 10);
    cairo_stroke(cr);
    if (name == "box-lit") {
      cairo_rectangle(cr, 5.5, 5.5, 5, 5);
      cairo_fill(cr);
    }
  } else if (name == "paint") {
    // A nested save keeps the 45 degree rotation about the centre to the brush alone. The handle,
    // drawn toward negative y, ends up pointing to the upper right and the bristles to the lower
    // left.
    cairo_save(cr);
    cairo_translate(cr, 8, 8);
    cairo_rotate(cr, M_PI / 4);
    cairo_rectangle(cr, -1.2, -8, 2.4, 8);
    cairo_fill(cr);
    Poly(cr, {-2.8, 0, 2.8, 0, 2.2, 6, 0, 8, -2.2, 6});
    cairo_restore(cr);
  } else if (name == "elevation") {
    Poly(cr, {0.5, 14.5, 6, 4, 9, 9, 11, 6, 15.5, 14.5});
  } else if (name == "zone") {
    cairo_set_line_width(cr, 1.4);
    const double dashes[] = {2.0, 1.6};
    // Dashes are 2 units on and 1.6 off, in grid units, so they scale with side.
    cairo_set_dash(cr, dashes, 2, 0);
    cairo_rectangle(cr, 2, 2, 12, 12);
    cairo_stroke(cr);
    // Turns dashing back off before the solid inner square; Draw's final restore would also reset
    // it.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_rectangle(cr, 5, 5, 6, 6);
    cairo_fill(cr);
  } else if (name == "go") {
    Poly(cr, {3, 1.5, 14.5, 8, 3, 14.5});
  } else if (name == "bars") {
    // Eight bars of height 3 + 1.6 i, from 3 to 14.2 units, all standing on y = 15.5.
    for (int i = 0; i < 8; ++i) {
      const double h = 3 + i * 1.6;
      cairo_rectangle(cr, 0.5 + i * 1.95, 15.5 - h, 1.5, h);
      // The first level bars are filled and the rest are outlined. Level 3 fills bars 0 to 2,
      // level 0 or less outlines every bar, and 8 or more fills all of them.
      if (i < level)
        cairo_fill(cr);
      else {
        cairo_set_line_width(cr, 0.5);
        cairo_stroke(cr);
      }
    }
  } else if (name == "chevrons") {  // level stripes of rank, one to three; none draws a bare bar
    cairo_set_line_width(cr, 2.0);
    if (level <= 0) {
      cairo_move_to(cr, 3, 12);
      cairo_line_to(cr, 13, 12);
    }
    // Levels above three are capped at three. Apexes sit at y = 5.5, 9.5 and 13.5, with arm ends
    // 3.5 units lower. These lines and the level-zero bar share one path, stroked once below.
    for (int i = 0; i < std::min(level, 3); ++i) {
      const double y = 5.5 + i * 4.0;
      cairo_move_to(cr, 2, y + 3.5);
      cairo_line_to(cr, 8, y);
      cairo_line_to(cr, 14, y + 3.5);
    }
    cairo_stroke(cr);
  } else if (name == "restart") {
    cairo_rectangle(cr, 2, 3, 2.2, 10);
    cairo_fill(cr);
    Poly(cr, {14, 3, 14, 13, 5, 8});
  } else if (name == "rewind") {
    // Two triangles pointing left that meet at x = 8; fast-forward below is the same shape facing
    // right.
    Poly(cr, {8, 3, 8, 13, 1, 8});
    Poly(cr, {15, 3, 15, 13, 8, 8});
  } else if (name == "pause") {
    cairo_rectangle(cr, 4, 3, 3, 10);
    cairo_fill(cr);
    cairo_rectangle(cr, 9, 3, 3, 10);
    cairo_fill(cr);
  } else if (name == "fast-forward") {
    Poly(cr, {1, 3, 1, 13, 8, 8});
    Poly(cr, {8, 3, 8, 13, 15, 8});
  }
  // Undoes the translate, scale, colour, caps, joins and any line width set above. Names without a
  // branch reach this point having drawn nothing.
  cairo_restore(cr);
}

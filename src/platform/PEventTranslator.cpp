/*
 * Translates SDL keyboard, mouse, window and quit events into program messages posted to a queue.
 * A key event is resolved to a KeyInfo by trying, in order, the keypad by scancode, the digit row
 * by scancode, the key symbol against a US table, and last the punctuation block by scancode. A
 * key-down message is followed by a character message when the key types one. Mouse positions go
 * through the letterbox into screen pixels, except the motion that answers a noted warp. Key
 * state, cursor, the code each scancode went down as and the last button press persist across
 * calls, so events must be fed in the order SDL delivered them.
 */
#include "platform/PEventTranslator.h"

#include <cstdlib>

#include "platform/PKey.h"

namespace {

// A key code of 0 means the program has no code for the key; a character of -1 means nothing is
// typed. The letter flag makes Caps Lock and Control treat the key as A to Z.
struct KeyInfo {
  uint8_t key = 0;
  int normal = -1;   // character without Shift, -1 none
  int shifted = -1;  // character with Shift
  bool letter = false;
};

// The keypad keys come by scancode, as their SDL key symbols change with Num Lock.
bool KeypadInfo(SDL_Scancode sc, bool numLock, KeyInfo& info) {
  // Indexed by keypad digit: the key printed on it, used with Num Lock off; for example 7 is Home
  // and 5 is Clear.
  static const uint8_t kArrows[10] = {kKeyInsert, kKeyEnd,   kKeyDown, kKeyPageDown, kKeyLeft,
                                      kKeyClear,  kKeyRight, kKeyHome, kKeyUp,       kKeyPageUp};
  int digit = -1;
  switch (sc) {
    case SDL_SCANCODE_KP_0: digit = 0; break;
    case SDL_SCANCODE_KP_1: digit = 1; break;
    case SDL_SCANCODE_KP_2: digit = 2; break;
    case SDL_SCANCODE_KP_3: digit = 3; break;
    case SDL_SCANCODE_KP_4: digit = 4; break;
    case SDL_SCANCODE_KP_5: digit = 5; break;
    case SDL_SCANCODE_KP_6: digit = 6; break;
    case SDL_SCANCODE_KP_7: digit = 7; break;
    case SDL_SCANCODE_KP_8: digit = 8; break;
    case SDL_SCANCODE_KP_9: digit = 9; break;
    case SDL_SCANCODE_KP_PERIOD:
      // With Num Lock off the keypad period is Delete and types nothing.
      info = numLock ? KeyInfo{kKeyPadDecimal, '.', '.'} : KeyInfo{kKeyDelete};
      return true;
    case SDL_SCANCODE_KP_DIVIDE: info = KeyInfo{kKeyPadDivide, '/', '/'}; return true;
    case SDL_SCANCODE_KP_MULTIPLY: info = KeyInfo{kKeyPadMultiply, '*', '*'}; return true;
    case SDL_SCANCODE_KP_MINUS: info = KeyInfo{kKeyPadSubtract, '-', '-'}; return true;
    case SDL_SCANCODE_KP_PLUS: info = KeyInfo{kKeyPadAdd, '+', '+'}; return true;
    // Keypad Enter reports the same code as the main Return key.
    case SDL_SCANCODE_KP_ENTER: info = KeyInfo{kKeyReturn, 13, 13}; return true;
    default: return false;
  }
  // Reached only for the ten digit cases, so digit is 0 to 9. For example, keypad 3 with Num Lock
  // gives kKeyPad0 + 3 typing '3'; without Num Lock it gives kArrows[3], Page Down, typing
  // nothing.
  if (numLock) info = KeyInfo{static_cast<uint8_t>(kKeyPad0 + digit), '0' + digit, '0' + digit};
  else info = KeyInfo{kArrows[digit]};
  return true;
}

KeyInfo MainKeyInfo(SDL_Keycode sym) {
  // SDL letter symbols are their lower-case ASCII characters, so 'c' gives kKeyA + 2, typing 'c'
  // and, shifted, 'C'.
  if (sym >= SDLK_a && sym <= SDLK_z)
    return KeyInfo{static_cast<uint8_t>(kKeyA + (sym - SDLK_a)), static_cast<int>(sym),
                   static_cast<int>(sym - SDLK_a + 'A'), true};
  if (sym >= SDLK_0 && sym <= SDLK_9) {
    // Indexed by digit for the US shifted row: the 2 key typed with Shift gives '@'.
    static const char kShiftedDigits[] = ")!@#$%^&*(";
    return KeyInfo{static_cast<uint8_t>(kKey0 + (sym - SDLK_0)), static_cast<int>(sym),
                   kShiftedDigits[sym - SDLK_0]};
  }
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return KeyInfo{static_cast<uint8_t>(kKeyF1 + (sym - SDLK_F1))};
  switch (sym) {
    case SDLK_BACKSPACE: return KeyInfo{kKeyBackspace, 8, 8};
    case SDLK_TAB: return KeyInfo{kKeyTab, 9, 9};
    case SDLK_RETURN: return KeyInfo{kKeyReturn, 13, 13};
    case SDLK_ESCAPE: return KeyInfo{kKeyEscape, 27, 27};
    case SDLK_SPACE: return KeyInfo{kKeySpace, ' ', ' '};
    case SDLK_PAGEUP: return KeyInfo{kKeyPageUp};
    case SDLK_PAGEDOWN: return KeyInfo{kKeyPageDown};
    case SDLK_END: return KeyInfo{kKeyEnd};
    case SDLK_HOME: return KeyInfo{kKeyHome};
    case SDLK_LEFT: return KeyInfo{kKeyLeft};
    case SDLK_UP: return KeyInfo{kKeyUp};
    case SDLK_RIGHT: return KeyInfo{kKeyRight};
    case SDLK_DOWN: return KeyInfo{kKeyDown};
    case SDLK_INSERT: return KeyInfo{kKeyInsert};
    case SDLK_DELETE: return KeyInfo{kKeyDelete};
    case SDLK_PAUSE: return KeyInfo{kKeyPause};
    case SDLK_CAPSLOCK: return KeyInfo{kKeyCapsLock};
    case SDLK_NUMLOCKCLEAR: return KeyInfo{kKeyNumLock};
    case SDLK_SCROLLLOCK: return KeyInfo{kKeyScrollLock};
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return KeyInfo{kKeyShift};
    case SDLK_LCTRL:
    case SDLK_RCTRL: return KeyInfo{kKeyControl};
    case SDLK_LALT:
    case SDLK_RALT: return KeyInfo{kKeyAlt};
    case SDLK_SEMICOLON: return KeyInfo{kKeySemicolon, ';', ':'};
    case SDLK_EQUALS: return KeyInfo{kKeyEquals, '=', '+'};
    case SDLK_COMMA: return KeyInfo{kKeyComma, ',', '<'};
    case SDLK_MINUS: return KeyInfo{kKeyMinus, '-', '_'};
    case SDLK_PERIOD: return KeyInfo{kKeyPeriod, '.', '>'};
    case SDLK_SLASH: return KeyInfo{kKeySlash, '/', '?'};
    case SDLK_BACKQUOTE: return KeyInfo{kKeyBackquote, '`', '~'};
    case SDLK_LEFTBRACKET: return KeyInfo{kKeyLeftBracket, '[', '{'};
    case SDLK_BACKSLASH: return KeyInfo{kKeyBackslash, '\\', '|'};
    case SDLK_RIGHTBRACKET: return KeyInfo{kKeyRightBracket, ']', '}'};
    case SDLK_QUOTE: return KeyInfo{kKeyQuote, '\'', '"'};
    // Code 0 sends the caller on to the punctuation lookup.
    default: return KeyInfo{};
  }
}

// A key symbol as the character it types: printable Latin-1, else -1.
int Latin1(SDL_Keycode sym) { return (sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF) ? sym : -1; }

// The digit row by scancode: its keys are the digit keys whatever the layout. Where the layout
// puts other characters on them (AZERTY and its kin), the key types its own character and,
// shifted, the digit; a character beyond Latin-1 is not typed.
bool DigitRowInfo(SDL_Scancode sc, SDL_Keycode sym, KeyInfo& info) {
  // SDL numbers the digit-row scancodes 1 to 9 and then 0, so 0 is handled apart and the others
  // map to their index plus one.
  if (sc < SDL_SCANCODE_1 || sc > SDL_SCANCODE_0) return false;
  const int digit = sc == SDL_SCANCODE_0 ? 0 : sc - SDL_SCANCODE_1 + 1;
  const auto key = static_cast<uint8_t>(kKey0 + digit);
  // A layout that gives the plain digit uses the US table with its shifted symbols. Otherwise, as
  // on AZERTY where the 2 key gives 'é', the result is kKey0 + 2 typing 'é' and, shifted, '2'.
  if (sym == SDLK_0 + digit) {
    info = MainKeyInfo(sym);
  } else {
    info = KeyInfo{key, Latin1(sym), '0' + digit};
  }
  return true;
}

// A key of the punctuation block whose character the US table does not know (AZERTY's ':' and
// '!', German's '+', '#' and umlauts): the key it is by position, typing its own character;
// what it types shifted is the layout's secret, so nothing.
KeyInfo PunctuationInfo(SDL_Scancode sc, SDL_Keycode sym) {
  uint8_t key = 0;
  switch (sc) {
    case SDL_SCANCODE_SEMICOLON: key = kKeySemicolon; break;
    case SDL_SCANCODE_EQUALS: key = kKeyEquals; break;
    case SDL_SCANCODE_COMMA: key = kKeyComma; break;
    case SDL_SCANCODE_MINUS: key = kKeyMinus; break;
    case SDL_SCANCODE_PERIOD: key = kKeyPeriod; break;
    case SDL_SCANCODE_SLASH: key = kKeySlash; break;
    case SDL_SCANCODE_GRAVE: key = kKeyBackquote; break;
    case SDL_SCANCODE_LEFTBRACKET: key = kKeyLeftBracket; break;
    case SDL_SCANCODE_BACKSLASH:
    // The key beside Enter on non-US boards reports as backslash.
    case SDL_SCANCODE_NONUSHASH: key = kKeyBackslash; break;
    case SDL_SCANCODE_RIGHTBRACKET: key = kKeyRightBracket; break;
    case SDL_SCANCODE_APOSTROPHE: key = kKeyQuote; break;
    case SDL_SCANCODE_NONUSBACKSLASH: key = kKeyOem102; break;
    default: return KeyInfo{};
  }
  return KeyInfo{key, Latin1(sym), -1};
}

}  // namespace

void PEventTranslator::Translate(const SDL_Event& event, PMessageQueue& queue) {
  switch (event.type) {
    case SDL_KEYDOWN:
      KeyEvent(event.key, true, queue);
      break;
    case SDL_KEYUP:
      KeyEvent(event.key, false, queue);
      break;
    case SDL_MOUSEMOTION:
      // Only the first motion after NoteWarp is compared, because any motion clears the pending
      // warp. If it lands on the warp's window pixel, the screen position saved by NoteWarp is
      // kept instead of being recomputed through the letterbox.
      if (warpPending_ && event.motion.x == warpWindowX_ && event.motion.y == warpWindowY_) {
        cursorX_ = warpScreenX_;
        cursorY_ = warpScreenY_;
      } else {
        letterbox_.ToScreen(event.motion.x, event.motion.y, cursorX_, cursorY_);
      }
      warpPending_ = false;
      queue.Post(MouseMessage(PMessageType::kMouseMove, event.motion.timestamp));
      break;
    case SDL_MOUSEBUTTONDOWN:
      ButtonEvent(event.button, true, queue);
      break;
    case SDL_MOUSEBUTTONUP:
      ButtonEvent(event.button, false, queue);
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        const bool active = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        // active_ starts true, so a first focus gain posts nothing.
        if (active == active_) break;  // only changes are reported
        active_ = active;
        PMessage m;
        m.type = PMessageType::kActivate;
        m.param = active ? 1 : 0;
        m.time = event.window.timestamp;
        m.keys = keys_;
        queue.Post(m);
      } else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        PMessage m;
        m.type = PMessageType::kClose;
        m.time = event.window.timestamp;
        m.keys = keys_;
        queue.Post(m);
      }
      break;
    case SDL_QUIT: {
      PMessage m;
      m.type = PMessageType::kClose;
      m.time = event.quit.timestamp;
      m.keys = keys_;
      queue.Post(m);
      break;
    }
    default:
      break;
  }
}

void PEventTranslator::KeyEvent(const SDL_KeyboardEvent& key, bool down, PMessageQueue& queue) {
  const uint16_t mod = key.keysym.mod;
  const bool numLock = (mod & KMOD_NUM) != 0;
  const bool capsLock = (mod & KMOD_CAPS) != 0;
  // The lock states are taken from every key event's flags before the lookup, because the keypad
  // mapping depends on Num Lock.
  keys_.SetLocks(numLock, capsLock);
  const SDL_Scancode sc = key.keysym.scancode;
  KeyInfo info;
  // The keypad is tried first because its symbols change with Num Lock. The digit row comes next
  // so that layouts with other characters there still report digit keys.
  if (!KeypadInfo(sc, numLock, info) && !DigitRowInfo(sc, key.keysym.sym, info)) info = MainKeyInfo(key.keysym.sym);
  if (info.key == 0) info = PunctuationInfo(sc, key.keysym.sym);
  // A release takes the code its press recorded. Keypad 8 pressed with Num Lock on goes down as
  // kKeyPad8; if Num Lock is turned off before release, the lookup gives Up, but the release still
  // lets go of kKeyPad8. The range check guards the array index.
  if (!down && sc >= 0 && sc < SDL_NUM_SCANCODES && downAs_[sc] != 0) {
    info.key = downAs_[sc];
    downAs_[sc] = 0;
  }
  // An unknown key posts nothing, and its press is not recorded.
  if (info.key == 0) return;  // a key the program has no code for
  if (down && sc >= 0 && sc < SDL_NUM_SCANCODES) downAs_[sc] = info.key;

  // The modifiers follow the event's own modifier flags, except the modifier key itself,
  // which follows its press and release.
  const bool isModifier = info.key == kKeyShift || info.key == kKeyControl || info.key == kKeyAlt;
  keys_.SetDown(kKeyShift, (mod & KMOD_SHIFT) != 0);
  keys_.SetDown(kKeyControl, (mod & KMOD_CTRL) != 0);
  keys_.SetDown(kKeyAlt, (mod & KMOD_ALT) != 0);
  // Set after the flags so that a modifier key's own press or release overrides what the flags say
  // about it.
  keys_.SetDown(info.key, down);
  const bool shift = keys_.IsDown(kKeyShift);
  const bool control = keys_.IsDown(kKeyControl);
  // The extra term keeps alt true on the Alt key's own release, where IsDown has just turned
  // false, so every Alt key event is a system message.
  const bool alt = keys_.IsDown(kKeyAlt) || (isModifier && info.key == kKeyAlt);

  PMessage m;
  m.time = key.timestamp;
  m.param = info.key;
  m.keys = keys_;
  m.shift = shift;
  m.control = control;
  if (!down) {
    // A key-up never types a character.
    m.type = (alt || info.key == kKeyAlt) ? PMessageType::kSysKeyUp : PMessageType::kKeyUp;
    queue.Post(m);
    return;
  }
  m.type = alt ? PMessageType::kSysKeyDown : PMessageType::kKeyDown;
  queue.Post(m);

  // The character the key types, if any.
  int c = -1;
  if (info.letter) {
    // Control with a letter types 1 to 26, so Control+C types 3, and Control+Alt with a letter
    // types nothing. Without Control, Caps Lock inverts Shift: Shift with Caps Lock types the
    // lower case.
    if (control && !alt) c = info.key - kKeyA + 1;
    else if (!control) c = (shift != capsLock) ? info.shifted : info.normal;
  } else if (info.normal >= 0 || info.shifted >= 0) {
    // Control with another key types only for Enter (10) and Backspace, Escape and Tab (8, 27 and
    // 9).
    if (control && !alt) {
      if (info.key == kKeyReturn) c = 10;  // Control+Enter types a line feed
      else if (info.key == kKeyBackspace || info.key == kKeyEscape || info.key == kKeyTab) c = info.normal;
    } else if (!control) {
      // This is reached with Alt and no Control too; the character is then posted as a system
      // character.
      c = shift ? info.shifted : info.normal;
    }
  }
  if (c < 0) return;
  m.type = alt ? PMessageType::kSysChar : PMessageType::kChar;
  m.param = static_cast<uint32_t>(c);
  queue.Post(m);
}

// Builds a message from the cursor as already updated by the caller; param is left unset.
PMessage PEventTranslator::MouseMessage(PMessageType type, uint32_t time) const {
  PMessage m;
  m.type = type;
  m.x = cursorX_;
  m.y = cursorY_;
  m.shift = keys_.IsDown(kKeyShift);
  m.control = keys_.IsDown(kKeyControl);
  m.time = time;
  m.keys = keys_;
  return m;
}

void PEventTranslator::ButtonEvent(const SDL_MouseButtonEvent& button, bool down, PMessageQueue& queue) {
  // Other buttons post nothing and leave the cursor where it was.
  if (button.button != SDL_BUTTON_LEFT && button.button != SDL_BUTTON_RIGHT) return;
  // A button event moves the cursor even without a preceding motion event.
  letterbox_.ToScreen(button.x, button.y, cursorX_, cursorY_);
  const bool left = button.button == SDL_BUTTON_LEFT;
  if (!down) {
    queue.Post(MouseMessage(left ? PMessageType::kLeftUp : PMessageType::kRightUp, button.timestamp));
    return;
  }
  // Same button as the recorded press, within 500 ms and within 2 pixels in each direction. For
  // example, a left press at (100,50) at 1000 ms followed by one at (102,49) at 1400 ms is a
  // double click; one at (103,50) is not.
  const bool dbl = lastButton_ == button.button && button.timestamp - lastPressTime_ <= kDoubleClickTime &&
                   std::abs(cursorX_ - lastPressX_) <= kDoubleClickDistance &&
                   std::abs(cursorY_ - lastPressY_) <= kDoubleClickDistance;
  if (dbl) {
    // The second press of a pair is not recorded, so it cannot pair with a third.
    lastButton_ = 0;  // a third press starts afresh
    queue.Post(MouseMessage(left ? PMessageType::kLeftDoubleClick : PMessageType::kRightDoubleClick, button.timestamp));
    return;
  }
  // Only a single press is recorded as a possible start of a double click; releases leave the
  // record alone.
  lastButton_ = button.button;
  lastPressTime_ = button.timestamp;
  lastPressX_ = cursorX_;
  lastPressY_ = cursorY_;
  queue.Post(MouseMessage(left ? PMessageType::kLeftDown : PMessageType::kRightDown, button.timestamp));
}

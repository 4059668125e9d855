/*
 * Runs one side of a two-machine game over a link as a state machine, moved only through Move so
 * the host application hears of each change. Each well-formed incoming message becomes a step of
 * the version handshake, the whole-game download, the exchange of orders and answers, or the
 * download of the computed action. Messages and losses arrive through per-record callbacks that
 * forward to the game registered for that link record. Idle, called repeatedly, sends queued
 * chunks, advances states that wait on a drained upload, and fires the turn clock. After any
 * failure, receiving, sending and Idle do nothing until ClearConnection or Reset clears failed_.
 */
#include "app/TcpGame.h"

#include "app/TcpGameHost.h"
#include "framework/core/GErrorLog.h"
#include "framework/media/NetLink.h"

namespace {

// The game each of the link's two records delivers to.
TcpGame* gGames[2] = {nullptr, nullptr};

// Each callback forwards to the game registered for its record, and drops the message or loss when
// none is registered (none yet, or the registered one destroyed).
void Receive0(const uint8_t* data, uint32_t length) {
  if (gGames[0] != nullptr) gGames[0]->ReceiveMessage(data, length);
}
void Receive1(const uint8_t* data, uint32_t length) {
  if (gGames[1] != nullptr) gGames[1]->ReceiveMessage(data, length);
}
void Lost0(bool closedByPeer) {
  if (gGames[0] != nullptr) gGames[0]->ReportLostConnection(closedByPeer);
}
void Lost1(bool closedByPeer) {
  if (gGames[1] != nullptr) gGames[1]->ReportLostConnection(closedByPeer);
}

// Deadline handed to NetSend for protocol messages; chat lines pass the shorter kChatSeconds.
constexpr int32_t kSendSeconds = 30;
// Alert indices for ShowAlert; passing kNoAlert makes Fail close the link without showing one.
constexpr int32_t kNoAlert = -1;
constexpr int32_t kChatSeconds = 5;
constexpr int32_t kAlertCannotHost = 0;
constexpr int32_t kAlertCannotConnect = 1;
constexpr int32_t kAlertVersion = 2;
constexpr int32_t kAlertLost = 3;
constexpr int32_t kAlertTimedOut = 4;
constexpr int32_t kAlertOpponentQuit = 5;
constexpr int32_t kAlertProtocol = 6;
constexpr int32_t kSoundArrived = 128;
constexpr int32_t kSoundRadio = 190;

// Big-endian: the bytes 00 00 01 2C give 300. Callers pass message + 1 only for types IsWellFormed
// has checked to be 5 bytes long.
uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// Any index other than 0 becomes 1, so gGames and the callback choice are only ever indexed 0 or
// 1.
TcpGame::TcpGame(TcpGameHost& host, int linkIndex) : host_app_(host), linkIndex_(linkIndex == 0 ? 0 : 1) {}

TcpGame::~TcpGame() {
  // Unregisters only while this game is still the registered one, so a newer game on the same
  // record stays reachable.
  if (gGames[linkIndex_] == this) gGames[linkIndex_] = nullptr;
}

// Every state change goes through here so the host is told of it; setting state_ directly would
// leave the host's view stale.
void TcpGame::Move(int32_t state) {
  state_ = state;
  host_app_.StateChanged(state);
}

void TcpGame::Select() const { NetSelectLink(linkIndex_); }

// ClearConnection also clears failed_, so a failed game can start over after Reset.
void TcpGame::Reset() {
  Move(TCPIP_STATE_NOT_CONNECTED);
  host_ = 1;
  ClearConnection();
  handshake_ = 0;
  host_app_.SetOrdersFinished(false);
  radio_.Clear();
}

// Clears the per-connection flags, including failed_, the progress display, the clock, both
// transfers and held orders; state_, host_, handshake_ and the radio are left to the callers.
void TcpGame::ClearConnection() {
  failed_ = opponentQuit_ = timerOffOwn_ = timerOffOpponent_ = clockStopped_ = 0;
  nextBattleReady_ = gameOver_ = resultsShown_ = hasWaiting_ = 0;
  HideProgress();
  bytesDone_ = 0;
  clockStart_ = 0;
  transfer_.DropOutgoing();
  transfer_.DropIncoming();
  waiting_.clear();
}

bool TcpGame::Listen() {
  // The link's record delivers to the game that opened it.
  gGames[linkIndex_] = this;
  // The following Net calls act on the selected record.
  Select();
  if (!NetOpenEndpoint(true, 0, port_, linkIndex_ == 0 ? Receive0 : Receive1, linkIndex_ == 0 ? Lost0 : Lost1))
    return false;
  // Whoever connects must agree the version within the handshake's time.
  NetRequireHandshake();
  // handshake_ 1 means a connection may exist whose version is not agreed yet; HandshakeDone sets
  // 2. ReportLostConnection uses 1 to treat an early drop as no loss.
  handshake_ = 1;
  return true;
}

bool TcpGame::StartHosting() {
  if (!Listen()) {
    host_app_.ShowAlert(kAlertCannotHost);
    return false;
  }
  // Cleared only after a successful listen; a failed one leaves the previous flags and shows the
  // cannot-host alert.
  ClearConnection();
  host_ = 1;
  // With left_ 0, a loss in the not-connected state is no longer ignored by ReportLostConnection.
  left_ = 0;
  Move(TCPIP_STATE_NOT_CONNECTED);
  return true;
}

// The client expects the host to speak first with its version, so it starts in the downloading
// state, where HandleByState answers TCPIP_MSG_VERSION.
bool TcpGame::ConnectToHost(uint32_t address) {
  gGames[linkIndex_] = this;
  Select();
  if (!NetOpenEndpoint(false, address, port_, linkIndex_ == 0 ? Receive0 : Receive1,
                       linkIndex_ == 0 ? Lost0 : Lost1)) {
    host_app_.ShowAlert(kAlertCannotConnect);
    return false;
  }
  NetRequireHandshake();
  handshake_ = 1;
  ClearConnection();
  host_ = 0;
  left_ = 0;
  Move(TCPIP_STATE_CLIENT_DOWNLOADING_GAME);
  return true;
}

void TcpGame::Close() {
  Select();
  NetCloseEndpoint();
}

// ---- Receiving ----

bool TcpGame::IsWellFormed(const uint8_t* message, uint32_t length) {
  if (message == nullptr || length == 0) return false;
  // The length is fixed per type: value messages are 5 bytes, the timer state 2, bare signals 1;
  // data chunks carry 1 to kChunk payload bytes after the type byte. An unknown type is malformed.
  switch (message[0]) {
    case TCPIP_MSG_VERSION:
    case TCPIP_MSG_ACTION_SIZE:
    case TCPIP_MSG_ACTION_PROGRESS: return length == 5;
    case TCPIP_MSG_TIMER_OFF_STATE: return length == 2;
    case TCPIP_MSG_ANSWER_DATA:
    case TCPIP_MSG_ORDERS_DATA:
    case TCPIP_MSG_ACTION_DATA: return length >= 2 && length <= 1 + TcpTransfer::kChunk;
    case TCPIP_MSG_CHAT:
      // 1 to 255 characters, then the 0 byte that ends the message.
      if (length < 3 || length > 257 || message[length - 1] != 0) return false;
      // No 0 byte inside the text: "hi" arrives as 4 bytes, the type, 'h', 'i', 0; a 0 at index 1
      // or 2 refuses it.
      for (uint32_t i = 1; i + 1 < length; ++i) {
        if (message[i] == 0) return false;
      }
      return true;
    case TCPIP_MSG_VERSION_OK:
    case TCPIP_MSG_VERSION_MISMATCH:
    case TCPIP_MSG_ANSWER_END:
    case TCPIP_MSG_ORDERS_END:
    case TCPIP_MSG_ACTION_END:
    case TCPIP_MSG_CLIENT_READY:
    case TCPIP_MSG_ACTION_RECEIVED:
    case TCPIP_MSG_NEXT_BATTLE_READY:
    case TCPIP_MSG_TIMER_OFF_REQUEST:
    case TCPIP_MSG_GAME_OVER:
    case TCPIP_MSG_QUIT: return length == 1;
    default: return false;
  }
}

void TcpGame::ReceiveMessage(const uint8_t* message, uint32_t length) {
  // After a failure everything still arriving is dropped silently, so one bad exchange raises one
  // alert.
  if (failed_ != 0 || message == nullptr || length == 0) return;
  const uint8_t type = message[0];
  if (!IsWellFormed(message, length)) {
    BadMessage(type, length);
    return;
  }
  // Types that mean the same in every state are handled here; the rest depend on state_ and go to
  // HandleByState. A chat with no radio entry to show on is ignored.
  switch (type) {
    case TCPIP_MSG_CHAT: {
      if (!host_app_.HasRadioEntry()) return;
      std::string text;
      for (uint32_t i = 1; i + 1 < length; ++i) {
        // Characters below 32 are dropped. The line is shown as the opponent's, the other parity
        // of this side: own side 0 gives 1, own side 1 gives 0.
        if (message[i] >= 32) text.push_back(static_cast<char>(message[i]));
      }
      AddRadioLine(text, 1 - (host_app_.OwnSide() & 1));
      if (host_app_.IsBattleViewVisible()) host_app_.PlaySound(kSoundRadio, 5);
      return;
    }
    case TCPIP_MSG_GAME_OVER: gameOver_ = 1; return;
    case TCPIP_MSG_QUIT: opponentQuit_ = 1; return;
    // The opponent asks to stop the clock: the reply carries this side's own wish, and if this
    // side has already asked, both agree and the clock stops here too.
    case TCPIP_MSG_TIMER_OFF_REQUEST:
      timerOffOpponent_ = 1;
      SendState(TCPIP_MSG_TIMER_OFF_STATE, timerOffOwn_);
      if (timerOffOwn_ != 0) SwitchTimerOff();
      return;
    case TCPIP_MSG_NEXT_BATTLE_READY: nextBattleReady_ = 1; return;
    case TCPIP_MSG_TIMER_OFF_STATE:
      timerOffOpponent_ = message[1] != 0 ? 1 : 0;
      if (timerOffOwn_ != 0 && timerOffOpponent_ != 0) SwitchTimerOff();
      return;
    case TCPIP_MSG_ACTION_PROGRESS:
      // Reports count only while a progress display is open; each one also moves the turn clock's
      // start to the report's arrival.
      if (hasProgress_ == 0) return;
      bytesDone_ = ReadU32(message + 1);
      clockStart_ = host_app_.TickCount();
      host_app_.ProgressChanged();
      return;
    default: break;
  }
  HandleByState(message, length);
}

void TcpGame::HandleByState(const uint8_t* message, uint32_t length) {
  const uint8_t type = message[0];
  const bool host = host_ != 0;
  // Each pass handles the message in one state; a state that passes it on to the next state
  // loops (at most three moves: 6 to 10, 7 to 11, 8 to 9 or 11, 15 to 18, 19 to 20).
  for (int moves = 0; moves < 4; ++moves) {
    switch (state_) {
      case TCPIP_STATE_SERVER_VERSION_SENT:
        if (type == TCPIP_MSG_VERSION_OK) {
          HandshakeDone();
          // The client agreed: the whole game is written and queued. SendingStep sends it from
          // Idle, and StateStep moves on once it is drained.
          if (PrepareUpload(true)) Move(TCPIP_STATE_SERVER_UPLOADING_GAME);
          return;
        }
        if (type == TCPIP_MSG_VERSION_MISMATCH) {
          HandshakeDone();
          host_app_.ShowAlert(kAlertVersion);
          return;
        }
        break;
      // In these two states any message is only logged and ignored, not treated as bad.
      case TCPIP_STATE_SERVER_OPERATION_WAITING_TO_UPLOAD:
        GErrorLog::LogValue("TCPIP_STATE_SERVER_OPERATION_WAITING_TO_UPLOAD header =", type);
        return;
      case TCPIP_STATE_VICTORY_SCREEN:
        GErrorLog::LogValue("TCPIP_STATE_VICTORY_SCREEN header =", type);
        return;
      case TCPIP_STATE_SERVER_WAITING_FOR_CLIENT:
        if (type == TCPIP_MSG_CLIENT_READY) {
          // The client holds the game: the host's first orders phase begins, with the clock
          // started by StartFirstTurnClock.
          Move(TCPIP_STATE_ORDERS);
          host_app_.ShowGoPanel();
          AddRadioHint(host_app_.RadioHint());
          StartFirstTurnClock();
          return;
        }
        break;
      case TCPIP_STATE_CLIENT_DOWNLOADING_GAME:
        if (type == TCPIP_MSG_VERSION) {
          HandshakeDone();
          const uint32_t version = ReadU32(message + 1);
          const bool same = version == static_cast<uint32_t>(host_app_.VersionNumber());
          const uint8_t answer = same ? TCPIP_MSG_VERSION_OK : TCPIP_MSG_VERSION_MISMATCH;
          if (!SendMessage(&answer, 1, kSendSeconds)) return;
          if (!same) host_app_.ShowAlert(kAlertVersion);
          return;
        }
        if (type == TCPIP_MSG_ANSWER_DATA) {
          Append(message, length);
          return;
        }
        if (type == TCPIP_MSG_ANSWER_END) {
          // The whole game is in and goes to the host application; when it is refused, an alert
          // comes from here only if none is open already.
          const std::string game = transfer_.TakeIncoming();
          if (!host_app_.OpenReceivedGame(game)) {
            // The connection ends here, and the host hears of it. A game refused as a file has
            // shown its own alert over a fresh main screen; a file that read but held no battle
            // has not, and the protocol error's alert leads back to the main screen.
            GErrorLog::LogError("The received game cannot be played");
            Fail(host_app_.IsAlertOpen() ? kNoAlert : kAlertProtocol);
            return;
          }
          Move(TCPIP_STATE_ORDERS);
          return;
        }
        break;
      case TCPIP_STATE_ORDERS:
        // The opponent's orders start arriving while this side still gives its own: the state
        // becomes downloading, and the loop passes the same chunk to that state's case to be
        // stored.
        if (type == TCPIP_MSG_ORDERS_DATA) {
          Move(TCPIP_STATE_ORDERS_DOWNLOADING);
          continue;
        }
        break;
      case TCPIP_STATE_UPLOADING_ORDERS:
        // Both ended their orders at once: the host's orders have priority.
        if (host) return;
        if (type == TCPIP_MSG_ORDERS_DATA) {
          // The client drops its own upload and takes the host's orders instead; the loop stores
          // the chunk in the downloading state.
          transfer_.DropOutgoing();
          Move(TCPIP_STATE_DONE_DOWNLOADING);
          continue;
        }
        break;
      case TCPIP_STATE_WAITING_FOR_ORDERS:
        if (type == TCPIP_MSG_ORDERS_DATA) {
          // A host waiting for the answer ignores orders from the client, and their end, as the
          // host's orders have priority.
          if (host) return;
          Move(TCPIP_STATE_DONE_DOWNLOADING);
          continue;
        }
        // The answer holds both sides' orders, so it is merged as the turn of all sides.
        if (type == TCPIP_MSG_ANSWER_DATA) {
          Move(TCPIP_STATE_DOWNLOADING_ANSWER);
          continue;
        }
        if (type == TCPIP_MSG_ORDERS_END && host) return;
        break;
      case TCPIP_STATE_DOWNLOADING_ANSWER:
        if (type == TCPIP_MSG_ANSWER_DATA) {
          Append(message, length);
          return;
        }
        if (type == TCPIP_MSG_ANSWER_END) {
          // A refused merge has already failed the connection, so nothing more happens here.
          if (!Merge(transfer_.TakeIncoming(), true, false)) return;
          host_app_.ReloadGraphicsIfFlagged();
          FinishOrdersExchange();
          return;
        }
        break;
      case TCPIP_STATE_ORDERS_DOWNLOADING:
      case TCPIP_STATE_DONE_DOWNLOADING:
        if (type == TCPIP_MSG_ORDERS_DATA) {
          Append(message, length);
          return;
        }
        if (type == TCPIP_MSG_ORDERS_END) {
          host_app_.PlaySound(kSoundArrived, 25);
          // Orders that came while this side still gave its own wait for its GO in
          // ORDERS_RECEIVED; orders that came after this side finished lead straight to the
          // answer. The move comes before Merge so that the upload goes out as answer chunks
          // (DataType).
          Move(state_ == TCPIP_STATE_ORDERS_DOWNLOADING ? TCPIP_STATE_ORDERS_RECEIVED : TCPIP_STATE_UPLOADING_ANSWER);
          if (!Merge(transfer_.TakeIncoming(), false, false)) return;
          host_app_.ReloadGraphicsIfFlagged();
          if (state_ == TCPIP_STATE_UPLOADING_ANSWER) {
            PrepareUpload(false);
          } else if (host_app_.OpponentSurrenderState() == 2) {
            host_app_.IssueGo(false);
          }
          return;
        }
        break;
      case TCPIP_STATE_WAITING_FOR_ACTION:
        // The computing side announces the action's size first, so the progress display has its
        // total before any chunk arrives.
        if (type == TCPIP_MSG_ACTION_SIZE) {
          ShowProgress(ReadU32(message + 1));
          return;
        }
        if (type == TCPIP_MSG_ACTION_DATA) {
          Move(TCPIP_STATE_DOWNLOADING_ACTION);
          continue;
        }
        break;
      case TCPIP_STATE_WAITING_FOR_RECEIPT:
        // Only this receipt starts the computing side's replay.
        if (type == TCPIP_MSG_ACTION_RECEIVED) {
          Move(TCPIP_STATE_REPLAY);
          host_app_.PlaySound(kSoundArrived, 25);
          host_app_.ShowReplayPanel();
          host_app_.PlayReplay();
          HideProgress();
          return;
        }
        break;
      case TCPIP_STATE_DOWNLOADING_ACTION:
        if (type == TCPIP_MSG_ACTION_DATA) {
          if (!Append(message, length)) return;
          // Progress counts payload bytes (the length minus the type byte) and is echoed to the
          // sender, whose display follows through ACTION_PROGRESS.
          bytesDone_ += length - 1;
          host_app_.ProgressChanged();
          SendState(TCPIP_MSG_ACTION_PROGRESS, bytesDone_);
          return;
        }
        if (type == TCPIP_MSG_ACTION_END) {
          const uint8_t received = TCPIP_MSG_ACTION_RECEIVED;
          // The receipt goes first; if it cannot be queued the connection has failed and the
          // action is not merged. clockStart_ 0 means no clock, so a tick count of 0 is stored as
          // 1.
          if (!SendMessage(&received, 1, kSendSeconds)) return;
          host_app_.ProgressChanged();
          HideProgress();
          Move(TCPIP_STATE_REPLAY);
          if (!Merge(transfer_.TakeIncoming(), true, false)) return;
          host_app_.PrepareReceivedReplay();
          clockStart_ = host_app_.TickCount();
          if (clockStart_ == 0) clockStart_ = 1;
          host_app_.PlayReplay();
          return;
        }
        break;
      case TCPIP_STATE_REPLAY:
        // Orders of the next turn may arrive during the replay; they are stored and held in
        // waiting_ until ReplayEnded merges them.
        if (type == TCPIP_MSG_ORDERS_DATA) {
          Move(TCPIP_STATE_REPLAY_DOWNLOADING);
          continue;
        }
        break;
      case TCPIP_STATE_REPLAY_DOWNLOADING:
        if (type == TCPIP_MSG_ORDERS_DATA) {
          Append(message, length);
          return;
        }
        if (type == TCPIP_MSG_ORDERS_END) {
          Move(TCPIP_STATE_REPLAY_ORDERS_RECEIVED);
          waiting_ = transfer_.TakeIncoming();
          hasWaiting_ = 1;
          return;
        }
        break;
      default:
        GErrorLog::LogValue("Error: data receive in state =", state_);
        break;
    }
    // Any type a state does not expect ends the connection with the protocol alert; so does a
    // state without a case.
    BadMessage(type, length);
    return;
  }
}

void TcpGame::BadMessage(uint8_t type, uint32_t length) {
  GErrorLog::LogValue("Bad header =", type);
  if (state_ != TCPIP_STATE_UPLOADING_ORDERS) GErrorLog::LogValue("Size =", static_cast<int32_t>(length));
  Fail(kAlertProtocol);
}

void TcpGame::Fail(int32_t alert) {
  // Only the first call acts, so the first alert is the one shown. Everything pending is dropped
  // before the link is closed once its queue drains.
  if (failed_ != 0) return;
  failed_ = 1;
  transfer_.DropOutgoing();
  transfer_.DropIncoming();
  waiting_.clear();
  hasWaiting_ = 0;
  HideProgress();
  clockStart_ = 0;
  Select();
  NetCloseAfterDrain(5);
  // Once the battle is over nothing is lost with the link: the opponent may already have left
  // the results, so a game-over message that finds no link raises no alert.
  if (alert != kNoAlert && !BattleOver()) host_app_.ShowAlert(alert);
}

bool TcpGame::Append(const uint8_t* message, uint32_t length) {
  // A chunk that overflows the incoming buffer fails the connection; callers that stop on false
  // leave the state as it is.
  if (transfer_.Append(message + 1, length - 1)) return true;
  GErrorLog::LogValue("Incoming file too large, bytes =", static_cast<int32_t>(length - 1));
  Fail(kAlertProtocol);
  return false;
}

bool TcpGame::Merge(const std::string& bytes, bool allSides, bool answer) {
  // allSides and answer go unchanged to the host's merge; a turn the battle refuses fails the
  // connection with the protocol alert.
  if (host_app_.MergeReceivedTurn(bytes, allSides, answer)) return true;
  GErrorLog::LogError("Received turn does not fit the battle");
  Fail(kAlertProtocol);
  return false;
}

void TcpGame::HandshakeDone() {
  handshake_ = 2;
  Select();
  NetHandshakeDone();
}

void TcpGame::ReportLostConnection(bool closedByPeer) {
  // Losses after a failure are ignored, and so is one in the not-connected state once left_ is
  // set.
  if (failed_ != 0 || (left_ != 0 && state_ == TCPIP_STATE_NOT_CONNECTED)) return;
  if (host_ != 0 && handshake_ == 1 &&
      (state_ == TCPIP_STATE_NOT_CONNECTED || state_ == TCPIP_STATE_SERVER_VERSION_SENT)) {
    // Nothing of the game went to that peer: the hosting goes on for the opponent awaited.
    GErrorLog::LogValue("A connection dropped before the version was agreed; listening again, state =", state_);
    Move(TCPIP_STATE_NOT_CONNECTED);
    // A listen that fails now cannot be retried: failed_ is set directly and the cannot-host alert
    // shown.
    if (!Listen()) {
      failed_ = 1;
      host_app_.ShowAlert(kAlertCannotHost);
      return;
    }
    host_app_.ShowHostingScreen();
    return;
  }
  // Read before failed_ is set: a loss after the battle is over shows no alert.
  const bool quiet = BattleOver();
  // A stream that broke the link's frames is the peer's error, not a timeout; silence and the
  // handshake's and a message's deadlines are timeouts.
  const bool broken = !closedByPeer && NetLastLossCause() == NetLossCause::kBadStream;
  // A quit message received earlier explains the loss first, then a close by the peer, then a
  // broken stream, else a timeout.
  const int32_t alert = opponentQuit_ != 0 ? kAlertOpponentQuit
                        : closedByPeer     ? kAlertLost
                        : broken           ? kAlertProtocol
                                           : kAlertTimedOut;
  failed_ = 1;
  transfer_.DropOutgoing();
  transfer_.DropIncoming();
  HideProgress();
  clockStart_ = 0;
  if (!quiet) host_app_.ShowAlert(alert);
}

// ---- Sending ----

bool TcpGame::SendMessage(const uint8_t* data, uint32_t length, int32_t seconds, bool mustArrive) {
  // A failed connection sends nothing; true only when NetSend reports the message queued.
  if (failed_ != 0) return false;
  Select();
  if (NetSend(data, length, seconds) == kNetQueued) return true;
  GErrorLog::LogValue("Message could not be sent, type =", data[0]);
  // A radio line or a request for time is given up, not the game: while an upload waits for
  // the peer's room, no small message gets through until the next idle pass reads its answer.
  if (mustArrive) Fail(kAlertTimedOut);
  return false;
}

// TIMER_OFF_STATE carries one byte (2 in all); the others carry the value big-endian in four
// bytes, as ReadU32 reads it: 300 goes out as 00 00 01 2C.
void TcpGame::SendState(uint8_t type, uint32_t value) {
  uint8_t message[5] = {type, 0, 0, 0, 0};
  if (type == TCPIP_MSG_TIMER_OFF_STATE) {
    message[1] = static_cast<uint8_t>(value);
    SendMessage(message, 2, kSendSeconds);
    return;
  }
  for (int i = 0; i < 4; ++i) message[1 + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
  SendMessage(message, 5, kSendSeconds);
}

// WriteOrders is told whether the state is the action upload, so callers Move before calling. The
// bytes are only queued here; SendingStep sends them.
bool TcpGame::PrepareUpload(bool wholeGame) {
  std::string bytes;
  const bool written = wholeGame ? host_app_.WriteWholeGame(bytes)
                                 : host_app_.WriteOrders(state_ == TCPIP_STATE_UPLOADING_ACTION, bytes);
  if (!written) {
    GErrorLog::LogError("The file for the opponent could not be written");
    Fail(kAlertLost);
    return false;
  }
  transfer_.SetOutgoing(std::move(bytes));
  return true;
}

uint8_t TcpGame::DataType() const {
  // The chunk type follows the state; SendingStep takes the end type as the chunk type plus one.
  if (state_ == TCPIP_STATE_UPLOADING_ACTION) return TCPIP_MSG_ACTION_DATA;
  if (state_ == TCPIP_STATE_SERVER_UPLOADING_GAME || state_ == TCPIP_STATE_UPLOADING_ANSWER) return TCPIP_MSG_ANSWER_DATA;
  return TCPIP_MSG_ORDERS_DATA;
}

void TcpGame::Idle() {
  // Each step is skipped once an earlier one has failed the connection.
  if (failed_ != 0) return;
  SendingStep();
  if (failed_ == 0) StateStep();
  if (failed_ == 0) ClockStep();
}

void TcpGame::SendingStep() {
  if (!transfer_.HasOutgoing()) return;
  const uint8_t data = DataType();
  const uint8_t end = static_cast<uint8_t>(data + 1);
  Select();
  const TcpTransfer::Step step =
      transfer_.Send(data, end, [](const uint8_t* bytes, uint32_t length) { return NetQueueMessage(bytes, length); });
  // Only kEndQueued, the end message being queued, finishes an upload.
  if (step != TcpTransfer::Step::kEndQueued) return;
  // Any upload other than the answer is simply dropped at its end, which is what StateStep waits
  // for.
  if (state_ != TCPIP_STATE_UPLOADING_ANSWER) {
    transfer_.DropOutgoing();
    return;
  }
  // The answer is complete: this machine reads it back as the turn of both sides.
  if (!Merge(transfer_.TakeOutgoing(), true, true)) return;
  FinishOrdersExchange();
}

void TcpGame::StateStep() {
  // Advances the states that wait on something other than a message: a host's connection being
  // made, an upload being drained, or the next battle being ready.
  switch (state_) {
    case TCPIP_STATE_NOT_CONNECTED: {
      Select();
      // Only a host with a connection and a battle starts the handshake by sending its version.
      if (!host_ || !NetIsConnected() || !host_app_.HasBattle()) return;
      GErrorLog::LogError(host_app_.IsForeground() ? "In foreground" : "In background");
      Move(TCPIP_STATE_SERVER_VERSION_SENT);
      SendState(TCPIP_MSG_VERSION, static_cast<uint32_t>(host_app_.VersionNumber()));
      if (failed_ == 0) host_app_.ShowConnectionMade();
      return;
    }
    case TCPIP_STATE_SERVER_UPLOADING_GAME:
      if (transfer_.HasOutgoing()) return;
      Move(TCPIP_STATE_SERVER_WAITING_FOR_CLIENT);
      host_app_.OpenHostBattleScreen();
      return;
    case TCPIP_STATE_UPLOADING_ORDERS:
      if (!transfer_.HasOutgoing()) Move(TCPIP_STATE_WAITING_FOR_ORDERS);
      return;
    case TCPIP_STATE_UPLOADING_ACTION:
      if (!transfer_.HasOutgoing()) Move(TCPIP_STATE_WAITING_FOR_RECEIPT);
      return;
    case TCPIP_STATE_SERVER_OPERATION_WAITING_TO_UPLOAD:
      if (nextBattleReady_ == 0) return;
      nextBattleReady_ = 0;
      if (PrepareUpload(true)) Move(TCPIP_STATE_SERVER_UPLOADING_GAME);
      return;
    default: return;
  }
}

void TcpGame::ClockStep() {
  // When time is up, GO is issued in the orders phase and the replay is ended in the replay phase.
  // No clock acts without a battle, a start or a limit, or while an alert is open.
  if (!host_app_.HasBattle() || clockStart_ == 0 || timeLimit_ == 0 || host_app_.IsAlertOpen()) return;
  if (TimeRemaining() != 0) return;
  if (state_ == TCPIP_STATE_ORDERS || state_ == TCPIP_STATE_ORDERS_RECEIVED) {
    host_app_.IssueGo(true);
  } else if (state_ == TCPIP_STATE_REPLAY || state_ == TCPIP_STATE_REPLAY_ORDERS_RECEIVED) {
    host_app_.EndReplay();
  }
}

// ---- The turn ----

bool TcpGame::EndNetworkOrders() {
  // Returns true only while the action is being computed, so that GO goes ahead. Otherwise it
  // starts the orders or answer upload, or, with the opponent's orders still downloading, marks
  // them to be answered when their end arrives.
  switch (state_) {
    case TCPIP_STATE_COMPUTING_ACTION: return true;
    case TCPIP_STATE_ORDERS:
      Move(TCPIP_STATE_UPLOADING_ORDERS);
      PrepareUpload(false);
      return false;
    case TCPIP_STATE_ORDERS_DOWNLOADING: Move(TCPIP_STATE_DONE_DOWNLOADING); return false;
    case TCPIP_STATE_ORDERS_RECEIVED:
      Move(TCPIP_STATE_UPLOADING_ANSWER);
      PrepareUpload(false);
      return false;
    default:
      // GO while the orders are locked (the clock and a click at once): nothing to end.
      GErrorLog::LogValue("Orders ended in TCPIP state =", state_);
      return false;
  }
}

// Once the merged turn is in, a cease-fire leads to the victory screen and the setup phase
// computes at once. Otherwise this machine either computes and uploads the action, or autosaves
// with orders finished and waits for it.
void TcpGame::FinishOrdersExchange() {
  host_app_.ResetMapInput();
  // Both sides' orders of the turn are here: a turn reloaded with its orders finished is over,
  // and the next orders phase takes orders again.
  host_app_.SetOrdersFinished(false);
  if (host_app_.CeaseFireEndsBattle()) {
    Move(TCPIP_STATE_VICTORY_SCREEN);
    return;
  }
  if (host_app_.InSetupPhase()) {
    Move(TCPIP_STATE_COMPUTING_ACTION);
    host_app_.IssueGo(false);
    return;
  }
  if (!host_app_.ComputesHere()) {
    Move(TCPIP_STATE_WAITING_FOR_ACTION);
    host_app_.SetOrdersFinished(true);
    host_app_.Autosave();
    host_app_.SetOrdersFinished(false);
    return;
  }
  Move(TCPIP_STATE_COMPUTING_ACTION);
  host_app_.IssueGo(false);
  // A GO that ended the battle computed nothing: the results stand (state 23), and there is
  // no action to send.
  if (failed_ != 0 || state_ != TCPIP_STATE_COMPUTING_ACTION) return;
  Move(TCPIP_STATE_UPLOADING_ACTION);
  if (!PrepareUpload(false)) return;
  // The size goes ahead of the chunks, for the receiver's progress display in WAITING_FOR_ACTION.
  SendState(TCPIP_MSG_ACTION_SIZE, transfer_.Size());
  if (failed_ == 0) ShowProgress(transfer_.Size());
}

void TcpGame::SetupEnded() {
  Move(TCPIP_STATE_ORDERS);
  host_app_.ShowGoPanel();
  // The elapsed time starts at kClockBase, so TimeRemaining begins at the full limit: a limit of
  // 60000 ms gives 60 seconds.
  clockStart_ = host_app_.TickCount() - kClockBase;
  if (clockStart_ == 0) clockStart_ = 1;
}

void TcpGame::StartFirstTurnClock() {
  // One limit later than the start SetupEnded sets.
  clockStart_ = host_app_.TickCount() - kClockBase + timeLimit_;
  if (clockStart_ == 0) clockStart_ = 1;
}

void TcpGame::BetweenBattles() {
  // Between battles no clock runs and the timer-off agreement starts over.
  HideProgress();
  clockStart_ = 0;
  timerOffOwn_ = 0;
  timerOffOpponent_ = 0;
  clockStopped_ = 0;
}

bool TcpGame::ReplayEnded() {
  if (failed_ != 0) return false;
  // The next orders phase gets the limit from now on.
  if (clockStart_ != 0) {
    const uint32_t base = host_app_.TickCount() - kClockBase;
    if (static_cast<int32_t>(clockStart_ - base) > 0) clockStart_ = base == 0 ? 1 : base;
  }
  switch (state_) {
    case TCPIP_STATE_REPLAY: Move(TCPIP_STATE_ORDERS); return true;
    case TCPIP_STATE_REPLAY_DOWNLOADING: Move(TCPIP_STATE_ORDERS_DOWNLOADING); return true;
    case TCPIP_STATE_REPLAY_ORDERS_RECEIVED: {
      // Orders held during the replay are merged now, as if they had arrived in the orders phase.
      Move(TCPIP_STATE_ORDERS_RECEIVED);
      if (hasWaiting_ == 0) break;
      hasWaiting_ = 0;
      const std::string bytes = std::move(waiting_);
      waiting_.clear();
      if (!Merge(bytes, false, false)) return false;
      host_app_.ReloadGraphicsIfFlagged();
      return true;
    }
    default: break;
  }
  GErrorLog::LogValue("Bad TCPIP state:", state_);
  Fail(kAlertLost);
  return false;
}

bool TcpGame::IsOrdersLocked() const {
  if (host_app_.AreOrdersFinished()) return true;
  switch (state_) {
    case 7: case 8: case 9: case 11: case 13: case 14: case 15: case 16: case 17: case 18: return true;
    default: return false;
  }
}

// ---- The clock ----

int32_t TcpGame::TimeRemaining() const {
  // Seconds left, rounded up: with a limit of 60000 ms and an elapsed time of kClockBase + 59001
  // ms, 999 ms are left, giving 1. It gives 0 when no clock runs or time is up.
  if (clockStart_ == 0 || timeLimit_ == 0) return 0;
  // Milliseconds in signed 64 bits: a tick count below the base does not wrap the sum.
  const int64_t elapsed = static_cast<uint32_t>(host_app_.TickCount() - clockStart_);
  const int64_t total = int64_t{timeLimit_} + kClockBase;
  if (elapsed >= total) return 0;
  return static_cast<int32_t>((total - elapsed + 999) / 1000);
}

void TcpGame::SwitchTimerOff() {
  // clockStart_ 0 stops ClockStep and TimeRemaining, and both wishes start over.
  timerOffOwn_ = timerOffOpponent_ = 0;
  clockStopped_ = 0;
  clockStart_ = 0;
}

void TcpGame::RequestTimerOff(bool on) {
  const uint8_t request = TCPIP_MSG_TIMER_OFF_REQUEST;
  if (on) {
    // If the request cannot be queued nothing changes and the connection stays up (mustArrive
    // false). Withdrawing sends state 0.
    if (!SendMessage(&request, 1, kSendSeconds, false)) return;
    timerOffOwn_ = 1;
    if (timerOffOpponent_ != 0) SwitchTimerOff();
  } else {
    timerOffOwn_ = 0;
    SendState(TCPIP_MSG_TIMER_OFF_STATE, 0);
  }
}

// ---- Radio and progress ----

void TcpGame::SendChat(const std::string& text) {
  std::string clean;
  // Characters below 32 are dropped and the text is cut at RadioLog::kMaxText; a text with nothing
  // left sends nothing. The message is the type, the text, then a 0 byte.
  for (char c : text) {
    if (static_cast<uint8_t>(c) >= 32 && clean.size() < RadioLog::kMaxText) clean.push_back(c);
  }
  if (clean.empty()) return;
  std::string message(1, static_cast<char>(TCPIP_MSG_CHAT));
  message += clean;
  message.push_back('\0');
  // The line shows on this side's radio only once it is on its way.
  if (SendMessage(reinterpret_cast<const uint8_t*>(message.data()), static_cast<uint32_t>(message.size()),
                  kChatSeconds, false)) {
    AddRadioLine(clean, host_app_.OwnSide() & 1);
  }
}

void TcpGame::AddRadioLine(const std::string& text, int32_t side) {
  radio_.Add(text, side, host_app_.TickCount(), host_app_.RadioWidth(),
             [this](const std::string& s) { return host_app_.RadioTextWidth(s); });
}

void TcpGame::ExpireRadioLines() { radio_.Expire(host_app_.TickCount()); }

void TcpGame::AddRadioHint(const std::string& hint) {
  if (!hint.empty()) AddRadioLine(hint, RadioLog::kSystemSide);
}

void TcpGame::ShowProgress(uint32_t total) {
  // A total of 0 becomes 1, so ProgressFraction never divides by zero.
  progressTotal_ = total < 1 ? 1 : total;
  bytesDone_ = 0;
  hasProgress_ = 1;
  host_app_.ProgressShown(true);
}

void TcpGame::HideProgress() {
  if (hasProgress_ == 0) return;
  hasProgress_ = 0;
  host_app_.ProgressShown(false);
}

float TcpGame::ProgressFraction() const {
  const float fraction = static_cast<float>(bytesDone_) / static_cast<float>(progressTotal_);
  // Capped at 1, since the reported bytes may exceed the announced total.
  return fraction > 1.0f ? 1.0f : fraction;
}

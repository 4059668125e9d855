#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What this machine did with e-mail turns, kept in a small text file of the program folder
// apart from the games: the check value of every turn it sent, and of every turn it answered.
// A turn it sent is not its opponent's answer, and a turn it answered has been played here:
// taken again, it would let the player give that turn's orders a second time after seeing what
// they brought. One line a turn ("S" sent, "A" answered, then the check value in hex); the
// oldest lines go past a few hundred. A file that cannot be read or written loses only this
// protection, never a game.
class EmailTurnLog {
 public:
  static constexpr const char* kFileName = "Tarvane E-mail Turns";
  static constexpr size_t kMaxLines = 400;

  // The log of the file at the program path (read at each question, so two copies of the
  // program share it).
  explicit EmailTurnLog(std::string path) : path_(std::move(path)) {}

  bool WasSent(uint32_t check) const { return Holds('S', check); }
  bool WasAnswered(uint32_t check) const { return Holds('A', check); }
  // Notes that the turn of check value sent was written here in answer to the turn answered
  // (0: none, the first turn of a game).
  void Note(uint32_t answered, uint32_t sent) const;

 private:
  bool Holds(char kind, uint32_t check) const;
  std::vector<std::string> Lines() const;

  std::string path_;
};

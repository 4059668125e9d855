/*
 * Provides process-level services on standard error: the processors the calling thread may use,
 * notes and alerts, the warning beep and the fatal exit. Three function-local hooks let the
 * display layer or tests replace the beep and add a message box to alerts and fatal exits; each
 * setter overwrites its hook, and a null function removes it. FatalExit removes the temporary
 * files, prints, runs the message hook once, then ends the process.
 */
#include "platform/PSystem.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/PTemporaryFiles.h"

namespace {
// Function-local statics are built on first call, so the setters work whenever they are first
// called.
std::function<void()>& BeepHook() {
  static std::function<void()> hook;
  return hook;
}
std::function<void(const char*)>& MessageHook() {
  static std::function<void(const char*)> hook;
  return hook;
}
std::function<void(const char*)>& AlertHook() {
  static std::function<void(const char*)> hook;
  return hook;
}
}  // namespace

int32_t PSystem::Processors() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  // Pid 0 asks for the calling thread's own affinity set.
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return count;
  }
  // hardware_concurrency may report 0; the max keeps the answer at least 1.
  return std::max(1, static_cast<int32_t>(std::thread::hardware_concurrency()));
}

void PSystem::Note(const char* text) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
}

void PSystem::Alert(const char* text) {
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
  if (AlertHook()) AlertHook()(text ? text : "");
}

void PSystem::SetAlertHook(std::function<void(const char*)> hook) { AlertHook() = std::move(hook); }

void PSystem::Beep() {
  if (BeepHook()) {
    BeepHook()();
    return;
  }
  std::fputc('\a', stderr);
  std::fflush(stderr);
}

void PSystem::SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

void PSystem::FatalExit(const char* text) {
  // The work files go first: the message box may wait for the player, who may end the
  // process from outside meanwhile.
  PTemporaryFiles::RemoveAll();
  std::fprintf(stderr, "%s\n", text ? text : "");
  std::fflush(stderr);
  if (MessageHook()) {
    auto hook = MessageHook();
    MessageHook() = nullptr;  // a fault inside the hook must not come back here
    hook(text ? text : "");
  }
  // std::_Exit runs no atexit handlers and no static destructors.
  std::_Exit(kFatalExitStatus);
}

void PSystem::SetFatalMessageHook(std::function<void(const char*)> hook) { MessageHook() = std::move(hook); }

/*
 * Forwards the kernel's sound calls to gSoundManager, each a no-op while there is none.
 */
#include "framework/kernel/GKernelSound.h"

#include "framework/media/GSoundManager.h"
#include "platform/PAudioDevice.h"

bool GKernelSound::IsEnabled() const { return gSoundManager != nullptr && gSoundManager->IsEnabled(); }

void GKernelSound::Update() {
  if (gSoundManager != nullptr) gSoundManager->Update();
}

void GKernelSound::SetSuspended(bool suspended) {
  // Suspension also needs the manager's device; without one the call does nothing.
  if (gSoundManager != nullptr && gSoundManager->GetDevice() != nullptr) gSoundManager->GetDevice()->SetSuspended(suspended);
}

void GKernelSound::UpdateLoopingChannels() {
  if (gSoundManager != nullptr) gSoundManager->UpdateLoopingChannels();
}

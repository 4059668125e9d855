#include "framework/media/GSoundEffect.h"

#include "framework/media/GSoundChannel.h"
#include "framework/media/GSoundData.h"
#include "framework/media/GSoundManager.h"

GSoundEffect::~GSoundEffect() {
  GSoundEffect::Stop();
  if (gSoundManager != nullptr) gSoundManager->Unregister(this);
}

void GSoundEffect::Init(int16_t number, int32_t priority, int32_t instanceLimit) {
  number_ = number;
  priority_ = priority;
  instanceLimit_ = instanceLimit;
  if (gSoundManager != nullptr) gSoundManager->Register(this);
}

void GSoundEffect::Stop() {
  if (channel_ == nullptr) return;
  GSoundChannel* channel = channel_;
  channel_ = nullptr;
  channel->Stop();  // calls this slot again, which finds nothing to do
  OnChannelStopped();
}

bool GSoundEffect::IsFinished() { return channel_ == nullptr; }

bool GSoundEffect::OnChannelStopped() {
  channel_ = nullptr;
  data_ = nullptr;
  return true;
}

void GSoundEffect::PlayOnChannel(bool looped, bool want3D) {
  if (channel_ != nullptr) return;
  GSoundManager* manager = gSoundManager;
  // The samples come first: a sound whose file is missing or holds no samples never plays, so
  // it takes no channel from a sound that does and does not wait to try again.
  data_ = manager != nullptr ? manager->GetSoundData(number_, looped) : nullptr;
  if (manager != nullptr && (data_ == nullptr || data_->GetByteCount() == 0)) {
    data_ = nullptr;
    manager->DequeueSound(this);
    return;
  }
  float distance = GetDistance();
  channel_ = manager ? manager->FindChannel(priority_, instanceLimit_, distance, want3D, streamed_) : nullptr;
  if (channel_ == nullptr) {
    OnChannelStopped();
    return;
  }
  if (data_ != nullptr && channel_->LoadSound(this)) {
    manager->DequeueSound(this);
    return;
  }
  data_ = nullptr;
  channel_ = nullptr;
  OnChannelStopped();
}

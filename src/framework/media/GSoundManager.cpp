/*
 * Owns the audio device, the channels that play sounds and a cache of loaded sound data, and
 * decides which sound gets which channel. Init opens the device, sizes the number of positional
 * channels from the host's CPU rating and the device's caps, and builds two plain mono channels,
 * one stereo stream channel and the 3D channels. Sounds call back into the manager: FindChannel
 * hands out a free channel or the lowest-ranked one, QueueSound and QueueRestart park sounds on
 * lists that only refer to them, and Update releases stopped channels, deletes finished one-shot
 * sounds, restarts streams and retries waiting sounds by priority. Unregister, called as a sound
 * is destroyed, takes it off every list.
 */
#include "framework/media/GSoundManager.h"

#include <algorithm>
#include <new>
#include <string>

#include "framework/core/GErrorLog.h"
#include "framework/core/Quorl.h"
#include "framework/media/GSoundChannel.h"
#include "framework/media/GSoundData.h"
#include "framework/media/GSoundEffect.h"
#include "framework/media/GSoundHost.h"
#include "framework/media/GSoundOneShot.h"
#include "framework/media/GSoundProbeChannel.h"
#include "framework/media/GSoundStream.h"
#include "platform/PAudioDevice.h"
#include "platform/PSystem.h"

// Cleared by the destructor only when it points at the manager being destroyed.
GSoundManager* gSoundManager = nullptr;

namespace {
constexpr const char* kSoundSource = "GSound";

// Unchecked casts: each group they are used on holds only channels, or only sounds.
GSoundChannel* ChannelOf(GObject* member) { return static_cast<GSoundChannel*>(member); }
GSoundEffect* SoundOf(GObject* member) { return static_cast<GSoundEffect*>(member); }

// Higher priority first; for equal priorities the nearer first; 0 when equal in both.
int32_t CompareChannels(GObject* x, GObject* y, void*) {
  const GSoundChannel* a = ChannelOf(x);
  const GSoundChannel* b = ChannelOf(y);
  // A negative result puts x first: priorities 5 and 3 give -1, so the 5 sorts ahead.
  if (a->RankPriority() != b->RankPriority()) return a->RankPriority() > b->RankPriority() ? -1 : 1;
  if (a->RankDistance() != b->RankDistance()) return a->RankDistance() < b->RankDistance() ? -1 : 1;
  return 0;
}

// Channels without the excess mark first, then as CompareChannels.
int32_t CompareChannelsMarked(GObject* x, GObject* y, void* arg) {
  // Marked channels sort last, so after RankChannels the final member is the one FindChannel may
  // take.
  if (ChannelOf(x)->excess != ChannelOf(y)->excess) return ChannelOf(x)->excess ? 1 : -1;
  return CompareChannels(x, y, arg);
}

// The same order as CompareChannels, on the sound's own priority and distance, so Update retries
// the most important waiting sounds first.
int32_t CompareWaitingSounds(GObject* x, GObject* y, void*) {
  const GSoundEffect* a = SoundOf(x);
  const GSoundEffect* b = SoundOf(y);
  if (a->GetPriority() != b->GetPriority()) return a->GetPriority() > b->GetPriority() ? -1 : 1;
  if (a->GetDistance() != b->GetDistance()) return a->GetDistance() < b->GetDistance() ? -1 : 1;
  return 0;
}

// A group that only refers to its members.
void InitReferenceGroup(GGroup& group) {
  group.Init();
  group.SetOwnsMembers(false);
}
}  // namespace

GSoundManager::GSoundManager() {
  soundCache_.Init();
  oneShots_.Init();  // the manager deletes finished one-shot sounds
  plainChannels_.Init();
  channels3D_.Init();
  // These two lists only point at sounds held elsewhere, so clearing them never deletes a sound.
  InitReferenceGroup(restartList_);
  InitReferenceGroup(waitingList_);
}

GSoundManager::~GSoundManager() {
  // Deleting one-shot sounds calls Unregister; with sweeping_ set it leaves oneShots_ alone while
  // DeleteAll empties it, and the reference lists are already empty.
  sweeping_ = true;
  restartList_.DeleteAll(false);
  waitingList_.DeleteAll(false);
  oneShots_.DeleteAll(true);
  SafeDelete(streamChannel_);
  plainChannels_.DeleteAll(true);
  channels3D_.DeleteAll(true);
  soundCache_.DeleteAll(true);
  // Reset after the channels, so the buffers they were given go before the device that made them.
  device_.reset();
  if (gSoundManager == this) gSoundManager = nullptr;
}

GSoundChannel* GSoundManager::GetPlainChannel(int32_t i) const { return ChannelOf(plainChannels_.GetItem(i)); }
GSoundChannel* GSoundManager::Get3DChannel(int32_t i) const { return ChannelOf(channels3D_.GetItem(i)); }

const GSoundHost& GSoundManager::DefaultHost() {
  // Used while no host_ is set.
  static const GSoundHost host;
  return host;
}

const GSoundHost& GSoundManager::GetHost() const { return host_ ? *host_ : DefaultHost(); }

// Rating 1000 gives 0.2037 + 4.567 + 1.464 = 6.23, so 6 channels; rating 0 gives 1, raised to 3;
// 3000 gives 16.99, so 16, and anything above 3000 gets 17.
int32_t GSoundManager::ChannelsForCPU(int32_t rating) {
  if (rating > 3000) return 17;
  double r = rating;
  auto n = static_cast<int32_t>(2.037e-7 * r * r + 0.004567 * r + 1.464);
  return std::clamp(n, 3, 17);
}

// Stereo buffers ask for position notification. On success the buffer's CPU overhead is added to
// *cpuTotal, which must not be null; on failure the device's result is logged, the total is
// unchanged and null is returned.
std::unique_ptr<PAudioBuffer> GSoundManager::MakeSoundBuffer(uint32_t bytes, bool stereo, uint32_t* cpuTotal) {
  PAudioBufferDesc desc;
  desc.bytes = bytes;
  desc.channels = stereo ? 2 : 1;
  desc.positionNotify = stereo;
  int32_t result = 0;
  std::unique_ptr<PAudioBuffer> buffer = device_->CreateBuffer(desc, &result);
  if (!buffer) {
    GErrorLog::LogValue("**MakeSoundBuffer failed ", result);
    return nullptr;
  }
  *cpuTotal += buffer->CpuOverhead();
  return buffer;
}

// Positional buffers are always mono; the overhead is counted as for plain buffers.
std::unique_ptr<PAudioBuffer> GSoundManager::MakeSoundBuffer3D(uint32_t bytes, uint32_t* cpuTotal) {
  PAudioBufferDesc desc;
  desc.bytes = bytes;
  desc.channels = 1;
  desc.is3D = true;
  int32_t result = 0;
  std::unique_ptr<PAudioBuffer> buffer = device_->CreateBuffer(desc, &result);
  if (!buffer) {
    GErrorLog::LogValue("**MakeSoundBuffer3D failed ", result);
    return nullptr;
  }
  *cpuTotal += buffer->CpuOverhead();
  return buffer;
}

void GSoundManager::Init(const PAudioOptions& options) {
  uint32_t cpuTotal = 0;
  // Taken before the device exists, since only the host's rating is needed.
  const int32_t n = ChannelsForCPU(GetHost().GetCPURating());

  int32_t result = 0;
  device_ = PAudioDevice::Create(options, &result);
  if (!device_) {
    GErrorLog::LogValue("DirectSound error at creation: ", result);
    FatalError(1756, kSoundSource);
  }
  // A machine without a sound device plays on in silence; the player hears why once.
  if (!device_->SilentReason().empty()) {
    const std::string text = "Sound is off: no sound device could be opened (" + device_->SilentReason() + ").";
    GErrorLog::LogError(text.c_str());
    PSystem::Note(text.c_str());
  }

  // The first attempt passes true, the retry false; a second failure is only logged here and
  // becomes fatal at the HasPrimary check below.
  result = device_->ObtainPrimary(true);
  if (result != PAudio::kOk) {
    GErrorLog::LogValue("DirectSound error at ObtainPrimaryBuffer: ", result);
    result = device_->ObtainPrimary(false);
    if (result != PAudio::kOk) GErrorLog::LogValue("DirectSound error #2 at ObtainPrimaryBuffer: ", result);
  }

  PAudioCaps caps;
  const bool haveCaps = device_->GetCaps(caps) == PAudio::kOk;
  int32_t limit3D;
  if (haveCaps) {
    // With static mixing 32, all mixing 24 and 3D static 16: m = 24, k = min(21, 16) = 16, and
    // with n = 6 the limit is 6. With every cap 4, k = min(1, 4) = 1, raised to 8.
    uint32_t m = std::min(caps.maxHwMixingStaticBuffers, caps.maxHwMixingAllBuffers);
    uint32_t k = std::min(m - 3u, caps.maxHw3DStaticBuffers);  // below 3 the difference wraps
    if (k < 8) k = 8;
    limit3D = static_cast<int32_t>(std::min<uint32_t>(static_cast<uint32_t>(n), k));
    GErrorLog::LogError((caps.flags & PAudioCaps::kCertified) ? "Sound is Microsoft certified"
                                                                : "Sound is NOT Microsoft certified");
    if (caps.flags & PAudioCaps::kEmulatedDriver) {
      GErrorLog::LogError("  No DirectSound driver installed - emulation used");
    }
    if (!(caps.flags & PAudioCaps::kPrimary16Bit)) GErrorLog::LogError("  Does not support 16-bit primary buffer");
    if (!(caps.flags & PAudioCaps::kPrimaryStereo)) GErrorLog::LogError("  Does not support stereo primary buffer");
    GErrorLog::LogValue("  Sound card has memory (K) = ", static_cast<int32_t>(caps.totalHwMemBytes / 1024));
    GErrorLog::LogValue("  K/s download rate to hardware = ", static_cast<int32_t>(caps.unlockTransferRateHwBuffers));
    GErrorLog::LogValue("  Software overhead in CPU % = ", static_cast<int32_t>(caps.playCpuOverheadSwBuffers));
    GErrorLog::LogValue("  Max # of static buffers that can be mixed = ",
                        static_cast<int32_t>(caps.maxHwMixingStaticBuffers));
    GErrorLog::LogValue("  Max # of buffers (static or stream) that can be mixed = ",
                        static_cast<int32_t>(caps.maxHwMixingAllBuffers));
    GErrorLog::LogValue("  Max # of static 3D buffers = ", static_cast<int32_t>(caps.maxHw3DStaticBuffers));
  } else {
    // Without caps at most 5 positional channels are tried.
    limit3D = std::min(n, 5);
    GErrorLog::LogError("Error gathering sound capabilities!");
  }

  if (!device_->HasPrimary()) FatalError(1859, kSoundSource);
  if (device_->SetPrimaryFormat(PAudioFormat()) != PAudio::kOk) FatalError(1869, kSoundSource);
  // The listener stays at the origin looking along +z: positions are given in listener space.
  if (device_->SetRolloffFactor(0.4f) != PAudio::kOk) GErrorLog::LogError("FAILED to set rolloff");

  // A failed buffer ends the loop, leaving fewer plain channels.
  for (int i = 0; i < 2; ++i) {
    std::unique_ptr<PAudioBuffer> buffer = MakeSoundBuffer(GSoundChannel::kPlainBytes, false, &cpuTotal);
    if (!buffer) break;
    auto* channel = new GSoundChannel();
    channel->InitPlain(std::move(buffer));
    plainChannels_.Append(channel);
  }
  // On failure streamChannel_ stays null, and FindChannel then returns null for streamed plain
  // requests.
  std::unique_ptr<PAudioBuffer> stereo = MakeSoundBuffer(GSoundChannel::kStreamBytes, true, &cpuTotal);
  if (!stereo) {
    GErrorLog::LogError("ERROR: Unable to create stereo buffer for ambient sound");
  } else {
    streamChannel_ = new GSoundChannel();
    streamChannel_->InitPlain(std::move(stereo));
  }
  GErrorLog::LogValue("# normal sound channels: ", plainChannels_.Count() + 1);
  GErrorLog::LogValue("% CPU usage for standard channels: ", static_cast<int32_t>(cpuTotal));

  // Stops at limit3D, at the first refusal by MayAdd3DChannel given the index and running CPU
  // total, or at the first failed buffer.
  for (int32_t i = 0; i < limit3D && MayAdd3DChannel(i, cpuTotal); ++i) {
    std::unique_ptr<PAudioBuffer> buffer = MakeSoundBuffer3D(GSoundChannel::kPlainBytes, &cpuTotal);
    if (!buffer) break;
    auto* channel = new GSoundChannel();
    channel->Init3D(std::move(buffer));
    channels3D_.Append(channel);
  }
  GErrorLog::LogValue("# 3D sound channels: ", channels3D_.Count());
  GErrorLog::LogValue("% Total CPU usage: ", static_cast<int32_t>(cpuTotal));

  // The stream channel alone does not enable sound.
  initialised_ = enabled_ = plainChannels_.Count() > 0 || channels3D_.Count() > 0;
}

void GSoundManager::PlaySound(int16_t number, int32_t priority) {
  // Set around the whole creation, also when sound is off. The one-shot is not kept here: Register
  // puts it in oneShots_, which Update sweeps.
  creatingOneShot_ = true;
  if (enabled_) {
    auto* sound = new GSoundOneShot();
    sound->Init(number, priority);
    sound->Play();
  }
  creatingOneShot_ = false;
}

// The stream is returned to the caller even when sound is off.
GSoundStream* GSoundManager::StartStreamedSound(int16_t number, int32_t priority, bool loop) {
  auto* stream = new GSoundStream();
  stream->Init(number, priority, loop);
  if (enabled_) {
    stream->Play();
  } else {
    stream->OnChannelStopped();  // a looping stream waits on the restart list
  }
  return stream;
}

GSoundChannel* GSoundManager::FindChannel(int32_t priority, int32_t instanceLimit, float distance, bool want3D,
                                          bool streamed) {
  // Streamed plain requests always get the single stream channel, stopped first, even while it
  // plays.
  if (!enabled_) return nullptr;
  CheckChannels();
  if (streamed && !want3D) {
    if (streamChannel_ != nullptr) streamChannel_->Stop();
    return streamChannel_;
  }
  GObjectGroup& list = want3D ? channels3D_ : plainChannels_;
  GSoundChannel* chosen = nullptr;
  for (int32_t i = 0; i < list.Count(); ++i) {
    if (ChannelOf(list.GetItem(i))->IsFree()) {
      chosen = ChannelOf(list.GetItem(i));
      break;
    }
  }
  // No free channel: a probe with the request's priority, distance and limit is ranked with the
  // others. Channels of priorities 5, 5, 3 and a probe of 4 sort 5, 5, 4, 3, and the 3 is taken; a
  // probe of 2 sorts last, so nothing is taken and null is returned.
  if (chosen == nullptr) {
    auto* probe = new (std::nothrow) GSoundProbeChannel(distance, priority, instanceLimit);
    if (probe == nullptr) FatalError(2262, kSoundSource);
    list.Append(probe);
    RankChannels(list);
    GObject* last = list.GetItem(list.Count() - 1);
    if (last != probe) chosen = ChannelOf(last);
    // The probe is taken out and deleted before returning, so the list holds only real channels.
    list.Remove(probe, false);
    delete probe;
  }
  if (chosen != nullptr) chosen->Stop();
  return chosen;
}

void GSoundManager::RankChannels(GObjectGroup& list) {
  const int32_t count = list.Count();
  for (int32_t i = 0; i < count; ++i) {
    GObject* member = list.GetItem(i);
    // A null or foreign member is fatal, as the marks below write into it.
    if (member == nullptr || member->Magic() != GObject::kMagic) FatalError(2281, kSoundSource);
    ChannelOf(member)->excess = false;
    ChannelOf(member)->duplicate = false;
  }
  list.Sort(CompareChannels, nullptr);
  // Among channels of one priority (nearest first) the first two are excess with a limit
  // below 1, the k-th from the third on with a limit below k - 1. Every channel is looked at,
  // the last one too, so a limit of 0 marks every channel of its priority.
  for (int32_t i = 0; i < count; ++i) {
    GSoundChannel* first = ChannelOf(list.GetItem(i));
    // A channel met as a later one of an earlier channel of its priority is skipped, so each
    // priority is counted once, from its nearest channel. Each channel is tested against its own
    // limit: with every limit 1, the two nearest of a priority stay and the third and farther are
    // marked.
    if (first->duplicate) continue;
    const int32_t p = first->RankPriority();
    if (first->RankLimit() < 1) first->excess = true;
    int32_t c = 1;
    for (int32_t j = i + 1; j < count; ++j) {
      GSoundChannel* later = ChannelOf(list.GetItem(j));
      if (later->RankPriority() != p) continue;
      later->duplicate = true;
      if (later->RankLimit() < c) later->excess = true;
      ++c;
    }
  }
  // Re-sorted so marked channels go to the end, behind every unmarked one.
  list.Sort(CompareChannelsMarked, nullptr);
}

void GSoundManager::CheckChannels() {
  // Does nothing before Init has run.
  if (!initialised_) return;
  for (const GObjectGroup* list : {&plainChannels_, &channels3D_}) {
    for (int32_t i = 0; i < list->Count(); ++i) {
      GSoundChannel* channel = ChannelOf(list->GetItem(i));
      if (channel->HasStopped()) channel->ReleaseIfDone();
    }
  }
}

void GSoundManager::Update() {
  if (!enabled_) return;
  CheckChannels();

  // The sweep deletes each finished one-shot; its Unregister sees sweeping_ and leaves the removal
  // to RemoveIf.
  sweeping_ = true;
  oneShots_.RemoveIf(
      [](GObject* member, void*) {
        GSoundEffect* sound = SoundOf(member);
        if (!sound->IsOneShot()) FatalError(2395, kSoundSource);
        return sound->IsFinished();
      },
      nullptr, true);
  sweeping_ = false;

  if (restartList_.Count() > 0) {
    // Restarting may queue sounds again, so walk a copy.
    GGroup restarting;
    InitReferenceGroup(restarting);
    restarting.AppendGroup(restartList_);
    // Emptied before restarting, so a stream that queues itself again waits for the next Update.
    restartList_.DeleteAll(false);
    for (int32_t i = 0; i < restarting.Count(); ++i) static_cast<GSoundStream*>(restarting.GetItem(i))->Restart();
  }

  if (waitingList_.Count() > 0) {
    waitingList_.Sort(CompareWaitingSounds, nullptr);
    // Playing takes a sound off the real list, so walk a copy that shares its members.
    GGroup copy;
    InitReferenceGroup(copy);
    copy.AppendGroup(waitingList_);
    for (int32_t i = 0; i < copy.Count(); ++i) {
      GSoundEffect* sound = SoundOf(copy.GetItem(i));
      // An earlier Play in this walk may already have taken this sound off the list.
      if (!waitingList_.Contains(sound)) continue;
      sound->Play();
      if (!sound->HasChannel()) {
        // No channel for this priority: the others of the same priority need not try.
        while (i + 1 < copy.Count() && SoundOf(copy.GetItem(i + 1))->GetPriority() == sound->GetPriority()) ++i;
      }
    }
  }
}

void GSoundManager::UpdateLoopingChannels() {
  if (!enabled_) return;
  // The stream channel is not wrapped here.
  for (int32_t i = 0; i < plainChannels_.Count(); ++i) GetPlainChannel(i)->WrapLoopPosition();
  for (int32_t i = 0; i < channels3D_.Count(); ++i) Get3DChannel(i)->WrapLoopPosition();
}

void GSoundManager::SetSoundsEnabled(bool on) {
  GErrorLog::LogFileLine(2503, kSoundSource);
  // Ignored before Init and when unchanged; turning sound on only sets the flag.
  if (!initialised_ || on == enabled_) return;
  enabled_ = on;
  if (on) return;
  GErrorLog::LogFileLine(2509, kSoundSource);
  // Each sound's Stop may change its channel; the stream channel is handled apart as it is in
  // neither group.
  StopSoundsOn(plainChannels_);
  StopSoundsOn(channels3D_);
  if (streamChannel_ != nullptr && streamChannel_->GetSound() != nullptr) streamChannel_->GetSound()->Stop();
}

void GSoundManager::StopSoundsOn(const GObjectGroup& channels) {
  for (int32_t i = 0; i < channels.Count(); ++i) {
    GSoundEffect* sound = ChannelOf(channels.GetItem(i))->GetSound();
    if (sound != nullptr) sound->Stop();
  }
}

void GSoundManager::StopAllSounds() {
  if (!enabled_) return;
  // Reuses the stopping path of SetSoundsEnabled, and empties the waiting list while sound is off
  // so nothing queued plays afterwards. Nothing happens while sound is already off.
  SetSoundsEnabled(false);
  waitingList_.DeleteAll(false);
  SetSoundsEnabled(true);
}

GSoundData* GSoundManager::FindCached(int16_t number, bool looped) const {
  // A linear search keyed on both the number and the looped flag, so one number may be cached
  // twice.
  for (int32_t i = 0; i < soundCache_.Count(); ++i) {
    auto* data = static_cast<GSoundData*>(soundCache_.GetItem(i));
    if (data->IsSameSoundData(number, looped)) return data;
  }
  return nullptr;
}

// line is the FatalError code on allocation failure, so each caller reports its own. Data that
// fails to load is deleted and not cached, so a later request tries again.
GSoundData* GSoundManager::LoadIntoCache(int16_t number, bool looped, int32_t line) {
  auto* data = new (std::nothrow) GSoundData();
  if (data == nullptr) FatalError(line, kSoundSource);
  if (!data->Load(number, looped, GetHost())) {
    delete data;
    return nullptr;
  }
  soundCache_.Append(data);
  return data;
}

GSoundData* GSoundManager::GetSoundData(int16_t number, bool looped) {
  // No data is found or loaded while sound is off.
  if (!enabled_) return nullptr;
  GSoundData* data = FindCached(number, looped);
  return data != nullptr ? data : LoadIntoCache(number, looped, 2407);
}

bool GSoundManager::PreloadSound(int16_t number, bool looped) {
  if (!enabled_) return false;
  return FindCached(number, looped) != nullptr || LoadIntoCache(number, looped, 2474) != nullptr;
}

void GSoundManager::PreloadSounds(int32_t count, const int16_t* numbers, const uint8_t* looped) {
  for (int32_t i = 0; i < count; ++i) {
    // Stops at the first sound that cannot be loaded; later ones are not tried. Both arrays need
    // count entries, and a nonzero looped byte means looped.
    if (!PreloadSound(numbers[i], looped[i] != 0)) break;
  }
}

void GSoundManager::Register(GSoundEffect* sound) {
  // Only one-shot sounds are kept; other kinds are not held by the manager.
  if (sound->IsOneShot()) oneShots_.Append(sound);
}

void GSoundManager::Unregister(GSoundEffect* sound) {
  // Called from the sound's destructor, when its own kind can no longer be asked: it is taken
  // off every list it may be on. The sweep removes one-shot sounds itself.
  if (!sweeping_) oneShots_.RemoveObject(sound, false);
  restartList_.RemoveObject(sound, false);
  waitingList_.RemoveObject(sound, false);
}

void GSoundManager::QueueSound(GSoundEffect* sound) {
  // A sound is listed at most once.
  if (!waitingList_.Contains(sound)) waitingList_.Append(sound);
}

// Appended even when already listed; Update empties the list on each pass.
void GSoundManager::QueueRestart(GSoundEffect* sound) { restartList_.Append(sound); }

void GSoundManager::DequeueSound(GSoundEffect* sound) { waitingList_.RemoveObject(sound, false); }

/*
 * Implements a software audio device. Create builds it from options that can force failures of
 * creation, capabilities, the primary buffer and the rolloff setting, and opens an SDL output when
 * the back-end is automatic. Buffers made by CreateBuffer are listed in buffers_. Render, run by
 * SDL's callback thread or by Advance, sums each playing buffer into a 32-bit mix and saturates it
 * to 16 bits. The buffer list, mix and rolloff are shared with that thread, so they are touched
 * only under lock_.
 */
#include "platform/PAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

std::unique_ptr<PAudioDevice> PAudioDevice::Create(const PAudioOptions& options, int32_t* result) {
  // A nonzero createResult makes creation fail with that code and no device.
  if (options.createResult != 0) {
    if (result) *result = options.createResult;
    return nullptr;
  }
  std::unique_ptr<PAudioDevice> device(new PAudioDevice(options));
  // A failed SDL open is not an error: the device is still returned with kOk, plays into nothing,
  // and SilentReason says why.
  if (options.backend == PAudioOptions::Backend::kAuto) device->OpenSdl();  // none: stays null
  if (result) *result = PAudio::kOk;
  return device;
}

PAudioDevice::PAudioDevice(const PAudioOptions& options)
    : options_(options), primaryFailuresLeft_(options.primaryFailures) {}

PAudioDevice::~PAudioDevice() {
  if (sdlDevice_ != 0) {
    SDL_CloseAudioDevice(sdlDevice_);  // waits for a running callback
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
}

bool PAudioDevice::OpenSdl() {
  auto silent = [this] {
    const char* error = SDL_GetError();
    silentReason_ = error != nullptr && error[0] != '\0' ? error : "no sound device";
    return false;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return silent();
  SDL_AudioSpec want{};
  SDL_AudioSpec have{};
  want.freq = static_cast<int>(PAudio::kSampleRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &PAudioDevice::SdlCallback;
  want.userdata = this;
  // No changes allowed: SDL converts our format to the hardware's.
  SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  // On failure the audio subsystem is quit at once, because the destructor quits it only for an
  // open device.
  if (id == 0) {
    silent();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sdlDevice_ = id;
  // Output starts unpaused; SetSuspended pauses it later.
  SDL_PauseAudioDevice(id, 0);
  return true;
}

void PAudioDevice::SetSuspended(bool suspended) {
  if (suspended == suspended_) return;
  suspended_ = suspended;
  if (sdlDevice_ != 0) SDL_PauseAudioDevice(sdlDevice_, suspended ? 1 : 0);
}

void PAudioDevice::SdlCallback(void* user, uint8_t* stream, int len) {
  auto* device = static_cast<PAudioDevice*>(user);
  // len is in bytes and a stereo frame of two 16-bit samples is 4 bytes, so 4096 bytes give 1024
  // frames.
  device->Render(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(len) / 4u);
}

int32_t PAudioDevice::GetCaps(PAudioCaps& caps) const {
  if (options_.capsResult != 0) return options_.capsResult;
  caps = options_.caps;
  return PAudio::kOk;
}

int32_t PAudioDevice::ObtainPrimary(bool /*withControls*/) {
  // The first primaryFailures calls fail: with 2 set, the third call gets the primary.
  if (primaryFailuresLeft_ > 0) {
    --primaryFailuresLeft_;
    return PAudio::kErrUnsupported;
  }
  hasPrimary_ = true;
  return PAudio::kOk;
}

int32_t PAudioDevice::SetPrimaryFormat(const PAudioFormat& format) {
  // The format can be set only after ObtainPrimary has succeeded.
  if (!hasPrimary_) return PAudio::kErrInvalidCall;
  if (format.formatTag != 1 || format.channels != 2 || format.samplesPerSec != PAudio::kSampleRate ||
      format.bitsPerSample != PAudio::kBitsPerSample) {
    return PAudio::kErrUnsupported;
  }
  return PAudio::kOk;
}

int32_t PAudioDevice::SetRolloffFactor(float rolloff) {
  if (options_.rolloffResult != 0) return options_.rolloffResult;
  // The range test is negated so that NaN is refused too.
  if (!(rolloff >= 0.0f && rolloff <= 10.0f)) return PAudio::kErrInvalidParam;
  std::lock_guard<std::mutex> lock(lock_);
  rolloff_ = rolloff;
  return PAudio::kOk;
}

float PAudioDevice::RolloffFactor() const {
  std::lock_guard<std::mutex> lock(lock_);
  return rolloff_;
}

std::unique_ptr<PAudioBuffer> PAudioDevice::CreateBuffer(const PAudioBufferDesc& desc, int32_t* result) {
  auto fail = [result](int32_t code) {
    if (result) *result = code;
    return std::unique_ptr<PAudioBuffer>();
  };
  if (desc.channels != 1 && desc.channels != 2) return fail(PAudio::kErrInvalidParam);
  if (desc.is3D && desc.channels != 1) return fail(PAudio::kErrInvalidParam);
  // The size must be a whole number of frames at 2 bytes per channel: 1000 bytes fit stereo, 1002
  // do not.
  if (desc.bytes == 0 || desc.bytes % (desc.channels * 2u) != 0) return fail(PAudio::kErrInvalidParam);
  // A negative maxBuffers means no limit; buffersMade_ counts creations, so the limit is on
  // buffers made.
  if (options_.maxBuffers >= 0 && buffersMade_ >= options_.maxBuffers) return fail(PAudio::kErrOutOfMemory);
  std::unique_ptr<PAudioBuffer> buffer(new PAudioBuffer(this, desc, options_.bufferCpuOverhead));
  ++buffersMade_;
  {
    std::lock_guard<std::mutex> lock(lock_);
    buffers_.push_back(buffer.get());
  }
  if (result) *result = PAudio::kOk;
  return buffer;
}

void PAudioDevice::Render(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> lock(lock_);
  // Buffers are summed in 32 bits so loud ones do not wrap, then saturated: 30000 + 10000 becomes
  // 32767.
  mix_.assign(2 * static_cast<size_t>(frames), 0);
  for (PAudioBuffer* buffer : buffers_) {
    if (buffer->playing_) buffer->MixInto(mix_.data(), frames, rolloff_);
  }
  for (size_t i = 0; i < mix_.size(); ++i) {
    out[i] = static_cast<int16_t>(std::clamp(mix_[i], -32768, 32767));
  }
}

void PAudioDevice::Advance(uint32_t frames) {
  scratch_.resize(2 * static_cast<size_t>(frames));
  Render(scratch_.data(), frames);
}

float PAudioDevice::DistanceGain(float distance, float minDistance, float rolloff) {
  // A zero, negative or NaN minimum distance turns attenuation off.
  if (!(minDistance > 0.0f)) return 1.0f;
  float d = std::max(distance, minDistance);
  // Inside minDistance the gain is 1; at twice minDistance it is 0.5 with rolloff 1 and 0.25 with
  // rolloff 2.
  return std::pow(minDistance / d, rolloff);
}

void PAudioDevice::Gains3D(float x, float y, float z, float minDistance, float rolloff, float* left, float* right) {
  float distance = std::sqrt(x * x + y * y + z * z);
  float gain = DistanceGain(distance, minDistance, rolloff);
  // A source fully to the right (pan 1) keeps the full gain on the right and leaves 0.3 of it on
  // the left.
  float pan = distance > 0.0f ? std::clamp(x / distance, -1.0f, 1.0f) : 0.0f;  // -1 left .. +1 right
  *left = gain * (1.0f - kPanDepth * std::max(pan, 0.0f));
  *right = gain * (1.0f + kPanDepth * std::min(pan, 0.0f));
}

/*
 * Tests GSoundChannel through GSoundManager and the fake audio device: where a one-shot sound sits
 * in its buffer and when Update frees the channel, how a looping sound fills the buffer and wraps
 * its play position, how 3-D positions behind the listener are mirrored, what happens to sounds
 * with empty data or missing files, and how RankChannels orders channels and marks those over
 * their instance limits. SoundFixture writes the test waves and owns the manager; Advance on the
 * device moves play positions, so Update and UpdateLoopingChannels see time pass.
 */
#include "framework/media/GSoundChannel.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "framework/media/GSoundManager.h"
#include "framework/media/GSoundProbeChannel.h"
#include "framework/media/SoundTestSupport.h"
#include "platform/PAudioDevice.h"

namespace {
using namespace soundtest;

TEST(GSoundChannel, OneShotSoundSitsAtTheEndOfTheBufferAndEndsThere) {
  SoundFixture fixture;
  GSoundManager& m = fixture.manager();
  const std::string samples = Pattern(1000);
  fixture.WriteSound(100, Wave(samples));
  m.PlaySound(100, 5);
  GSoundChannel* channel = m.GetPlainChannel(0);
  ASSERT_NE(channel->GetSound(), nullptr);
  // The buffer is 1048576 bytes, so the 1000-byte sound starts at 1048576 - 1000 = 1047576 and
  // ends exactly at the buffer's end.
  EXPECT_EQ(channel->GetStartOffset(), 1047576u);
  EXPECT_EQ(Position(*channel->GetBuffer()), 1047576u);
  EXPECT_EQ(BufferBytes(*channel->GetBuffer(), 1047576, 1000), samples);

  m.Update();
  EXPECT_EQ(m.GetOneShotCount(), 1);  // still playing
  // The device plays two bytes per Advance step, so 500 steps use up all 1000 bytes; the channel
  // is stopped now but is freed only by the next Update.
  m.GetDevice()->Advance(500);
  EXPECT_TRUE(channel->HasStopped());
  m.Update();
  EXPECT_TRUE(channel->IsFree());
  EXPECT_EQ(m.GetOneShotCount(), 0);
}

TEST(GSoundChannel, LoopingSoundIsRepeatedThroughTheBufferAndWrapsByOneRepetition) {
  SoundFixture fixture;
  GSoundManager& m = fixture.manager();
  const std::string samples = Pattern(300000, 5);
  fixture.WriteSound(200, Wave(samples));
  Loop3D loop;
  loop.Init(200, 5, 1.0f, 999);
  loop.Play();
  GSoundChannel* channel = loop.GetChannel();
  ASSERT_NE(channel, nullptr);
  // The start offset equals one repetition of 300000 bytes; the buffer holds three whole copies
  // and a 1048576 - 900000 = 148576-byte part of a fourth.
  EXPECT_EQ(channel->GetStartOffset(), 300000u);
  EXPECT_EQ(Position(*channel->GetBuffer()), 0u);
  const std::string bytes = BufferBytes(*channel->GetBuffer());
  ASSERT_EQ(bytes.size(), 1048576u);
  EXPECT_EQ(bytes.substr(0, 300000), samples);
  EXPECT_EQ(bytes.substr(300000, 300000), samples);
  EXPECT_EQ(bytes.substr(600000, 300000), samples);
  EXPECT_EQ(bytes.substr(900000), samples.substr(0, 148576));

  m.GetDevice()->Advance(150000);  // 300000 bytes: not past one repetition
  m.UpdateLoopingChannels();
  EXPECT_EQ(Position(*channel->GetBuffer()), 300000u);
  m.GetDevice()->Advance(25000);
  // 25000 more steps bring the position to 350000 bytes, past one repetition, so it is moved back
  // by 300000 to 50000 and the sound keeps playing.
  m.UpdateLoopingChannels();
  EXPECT_EQ(Position(*channel->GetBuffer()), 50000u);
  EXPECT_FALSE(channel->HasStopped());
}

TEST(GSoundChannel, PositionsBehindTheListenerAreMirroredInFront) {
  SoundFixture fixture;
  GSoundChannel* channel = fixture.manager().Get3DChannel(0);
  PAudioBuffer* buffer = channel->GetBuffer();
  channel->Set3DPosition(1.0f, 2.0f, -4.0f, 2.5f);
  float x = 0, y = 0, z = 0;
  buffer->GetPosition(&x, &y, &z);
  EXPECT_FLOAT_EQ(x, 1.0f);
  EXPECT_FLOAT_EQ(y, 2.0f);
  // A z of -4 behind the listener comes out as 5, while x and y are unchanged.
  EXPECT_FLOAT_EQ(z, 5.0f);
  EXPECT_FLOAT_EQ(buffer->MinDistance(), 0.3125f);
  // The fourth argument set the minimum distance to 0.3125; passing 0 there leaves it as it was.
  channel->Set3DPosition(0.0f, 0.0f, 3.0f, 0.0f);  // keeps the minimum distance
  EXPECT_FLOAT_EQ(buffer->MinDistance(), 0.3125f);
}

TEST(GSoundChannel, SoundWithAnEmptyDataChunkLoadsButNeverPlays) {
  SoundFixture fixture;
  GSoundManager& m = fixture.manager();
  fixture.WriteSound(300, Wave(""));
  m.PlaySound(300, 5);
  EXPECT_TRUE(m.GetPlainChannel(0)->IsFree());
  // The empty sound is still read and cached, but no plain channel is taken and no one-shot is
  // counted.
  EXPECT_EQ(m.GetCachedSoundCount(), 1);
  m.Update();
  EXPECT_EQ(m.GetOneShotCount(), 0);

  Loop3D loop;
  loop.Init(300, 5, 1.0f, 999);
  loop.Play();
  EXPECT_FALSE(loop.HasChannel());
  // The loop gets no channel and is not left waiting for one.
  EXPECT_EQ(m.GetWaitingCount(), 0);
  for (int32_t i = 0; i < m.Get3DChannelCount(); ++i) EXPECT_TRUE(m.Get3DChannel(i)->IsFree());
}

// A looping sound whose file is missing takes no channel from a sound that plays and does not
// wait to try again: one attempt, one log line.
TEST(GSoundChannel, ALoopWhoseFileIsMissingStopsNoOtherSoundAndDoesNotWait) {
  SoundFixture fixture;
  GSoundManager& m = fixture.manager();
  fixture.WriteSound(200, Wave(Pattern(300000, 5)));
  std::vector<std::unique_ptr<Loop3D>> playing;
  // Every 3-D channel is given to a playing loop first, so the missing sound could only get a
  // channel by taking one away.
  for (int32_t i = 0; i < m.Get3DChannelCount(); ++i) {
    playing.push_back(std::make_unique<Loop3D>());
    playing.back()->Init(200, 5, 1.0f, 999);
    playing.back()->Play();
    ASSERT_TRUE(playing.back()->HasChannel());
  }
  Loop3D missing;
  missing.Init(404, 9, 0.5f, 999);
  missing.Play();
  EXPECT_FALSE(missing.HasChannel());
  EXPECT_EQ(m.GetWaitingCount(), 0);
  for (const auto& loop : playing) EXPECT_TRUE(loop->HasChannel());
}

TEST(GSoundManagerRanking, InstanceLimitsMarkTheExcessOfEachPriority) {
  // Priority 5 with limit 1 keeps two; priority 2 with limit 0 marks them all, the last
  // channel of the list too.
  GSoundProbeChannel a(10.0f, 5, 1), b(20.0f, 5, 1), c(30.0f, 5, 1), d(5.0f, 2, 0), e(1.0f, 2, 0), f(7.0f, 9, 999);
  GObjectGroup list;
  list.Init();
  list.SetOwnsMembers(false);
  for (GSoundChannel* channel : {&c, &d, &a, &e, &b, &f}) list.Append(channel);
  GSoundManager::RankChannels(list);
  // Higher priority comes first, and within a priority the lower first value comes first: f (9),
  // then a, b, c (5), then e before d (2).
  const GSoundChannel* expected[] = {&f, &a, &b, &c, &e, &d};
  for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(list.GetItem(i), expected[i]) << i;
  EXPECT_FALSE(a.excess);
  EXPECT_FALSE(b.excess);
  EXPECT_TRUE(c.excess);
  EXPECT_TRUE(d.excess);
  EXPECT_TRUE(e.excess);

  // Ranked after the higher-priority channel, the single priority-1 channel with limit 0 is marked
  // even though it has no rival of its own priority.
  GSoundProbeChannel lone(1.0f, 1, 0), high(1.0f, 3, 999);
  GObjectGroup two;
  two.Init();
  two.SetOwnsMembers(false);
  two.Append(&lone);
  two.Append(&high);
  GSoundManager::RankChannels(two);
  EXPECT_TRUE(lone.excess);  // last in the list and alone in its priority
  EXPECT_EQ(two.GetItem(1), &lone);
}

}  // namespace

// Keeping the sound queue at the length that makes the music's status that of
// what is heard.
#include <gtest/gtest.h>

#include "host/sdl/sdl_audio.h"

namespace {

// 16-bit stereo at 44100 Hz: 176400 bytes a second, 4 bytes a sample frame.
constexpr size_t kMs = 1764 / 10;  // bytes in one millisecond, about
constexpr size_t kLow = 10 * kMs, kTarget = 40 * kMs, kHigh = 82 * kMs;

TEST(AudioQueue, ASteadyQueueIsLeftAlone) {
  for (size_t queued : {0 * kMs, 20 * kMs, 40 * kMs, 60 * kMs}) {
    AudioFit fit = FitAudioQueue(queued, 20 * kMs, kLow, kTarget, kHigh, 4);
    EXPECT_EQ(fit.drop, 0u) << queued;
    EXPECT_EQ(fit.silence, 0u) << queued;
  }
}

TEST(AudioQueue, AfterAStallTheOldestNewSamplesAreLeftOut) {
  // The process stood still for 100 ms while the device kept playing: machine time
  // rushes to catch up and the kit hands over 100 ms more than the queue lost.
  AudioFit fit = FitAudioQueue(40 * kMs, 100 * kMs, kLow, kTarget, kHigh, 4);
  EXPECT_EQ(fit.drop, 100 * kMs);
  EXPECT_EQ(fit.silence, 0u);
  fit = FitAudioQueue(30 * kMs, 90 * kMs, kLow, kTarget, kHigh, 4);
  EXPECT_EQ(fit.drop, 80 * kMs);  // back to the target
}

TEST(AudioQueue, ATooLongQueueDropsAllNewSamplesUntilItIsShortEnough) {
  AudioFit fit = FitAudioQueue(200 * kMs, 10 * kMs, kLow, kTarget, kHigh, 4);
  EXPECT_EQ(fit.drop, 10 * kMs);
}

TEST(AudioQueue, AnEmptiedQueueIsRefilledWithSilenceFirst) {
  // Machine time stood still: the device played the queue dry, and the new
  // samples would sound early by what it played of silence.
  AudioFit fit = FitAudioQueue(0, 4 * kMs, kLow, kTarget, kHigh, 4);
  EXPECT_EQ(fit.drop, 0u);
  EXPECT_EQ(fit.silence, 36 * kMs - (36 * kMs) % 4);
}

TEST(AudioQueue, CorrectionsAreWholeSampleFrames) {
  for (size_t frame : {1u, 2u, 4u}) {
    AudioFit up = FitAudioQueue(1, 2, kLow, kTarget + 3, kHigh, frame);
    AudioFit down = FitAudioQueue(kHigh + 7, 1001, kLow, kTarget, kHigh, frame);
    EXPECT_EQ(up.silence % frame, 0u) << frame;
    EXPECT_EQ(down.drop % frame, 0u) << frame;
  }
}

}  // namespace

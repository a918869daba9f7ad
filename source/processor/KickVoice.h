#pragma once

#include "processor/StereoFrame.h"
#include "processor/VoiceSettings.h"

#include <array>

// One one-shot playback voice. It keeps positions into the current sample, never a reference
// to it: every sample swap resets all voices.
struct KickVoice
{
    bool active = false;
    double position = 0.0;  // frames of the current sample
    double increment = 1.0; // source frames per output frame
    int age = 0;            // output frames rendered
    int length = 0;         // output frames, fade-out included
    int fadeOutSamples = 1;
    int fadeInSamples = 1;
    int chokeRemaining = 0;
    int chokeLength = 1;
    float gain = 1.0f;
};

static constexpr int numKickVoices = 8;
using KickVoices = std::array<KickVoice, numKickVoices>;

// Starts one voice for a note, or none when the note would last under 2 frames.
void startVoice (KickVoices& voices,
                 const VoiceSettings& settings,
                 double sampleRate,
                 int frameCount,
                 double hostRate,
                 int semitones,
                 float velocity);

// A voice at the sample's own pitch plus the "pitch" setting.
void triggerPreviewVoice (KickVoices& voices,
                          const VoiceSettings& settings,
                          double sampleRate,
                          int frameCount,
                          double hostRate,
                          float velocity);

// Mixes one output frame from all voices and advances them; right is null for a mono sample.
StereoFrame renderVoices (KickVoices& voices, const float* left, const float* right, int frameCount);

// The same as numFrames calls of renderVoices, the frames' sums added into mix (interleaved
// left and right, zeroed by the caller), but voice by voice and two frames at a time. No voice
// may be started or reset within the run: callers split their blocks at note events.
void renderVoicesBlock (KickVoices& voices, const float* left, const float* right, int frameCount, float* mix, int numFrames);

float interpolateCatmullRom (const float* data, int frameCount, double position);

void resetVoices (KickVoices& voices);

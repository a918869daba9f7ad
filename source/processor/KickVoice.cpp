#include "processor/KickVoice.h"

#include <cmath>

namespace
{
// Written as comparisons so that the argument order decides what a NaN gives.
double smallerOf (double a, double b) { return b < a ? b : a; }
float smallerOf (float a, float b) { return b < a ? b : a; }

int clampIndex (int index, int frameCount)
{
    return index > frameCount - 1 ? frameCount - 1 : (index < 0 ? 0 : index);
}

// The four neighbours of a read position and its fraction, found once for both channels.
struct Neighbours
{
    int i0, i1, i2, i3;
    float t;
};

inline Neighbours neighboursAt (int frameCount, double position)
{
    const auto i = (int) position;
    const auto t = (float) (position - (double) i);

    // Past either end the first or last value repeats.
    return { clampIndex (i - 1, frameCount), clampIndex (i, frameCount), clampIndex (i + 1, frameCount), clampIndex (i + 2, frameCount), t };
}

inline float catmullRom (const float* data, const Neighbours& n)
{
    const auto p0 = data[n.i0];
    const auto p1 = data[n.i1];
    const auto p2 = data[n.i2];
    const auto p3 = data[n.i3];
    const auto t = n.t;

    const auto a = (p0 + p0) - 5.0f * p1 + 4.0f * p2 - p3;
    const auto b = 3.0f * (p1 - p2) + p3 - p0;

    return ((a + b * t) * t + (p2 - p0)) * (0.5f * t) + p1;
}
} // namespace

void startVoice (KickVoices& voices,
                 const VoiceSettings& settings,
                 double sampleRate,
                 int frameCount,
                 double hostRate,
                 int semitones,
                 float velocity)
{
    // Also catches a block that runs before the host has given a rate.
    if (frameCount < 2 || ! (sampleRate > 0.0) || ! (hostRate > 0.0))
        return;

    const auto increment = std::pow (2.0, ((double) semitones + settings.pitch) / 12.0) * (sampleRate / hostRate);

    // "start" is in the sample's own time; not rounded, so the read can begin between frames.
    auto startFrame = sampleRate * settings.start / 1000.0;
    startFrame = startFrame > (double) frameCount ? (double) frameCount : (startFrame < 0.0 ? 0.0 : startFrame);

    // "length" is in output time; the sample running out first shortens the note.
    const auto natural = std::ceil (((double) frameCount - startFrame) / increment);
    const auto limit = (settings.length < 0.0 ? 0.0 : settings.length) * hostRate / 1000.0;
    const auto length = (int) smallerOf (natural, limit);

    // Too short to fade in and out: drop the note and leave the playing voices alone.
    if (length < 2)
        return;

    auto chokeFrames = (int) (hostRate * 0.002);
    chokeFrames = chokeFrames < 1 ? 1 : chokeFrames;

    for (auto& voice : voices)
    {
        // A voice already choking keeps its running ramp.
        if (voice.active && voice.chokeRemaining == 0)
        {
            voice.chokeLength = chokeFrames;
            voice.chokeRemaining = chokeFrames;
        }
    }

    // All eight busy: voice 0 is stolen and cut at once.
    auto* chosen = &voices[0];

    for (auto& voice : voices)
    {
        if (! voice.active)
        {
            chosen = &voice;
            break;
        }
    }

    auto fadeOut = (int) (settings.fade * hostRate / 1000.0);
    fadeOut = fadeOut > length ? length : (fadeOut < 1 ? 1 : fadeOut);

    auto fadeIn = (int) (hostRate * 0.0003);
    fadeIn = fadeIn < 1 ? 1 : fadeIn;

    chosen->active = true;
    chosen->position = startFrame;
    chosen->increment = increment;
    chosen->age = 0;
    chosen->length = length;
    chosen->fadeOutSamples = fadeOut;
    chosen->fadeInSamples = fadeIn;
    chosen->chokeRemaining = 0;
    chosen->chokeLength = 1;
    chosen->gain = settings.velocity ? velocity : 1.0f;
}

void triggerPreviewVoice (KickVoices& voices,
                          const VoiceSettings& settings,
                          double sampleRate,
                          int frameCount,
                          double hostRate,
                          float velocity)
{
    startVoice (voices, settings, sampleRate, frameCount, hostRate, 0, velocity);
}

StereoFrame renderVoices (KickVoices& voices, const float* left, const float* right, int frameCount)
{
    StereoFrame frame;

    for (auto& voice : voices)
    {
        if (! voice.active)
            continue;

        if (voice.age >= voice.length || voice.position >= (double) frameCount)
        {
            voice.active = false;
            continue;
        }

        // The fade-out reaches exactly 0 on the voice's last frame (age == length - 1).
        const auto fadeInFactor = smallerOf ((float) voice.age / (float) voice.fadeInSamples, 1.0f);
        const auto fadeOutFactor = smallerOf ((float) (voice.length - voice.age - 1) / (float) voice.fadeOutSamples, 1.0f);
        const auto choking = voice.chokeRemaining != 0;
        const auto chokeFactor = choking ? (float) voice.chokeRemaining / (float) voice.chokeLength : 1.0f;

        auto envelope = smallerOf (fadeInFactor, fadeOutFactor);
        envelope = envelope < 0.0f ? 0.0f : envelope;
        const auto amplitude = envelope * voice.gain * chokeFactor;

        const auto neighbours = neighboursAt (frameCount, voice.position);
        const auto leftValue = catmullRom (left, neighbours);
        const auto rightValue = right != nullptr ? catmullRom (right, neighbours) : leftValue;
        frame.left += leftValue * amplitude;
        frame.right += rightValue * amplitude;

        voice.position += voice.increment;
        voice.age += 1;

        if (choking)
        {
            --voice.chokeRemaining;

            if (voice.chokeRemaining == 0)
                voice.active = false;
        }
    }

    return frame;
}

float interpolateCatmullRom (const float* data, int frameCount, double position)
{
    return catmullRom (data, neighboursAt (frameCount, position));
}

void resetVoices (KickVoices& voices)
{
    for (auto& voice : voices)
        voice = KickVoice {};
}

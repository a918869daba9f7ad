#include "processor/KickVoice.h"

#include <cmath>

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define THUDWELL_VOICES_SSE2 1
#else
    #define THUDWELL_VOICES_SSE2 0
#endif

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
// The voice's gain at the given age and choke count: fades and choke ramp, as rendered.
inline float amplitudeAt (const KickVoice& voice, int age, int chokeRemaining)
{
    // The fade-out reaches exactly 0 on the voice's last frame (age == length - 1).
    const auto fadeInFactor = smallerOf ((float) age / (float) voice.fadeInSamples, 1.0f);
    const auto fadeOutFactor = smallerOf ((float) (voice.length - age - 1) / (float) voice.fadeOutSamples, 1.0f);
    const auto chokeFactor = chokeRemaining != 0 ? (float) chokeRemaining / (float) voice.chokeLength : 1.0f;

    auto envelope = smallerOf (fadeInFactor, fadeOutFactor);
    envelope = envelope < 0.0f ? 0.0f : envelope;
    return envelope * voice.gain * chokeFactor;
}

// One frame of one playing voice added to the sums, then the voice advanced.
inline void renderVoiceFrame (KickVoice& voice, const float* left, const float* right, int frameCount, float& sumLeft, float& sumRight)
{
    if (voice.age >= voice.length || voice.position >= (double) frameCount)
    {
        voice.active = false;
        return;
    }

    const auto amplitude = amplitudeAt (voice, voice.age, voice.chokeRemaining);
    const auto neighbours = neighboursAt (frameCount, voice.position);
    const auto leftValue = catmullRom (left, neighbours);
    const auto rightValue = right != nullptr ? catmullRom (right, neighbours) : leftValue;
    sumLeft += leftValue * amplitude;
    sumRight += rightValue * amplitude;

    voice.position += voice.increment;
    voice.age += 1;

    if (voice.chokeRemaining != 0)
    {
        --voice.chokeRemaining;

        if (voice.chokeRemaining == 0)
            voice.active = false;
    }
}

#if THUDWELL_VOICES_SSE2
// Both channels of two consecutive frames through the interpolation in one register, lane for
// lane the same operations as catmullRom: [left0, right0, left1, right1]. Both positions must
// have all four neighbours inside the sample.
inline __m128 interpolatePair (const float* left, const float* right, double position0, double position1)
{
    const auto positions = _mm_set_pd (position1, position0);
    const auto whole = _mm_cvttpd_epi32 (positions);
    const auto fractions = _mm_cvtpd_ps (_mm_sub_pd (positions, _mm_cvtepi32_pd (whole)));
    const auto t = _mm_unpacklo_ps (fractions, fractions); // t0 t0 t1 t1

    const auto i0 = _mm_cvtsi128_si32 (whole) - 1;
    const auto i1 = _mm_cvtsi128_si32 (_mm_shuffle_epi32 (whole, 1)) - 1;
    const auto left0 = _mm_loadu_ps (left + i0);
    const auto right0 = _mm_loadu_ps (right + i0);
    const auto left1 = _mm_loadu_ps (left + i1);
    const auto right1 = _mm_loadu_ps (right + i1);
    const auto low0 = _mm_unpacklo_ps (left0, right0);
    const auto high0 = _mm_unpackhi_ps (left0, right0);
    const auto low1 = _mm_unpacklo_ps (left1, right1);
    const auto high1 = _mm_unpackhi_ps (left1, right1);

    const auto p0 = _mm_movelh_ps (low0, low1);
    const auto p1 = _mm_movehl_ps (low1, low0);
    const auto p2 = _mm_movelh_ps (high0, high1);
    const auto p3 = _mm_movehl_ps (high1, high0);

    const auto a = _mm_sub_ps (_mm_add_ps (_mm_sub_ps (_mm_add_ps (p0, p0), _mm_mul_ps (_mm_set1_ps (5.0f), p1)),
                                           _mm_mul_ps (_mm_set1_ps (4.0f), p2)),
                               p3);
    const auto b = _mm_sub_ps (_mm_add_ps (_mm_mul_ps (_mm_set1_ps (3.0f), _mm_sub_ps (p1, p2)), p3), p0);
    const auto curve = _mm_add_ps (_mm_mul_ps (_mm_add_ps (a, _mm_mul_ps (b, t)), t), _mm_sub_ps (p2, p0));
    return _mm_add_ps (_mm_mul_ps (curve, _mm_mul_ps (_mm_set1_ps (0.5f), t)), p1);
}

// Two consecutive frames of a voice whose positions both have all their neighbours inside the
// sample, whose length covers both frames and whose choke, if one runs, does not end it after
// the first.
inline void renderVoicePair (KickVoice& voice, const float* left, const float* right, double position0, double position1, float* mix)
{
    const auto value = interpolatePair (left, right, position0, position1);
    const auto choke = voice.chokeRemaining;
    const auto amplitude0 = amplitudeAt (voice, voice.age, choke);
    const auto amplitude1 = amplitudeAt (voice, voice.age + 1, choke != 0 ? choke - 1 : 0);
    const auto amplitudes = _mm_set_ps (amplitude1, amplitude1, amplitude0, amplitude0);
    _mm_storeu_ps (mix, _mm_add_ps (_mm_loadu_ps (mix), _mm_mul_ps (value, amplitudes)));
}

// A voice in the steady part of its life, past its fade-in, before its fade-out and not
// choking: both fade factors and the choke factor are exactly 1, so a frame is the
// interpolated value times the gain.
struct SteadyVoice
{
    double position, increment;
    int age;
    int lastAge; // the last age at which both frames of a pair are steady
    __m128 gains;

    static bool canStart (const KickVoice& v)
    {
        return v.active && v.chokeRemaining == 0 && v.fadeInSamples >= 1 && v.fadeOutSamples >= 1 && v.age >= v.fadeInSamples
               && v.increment > 0.0 && v.position >= 1.0;
    }

    void start (const KickVoice& v)
    {
        position = v.position;
        increment = v.increment;
        age = v.age;
        lastAge = v.length - 2 - v.fadeOutSamples;
        gains = _mm_set1_ps (v.gain);
    }

    // Whether the next two frames are steady and read inside the sample (the positions only
    // grow); gives the second frame's position.
    bool nextPair (double interiorEnd, double& position1) const
    {
        position1 = position + increment;
        return age <= lastAge && position1 < interiorEnd;
    }

    // The pair's two frames, each channel times the gain, and the voice moved past them.
    __m128 render (const float* left, const float* right, double position1)
    {
        const auto value = _mm_mul_ps (interpolatePair (left, right, position, position1), gains);
        position = position1 + increment;
        age += 2;
        return value;
    }

    void storeInto (KickVoice& v) const
    {
        v.position = position;
        v.age = age;
    }
};

// The steady voices of the group together, pair of frames by pair of frames, for as
// long as all of them stay steady: their position chains overlap, and each pair's sums are
// loaded and stored once. Within a frame the voices are still added in index order. Returns the
// frames rendered.
int renderSteadyGroup (KickVoice* const* members, int count, const float* left, const float* right, double interiorEnd, float* mix, int numFrames)
{
    SteadyVoice group[numKickVoices];
    double nextPositions[numKickVoices];

    for (int v = 0; v < count; ++v)
        group[v].start (*members[v]);

    int k = 0;

    for (; k + 2 <= numFrames; k += 2)
    {
        auto allSteady = true;
        for (int v = 0; v < count; ++v)
            allSteady = group[v].nextPair (interiorEnd, nextPositions[v]) && allSteady;

        if (! allSteady)
            break;

        auto sums = _mm_loadu_ps (mix + 2 * k);
        for (int v = 0; v < count; ++v)
            sums = _mm_add_ps (sums, group[v].render (left, right, nextPositions[v]));
        _mm_storeu_ps (mix + 2 * k, sums);
    }

    for (int v = 0; v < count; ++v)
        group[v].storeInto (*members[v]);

    return k;
}
#endif

// One voice over frames k to numFrames - 1 of a run, adding into the interleaved mix.
void renderVoiceRun (KickVoice& voice, const float* left, const float* right, int frameCount, float* mix, int k, int numFrames)
{
#if THUDWELL_VOICES_SSE2
    const auto* rightOrLeft = right != nullptr ? right : left;
    const auto interiorEnd = (double) frameCount - 2.0; // below it, i + 2 is still a frame

    while (voice.active && k + 2 <= numFrames)
    {
        if (SteadyVoice::canStart (voice))
        {
            auto* self = &voice;
            const auto rendered = renderSteadyGroup (&self, 1, left, rightOrLeft, interiorEnd, mix + 2 * k, numFrames - k);
            k += rendered;

            if (rendered != 0)
                continue;
        }

        const auto position0 = voice.position;
        const auto position1 = position0 + voice.increment;

        if ((voice.chokeRemaining == 0 || voice.chokeRemaining >= 2) && voice.length - voice.age >= 2 && position0 >= 1.0
            && position0 < interiorEnd && position1 >= 1.0 && position1 < interiorEnd)
        {
            renderVoicePair (voice, left, rightOrLeft, position0, position1, mix + 2 * k);
            voice.position = position1 + voice.increment;
            voice.age += 2;
            k += 2;

            if (voice.chokeRemaining != 0)
            {
                voice.chokeRemaining -= 2;

                if (voice.chokeRemaining == 0)
                    voice.active = false;
            }

            continue;
        }

        renderVoiceFrame (voice, left, right, frameCount, mix[2 * k], mix[2 * k + 1]);
        ++k;
    }
#endif

    for (; voice.active && k < numFrames; ++k)
        renderVoiceFrame (voice, left, right, frameCount, mix[2 * k], mix[2 * k + 1]);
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
        if (voice.active)
            renderVoiceFrame (voice, left, right, frameCount, frame.left, frame.right);

    return frame;
}

float interpolateCatmullRom (const float* data, int frameCount, double position)
{
    return catmullRom (data, neighboursAt (frameCount, position));
}

void renderVoicesBlock (KickVoices& voices, const float* left, const float* right, int frameCount, float* mix, int numFrames)
{
    size_t rest = 0;

#if THUDWELL_VOICES_SSE2
    // The steady voices from the lowest index on (idle ones add nothing) go together, up to the
    // first active voice that is not steady; each then finishes the run on its own, in index
    // order, and the voices after the group follow. Every frame's sums still take the voices
    // in index order.
    KickVoice* group[numKickVoices];
    int count = 0;

    for (; rest < voices.size(); ++rest)
    {
        auto& voice = voices[rest];

        if (! voice.active)
            continue;

        if (! SteadyVoice::canStart (voice))
            break;

        group[count++] = &voice;
    }

    if (count > 0)
    {
        const auto together = renderSteadyGroup (group, count, left, right != nullptr ? right : left, (double) frameCount - 2.0, mix, numFrames);

        for (int g = 0; g < count; ++g)
            renderVoiceRun (*group[g], left, right, frameCount, mix, together, numFrames);
    }
#endif

    for (; rest < voices.size(); ++rest)
        if (voices[rest].active)
            renderVoiceRun (voices[rest], left, right, frameCount, mix, 0, numFrames);
}

void resetVoices (KickVoices& voices)
{
    for (auto& voice : voices)
        voice = KickVoice {};
}

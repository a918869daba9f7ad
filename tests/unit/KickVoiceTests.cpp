/*
 * Drives the voice functions directly: a test starts notes from settings, rates, a semitone offset
 * and a velocity, then calls renderVoices once for each output frame and compares the sum it
 * returns. Many tests play a constant sample of 1, where a single voice's output is simply its
 * gain times its fades and choke ramp. Starting a note also chokes the voices already playing, so
 * the order of starts and renders decides the expected numbers. The last tests check the
 * interpolation by itself and the values a reset leaves behind.
 */
#include "processor/KickVoice.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double hostRate48k = 48000.0;

// Start, length and fade are in milliseconds and pitch in semitones: a start of 10 at 48 kHz is
// frame 480.
VoiceSettings makeSettings (double start, double length, double fade, double pitch = 0.0, bool velocity = false)
{
    VoiceSettings settings;
    settings.start = start;
    settings.length = length;
    settings.fade = fade;
    settings.pitch = pitch;
    settings.velocity = velocity;
    return settings;
}

// A constant sample interpolates to exactly 1 anywhere, so a rendered frame is the voice's
// amplitude itself.
std::vector<float> makeConstant (int numFrames) { return std::vector<float> ((size_t) numFrames, 1.0f); }

// With i as the frame index the value is sin (2 pi x cyclesPerFrame x i + phase). A nonzero phase
// keeps the first frame off zero.
std::vector<float> makeSine (int numFrames, double cyclesPerFrame, double phase)
{
    std::vector<float> values ((size_t) numFrames);

    for (int i = 0; i < numFrames; ++i)
        values[(size_t) i] = (float) std::sin (juce::MathConstants<double>::twoPi * cyclesPerFrame * i + phase);

    return values;
}

// Goes through a real JUCE note-on, so the tests use the same byte-to-float conversion as MIDI
// input: 127 gives 1.0 and 64 about 0.504.
float noteVelocity (int velocityByte)
{
    return juce::MidiMessage::noteOn (1, 60, (juce::uint8) velocityByte).getFloatVelocity();
}

// Renders frames until the given voice falls idle (at most limit frames), returning the left
// channel of every frame rendered while it was playing.
std::vector<float> renderWhileActive (KickVoices& voices, const std::vector<float>& sample, size_t voice, int limit)
{
    // A voice that reaches its length stays active through its last frame and falls idle on the
    // next call, so the frame of that call is left out and the size equals the voice's length. A
    // choked voice falls idle in the call that renders its last ramp frame, which this loop would
    // drop. The values are the sum of all voices, so they describe one voice only when it plays
    // alone.
    std::vector<float> frames;

    for (int i = 0; i < limit; ++i)
    {
        const auto frame = renderVoices (voices, sample.data(), nullptr, (int) sample.size());

        if (! voices[voice].active)
            break;

        frames.push_back (frame.left);
    }

    return frames;
}

// Compares exactly, floating-point fields included, because an untouched voice must be identical
// to its copy. A field added to the voice has to be added here too, or a change to it goes
// unnoticed.
void expectSameVoices (const KickVoices& actual, const KickVoices& expected)
{
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "voice " << i);
        EXPECT_EQ (actual[i].active, expected[i].active);
        EXPECT_EQ (actual[i].position, expected[i].position);
        EXPECT_EQ (actual[i].increment, expected[i].increment);
        EXPECT_EQ (actual[i].age, expected[i].age);
        EXPECT_EQ (actual[i].length, expected[i].length);
        EXPECT_EQ (actual[i].fadeOutSamples, expected[i].fadeOutSamples);
        EXPECT_EQ (actual[i].fadeInSamples, expected[i].fadeInSamples);
        EXPECT_EQ (actual[i].chokeRemaining, expected[i].chokeRemaining);
        EXPECT_EQ (actual[i].chokeLength, expected[i].chokeLength);
        EXPECT_EQ (actual[i].gain, expected[i].gain);
    }
}
} // namespace

TEST (KickVoiceStart, IncrementFollowsNotePitchAndRates)
{
    // The increment is 2^((semitones + pitch) / 12) x sampleRate / hostRate, in sample frames per
    // output frame. For the last case that is 0.5 x 44100 / 48000 = 0.459375.
    struct Case
    {
        int semitones;
        double pitch;
        double sampleRate;
        double hostRate;
        double increment;
    };

    const Case cases[] = {
        { 0, 0.0, 48000.0, 48000.0, 1.0 },
        { 12, 0.0, 48000.0, 48000.0, 2.0 }, // note 72
        { -12, 0.0, 48000.0, 48000.0, 0.5 }, // note 48
        { 0, 0.0, 44100.0, 48000.0, 0.91875 }, // 44.1 kHz sample on a 48 kHz host
        { 0, 0.0, 96000.0, 48000.0, 2.0 },
        { 0, -12.0, 48000.0, 48000.0, 0.5 }, // "pitch" alone
        { 5, 7.0, 48000.0, 48000.0, 2.0 }, // note and "pitch" add
        { -12, 0.0, 44100.0, 48000.0, 0.459375 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "semitones " << c.semitones << ", pitch " << c.pitch << ", rates " << c.sampleRate << " / " << c.hostRate);
        KickVoices voices {};
        startVoice (voices, makeSettings (0.0, 500.0, 20.0, c.pitch), c.sampleRate, 48000, c.hostRate, c.semitones, 1.0f);
        ASSERT_TRUE (voices[0].active);
        EXPECT_DOUBLE_EQ (voices[0].increment, c.increment);
    }
}

TEST (KickVoiceStart, PreviewPlaysAtTheSamplesOwnPitchPlusPitchSetting)
{
    KickVoices voices {};
    // The preview call takes no semitone offset. Equal rates leave only the pitch of -12, hence
    // 0.5, and a velocity of 1 gives full gain even with the velocity switch on.
    triggerPreviewVoice (voices, makeSettings (0.0, 500.0, 20.0, -12.0, true), 44100.0, 48000, 44100.0, 1.0f);
    ASSERT_TRUE (voices[0].active);
    EXPECT_DOUBLE_EQ (voices[0].increment, 0.5);
    EXPECT_EQ (voices[0].gain, 1.0f);
}

TEST (KickVoiceStart, LengthIsTheLimitOrTheNaturalEnd)
{
    // The length is the smaller of the limit in host frames, rounded down, and the frames left in
    // the sample divided by the increment, rounded up. With 24,001 frames an octave up, 24001 / 2
    // = 12000.5 becomes 12001; a limit of 0.99 ms is 47.52 frames and becomes 47. The fade-out is
    // held between 1 and the voice's length, so 1000 ms shrinks to 24,000 frames and 0 ms becomes
    // 1.
    struct Case
    {
        const char* what;
        int numFrames;
        double start;
        double length;
        double fade;
        int semitones;
        double hostRate;
        int expectedLength;
        int expectedFadeOut;
        int expectedFadeIn;
    };

    // The sample runs at 48 kHz throughout.
    const Case cases[] = {
        { "limit", 48000, 0.0, 500.0, 20.0, 0, 48000.0, 24000, 960, 14 },
        { "natural end", 24000, 0.0, 3000.0, 20.0, 0, 48000.0, 24000, 960, 14 },
        { "natural end an octave up", 24000, 0.0, 3000.0, 20.0, 12, 48000.0, 12000, 960, 14 },
        { "natural end rounds up", 24001, 0.0, 3000.0, 20.0, 12, 48000.0, 12001, 960, 14 },
        { "start offset", 48000, 250.0, 3000.0, 20.0, 0, 48000.0, 36000, 960, 14 },
        { "fractional start frame", 48000, 0.01, 3000.0, 20.0, 0, 48000.0, 48000, 960, 14 },
        { "limit truncates", 48000, 0.0, 0.99, 20.0, 0, 48000.0, 47, 47, 14 },
        { "fade longer than the note", 48000, 0.0, 500.0, 1000.0, 0, 48000.0, 24000, 24000, 14 },
        { "fade of 0", 48000, 0.0, 500.0, 0.0, 0, 48000.0, 24000, 1, 14 },
        { "44.1 kHz host", 48000, 0.0, 500.0, 20.0, 0, 44100.0, 22050, 882, 13 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        KickVoices voices {};
        startVoice (voices, makeSettings (c.start, c.length, c.fade), 48000.0, c.numFrames, c.hostRate, c.semitones, 1.0f);
        ASSERT_TRUE (voices[0].active);
        EXPECT_EQ (voices[0].length, c.expectedLength);
        EXPECT_EQ (voices[0].fadeOutSamples, c.expectedFadeOut);
        // The fade-in is a fixed time rather than a setting: 14 frames at 48 kHz and 13 at 44.1
        // kHz are both about 0.29 ms.
        EXPECT_EQ (voices[0].fadeInSamples, c.expectedFadeIn);
        EXPECT_EQ (voices[0].age, 0);
        EXPECT_EQ (voices[0].chokeRemaining, 0);
        // A voice that isn't choking holds a ramp length of 1, not 0.
        EXPECT_EQ (voices[0].chokeLength, 1);
    }
}

TEST (KickVoiceStart, DroppedNotesChangeNothing)
{
    // A note is dropped unless it would last at least two frames. A length of 0.03 ms is 1.44
    // frames, cut to 1. A start of 999.99 ms is frame 47999.52, which leaves 0.48 of a frame,
    // rounded up to 1.
    struct Case
    {
        const char* what;
        VoiceSettings settings;
        double sampleRate;
        int frameCount;
        double hostRate;
        int semitones = 0;
    };

    // NaN compares false with everything, so a check written as "rate <= 0" alone would let it
    // through.
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto normal = makeSettings (0.0, 500.0, 20.0);

    const Case cases[] = {
        { "one frame", normal, 48000.0, 1, hostRate48k },
        { "no frames", normal, 48000.0, 0, hostRate48k },
        { "sample rate 0", normal, 0.0, 48000, hostRate48k },
        { "negative sample rate", normal, -48000.0, 48000, hostRate48k },
        { "NaN sample rate", normal, nan, 48000, hostRate48k },
        { "host rate 0", normal, 48000.0, 48000, 0.0 },
        { "NaN host rate", normal, 48000.0, 48000, nan },
        { "start at the end", makeSettings (1000.0, 500.0, 20.0), 48000.0, 48000, hostRate48k },
        { "start beyond the end", makeSettings (2000.0, 500.0, 20.0), 48000.0, 48000, hostRate48k },
        { "start beyond the end, slowed down", makeSettings (2000.0, 500.0, 20.0), 48000.0, 48000, hostRate48k, -24 },
        { "one frame before the end", makeSettings (999.99, 500.0, 20.0), 48000.0, 48000, hostRate48k },
        { "negative length", makeSettings (0.0, -5.0, 20.0), 48000.0, 48000, hostRate48k },
        { "length of one frame", makeSettings (0.0, 0.03, 20.0), 48000.0, 48000, hostRate48k },
    };

    const auto sample = makeConstant (48000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        juce::ScopedNoDenormals noDenormals;

        // A voice already playing must go on unchoked.
        KickVoices voices {};
        startVoice (voices, normal, 48000.0, 48000, hostRate48k, 0, 1.0f);

        // Moves position and age away from their starting values, so that a voice wrongly
        // restarted would differ from the copy.
        for (int i = 0; i < 100; ++i)
            renderVoices (voices, sample.data(), nullptr, 48000);

        const auto before = voices;
        // An accepted note would show twice: voice 0 would get a choke ramp and voice 1 would
        // become active.
        startVoice (voices, c.settings, c.sampleRate, c.frameCount, c.hostRate, c.semitones, 1.0f);
        expectSameVoices (voices, before);
    }
}

TEST (KickVoiceStart, VelocitySetsTheGainOnlyWhenSwitchedOn)
{
    struct Case
    {
        int velocityByte;
        bool velocitySwitch;
        float gain;
    };

    const Case cases[] = {
        { 127, true, 1.0f },
        { 64, true, 64.0f / 127.0f },
        { 1, true, 1.0f / 127.0f },
        { 64, false, 1.0f },
        { 1, false, 1.0f },
    };

    const auto sample = makeConstant (48000);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "velocity " << c.velocityByte << (c.velocitySwitch ? " on" : " off"));
        juce::ScopedNoDenormals noDenormals;

        KickVoices voices {};
        startVoice (voices, makeSettings (0.0, 500.0, 20.0, 0.0, c.velocitySwitch), 48000.0, 48000, hostRate48k, 0, noteVelocity (c.velocityByte));

        // Full velocity has to give exactly 1. The other values allow for rounding, as JUCE's
        // conversion may differ in the last bit from the division in the table.
        if (c.velocityByte == 127)
            EXPECT_EQ (voices[0].gain, 1.0f);
        else
            EXPECT_NEAR (voices[0].gain, c.gain, 1.0e-6f);

        // Past the fade-in, a constant sample plays back at exactly the gain.
        StereoFrame frame;

        // The 21st call renders age 20, past the 14-frame fade-in and far ahead of the fade-out,
        // so only the gain is left.
        for (int i = 0; i <= 20; ++i)
            frame = renderVoices (voices, sample.data(), nullptr, 48000);

        // The right-hand pointer is null here, which means a mono sample: its one channel goes to
        // both outputs.
        EXPECT_EQ (frame.left, voices[0].gain);
        EXPECT_EQ (frame.right, voices[0].gain);
    }

    KickVoices voices {};
    startVoice (voices, makeSettings (0.0, 500.0, 20.0, 0.0, true), 48000.0, 48000, hostRate48k, 0, noteVelocity (64));
    EXPECT_NEAR (voices[0].gain, 0.504f, 0.0005f);
}

TEST (KickVoiceRender, FadesStartAndEndAtZero)
{
    juce::ScopedNoDenormals noDenormals;

    // Both give a 24,000-frame voice: one by the "length" limit, one by the sample's end.
    for (const int numFrames : { 48000, 24000 })
    {
        SCOPED_TRACE (testing::Message() << "N = " << numFrames);
        const auto sample = makeConstant (numFrames);
        // For 48,000 frames the 500 ms limit ends the voice. For 24,000 frames the 3000 ms limit
        // is out of reach and the sample runs out first.
        const auto length = numFrames == 48000 ? 500.0 : 3000.0;

        KickVoices voices {};
        startVoice (voices, makeSettings (0.0, length, 20.0), 48000.0, numFrames, hostRate48k, 0, 1.0f);
        const auto frames = renderWhileActive (voices, sample, 0, 30000);

        ASSERT_EQ (frames.size(), 24000u);

        // 14-frame fade-in from 0.
        EXPECT_EQ (frames[0], 0.0f);
        EXPECT_EQ (frames[7], 0.5f);
        EXPECT_EQ (frames[14], 1.0f);

        // 960-frame fade-out, reaching 0 on the voice's last frame.
        EXPECT_EQ (frames[24000 - 961], 1.0f);
        EXPECT_EQ (frames[24000 - 481], 0.5f);
        EXPECT_EQ (frames[23999], 0.0f);
        EXPECT_GT (frames[23998], 0.0f);

        for (size_t i = 14; i < 24000 - 960; ++i)
            ASSERT_EQ (frames[i], 1.0f) << "frame " << i;
    }
}

// Two frames is the shortest voice that starts. The first is silenced by the fade-in and the
// second by the fade-out, which reaches 0 on the last frame.
TEST (KickVoiceRender, VoiceOfTwoFramesIsSilent)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = makeConstant (2);

    KickVoices voices {};
    startVoice (voices, makeSettings (0.0, 500.0, 20.0), 48000.0, 2, hostRate48k, 0, 1.0f);
    ASSERT_TRUE (voices[0].active);
    ASSERT_EQ (voices[0].length, 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto frame = renderVoices (voices, sample.data(), nullptr, 2);
        EXPECT_EQ (frame.left, 0.0f);
        EXPECT_EQ (frame.right, 0.0f);
    }

    // The voice falls idle only on the call after its last frame, so a third render is needed
    // before the check.
    renderVoices (voices, sample.data(), nullptr, 2);
    EXPECT_FALSE (voices[0].active);
}

TEST (KickVoiceRender, UnitSpeedPlaysTheSampleFramesExactly)
{
    juce::ScopedNoDenormals noDenormals;

    // Stereo with different channels, starting 10 ms (480 frames) in, 1 ms fade-out.
    const auto left = makeSine (4800, 0.013, 0.3);
    const auto right = makeSine (4800, 0.007, 1.1);

    KickVoices voices {};
    startVoice (voices, makeSettings (10.0, 3000.0, 1.0), 48000.0, 4800, hostRate48k, 0, 1.0f);
    // 4800 - 480 = 4320 frames remain after the start offset, fewer than the 3000 ms limit allows.
    ASSERT_EQ (voices[0].length, 4320);

    // Stops before the 48-frame fade-out takes effect, and the check inside skips the 14 frames of
    // fade-in. In between, the output must equal the sample bit for bit, with each channel read
    // from its own data.
    for (int k = 0; k < 4320 - 48; ++k)
    {
        const auto frame = renderVoices (voices, left.data(), right.data(), 4800);

        if (k >= 14)
        {
            ASSERT_EQ (frame.left, left[(size_t) (480 + k)]) << "frame " << k;
            ASSERT_EQ (frame.right, right[(size_t) (480 + k)]) << "frame " << k;
        }
    }
}

TEST (KickVoiceRender, PitchChangesTheReadSpeed)
{
    juce::ScopedNoDenormals noDenormals;

    // An octave up reads every second frame.
    const auto sine = makeSine (4800, 0.011, 0.0);
    KickVoices up {};
    startVoice (up, makeSettings (0.0, 3000.0, 1.0), 48000.0, 4800, hostRate48k, 12, 1.0f);
    ASSERT_EQ (up[0].length, 2400);

    // 2000 frames stay clear of the fade-out, which covers the last 48 of the 2400.
    for (int k = 0; k < 2000; ++k)
    {
        const auto frame = renderVoices (up, sine.data(), nullptr, 4800);

        if (k >= 14)
        {
            ASSERT_EQ (frame.left, sine[(size_t) (2 * k)]) << "frame " << k;
        }
    }

    // An octave down lands halfway between frames; on a straight line the spline stays on it.
    std::vector<float> ramp (4800);

    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (float) i / 1024.0f;

    KickVoices down {};
    startVoice (down, makeSettings (0.0, 3000.0, 1.0), 48000.0, 4800, hostRate48k, -12, 1.0f);

    for (int k = 0; k < 2000; ++k)
    {
        const auto frame = renderVoices (down, ramp.data(), nullptr, 4800);

        // Skipping the fade-in also skips position 0.5, where the repeated first value bends the
        // spline off the line.
        if (k >= 14)
        {
            ASSERT_FLOAT_EQ (frame.left, (float) k * 0.5f / 1024.0f) << "frame " << k;
        }
    }
}

TEST (KickVoiceChoke, NewNoteRampsTheOlderVoiceOutOver2ms)
{
    juce::ScopedNoDenormals noDenormals;

    struct Case
    {
        // Sample and host share this rate, so the increment is 1 in both cases and only the ramp
        // lengths change: 2 ms is 96 frames at 48 kHz, and 88.2 cut to 88 at 44.1 kHz.
        double rate;
        int chokeFrames;
        int fadeIn;
    };

    for (const auto& c : { Case { 48000.0, 96, 14 }, Case { 44100.0, 88, 13 } })
    {
        SCOPED_TRACE (testing::Message() << c.rate << " Hz");
        const auto sample = makeConstant (48000);

        KickVoices voices {};
        startVoice (voices, makeSettings (0.0, 500.0, 20.0), c.rate, 48000, c.rate, 0, 1.0f);

        // Takes the first voice past its fade-in, so the ramp that follows starts from full level.
        for (int i = 0; i < 100; ++i)
            renderVoices (voices, sample.data(), nullptr, 48000);

        startVoice (voices, makeSettings (0.0, 500.0, 20.0), c.rate, 48000, c.rate, 0, 1.0f);
        ASSERT_TRUE (voices[1].active);
        EXPECT_EQ (voices[0].chokeLength, c.chokeFrames);
        EXPECT_EQ (voices[0].chokeRemaining, c.chokeFrames);
        EXPECT_EQ (voices[1].chokeRemaining, 0);

        // The old voice falls c/c, (c-1)/c, ... 1/c while the new one fades in from 0.
        for (int j = 0; j < c.chokeFrames; ++j)
        {
            const auto frame = renderVoices (voices, sample.data(), nullptr, 48000);
            // The voices are added without scaling, so the sum passes 1 during the overlap: at 48
            // kHz frame 14 gives 82 / 96 + 1 = 1.854.
            const auto older = (double) (c.chokeFrames - j) / c.chokeFrames;
            const auto newer = std::min ((double) j / c.fadeIn, 1.0);
            ASSERT_NEAR (frame.left, older + newer, 1.0e-6) << "frame " << j;
        }

        // Unlike a voice that reaches its length, a choked one is already idle after the call that
        // rendered its last ramp frame, here at 1 / c.
        EXPECT_FALSE (voices[0].active);
        EXPECT_TRUE (voices[1].active);
        EXPECT_EQ (renderVoices (voices, sample.data(), nullptr, 48000).left, 1.0f);
    }
}

TEST (KickVoiceChoke, ChokingVoiceKeepsItsRamp)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = makeConstant (48000);
    const auto settings = makeSettings (0.0, 500.0, 20.0);

    KickVoices voices {};
    startVoice (voices, settings, 48000.0, 48000, hostRate48k, 0, 1.0f);

    for (int i = 0; i < 100; ++i)
        renderVoices (voices, sample.data(), nullptr, 48000);

    startVoice (voices, settings, 48000.0, 48000, hostRate48k, 0, 1.0f);

    for (int i = 0; i < 40; ++i)
        renderVoices (voices, sample.data(), nullptr, 48000);

    startVoice (voices, settings, 48000.0, 48000, hostRate48k, 0, 1.0f);
    // 96 - 40 = 56: the third note leaves the ramp of voice 0 alone, where a restart would jump it
    // back up to full level. Voice 1 wasn't choking yet, so it gets a full ramp.
    EXPECT_EQ (voices[0].chokeRemaining, 56);
    EXPECT_EQ (voices[0].chokeLength, 96);
    EXPECT_EQ (voices[1].chokeRemaining, 96);
    EXPECT_EQ (voices[2].chokeRemaining, 0);

    // Exactly what voice 0 has left. Voice 1 then still has 96 - 56 = 40 frames of its ramp to go.
    for (int i = 0; i < 56; ++i)
        renderVoices (voices, sample.data(), nullptr, 48000);

    EXPECT_FALSE (voices[0].active);
    EXPECT_TRUE (voices[1].active);
}

TEST (KickVoiceChoke, NinthNoteInOneFrameTakesVoiceZero)
{
    KickVoices voices {};

    // Distinct velocities tell the notes apart.
    for (int note = 0; note < 9; ++note)
        startVoice (voices, makeSettings (0.0, 500.0, 20.0, 0.0, true), 48000.0, 48000, hostRate48k, 0, (float) (note + 1) / 16.0f);

    EXPECT_TRUE (voices[0].active);
    EXPECT_EQ (voices[0].gain, 9.0f / 16.0f);
    // The voice taken over had been choking since the second note. The new note must clear that
    // ramp, or it would fade out as soon as it began.
    EXPECT_EQ (voices[0].chokeRemaining, 0);
    EXPECT_EQ (voices[0].chokeLength, 1);

    for (size_t i = 1; i < 8; ++i)
    {
        SCOPED_TRACE (testing::Message() << "voice " << i);
        EXPECT_TRUE (voices[i].active);
        EXPECT_EQ (voices[i].gain, (float) (i + 1) / 16.0f);
        // Each of these was choked by a later note, and the full 96 frames remain because nothing
        // has been rendered.
        EXPECT_EQ (voices[i].chokeRemaining, 96);
    }
}

TEST (KickVoiceChoke, TwoNotesInOneFrame)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = makeConstant (48000);

    KickVoices voices {};
    startVoice (voices, makeSettings (0.0, 500.0, 20.0), 48000.0, 48000, hostRate48k, 0, 1.0f);
    // The second note doesn't reuse the first voice, though neither has sounded yet: it takes
    // voice 1 and chokes voice 0 at age 0.
    startVoice (voices, makeSettings (0.0, 500.0, 20.0), 48000.0, 48000, hostRate48k, 0, 1.0f);
    EXPECT_EQ (voices[0].chokeRemaining, 96);

    // The first voice's fade-in and choke ramp multiply; both start from 0.
    for (int j = 0; j < 96; ++j)
    {
        const auto frame = renderVoices (voices, sample.data(), nullptr, 48000);
        const auto fadeIn = std::min ((double) j / 14.0, 1.0);
        ASSERT_NEAR (frame.left, fadeIn * (96 - j) / 96.0 + fadeIn, 1.0e-6) << "frame " << j;

        // The choke factor is still 96 / 96 on this frame. It is the two fade-ins, both 0, that
        // make the sum exactly 0.
        if (j == 0)
        {
            EXPECT_EQ (frame.left, 0.0f);
        }
    }

    EXPECT_FALSE (voices[0].active);
    EXPECT_TRUE (voices[1].active);
}

TEST (KickVoiceInterpolation, ExactAtIntegerPositions)
{
    const float data[] = { 0.3f, -0.7f, 0.2f, 0.9f, -0.1f };

    // Covers both ends as well, where some neighbours don't exist: position 4 must return the last
    // value without reading beyond the array.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (interpolateCatmullRom (data, 5, (double) i), data[i]) << "position " << i;
}

TEST (KickVoiceInterpolation, ReproducesStraightLines)
{
    // Interior positions only: at the ends the clamped neighbours bend the line.
    float line[16];

    for (int i = 0; i < 16; ++i)
        line[i] = 0.25f - 0.125f * (float) i;

    // The step of 1/16 is exact in binary, so p lands on whole positions and the loop does reach
    // 13.0.
    for (double p = 1.0; p <= 13.0; p += 0.0625)
        EXPECT_NEAR (interpolateCatmullRom (line, 16, p), 0.25 - 0.125 * p, 1.0e-6) << "position " << p;
}

TEST (KickVoiceInterpolation, RepeatsTheEndValuesAsNeighbours)
{
    // Cubic Hermite form of the spline with central-difference tangents, through p1 and p2.
    const auto hermite = [] (double p0, double p1, double p2, double p3, double t)
    {
        const auto m1 = (p2 - p0) / 2.0;
        const auto m2 = (p3 - p1) / 2.0;
        const auto t2 = t * t;
        const auto t3 = t2 * t;
        return (2 * t3 - 3 * t2 + 1) * p1 + (t3 - 2 * t2 + t) * m1 + (-2 * t3 + 3 * t2) * p2 + (t3 - t2) * m2;
    };

    const float data[] = { 0.0f, 1.0f, 4.0f, 9.0f };

    // Near 0 the missing x[-1] is x[0]; near N - 1 the missing values are x[N - 1].
    EXPECT_NEAR (interpolateCatmullRom (data, 4, 0.5), hermite (0, 0, 1, 4, 0.5), 1.0e-6);
    EXPECT_NEAR (interpolateCatmullRom (data, 4, 0.25), hermite (0, 0, 1, 4, 0.25), 1.0e-6);
    EXPECT_NEAR (interpolateCatmullRom (data, 4, 1.5), hermite (0, 1, 4, 9, 0.5), 1.0e-6);
    EXPECT_NEAR (interpolateCatmullRom (data, 4, 2.5), hermite (1, 4, 9, 9, 0.5), 1.0e-6);
    // Positions past the last frame do occur. A voice that starts at frame 0.48 of a 48,000-frame
    // sample lasts 48,000 frames and ends at position 47999.48, beyond the final frame 47999. The
    // value can then overshoot the end: here it is 9.3125, not 9.
    EXPECT_NEAR (interpolateCatmullRom (data, 4, 3.5), hermite (4, 9, 9, 9, 0.5), 1.0e-6);
    EXPECT_EQ (interpolateCatmullRom (data, 4, 3.0), 9.0f);

    // Hand values of the same points on 0, 1, 2, 3.
    const float ramp[] = { 0.0f, 1.0f, 2.0f, 3.0f };
    // With p0 = p1 = 0, p2 = 1 and p3 = 2 the tangents are 0.5 and 1, so the value is 0.5 + 0.0625
    // - 0.125 = 0.4375 instead of the line's 0.5.
    EXPECT_FLOAT_EQ (interpolateCatmullRom (ramp, 4, 0.5), 0.4375f);
    EXPECT_FLOAT_EQ (interpolateCatmullRom (ramp, 4, 2.5), 2.5625f);
    EXPECT_FLOAT_EQ (interpolateCatmullRom (ramp, 4, 3.5), 3.0625f);
}

TEST (KickVoiceReset, RestoresEveryIdleValue)
{
    juce::ScopedNoDenormals noDenormals;
    const auto sample = makeConstant (48000);

    // Every voice playing, most of them choking, all fields away from idle.
    KickVoices voices {};

    // Eight notes fill all the voices, and each start chokes those before it, so only the last
    // isn't choking. The pitch, the differing rates and the velocity of 0.5 keep increment and
    // gain away from their idle 1.
    for (int note = 0; note < 8; ++note)
        startVoice (voices, makeSettings (100.0, 500.0, 20.0, 3.0, true), 44100.0, 48000, hostRate48k, note, 0.5f);

    for (int i = 0; i < 10; ++i)
        renderVoices (voices, sample.data(), nullptr, 48000);

    resetVoices (voices);

    for (size_t i = 0; i < voices.size(); ++i)
    {
        SCOPED_TRACE (testing::Message() << "voice " << i);
        EXPECT_FALSE (voices[i].active);
        EXPECT_EQ (voices[i].position, 0.0);
        EXPECT_EQ (voices[i].increment, 1.0);
        EXPECT_EQ (voices[i].age, 0);
        EXPECT_EQ (voices[i].length, 0);
        // The idle ramp lengths are 1 and not 0, which keeps them usable as divisors.
        EXPECT_EQ (voices[i].fadeOutSamples, 1);
        EXPECT_EQ (voices[i].fadeInSamples, 1);
        EXPECT_EQ (voices[i].chokeRemaining, 0);
        EXPECT_EQ (voices[i].chokeLength, 1);
        EXPECT_EQ (voices[i].gain, 1.0f);
    }

    // The sample is 1 throughout, so a voice still sounding would show up here as a nonzero sum.
    EXPECT_EQ (renderVoices (voices, sample.data(), nullptr, 48000).left, 0.0f);
}

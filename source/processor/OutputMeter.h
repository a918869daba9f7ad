#pragma once

// Peak, RMS, held maximum and clip of the plug-in's output, per frame.
struct OutputMeter
{
    double peakL = 0.0;
    double peakR = 0.0;
    double rmsL = 0.0;
    double rmsR = 0.0;
    double maxPeak = 0.0;
    bool clip = false;
    double meanSqL = 0.0;
    double meanSqR = 0.0;
    double rmsCoeff = 0.0;
    double peakDecay = 0.0;

    void prepare (double sampleRate);
    void reset();
    void process (float left, float right);

    // The same as process on each of numFrames interleaved left/right frames, bit for bit. The
    // RMS levels, which only the last frame's value of leaves the meter, take their square
    // roots once, at the end.
    void processBlock (const float* frames, int numFrames);
};

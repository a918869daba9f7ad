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
};

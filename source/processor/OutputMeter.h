#pragma once

#if defined(__SSE2__) || defined(_M_X64)
    #include <emmintrin.h>
    #define THUDWELL_METER_SSE2 1
#else
    #define THUDWELL_METER_SSE2 0
#endif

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

    // processBlock's running state, for a caller that feeds the meter from a frame loop of its
    // own: add every frame, then finish, which writes the levels back. Left and right go side
    // by side in one register; _mm_max_pd (a, b) is a > b ? a : b, so with its arguments
    // swapped it is largerOf exactly, a NaN included.
    class Feed
    {
    public:
        explicit Feed (OutputMeter& m);

        void add (float left, float right)
        {
            any = true;
#if THUDWELL_METER_SSE2
            const auto a = _mm_and_pd (_mm_cvtps_pd (_mm_set_ps (0.0f, 0.0f, right, left)), magnitude);
            peaks = _mm_max_pd (a, _mm_mul_pd (peaks, decay));
            const auto squares = _mm_mul_pd (a, a);
            meanSquares = _mm_add_pd (_mm_mul_pd (_mm_sub_pd (meanSquares, squares), coeff), squares);
            clipped = _mm_or_pd (clipped, _mm_cmpge_pd (a, one));

            const auto m = largerOf (_mm_cvtsd_f64 (a), held);
            held = largerOf (_mm_cvtsd_f64 (_mm_unpackhi_pd (a, a)), m);
#else
            meter.process (left, right);
#endif
        }

        void finish();

    private:
        static double largerOf (double a, double b) { return a < b ? b : a; }

        OutputMeter& meter;
        bool any = false;
#if THUDWELL_METER_SSE2
        __m128d peaks, meanSquares, decay, coeff, magnitude, one, clipped;
        double held;
#endif
    };
};

#pragma once

// One output frame as the DSP records pass it along: 32-bit samples for left and right.
struct StereoFrame
{
    float left = 0.0f;
    float right = 0.0f;
};

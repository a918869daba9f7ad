#pragma once

// The three stereo parameters as one block sees them.
struct StereoSettings
{
    double stereoMono = 0.0; // percent of the way to mono
    bool bassMonoOn = false;
    double bassMonoHz = 120.0;
};

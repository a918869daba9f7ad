#pragma once

// A value that moves to its target in a fixed number of equal steps.
struct LinearRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    int steps = 1;
    int remaining = 0;

    // Starts a full-length ramp from the value reached, but only when the target changes.
    void setTarget (double newTarget);

    // One sample; lands exactly on the target with the last step. Inline: the stereo stage
    // advances two ramps every frame.
    void advance()
    {
        if (remaining > 0)
        {
            current += step;
            --remaining;

            // Land exactly, whatever rounding the steps collected.
            if (remaining == 0)
                current = target;
        }
    }
};

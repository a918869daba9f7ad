#pragma once

// The five voice parameters as one block sees them.
struct VoiceSettings
{
    double start = 0.0;    // ms of the sample's own time
    double length = 500.0; // ms of output time, fade-out included
    double fade = 20.0;    // ms of output time
    double pitch = 0.0;    // semitones
    bool velocity = false; // the note's velocity sets the voice gain
};

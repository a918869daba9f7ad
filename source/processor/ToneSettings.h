#pragma once

// The eleven tone parameters as one block sees them (parameter defaults here).
struct ToneSettings
{
    bool eqOn = false;
    bool transientOn = false;
    double attack = 0.0;
    double sustain = 0.0;
    double lowHz = 80.0;
    double lowDb = 0.0;
    double midHz = 350.0;
    double midDb = 0.0;
    double midQ = 1.0;
    double highHz = 5000.0;
    double highDb = 0.0;
};

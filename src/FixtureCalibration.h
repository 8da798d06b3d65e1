#pragma once

#include "Fixture.h"

#include <QString>

// Calibrating a fixture runs the host's one calibration script. No state.
class FixtureCalibration
{
public:
    // The absolute path of the calibration script.
    static QString scriptPath();
    // A fixture with a name can be calibrated while the script exists.
    static bool canCalibrate(const Fixture& fixture);
    // Runs the script to its end; throws a UserFacingError that names the cause on failure.
    static void calibrate(const Fixture& fixture);
};

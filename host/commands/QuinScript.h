#pragma once

// "EXECUTE QUINSCRIPT" runs a script file of the host.
//
// Parameter: "FILENAME", the script file (local 8-bit); a relative name is taken below the user
// folder.
//
// A script is a UTF-8 text file with one statement per line:
//
//   # comment                 lines starting with '#' and blank lines are ignored
//   wait MILLISECONDS         pauses the run, 0 to 3600000 milliseconds
//   calibrate DAYS            calibrates the fixture loaded on the machine: calibration date
//                             today, expiration date DAYS days later (0 to 36500), calibration
//                             status 1 (calibrated); fails with "No fixture is loaded on the
//                             machine." when none is loaded
//   fail TEXT                 ends the run with TEXT as its error text
//
// Statement words are lower case; a statement and its argument are separated by blanks.
// The whole file is read and checked before its first statement runs, so that a script with a
// mistake in it changes nothing. Errors:
//   "The script FILE does not exist."  /  "The script FILE could not be read: REASON."
//   "FILE, line N: unknown statement "LINE"."
//   "FILE, line N: malformed statement "LINE", expected "wait MILLISECONDS" from 0 to 3600000."
//   (likewise for "calibrate DAYS" and "fail TEXT")

#include "QuintaskExec.h"

namespace quintel::commands {

void executeQuinscript(exec::Call& call);

} // namespace quintel::commands

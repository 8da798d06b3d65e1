#pragma once

// The host's fixture commands. Each run works on the machine database (CCncDB::create()) through
// its own handle and commits what it writes; a failed run changes nothing. Texts are in the local
// 8-bit encoding unless noted. Every command rejects parameters it does not know, and ends a run
// with bad or missing input with an error text naming the command and the problem.
//
// "LIST FIXTURES"
//   &NUMBER (int)            the number of fixtures
//   &NAMES (text array)      their names in database order, as many as the caller's array holds
// "GET FIXTURE INFO"         NAME; answers exactly the outputs the run sets:
//   &FACTORY_ID, &IDENT_NO (text)
//   &STATUS (int)            1 active, 2 inactive, 0 broken, 4 anything else
//   &CALIBRATION_DATE, &EXPIRY_DATE (text)   "yyyy-MM-ddT00:00:00", empty when there is none
//   &CALIBRATION_STATUS (int) 0 not calibrated, 1 calibrated, 2 expired
//   &IMAGE_PATH (text)       a relative path is taken below the user folder; a fixture without
//                            image fails the run with "Fixture "NAME" has no image."
//   &X, &Y, &Z, &A (roll), &B (pitch), &C (yaw) (real)
// "SET FIXTURE INFO"         NAME; each of these that is given is written:
//   FACTORY_ID, IDENT_NO (text), STATUS (int: 1 active, 2 inactive, 0 broken, 4 undefined),
//   IMAGE_PATH (text in UTF-8)
// "LOAD FIXTURE"             NAME, SHOWWARNING (int, optional): the fixture becomes the one loaded
// "UNLOAD FIXTURE"           SHOWWARNING (int, optional): no fixture is loaded afterwards
// "DEFINE FIXTURE"           interactive: asks for name, factory ID and ident number; Cancel fails
//                            with "$CANCEL$". Without interaction: NAME, FACTORY_ID and IDENT_NO
//                            (optional). The new fixture is active and not calibrated.
// "DELETE FIXTURE"           NAME: the fixture goes, with every group member naming it; a loaded
//                            fixture is unloaded
// "EXECUTE QUINSCRIPT"       see QuinScript.h

namespace quintel::commands {

void registerFixtureCommands();
void unregisterFixtureCommands();

} // namespace quintel::commands

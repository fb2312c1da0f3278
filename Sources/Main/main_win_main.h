#pragma once

// The program: start-up stages, the run and shut-down. Returns the process exit code: 0 after a normal
// run, otherwise the number of the stage that failed.
int KelMain(int argc, char** argv);

#pragma once

#include <string>

// The program: the single-instance guard, the seven stages and the crash report. Returns the process exit
// code: 0 after a run in which no stage failed, otherwise the number of the stage that failed.
int KelMain(int argc, char** argv);

// Called inside a catch-all handler: logs the exception being handled by its kind with the place it was
// caught (and, for a stage above 0, that the stage crashed) and returns the stage.
int ReportCrash(const char* where, int stage);

// With the developer switch on, a non-empty command line enters test mode: up to two numbers, the episode
// and the regular level to start at.
void ApplyCommandLine(const std::string& commandLine);

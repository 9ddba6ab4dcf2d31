#pragma once
// Starting another program of the installation: the program file itself, with no arguments, no
// shell and no wait, in the current working directory.
#include <string>

// Starts `program`; returns 0, or the system's error number when it could not be started.
int startProgramDetached(const std::string& program);

// "Failed to execute <program> : <error number>", the message of a start that failed.
std::string programStartFailure(const std::string& program, int error);

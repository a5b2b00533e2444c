// Colour saving on Windows, the part beyond ProgramFile.h: a running .exe
// cannot be replaced by a rename over it, so a save moves it aside to
// "<name>.old" and puts the new copy in its place; the old copy, still
// running then, is removed by a later run.
#pragma once

// Removes the "<name>.old" a save left beside the running program, if any.
// The host calls it once at start-up.
void RemoveOldProgramCopy();

// For tests: the file at the program's path (SetProgramFilePath) is taken
// as the running program's, as a run takes its own at start-up; a save
// then refuses any other file found at that path.
void TakeProgramFileIdentity();

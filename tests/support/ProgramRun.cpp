// A run of the whole program on the test machine.
#include "tests/support/ProgramRun.h"

#include "driver/Program.h"

TestMachineResult RunStruvu(const TestMachineSetup& setup) {
    ResetProgramState();
    return RunOnTestMachine(setup, StruvuMain);
}

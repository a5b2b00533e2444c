// STRUVU: shows the structure of a dBASE III table.
#include "driver/Program.h"
#include "platform/host/Host.h"

int main(int argc, char** argv) { return RunOnHost(argc, argv, StruvuMain); }

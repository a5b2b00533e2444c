// A small .DBF writer of our own, for the sample tables and the tests'
// fixtures: a header, field descriptors, a terminator and records.
#pragma once

#pragma once

#include <QStringList>

// The program's command line: the window program (with --store or --demo) and the headless
// commands new-store, copy-store, types, generate, check, backup, export-type and
// import-type. Returns the process exit status: 0 on
// success, 2 for a usage error, 1 for any other failure.
int runQuillmere(int argc, char* argv[]);

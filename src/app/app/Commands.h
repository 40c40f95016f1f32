#pragma once

#include <QStringList>

class QApplication;

// The commands of the program. Each takes the program's arguments with its own name moved to the
// front (after the program's name) and returns the exit status.

// new-store <path>: creates an empty store file.
int newStoreCommand(const QStringList& arguments);

// copy-store <from> <to>: copies a whole store into a new one, file or server.
int copyStoreCommand(const QStringList& arguments);

// types: lists the contract types of the store, one per line.
int typesCommand(const QStringList& arguments);

// generate: writes the contracts of chosen records as PDF files or prints them.
int generateCommand(const QStringList& arguments);

// check: lists the faults of contract types, one line per finding; 1 when any is an error.
int checkCommand(const QStringList& arguments);

// backup: makes a consistent copy of the store, into its backups folder or as a named file.
int backupCommand(const QStringList& arguments);

// export-type: writes contract types as contract-type files.
int exportTypeCommand(const QStringList& arguments);

// import-type: makes new contract types from contract-type files.
int importTypeCommand(const QStringList& arguments);

// replace: finds a text in the contract types and replaces every hit; 1 when nothing was found
// or a hit was not replaced.
int replaceCommand(const QStringList& arguments);

// Without a command: the window program, on the saved store, the one given with --store or the
// sample store of --demo. Returns when the last window has closed.
int windowProgram(QApplication& app, const QStringList& arguments);

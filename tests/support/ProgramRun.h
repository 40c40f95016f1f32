#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What one run of the built program left: its exit status (-1 when it did not end normally or
// within two minutes) and what it printed.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The environment of a program run whose settings and data stay in `folder` ("config", "data"),
// on the offscreen platform.
QProcessEnvironment programEnvironment(const QString& folder);

// Starts `program` with `arguments` in `folder` under `environment`, without waiting.
void startProgram(QProcess& process, const QString& program, const QStringList& arguments,
                  const QString& folder, const QProcessEnvironment& environment);

// Runs `program` as startProgram() starts it and waits for its end.
ProgramRun runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                      const QProcessEnvironment& environment);

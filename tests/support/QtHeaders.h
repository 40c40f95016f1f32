// The Qt headers most tests include, compiled once per folder of tests into a precompiled header
// (see quillmere_add_test). Only Qt's own headers belong here: a project header would make every
// test of the folder compile again whenever it changes.
#pragma once

#include <QTest>
#include <QSignalSpy>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <QPainter>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

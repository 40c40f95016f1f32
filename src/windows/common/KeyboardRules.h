#pragma once

#include <QString>

class QComboBox;
class QDialog;
class QPlainTextEdit;

// The keys of every multi-line box that holds contract text: Tab and Shift+Tab move between the
// controls like everywhere else, so that walking a window with the keyboard never changes a
// text; Ctrl+Tab types a tab. On a Mac the Control key types it as well, since Command+Tab
// belongs to the system there.
inline const QString contractTextKeysHint =
    QStringLiteral("Tab moves to the next box; Ctrl+Tab types a tab.");

// Gives `box` the keys above and says so in its tooltip.
void useContractTextKeys(QPlainTextEdit& box);

// Enter presses the button that has the focus. The dialog's default button takes Enter only
// from a one-line text box: Enter on a list or a type box does nothing.
void pressFocusedButtonOnEnter(QDialog& dialog);

// A type box shows the chosen type's whole name in its tooltip, since a long name may be cut.
void showWholeTypeName(QComboBox& box);

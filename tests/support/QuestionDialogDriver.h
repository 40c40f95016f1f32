#pragma once

class QRadioButton;
class QWidget;

// Drives the question dialog the way a user does: its answers are the radio buttons opt1..opt7,
// its OK button is cmd1.

// Answer `k` (from 1) of the question dialog.
QRadioButton* option(QWidget* dialog, int k);

// The option of the question dialog that is chosen, from 1; 0 when none is.
int chosenOption(QWidget* dialog);

// Clicks the dialog's OK.
void clickOk(QWidget* dialog);

// Enter pressed where the dialog's focus is.
void pressEnter(QWidget* dialog);

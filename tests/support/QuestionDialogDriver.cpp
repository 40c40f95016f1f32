#include "QuestionDialogDriver.h"

#include "store/StoreRows.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Qt::StringLiterals;

QRadioButton* option(QWidget* dialog, int k)
{
    return dialog->findChild<QRadioButton*>(u"opt%1"_s.arg(k));
}

int chosenOption(QWidget* dialog)
{
    for (int k = 1; k <= maxAnswers; ++k) {
        if (option(dialog, k)->isChecked())
            return k;
    }
    return 0;
}

void clickOk(QWidget* dialog)
{
    dialog->findChild<QPushButton*>(u"cmd1"_s)->click();
}

void pressEnter(QWidget* dialog)
{
    QWidget* focus = dialog->focusWidget();
    QTest::keyClick(focus ? focus : dialog, Qt::Key_Return);
}

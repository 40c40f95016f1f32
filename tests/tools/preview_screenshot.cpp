// Makes docs/editor-preview.png, the picture of the editors' preview in the README and the help,
// from the program's own window: Modify contract body on the sample centre's enrolment agreement,
// the cursor in the text after question 1, the preview beside it.
//
//   preview_screenshot OUTPUT.png

#include "authoring/ContractBodyEditor.h"
#include "authoring/PreviewPane.h"
#include "common/AppContext.h"
#include "common/QtUiServices.h"
#include "SampleCentre.h"

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: preview_screenshot OUTPUT.png\n");
        return 2;
    }

    QTemporaryDir dir;
    QtUiServices ui;
    AppContext context(ui);
    if (!openSampleCentre(dir.path(), context))
        return 1;

    ContractBodyEditor editor(context);
    PreviewPane& pane = editor.preview();
    // Shown for the picture only: the user's own choice stays as it is.
    pane.setShown(true, false);
    editor.show();
    auto* box = editor.findChild<QPlainTextEdit*>(u"Text2"_s);
    box->setFocus();
    box->moveCursor(QTextCursor::End);
    // The second family of the export file.
    auto* records = pane.findChild<QComboBox*>(u"cmbPreviewRecord"_s);
    if (records->count() > 1)
        records->setCurrentIndex(1);
    pane.refreshNow();
    if (!QTest::qWaitFor([&] { return pane.isSettled() && pane.preview(); }, 20000))
        return 1;
    QTest::qWait(100);
    if (!editor.grab().save(app.arguments().at(1)))
        return 1;
    return 0;
}

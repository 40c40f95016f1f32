// Makes docs/contract-window.png, the picture of the contract window in the README, from the
// program's own window: the sample centre's enrolment agreement for its second family.
//
//   contract_screenshot OUTPUT.png

#include "common/AppContext.h"
#include "common/QtUiServices.h"
#include "generation/ContractWindow.h"
#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "SampleCentre.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[])
{
    // Set before QApplication exists, because its constructor picks the platform plugin; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        std::fprintf(stderr, "usage: contract_screenshot OUTPUT.png\n");
        return 2;
    }

    // Declared before the context and the window, so it is destroyed after them and the folder
    // outlives the store opened in it.
    QTemporaryDir dir;
    QtUiServices ui;
    AppContext context(ui);
    const std::optional<DemoFiles> demo = openSampleCentre(dir.path(), context);
    if (!demo)
        return 1;

    QStringList lines = readExportLines(demo->exportPath).valueOr({});
    ContractWindow window(context);
    GenerationState& state = window.state();
    state.contractType = u"Enrolment Agreement"_s;
    const QList<Answer> answers{1, 2, 1, 3};
    // setAnswer() takes no position, so answerPosition is moved first: the pass with i = 3 gives
    // answer 3.
    for (int i = 0; i < answers.size(); ++i) {
        state.answerPosition = i;
        state.setAnswer(answers.at(i));
    }
    // A failed read left an empty list and ends here too; the size test comes first because
    // lines.at(1) needs two lines.
    if (lines.size() < 2 || !state.writeRecordFile({lines.at(1)}))
        return 1;

    window.resize(760, 640);
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(app.arguments().at(1)))
        return 1;
    return 0;
}

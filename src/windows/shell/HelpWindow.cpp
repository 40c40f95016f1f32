/*
 * Shows the built-in help pages in a text browser with a Close button. The constructor registers
 * the resource, builds the window and loads the start page; showStartPage() can be called again
 * later to return there.
 */
#include "shell/HelpWindow.h"

#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"

#include <QDialogButtonBox>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The help pages live in a resource of the ui library; a static library's resources must be
// registered by name before first use.
static void registerHelpResource()
{
    // Q_INIT_RESOURCE does not work inside a namespace, so this wrapper must stay at global scope.
    Q_INIT_RESOURCE(help);
}

HelpWindow::HelpWindow(QWidget* parent) : QDialog(parent), m_browser(new QTextBrowser(this))
{
    // Must run before showStartPage(), which loads its page from this resource.
    registerHelpResource();
    setObjectName(helpWindowName);
    setWindowTitle(u"Quillmere Help"_s);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);

    m_browser->setObjectName(u"helpBrowser"_s);
    m_browser->setOpenExternalLinks(false);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(u"helpButtons"_s);
    // The standard Close button has the reject role, so the box emits rejected() when it is
    // clicked.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_browser);
    layout->addWidget(buttons);

    showStartPage();
    TwipsLayout(*this).resizeWindow(8640, 7920);
    centreOnScreen(*this);
}

void HelpWindow::showStartPage()
{
    m_browser->setSource(QUrl(u"qrc:/help/help.html"_s));
    m_browser->verticalScrollBar()->setValue(0);
}

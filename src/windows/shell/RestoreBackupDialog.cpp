#include "shell/RestoreBackupDialog.h"

#include "common/TwipsLayout.h"
#include "common/UiServices.h"

#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int pathRole = Qt::UserRole;

QString madeText(const BackupEntry& entry)
{
    const QString made = entry.made.toString(u"yyyy-MM-dd HH:mm"_s);
    switch (entry.kind) {
    case BackupKind::Manual:
        return made + u" (made by hand)"_s;
    case BackupKind::BeforeRestore:
        return made + u" (before a restore)"_s;
    case BackupKind::Automatic:
        break;
    }
    return made;
}

// A count read from the copy; a copy that cannot be read says so.
QString countText(const std::optional<int>& count)
{
    return count ? QString::number(*count) : u"unreadable"_s;
}

} // namespace

RestoreBackupDialog::RestoreBackupDialog(const QList<BackupEntry>& backups, const QString& folder,
                                         UiServices& ui, QWidget* parent)
    : QDialog(parent), m_ui(ui)
{
    setObjectName(u"frmRestore"_s);
    setWindowTitle(u"Restore from Backup"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(this);
    caption->setObjectName(u"lblBackups"_s);
    caption->setWordWrap(true);
    caption->setText(backups.isEmpty()
                         ? u"There are no backup copies in %1 yet. Other File... restores a copy "
                           "kept elsewhere."_s.arg(QDir::toNativeSeparators(folder))
                         : u"The copies in %1. The store is replaced by the copy you choose; the "
                           "store as it is now is kept as a copy first."_s.arg(
                               QDir::toNativeSeparators(folder)));
    layout->addWidget(caption);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"lstBackups"_s);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({u"Made"_s, u"Size"_s, u"Contract types"_s, u"Saved contracts"_s});
    const QLocale locale;
    for (const BackupEntry& entry : backups) {
        auto* item = new QTreeWidgetItem(
            m_list, {madeText(entry), locale.formattedDataSize(entry.size),
                     countText(entry.contractTypes), countText(entry.savedContracts)});
        item->setData(0, pathRole, entry.path);
        item->setToolTip(0, QDir::toNativeSeparators(entry.path));
    }
    m_list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    auto* other = new QPushButton(u"&Other File..."_s, this);
    other->setObjectName(u"cmdOther"_s);
    other->setAutoDefault(false);
    m_restoreButton = new QPushButton(u"&Restore"_s, this);
    m_restoreButton->setObjectName(u"cmdRestore"_s);
    m_restoreButton->setDefault(true);
    m_restoreButton->setEnabled(false);
    auto* cancel = new QPushButton(u"Cancel"_s, this);
    cancel->setObjectName(u"cmdCancel"_s);
    cancel->setAutoDefault(false);
    buttons->addWidget(other);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreButton);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(m_list, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { m_restoreButton->setEnabled(current != nullptr); });
    connect(m_list, &QTreeWidget::itemActivated, this, [this] { m_restoreButton->click(); });
    connect(m_restoreButton, &QPushButton::clicked, this, [this] {
        if (const QTreeWidgetItem* item = m_list->currentItem()) {
            m_chosenFile = item->data(0, pathRole).toString();
            accept();
        }
    });
    connect(other, &QPushButton::clicked, this, &RestoreBackupDialog::chooseOtherFile);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(TwipsLayout(*this).size(7200, 3600));
}

std::optional<QString> RestoreBackupDialog::choose(const QList<BackupEntry>& backups,
                                                   const QString& folder, UiServices& ui,
                                                   QWidget* parent)
{
    RestoreBackupDialog dialog(backups, folder, ui, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.chosenFile();
}

void RestoreBackupDialog::chooseOtherFile()
{
    if (const std::optional<QString> file = m_ui.openFile(u"Store Backup|*.dkt|All Files|*|"_s)) {
        m_chosenFile = *file;
        accept();
    }
}

/*
 * Finds a text in the stored contract types, lists the hits under their types and replaces the
 * ticked ones. search() clears the list and refills it through addTypeHits() as each type is done,
 * letting the window handle events in between; m_searching keeps a second search from starting
 * meanwhile. m_hits and m_hitItems run in parallel, so one index names a hit and its row for
 * ticking, previewing and opening. Opening a hit and replacing both end in a new search, because
 * the positions held in the old hits may no longer fit the texts.
 */
#include "authoring/FindReplaceDialog.h"

#include "authoring/ContractBodyEditor.h"
#include "authoring/EditedText.h"
#include "authoring/QuestionEditorWindow.h"
#include "common/AppContext.h"
#include "common/FailureMessage.h"
#include "common/UiServices.h"
#include "store/StoreFile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The first entry of the type box. search() recognises it by its index 0 and not by this text.
const QString allTypes = u"(All contract types)"_s;
const QString dialogTitle = u"Find and Replace"_s;
// How long a search goes on between two looks at the user's events, in milliseconds.
constexpr qint64 listingInterval = 50;

// A box of a line or two that takes line breaks; Tab moves on to the next control.
QPlainTextEdit* textBox(const QString& name, QWidget* parent)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    // Tab would otherwise be typed into the text and could not be used to leave the box.
    box->setTabChangesFocus(true);
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Two lines of text and a little for the frame: a line spacing of 16 gives a height of 44.
    box->setFixedHeight(box->fontMetrics().lineSpacing() * 2 + 12);
    return box;
}

// Puts guillemets around the span, since a list cell has no other emphasis. "the old name" with
// position 4 and length 3 becomes "the «old» name". An empty span gives "«»", which shows where
// text would vanish.
QString marked(const QString& line, const TextSpan& span)
{
    return line.left(span.position) + u"\u00ab"_s + line.mid(span.position, span.length) +
           u"\u00bb"_s + line.mid(span.position + span.length);
}

QString hitCount(qsizetype hits)
{
    return hits == 1 ? u"1 hit"_s : u"%1 hits"_s.arg(hits);
}

// Characters of a stored text as an editor's box counts them: a CR LF is one line feed there.
TextSpan editedSpan(const TextHit& hit)
{
    // Converts the part before the hit and takes its length as the new start. In "a", CR, LF, "bc"
    // a hit on "b" lies at 3 in the stored text; the part before it shrinks to two characters, so
    // the editor's position is 2.
    const qsizetype start = textForEditing(hit.text.first(hit.span.position)).size();
    // The hit itself is converted as well, since it may span line breaks and then be shorter in
    // the editor.
    const qsizetype length =
        textForEditing(hit.text.sliced(hit.span.position, hit.span.length)).size();
    return {start, length};
}

} // namespace

// Builds the controls, then connects them, and only then sets the starting state. m_openHit begins
// as a call to openInEditor(), and openHit() goes through it.
FindReplaceDialog::FindReplaceDialog(AppContext& context, FindStart start, QWidget* parent)
    : QDialog(parent), m_context(context),
      m_openHit([this](const TextHit& hit) { openInEditor(hit); })
{
    setObjectName(u"frmFindReplace"_s);
    setWindowTitle(dialogTitle);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* findLabel = new QLabel(u"Fi&nd:"_s, this);
    m_find = textBox(u"txtFind"_s, this);
    findLabel->setBuddy(m_find);
    m_replaceLabel = new QLabel(u"Replace &with:"_s, this);
    m_replacement = textBox(u"txtReplace"_s, this);
    m_replaceLabel->setBuddy(m_replacement);

    auto* typesLabel = new QLabel(u"Contract &types:"_s, this);
    m_types = new QComboBox(this);
    m_types->setObjectName(u"cboTypes"_s);
    m_types->addItem(allTypes);
    // A failure is not told here: the box then offers only the entry for all types. search() lists
    // the types again for that entry and reports a failure there.
    m_types->addItems(listContractTypes(context.store()).valueOr({}));
    typesLabel->setBuddy(m_types);
    m_matchCase = new QCheckBox(u"Match &case"_s, this);
    m_matchCase->setObjectName(u"chkMatchCase"_s);
    m_wholeWords = new QCheckBox(u"W&hole words"_s, this);
    m_wholeWords->setObjectName(u"chkWholeWords"_s);
    m_findButton = new QPushButton(u"&Find"_s, this);
    m_findButton->setObjectName(u"cmdFind"_s);
    m_findButton->setDefault(true);
    m_showReplaceButton = new QPushButton(u"&Replace..."_s, this);
    m_showReplaceButton->setObjectName(u"cmdShowReplace"_s);
    // Keeps Find as the default button wherever the focus is; the other buttons below do the same.
    m_showReplaceButton->setAutoDefault(false);

    m_counts = new QLabel(this);
    m_counts->setObjectName(u"lblCounts"_s);
    m_counts->setWordWrap(true);

    m_list = new QTreeWidget(this);
    m_list->setObjectName(u"lstHits"_s);
    m_list->setUniformRowHeights(true);
    m_list->setHeaderLabels({u"Contract type"_s, u"Place"_s, u"Found"_s, u"Replaced by"_s});
    m_list->header()->setSectionResizeMode(QHeaderView::Interactive);
    m_list->setColumnWidth(0, 170);
    m_list->setColumnWidth(1, 220);
    m_list->setColumnWidth(2, 300);

    m_outcome = new QPlainTextEdit(this);
    m_outcome->setObjectName(u"txtOutcome"_s);
    m_outcome->setReadOnly(true);
    m_outcome->setFixedHeight(m_outcome->fontMetrics().lineSpacing() * 4 + 12);
    m_outcome->setTabChangesFocus(true);
    // Hidden until replace() has something to report, so a plain search has the room for its hits.
    m_outcome->hide();

    m_replaceButton = new QPushButton(u"Re&place Ticked"_s, this);
    m_replaceButton->setObjectName(u"cmdReplace"_s);
    m_replaceButton->setAutoDefault(false);
    auto* close = new QPushButton(u"Close"_s, this);
    close->setObjectName(u"cmdClose"_s);
    close->setAutoDefault(false);

    auto* boxes = new QGridLayout;
    boxes->addWidget(findLabel, 0, 0);
    boxes->addWidget(m_find, 0, 1);
    boxes->addWidget(m_replaceLabel, 1, 0);
    boxes->addWidget(m_replacement, 1, 1);
    auto* choices = new QHBoxLayout;
    choices->addWidget(typesLabel);
    choices->addWidget(m_types, 1);
    choices->addWidget(m_matchCase);
    choices->addWidget(m_wholeWords);
    choices->addWidget(m_findButton);
    choices->addWidget(m_showReplaceButton);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_replaceButton);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addLayout(choices);
    layout->addWidget(m_counts);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_outcome);
    layout->addLayout(buttons);
    resize(900, 480);

    connect(m_findButton, &QPushButton::clicked, this, &FindReplaceDialog::search);
    // Turns a Find dialog into Find and Replace in place. The hits and their ticks are kept.
    connect(m_showReplaceButton, &QPushButton::clicked, this, [this] {
        showReplacing(true);
        m_replacement->setFocus(Qt::ShortcutFocusReason);
    });
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replace);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_list, &QTreeWidget::itemActivated, this, &FindReplaceDialog::openHit);
    // Reports ticks set or removed by the user. Code that fills rows blocks the list's signals, or
    // this would run for each cell written.
    connect(m_list, &QTreeWidget::itemChanged, this, [this] { updateButtons(); });
    connect(m_find, &QPlainTextEdit::textChanged, this, [this] { updateButtons(); });
    // The list shows each line as the replacement in the box would make it.
    connect(m_replacement, &QPlainTextEdit::textChanged, this, [this] {
        const QString replacement = m_replacement->toPlainText();
        // Blocks only the signals of the list widget itself. Its model still tells the view about
        // the new texts, so the rows are redrawn.
        const QSignalBlocker quiet(m_list);
        for (qsizetype i = 0; i < m_hits.size(); ++i) {
            // The preview is computed from the hit again each time, not from the text in the cell,
            // so typing does not build on an earlier preview.
            const HitLine line = hitLine(m_hits.at(i), replacement);
            m_hitItems.at(i)->setText(3, marked(line.after, line.replaced));
            m_hitItems.at(i)->setToolTip(3, m_hitItems.at(i)->text(3));
        }
    });

    // Enter in the boxes finds (Shift+Enter breaks the line), and on a hit opens it.
    for (QObject* watched : {static_cast<QObject*>(m_find), static_cast<QObject*>(m_replacement),
                             static_cast<QObject*>(m_list)})
        watched->installEventFilter(this);

    // Decides which controls are visible at the start. The ones for replacing exist in both modes,
    // so no other method has to test for them.
    showReplacing(start == FindStart::Replace);
    m_find->setFocus(Qt::OtherFocusReason);
    updateButtons();
}

// Returns nothing: whatever was replaced or edited is already in the store when the dialog closes.
void FindReplaceDialog::showModal(AppContext& context, FindStart start, QWidget* parent)
{
    FindReplaceDialog dialog(context, start, parent);
    dialog.exec();
}

// Takes Enter before the watched control sees it. Returning true ends the event there, so a text
// box adds no line break, the list does not activate the row a second time and no default button
// is pressed.
bool FindReplaceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Covers the main Enter key and the one on the number pad. With Shift held, the key passes
        // on to the control.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           !(key->modifiers() & Qt::ShiftModifier);
        if (enter && watched == m_list) {
            // The current item may be null or a type's row; openHit() ignores both.
            openHit(m_list->currentItem());
            return true;
        }
        if (enter && (watched == m_find || watched == m_replacement)) {
            search();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// One entry per hit in the order of m_hits, so that ticks.at(i) belongs to m_hits.at(i). The rows
// of the types are not in m_hitItems and do not count.
QList<bool> FindReplaceDialog::ticked() const
{
    QList<bool> ticks;
    for (const QTreeWidgetItem* item : m_hitItems)
        ticks << (item->checkState(0) == Qt::Checked);
    return ticks;
}

// The values are given by position, so their order has to match the fields of FindOptions. The two
// texts, and likewise the two flags, could be swapped without a compile error.
FindOptions FindReplaceDialog::options() const
{
    return {m_find->toPlainText(), m_replacement->toPlainText(), m_matchCase->isChecked(),
            m_wholeWords->isChecked()};
}

// Column 3 is only hidden in Find mode. Its cells are filled all the same, so the previews are
// there at once when replacing is switched on.
void FindReplaceDialog::showReplacing(bool on)
{
    m_replaceLabel->setVisible(on);
    m_replacement->setVisible(on);
    m_replaceButton->setVisible(on);
    m_showReplaceButton->setVisible(!on);
    m_list->setColumnHidden(3, !on);
    setWindowTitle(on ? dialogTitle : u"Find"_s);
}

void FindReplaceDialog::search()
{
    // The event filter calls this directly, past the disabled Find button, so both conditions are
    // tested here again. A second run during processEvents() would clear the lists that the first
    // is filling.
    if (m_searching || m_find->toPlainText().isEmpty())
        return;
    m_searching = true;
    m_hits.clear();
    // Clearing the list deletes its items, so the pointers to them have to go too, before
    // updateButtons() reads the ticks through them.
    m_hitItems.clear();
    m_list->clear();
    m_counts->setText(u"Searching..."_s);
    // Greys Find while m_searching is set, and Replace as well, so that no replacement starts on a
    // half-filled list.
    updateButtons();

    QStringList types;
    // Index 0 stands for all types, which are read afresh, so types added since the dialog opened
    // are searched too.
    if (m_types->currentIndex() > 0) {
        types << m_types->currentText();
    } else if (const Result<QStringList> listed = listContractTypes(m_context.store()); listed) {
        types = *listed;
    } else {
        // Every way out has to reset this before updateButtons(); otherwise Find would stay greyed
        // and later searches would return at once.
        m_searching = false;
        m_counts->clear();
        showFailure(m_context.ui(), u"The contract types could not be read."_s, listed.failure());
        updateButtons();
        return;
    }

    // The hits of each type are listed as soon as it has been searched; the window keeps
    // answering while a large store is searched.
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    // The callback runs inside this call, once for each type reported, and adds the rows while the
    // search is still going on.
    const Result<QList<TextHit>> found = findInContractTypes(
        m_context.store(), types, options(), [&](const QString& type, const QList<TextHit>& hits) {
            addTypeHits(type, hits);
            // Events are handled at most about every 50 milliseconds, and only between types. Ten
            // types that take 10 milliseconds each lead to about two looks instead of ten.
            if (sinceEvents.elapsed() >= listingInterval) {
                m_context.ui().processEvents();
                sinceEvents.restart();
            }
        });
    m_searching = false;
    // Hits listed before the failure stay in the list and can still be opened or replaced; only
    // the count is cleared.
    if (!found) {
        m_counts->clear();
        showFailure(m_context.ui(), u"The contract types could not be searched."_s,
                    found.failure());
        updateButtons();
        return;
    }
    // The type rows already read like "Lease (3)". With "Sale (1)" beside it the line becomes "4
    // hits in 2 contract types: Lease (3), Sale (1)."
    QStringList perType;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        perType << m_list->topLevelItem(i)->text(0);
    m_counts->setText(m_hits.isEmpty()
                          ? u"Nothing found."_s
                          : u"%1 in %2: %3."_s.arg(
                                hitCount(m_hits.size()),
                                perType.size() == 1 ? u"1 contract type"_s
                                                    : u"%1 contract types"_s.arg(perType.size()),
                                perType.join(u", "_s)));
    if (m_list->topLevelItemCount() > 0)
        m_list->setCurrentItem(m_list->topLevelItem(0));
    updateButtons();
}

// Adds one type's row with its hits below it, all ticked. Types without hits get no row, so the
// number of top rows is the number of types with hits.
void FindReplaceDialog::addTypeHits(const QString& type, const QList<TextHit>& hits)
{
    if (hits.isEmpty())
        return;
    // Read anew for each type, because the user can type in the box while the search handles
    // events. Rows listed earlier are brought up to date by the textChanged handler.
    const QString replacement = m_replacement->toPlainText();
    const QSignalBlocker quiet(m_list);
    auto* typeItem = new QTreeWidgetItem(m_list);
    typeItem->setText(0, u"%1 (%2)"_s.arg(type, hitCount(hits.size())));
    // With auto-tristate, ticking the type ticks all its hits, and the type shows a partial tick
    // when only some of them are ticked.
    typeItem->setFlags(typeItem->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    typeItem->setCheckState(0, Qt::Checked);
    typeItem->setExpanded(true);
    for (const TextHit& hit : hits) {
        const HitLine line = hitLine(hit, replacement);
        auto* item = new QTreeWidgetItem(typeItem);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        item->setText(0, type);
        item->setText(1, hitPlaceText(hit));
        item->setText(2, marked(line.before, line.marked));
        item->setText(3, marked(line.after, line.replaced));
        item->setToolTip(2, item->text(2));
        item->setToolTip(3, item->text(3));
        // The size before the hit is appended is the index it will get: with three hits listed,
        // the fourth row stores 3. Appending first would make each row open the hit after it.
        item->setData(0, Qt::UserRole, int(m_hits.size()));
        m_hits << hit;
        m_hitItems << item;
    }
}

// Only rows with a parent are hits; the rows of the types are passed over.
void FindReplaceDialog::openHit(QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return;
    const int index = item->data(0, Qt::UserRole).toInt();
    // The row's number is checked against m_hits, and m_openHit may be empty, in which case
    // nothing is opened.
    if (index < 0 || index >= m_hits.size() || !m_openHit)
        return;
    m_openHit(m_hits.at(index));
}

// The hit may refer to an entry of m_hits, which the search at the end clears, so it must not be
// used after that call.
void FindReplaceDialog::openInEditor(const TextHit& hit)
{
    // The hit counts characters of the stored text while the editors select in their own, so the
    // span is converted once for both branches.
    const TextSpan span = editedSpan(hit);
    if (hit.column == TypeTextColumn::Body) {
        ContractBodyEditor::showModalAt(m_context, this, hit.type, hit.forder, span.position,
                                        span.length);
    } else {
        // A hit in the question's own text belongs to no answer and passes 0. For the other
        // columns the hit tells which answer it is in.
        const int answer = hit.column == TypeTextColumn::Question ? 0 : hit.answer;
        QuestionEditorWindow::showModalAt(m_context, this, hit.type, hit.forder, answer,
                                          hit.column == TypeTextColumn::AnswerText, span.position,
                                          span.length);
    }
    // What was edited there may have moved or removed hits.
    search();
}

// Works on the hits of the last search together with the text now in the replacement box, which is
// the one the previews show.
void FindReplaceDialog::replace()
{
    QList<TextHit> chosen;
    const QList<bool> ticks = ticked();
    for (qsizetype i = 0; i < m_hits.size(); ++i) {
        if (ticks.at(i))
            chosen << m_hits.at(i);
    }
    if (chosen.isEmpty()) {
        // The button is greyed without ticks, so this answers only a call that comes by another
        // way.
        m_context.ui().message(u"No hit is ticked."_s, MessageButtons::Ok, MessageIcon::None,
                               dialogTitle);
        return;
    }
    const Result<ReplaceSummary> summary =
        replaceHits(m_context.store(), chosen, m_replacement->toPlainText());
    // Returns before the new search, so the list and the user's ticks are still there for another
    // try.
    if (!summary) {
        showFailure(m_context.ui(), u"Nothing was replaced."_s, summary.failure(),
                    MessageButtons::Ok, MessageIcon::Exclamation, dialogTitle);
        return;
    }
    // The report starts with the summary and then adds one line for each refused hit and each new
    // finding.
    QStringList lines{replaceSummaryText(*summary)};
    for (const RefusedHit& refused : summary->refused) {
        lines << u"Not replaced: %1: %2: %3"_s.arg(refused.hit.type, hitPlaceText(refused.hit),
                                                   refused.reason);
    }
    for (const TypeFinding& found : summary->newFindings)
        lines << u"New finding: "_s + findingLine(found.type, found.finding);
    // Said only when something was changed. If all hits were refused, the sentence is left out, as
    // it would speak of changed types that do not exist.
    if (!summary->changedTypes.isEmpty() && summary->newFindings.isEmpty())
        lines << u"Check finds nothing new in the changed contract types."_s;
    // Shown before the new search, which does not touch this box, so the report stays readable
    // next to the fresh list.
    m_outcome->setPlainText(lines.join(u'\n'));
    m_outcome->show();
    search();
}

// Has to be called after each change of m_searching, the search text or the ticks, as nothing else
// sets these two buttons.
void FindReplaceDialog::updateButtons()
{
    m_findButton->setEnabled(!m_searching && !m_find->toPlainText().isEmpty());
    const QList<bool> ticks = ticked();
    // One ticked hit is enough. An empty list has no ticks, so Replace is also greyed before the
    // first search.
    m_replaceButton->setEnabled(!m_searching && ticks.contains(true));
}

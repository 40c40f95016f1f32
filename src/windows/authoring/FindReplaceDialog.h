#pragma once

#include "authoring/FindReplace.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// How Edit > Find and Replace opens: on Find shows only what finds (the replace box and button
// come with "Replace..."), on Replace shows everything.
enum class FindStart { Find, Replace };

// Find and replace across the contract types of the store. Find lists every hit under its
// contract type, as each type has been searched, each with a tick (all ticked), its place, its
// line with the hit between « and », and the line with the replacement. A type's row counts its
// hits and ticks or unticks them all. Double-click or Enter on a hit opens the editor of its text
// (the question editor, or the body editor) on it, the hit selected. Replace writes the ticked
// hits in one transaction, says how many were replaced in how many types, which were not and why,
// and what Check newly finds in the changed types; then the list is searched again.
class FindReplaceDialog : public QDialog {
    Q_OBJECT

public:
    FindReplaceDialog(AppContext& context, FindStart start, QWidget* parent = nullptr);

    // Shows the dialog modally over `parent` on the run's store.
    static void showModal(AppContext& context, FindStart start, QWidget* parent = nullptr);

    // What opens an editor on a hit. By default the question editor or the body editor, modally
    // over this dialog; tests put something else in its place.
    using HitOpener = std::function<void(const TextHit& hit)>;
    void setHitOpener(HitOpener opener) { m_openHit = std::move(opener); }

    // Every hit of the last search, in list order, and whether each is ticked.
    const QList<TextHit>& hits() const { return m_hits; }
    QList<bool> ticked() const;

    void search();
    void replace();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FindOptions options() const;
    void showReplacing(bool on);
    void addTypeHits(const QString& type, const QList<TextHit>& hits);
    void openHit(QTreeWidgetItem* item);
    void openInEditor(const TextHit& hit);
    void updateButtons();

    AppContext& m_context;
    QList<TextHit> m_hits;
    QList<QTreeWidgetItem*> m_hitItems; // the list's row of each hit
    HitOpener m_openHit;
    bool m_searching = false;

    QPlainTextEdit* m_find = nullptr;
    QLabel* m_replaceLabel = nullptr;
    QPlainTextEdit* m_replacement = nullptr;
    QComboBox* m_types = nullptr;
    QCheckBox* m_matchCase = nullptr;
    QCheckBox* m_wholeWords = nullptr;
    QPushButton* m_findButton = nullptr;
    QPushButton* m_showReplaceButton = nullptr;
    QLabel* m_counts = nullptr;
    QTreeWidget* m_list = nullptr;
    QPlainTextEdit* m_outcome = nullptr;
    QPushButton* m_replaceButton = nullptr;
};

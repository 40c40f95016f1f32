#pragma once

#include "StoreFixture.h"

#include <QDate>
#include <QStringList>

class ContractWindow;

// The shared store fixture with an office profile and the contract type "Fees", an export file
// configured and a fixed date, for the contract window's tests.
// "Fees" has an opening text and `questions` question rows; each row's answer 1 names the client
// (<<F2>> <<F1>>) and each body text after a row has `clauseLines` lines of clauses.
class ContractFixture {
public:
    static inline const QString type = QStringLiteral("Fees");
    static inline const QString officeName = QStringLiteral("Little Acorns Child Care");
    static inline const QDate today = QDate(2031, 7, 19);
    // Three client records: surname, first name, street.
    static const QStringList records;

    ContractFixture();

    bool isReady() const { return m_ready; }
    QString folder() const { return m_store.folder(); }
    QString storePath() const { return m_store.storePath(); }
    ScriptedUiServices& ui() { return m_store.ui(); }
    AppContext& context() { return m_store.context(); }

    // Replaces the rows of "Fees" with the opening row and `questions` question rows.
    bool writeContractType(int questions, int clauseLines);

    // Fills the window's state: type "Fees", answer 1 to every question, a record file of `lines`.
    bool prepare(ContractWindow& window, const QStringList& lines, int questions);

    // The footer date as the user's short date format writes it, in both readings of "the user's
    // format" (the program's default locale and the system's).
    static QStringList dateTexts();

private:
    StoreFixture m_store;
    bool m_ready = false;
};

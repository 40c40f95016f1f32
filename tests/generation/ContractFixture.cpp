/*
 * Builds a store holding an office profile and one contract type, then fills that type's table and
 * a window's generation state. The constructor creates the table, so writeContractType() needs
 * isReady() to be true first. Rows and chosen answers are written separately, so both calls should
 * get the same question count.
 */
#include "ContractFixture.h"
#include "RawStoreAccess.h"

#include "generation/ContractWindow.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"

#include <QLocale>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

const QStringList ContractFixture::records{u"Smith,Jane,12 Oak Street"_s, u"Brown,Tom,3 Elm Road"_s,
                                           u"Nguyen,Lan,40 Pine Avenue"_s};

ContractFixture::ContractFixture()
{
    Store& store = m_store.store();
    // The && chain stops at the first failure, so the type is created only once the profile row is
    // written.
    m_ready = m_store.isReady() &&
              writeOfficeProfileRow(store, {officeName, u"1 Market Street"_s, u"Springfield"_s,
                                            u"555 0100"_s, u"export.mrg"_s, u"<<F2>> <<F1>>"_s}) &&
              createContractType(store, type);
    context().setExportConfigured(true);
    context().setClock([] { return today; });
}

bool ContractFixture::writeContractType(int questions, int clauseLines)
{
    QSqlQuery query(RawStoreAccess::database(m_store.store()));
    if (!query.exec(u"DELETE FROM %1"_s.arg(quoteIdentifier(type))))
        return false;
    query.prepare(
        u"INSERT INTO %1 (Forder, Fquests, Fansw1, Ftext1, Fend) VALUES (?, ?, ?, ?, ?)"_s.arg(
            quoteIdentifier(type)));
    const auto insert = [&](int order, const QVariant& question, const QVariant& caption,
                            const QVariant& answer, const QString& end) {
        // Values bind by position, so this order must match the column list; after exec() binding
        // starts again at the first placeholder.
        query.addBindValue(order);
        query.addBindValue(question);
        query.addBindValue(caption);
        query.addBindValue(answer);
        query.addBindValue(end);
        return query.exec();
    };
    // A typed null stores SQL NULL, not empty text, in the opening row's question and answer
    // columns.
    const QVariant null(QMetaType::fromType<QString>());
    if (!insert(0, null, null, null,
                u"This agreement is made between the centre and <<F2>> <<F1>> of <<F3>>."_s))
        return false;
    for (int q = 1; q <= questions; ++q) {
        QStringList clauses;
        // With q = 2 and clauseLines = 3 this gives Clause 2.1 to Clause 2.3.
        for (int line = 1; line <= clauseLines; ++line)
            clauses << u"Clause %1.%2: the parent agrees to the terms set out here."_s.arg(q).arg(
                line);
        if (!insert(q, u"Question %1"_s.arg(q), u"Yes"_s,
                    u"Answer %1 applies to <<F2>> <<F1>>."_s.arg(q), clauses.join(u"\r\n"_s)))
            return false;
    }
    return true;
}

bool ContractFixture::prepare(ContractWindow& window, const QStringList& lines, int questions)
{
    GenerationState& state = window.state();
    state.contractType = type;
    for (int i = 0; i < questions; ++i) {
        // setAnswer() takes no position, so this comes first; three questions use positions 0 to
        // 2.
        state.answerPosition = i;
        state.setAnswer(1);
    }
    return state.writeRecordFile(lines).ok();
}

QStringList ContractFixture::dateTexts()
{
    // Both entries are equal when the two locales format dates alike.
    return {QLocale().toString(today, QLocale::ShortFormat),
            QLocale::system().toString(today, QLocale::ShortFormat)};
}

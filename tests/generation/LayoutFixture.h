#pragma once

#include "RawStoreAccess.h"
#include "StoreFixture.h"

#include "generation/ContractLayout.h"
#include "generation/GenerationState.h"
#include "store/ContractTypeTables.h"
#include "store/OfficeProfileTable.h"
#include "store/UserInfo.h"

#include <QDate>
#include <QMap>
#include <QSqlQuery>

// One question row of a contract type: the contract text of some of its answers and the body text
// after it. An empty text is stored as Null.
struct QuestionRow {
    QMap<int, QString> answers; // answer number 1..7 -> contract text
    QString end;
};

// The shared store fixture with an office profile and a fixed date, and the generation state of
// one contract window.
class LayoutFixture {
public:
    LayoutFixture()
    {
        context.setClock([] { return QDate(2024, 3, 5); });
        m_ok = storeFixture.isReady() &&
               writeOfficeProfileRow(context.store(),
                                     {QStringLiteral("Little Acorns"), QStringLiteral("1 Oak Lane"),
                                      QStringLiteral("Elmford"), QStringLiteral("555 0100"),
                                      std::nullopt, QStringLiteral(" ")});
        context.setExportConfigured(true);
    }

    bool ok() const { return m_ok; }

    // Creates the contract type `name` with its opening text and question rows, and makes it the
    // state's contract type.
    bool makeType(const QString& name, const QString& opening, const QList<QuestionRow>& rows)
    {
        Store& store = context.store();
        if (!createContractType(store, name))
            return false;
        const QString table = quoteIdentifier(name);
        QSqlQuery update(RawStoreAccess::database(store));
        update.prepare(QStringLiteral("UPDATE %1 SET Fend = ? WHERE Forder = 0").arg(table));
        update.addBindValue(nullable(opening));
        if (!update.exec())
            return false;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QSqlQuery insert(RawStoreAccess::database(store));
            insert.prepare(
                QStringLiteral("INSERT INTO %1 (Forder, Fquests, Ftext1, Ftext2, Ftext3, "
                               "Ftext4, Ftext5, Ftext6, Ftext7, Fend) VALUES "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                    .arg(table));
            insert.addBindValue(int(r + 1));
            insert.addBindValue(QStringLiteral("Question %1").arg(r + 1));
            for (int answer = 1; answer <= maxAnswers; ++answer)
                insert.addBindValue(nullable(rows.at(r).answers.value(answer)));
            insert.addBindValue(nullable(rows.at(r).end));
            if (!insert.exec())
                return false;
        }
        state.contractType = name;
        return true;
    }

    void setChosenAnswers(const QList<int>& answers)
    {
        for (qsizetype i = 0; i < answers.size(); ++i) {
            state.answerPosition = int(i);
            state.setAnswer(qint16(answers.at(i)));
        }
    }

    bool setRecords(const QStringList& lines) { return state.writeRecordFile(lines).ok(); }

    // The generation run over the state with the fixture's store, date and export file setting;
    // `cursor` keeps where it stopped.
    Result<RunReport> build(OutputSurface& surface)
    {
        m_source = contractSourceFor(state, context.store());
        ContractLayout run = layout();
        Result<RunReport> report = run.buildContract(surface);
        cursor = run.cursor();
        return report;
    }

    // A layout that draws the state's pages as the contract window draws them: from what the last
    // build() read. Before any build, from the store as it is (without rows when the type cannot
    // be read), so that the header and pieces can be drawn on their own.
    ContractLayout layout()
    {
        Result<ContractSource> source =
            m_source ? *m_source
                     : Result<ContractSource>(ContractSource{
                           contractTypeRows(context.store(), state.contractType)
                               .valueOr(QList<ContractTypeRow>()),
                           readOfficeProfile(context.store()).valueOr(OfficeProfileRow())});
        return ContractLayout(state, std::move(source), context.today(),
                              context.exportConfigured());
    }

    QString today() const { return QLocale().toString(QDate(2024, 3, 5), QLocale::ShortFormat); }

    StoreFixture storeFixture;
    // The parts of storeFixture the layout tests use.
    ScriptedUiServices& ui = storeFixture.ui();
    AppContext& context = storeFixture.context();
    GenerationState state;
    LayoutCursor cursor;

private:
    static QVariant nullable(const QString& text)
    {
        return text.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
    }

    bool m_ok = false;
    std::optional<Result<ContractSource>> m_source;
};

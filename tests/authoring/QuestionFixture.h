#pragma once

#include "ContractTypeFixture.h"
#include "StoreFixture.h"
#include "store/ContractTypeTables.h"
#include "store/Store.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>

// The shared test store, with the contract types the question editor's tests start from and the
// rows of a type written out as text, so that a test compares a whole table at once.
class QuestionFixture : public StoreFixture {
public:
    // Contract type `type`: the opening text "Opening." and one row per question, each with the
    // answers "<q> A", "<q> B", "<q> C", their texts "<q> A chosen." ... and the body text
    // "After <q>.".
    bool addType(const QString& type, const QStringList& questions)
    {
        return createContractTypeWithQuestions(store(), type, QStringLiteral("Opening."), questions)
            .ok();
    }

    bool exec(const QString& statement) { return store().exec(statement).ok(); }

    // Each row of the type as "<Forder> <question> / <body text>", Null written as "-".
    QStringList rows(const QString& type)
    {
        const Result<QList<ContractTypeRow>> rows = contractTypeRows(store(), type);
        if (!rows)
            return {QStringLiteral("unreadable: ") + rows.failure().message};
        QStringList shape;
        for (const ContractTypeRow& row : *rows) {
            shape << QStringLiteral("%1 %2 / %3")
                         .arg(row.forder)
                         .arg(row.fquests.value_or(QStringLiteral("-")),
                              row.fend.value_or(QStringLiteral("-")));
        }
        return shape;
    }

    // Every column of every row, for comparing a table before and after. A table that cannot be
    // read gives one row saying why, which compares equal to no table's rows.
    QList<ContractTypeRow> fullRows(const QString& type)
    {
        const Result<QList<ContractTypeRow>> rows = contractTypeRows(store(), type);
        if (rows)
            return *rows;
        ContractTypeRow unreadable;
        unreadable.forder = unreadableForder;
        unreadable.fquests = QStringLiteral("unreadable: ") + rows.failure().message;
        return {unreadable};
    }
};

#pragma once

#include "ContractTypeFixture.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A temporary store for the question editor's tests, and the rows of a contract type written
// out as text so that a test compares a whole table at once.
class QuestionFixture {
public:
    bool create()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        const QString path = m_dir->filePath(QStringLiteral("office.dkt"));
        return m_dir->isValid() && !tryCreateDatabase(path) && m_store.open(path) &&
               m_store.addBlankUserInfo();
    }

    Store& store() { return m_store; }
    QString folder() const { return m_dir->path(); }

    // Contract type `type`: the opening text "Opening." and one row per question, each with the
    // answers "<q> A", "<q> B", "<q> C", their texts "<q> A chosen." ... and the body text
    // "After <q>.".
    bool addType(const QString& type, const QStringList& questions)
    {
        return createContractTypeWithQuestions(m_store, type, QStringLiteral("Opening."),
                                               questions);
    }

    bool exec(const QString& statement)
    {
        QSqlQuery query(m_store.database());
        return query.exec(statement);
    }

    // Each row of the type as "<Forder> <question> / <body text>", Null written as "-".
    QStringList rows(const QString& type)
    {
        QStringList shape;
        const auto rows = m_store.contractTypeRows(type);
        if (!rows)
            return {QStringLiteral("unreadable")};
        for (const ContractTypeRow& row : *rows) {
            shape << QStringLiteral("%1 %2 / %3")
                         .arg(row.forder)
                         .arg(row.fquests.value_or(QStringLiteral("-")),
                              row.fend.value_or(QStringLiteral("-")));
        }
        return shape;
    }

    // Every column of every row, for comparing a table before and after.
    QList<ContractTypeRow> fullRows(const QString& type)
    {
        return m_store.contractTypeRows(type).value_or(QList<ContractTypeRow>());
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    Store m_store;
};

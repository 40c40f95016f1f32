#include "ContractTypeFixture.h"

#include "store/Store.h"

#include <QSqlQuery>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

QVariant value(const NullableText& text)
{
    return text && !text->isEmpty() ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

} // namespace

bool writeContractRow(Store& store, const QString& type, int forder, const NullableText& question,
                      const QStringList& answers, const NullableText& end)
{
    QStringList columns{u"Forder"_s, u"Fquests"_s, u"Fend"_s};
    QVariantList values{forder, value(question), value(end)};
    for (int k = 1; k <= maxAnswers; ++k) {
        const QString caption = k <= answers.size() ? answers.at(k - 1) : QString();
        columns << u"Fansw%1"_s.arg(k) << u"Ftext%1"_s.arg(k);
        values << value(caption)
               << value(caption.isEmpty() ? NullableText() : NullableText(caption + u" chosen."_s));
    }
    QSqlQuery query(store.database());
    query.prepare(u"INSERT OR REPLACE INTO %1 (%2) VALUES (%3)"_s.arg(
        quoteIdentifier(type), columns.join(u", "_s),
        QStringList(columns.size(), u"?"_s).join(u", "_s)));
    for (const QVariant& v : values)
        query.addBindValue(v);
    return store.exec(query);
}

bool createContractTypeWithQuestions(Store& store, const QString& type, const QString& opening,
                                     const QStringList& questions)
{
    if (!store.createContractType(type) ||
        !writeContractRow(store, type, 0, std::nullopt, {}, opening))
        return false;
    int forder = 0;
    for (const QString& question : questions) {
        ++forder;
        if (!writeContractRow(store, type, forder, question,
                              {question + u" A"_s, question + u" B"_s, question + u" C"_s},
                              u"After "_s + question + u"."_s))
            return false;
    }
    return true;
}

bool setExportFile(Store& store, const NullableText& path, const NullableText& identifier)
{
    UserInfoRow row = store.userInfo().value_or(UserInfoRow{});
    row.fpath = path;
    row.identifier = identifier;
    return store.writeUserInfo(row);
}

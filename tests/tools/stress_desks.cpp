// Several desks on one store at once, for a while, and then a check that nothing was lost or
// damaged. Four processes (--processes) act as two desks each, every desk with a connection of its
// own: they add, change and delete questions, edit body pages, save and delete saved contracts and
// add and delete contract types, at random, through the functions the windows call. An edit reads
// first and writes at a later step of its desk, as a person at a window does, so that the other
// desks change the store in between. Every process logs what it was told (written, refused for a
// change elsewhere, refused otherwise); afterwards the check reads the store and confirms that
//
//   - every process ended by itself, successfully, within its time;
//   - every type's rows are numbered 0..N;
//   - every acknowledged write is in the store unless a write acknowledged later may have replaced
//     it, and nothing a refused write carried is;
//   - no two types differ only in letter case;
//   - every refusal that reached the user as a message named another workstation (or window).
//
//     stress_desks [--seconds N] [--processes N]       the whole test; the engine as the store
//                                                       tests choose it (QUILLMERE_TEST_ENGINE)
//     stress_desks --work LOCATION PROCESS SECONDS LOG  one process of two desks
//
// Every text a write puts into the store is unique (it names the process, desk and a serial), so
// the check can tell which write each text came from.

#include "TestStores.h"
#include "authoring/BodyPages.h"
#include "authoring/ContractTypes.h"
#include "authoring/QuestionStore.h"
#include "saved/SavedContracts.h"
#include "store/ContractTypeTables.h"
#include "store/SavedContractTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The names the desks add and delete types under, each in several letter cases: two desks adding
// "Holiday Care" and "HOLIDAY CARE" at once must not both succeed.
const QStringList typeNames{u"Fees"_s, u"Holiday Care"_s, u"Meals"_s, u"Outings"_s};
// The saved contracts' names, few, so that the desks save over each other's.
const QStringList contractNames{u"Smith"_s, u"Jones"_s, u"Brown"_s, u"Taylor"_s, u"Wilson"_s};

qint64 now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString oneLine(QString text)
{
    text.replace(u'\t', u' ');
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
}

// ---- The log ---------------------------------------------------------------------------------
//
// One line per finished operation, fields split by tabs:
//   start  end  desk  operation  outcome  message  fields...
// start and end are milliseconds since the epoch (one clock for all processes): the operation's
// write began no earlier than start and was acknowledged no later than end. outcome is one of
//   ok        written
//   conflict  nothing written: what the desk read was changed elsewhere since
//   refused   nothing written: the store was busy, or a name or table was taken or dropped
//   name      nothing written: Add New Contract found the name in use (a check, not a refusal)
//   gone      nothing written: Delete Contract found the type deleted already (its list was
//             read before another desk deleted it)
//   failed    nothing written, for any other reason: a fault
// The fields per operation:
//   qinsert  type text                  a question added
//   qupdate  type old new               a question rewritten
//   qdelete  type text                  a question deleted
//   body     type written read saved    a page saved: the tokens written, the page as read and
//                                       the page as saved, each joined by "|"
//   save     name type id               a saved contract written
//   unsave   name                       a saved contract deleted
//   addtype  name
//   deltype  name
// Reads that fail are logged too, as "read ..." operations: a read of a type deleted meanwhile,
// or one that stayed busy, is refused; any other failure is a fault.
struct Entry {
    qint64 start = 0;
    qint64 end = 0;
    QString desk;
    QString operation;
    QString outcome;
    QString message;
    QStringList fields;
};

class Log {
public:
    explicit Log(const QString& path) : m_file(path)
    {
        m_open = m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    }
    bool isOpen() const { return m_open; }
    void write(const Entry& entry)
    {
        QStringList line{QString::number(entry.start),
                         QString::number(entry.end),
                         entry.desk,
                         entry.operation,
                         entry.outcome,
                         oneLine(entry.message)};
        for (const QString& field : entry.fields)
            line << oneLine(field);
        m_file.write((line.join(u'\t') + u'\n').toUtf8());
        m_file.flush();
    }

private:
    QFile m_file;
    bool m_open = false;
};

QList<Entry> readLog(const QString& path)
{
    QList<Entry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    while (!file.atEnd()) {
        const QStringList parts = QString::fromUtf8(file.readLine()).chopped(1).split(u'\t');
        if (parts.size() < 6)
            continue;
        entries.append({parts.at(0).toLongLong(), parts.at(1).toLongLong(), parts.at(2),
                        parts.at(3), parts.at(4), parts.at(5), parts.mid(6)});
    }
    return entries;
}

// The outcome that a failure of the store comes to.
QString outcomeOf(const Failure& failure)
{
    if (failure.isChangedElsewhere())
        return u"conflict"_s;
    if (failure.isStoreBusy() || failure.isDuplicateKey() || failure.isMissingTable())
        return u"refused"_s;
    return u"failed"_s;
}

// ---- One desk ----------------------------------------------------------------------------------

// A desk: its own connection, and the edit it has read and will write at its next turn.
class Desk {
public:
    Desk(QString name, Log& log, QRandomGenerator& random)
        : m_name(std::move(name)), m_log(log), m_random(random)
    {
    }

    Result<void> open(const QString& location) { return m_store.open(location); }

    // One step: writes the edit read before, or reads a new one (some operations read and write
    // in one step, as their windows do).
    void step()
    {
        if (m_pending) {
            auto write = std::move(m_pending);
            m_pending = nullptr;
            write();
            return;
        }
        const quint32 pick = m_random.bounded(100);
        if (pick < 22)
            readInsert();
        else if (pick < 37)
            readUpdate();
        else if (pick < 47)
            readDelete();
        else if (pick < 70)
            readBody();
        else if (pick < 82)
            saveContract();
        else if (pick < 88)
            deleteContract();
        else if (pick < 96)
            addType();
        else
            deleteType();
    }

private:
    QString unique(const QString& what) { return u"%1 %2 %3"_s.arg(what, m_name).arg(++m_serial); }

    template <typename T> const T& pickFrom(const QList<T>& list)
    {
        return list.at(qsizetype(m_random.bounded(quint32(list.size()))));
    }

    void log(qint64 start, const QString& operation, const QString& outcome, const QString& message,
             const QStringList& fields)
    {
        m_log.write({start, now(), m_name, operation, outcome, message, fields});
    }
    // How a change of a question that the desk had read came out: written, or refused because
    // another desk had changed it since, or failed.
    void logChange(qint64 start, const QString& operation, const Result<ChangeOutcome>& changed,
                   const QStringList& fields)
    {
        if (!changed)
            logFailure(start, operation, changed.failure(), fields);
        else
            log(start, operation, *changed == ChangeOutcome::Done ? u"ok"_s : u"conflict"_s, {},
                fields);
    }

    void logFailure(qint64 start, const QString& operation, const Failure& failure,
                    const QStringList& fields)
    {
        log(start, operation, outcomeOf(failure), failure.message, fields);
    }

    // A type the store holds, as it spells it; none when it holds none or cannot be read.
    std::optional<QString> someType()
    {
        const Result<QStringList> types = listContractTypes(m_store);
        if (!types) {
            logFailure(now(), u"read types"_s, types.failure(), {});
            return std::nullopt;
        }
        if (types->isEmpty())
            return std::nullopt;
        return pickFrom(*types);
    }

    // The questions of `type`; none when they cannot be read (then logged).
    std::optional<QList<QuestionEntry>> questionsOf(const QString& type)
    {
        const Result<QuestionList> listed = listQuestions(m_store, type);
        if (!listed) {
            logFailure(now(), u"read questions"_s, listed.failure(), {type});
            return std::nullopt;
        }
        return listed->questions;
    }

    void readInsert()
    {
        const std::optional<QString> type = someType();
        if (!type)
            return;
        const std::optional<QList<QuestionEntry>> questions = questionsOf(*type);
        if (!questions)
            return;
        // Added at the beginning, or after a question as the editor does with one selected.
        const int forder = 1 + int(m_random.bounded(quint32(questions->size() + 1)));
        std::optional<QuestionEntry> after;
        if (forder > 1)
            after = questions->at(forder - 2);
        QuestionRecord record;
        record.question = unique(u"Q"_s);
        record.captions[0] = u"Yes"_s;
        m_pending = [this, type = *type, forder, record, after] {
            const qint64 start = now();
            const Result<InsertOutcome> inserted =
                insertQuestion(m_store, type, forder, record, after);
            const QStringList fields{type, record.question};
            if (!inserted)
                logFailure(start, u"qinsert"_s, inserted.failure(), fields);
            else if (*inserted == InsertOutcome::Inserted)
                log(start, u"qinsert"_s, u"ok"_s, {}, fields);
            else if (*inserted == InsertOutcome::ChangedElsewhere)
                log(start, u"qinsert"_s, u"conflict"_s, {}, fields);
            else
                log(start, u"qinsert"_s, u"failed"_s,
                    u"the unique text was refused as a duplicate"_s, fields);
        };
    }

    void readUpdate()
    {
        const std::optional<QString> type = someType();
        if (!type)
            return;
        const std::optional<QList<QuestionEntry>> questions = questionsOf(*type);
        if (!questions || questions->isEmpty())
            return;
        const QuestionEntry entry = pickFrom(*questions);
        const Result<std::optional<QuestionRecord>> loaded = loadQuestion(m_store, *type, entry);
        if (!loaded) {
            logFailure(now(), u"read question"_s, loaded.failure(), {*type, entry.text});
            return;
        }
        if (!*loaded)
            return; // changed since it was listed: the editor lists anew
        QuestionRecord record = **loaded;
        record.question = unique(u"Q"_s);
        m_pending = [this, type = *type, entry, record, read = **loaded] {
            const qint64 start = now();
            const Result<ChangeOutcome> updated =
                updateQuestion(m_store, type, entry, record, read);
            logChange(start, u"qupdate"_s, updated, {type, entry.text, record.question});
        };
    }

    void readDelete()
    {
        const std::optional<QString> type = someType();
        if (!type)
            return;
        const std::optional<QList<QuestionEntry>> questions = questionsOf(*type);
        if (!questions || questions->isEmpty())
            return;
        const QuestionEntry entry = pickFrom(*questions);
        m_pending = [this, type = *type, entry] {
            const qint64 start = now();
            const Result<ChangeOutcome> deleted = deleteQuestion(m_store, type, entry);
            logChange(start, u"qdelete"_s, deleted, {type, entry.text});
        };
    }

    void readBody()
    {
        const std::optional<QString> type = someType();
        if (!type)
            return;
        auto pages = std::make_shared<BodyPages>(m_store);
        if (const Result<void> chosen = pages->chooseType(*type, PendingEdits::Drop); !chosen) {
            logFailure(now(), u"read page"_s, chosen.failure(), {*type});
            return;
        }
        for (quint32 moves = m_random.bounded(3); moves > 0 && pages->hasNextPage(); --moves) {
            if (const Result<PageMove> moved = pages->nextPage(PendingEdits::Drop); !moved) {
                logFailure(now(), u"read page"_s, moved.failure(), {*type});
                return;
            }
        }
        if (pages->rowCount() == 0)
            return;
        QStringList read;
        for (qsizetype box = 0; box < pages->rowCount(); ++box)
            read << pages->text(box);
        // One or two boxes get a text of their own.
        QStringList written;
        for (quint32 edits = 1 + m_random.bounded(2); edits > 0; --edits) {
            const QString token = unique(u"B"_s);
            pages->setText(qsizetype(m_random.bounded(quint32(pages->rowCount()))), token);
            written << token;
        }
        m_pending = [this, type = *type, pages, read, written] {
            const qint64 start = now();
            const Result<void> saved = pages->save();
            // Only the tokens still on show were written; one box may have been edited twice.
            QStringList kept;
            QStringList shown;
            for (qsizetype box = 0; box < pages->rowCount(); ++box) {
                shown << pages->text(box);
                if (written.contains(pages->text(box)))
                    kept << pages->text(box);
            }
            const QStringList fields{type, kept.join(u'|'), read.join(u'|'), shown.join(u'|')};
            if (!saved)
                logFailure(start, u"body"_s, saved.failure(), fields);
            else
                log(start, u"body"_s, u"ok"_s, {}, fields);
        };
    }

    // As the save dialogue does: a name found taken is replaced (the user said Yes), one found
    // free is written as new, and a name taken meanwhile is refused.
    void saveContract()
    {
        const QString name = pickFrom(contractNames);
        const QString type = pickFrom(typeNames);
        const Result<bool> exists = savedContractExists(m_store, name);
        if (!exists) {
            logFailure(now(), u"read name"_s, exists.failure(), {name});
            return;
        }
        // The answers spell the write's serial, so that the check tells the writes apart.
        const int serial = ++m_serial;
        QList<Answer> answers;
        for (int rest = serial; rest > 0; rest /= 7)
            answers << Answer(1 + rest % 7);
        const QString id = m_name + u'/' + QString::number(serial);
        const SavedContractWrite how =
            *exists ? SavedContractWrite::Replace : SavedContractWrite::New;
        m_pending = [this, name, type, answers, id, how] {
            const qint64 start = now();
            const Result<SaveWrite> saved = saveUnderName(m_store, {name, type, answers}, how);
            const QStringList fields{name, type, id, answersText(answers)};
            if (!saved)
                logFailure(start, u"save"_s, saved.failure(), fields);
            else if (*saved == SaveWrite::Saved)
                log(start, u"save"_s, u"ok"_s, {}, fields);
            else
                log(start, u"save"_s, u"refused"_s, nameJustTakenMessage(name), fields);
        };
    }

    void deleteContract()
    {
        const Result<QStringList> names = savedContractNames(m_store);
        if (!names) {
            logFailure(now(), u"read names"_s, names.failure(), {});
            return;
        }
        if (names->isEmpty())
            return;
        const QString name = pickFrom(*names);
        m_pending = [this, name] {
            const qint64 start = now();
            const Result<void> deleted = deleteSavedContract(m_store, name);
            if (!deleted)
                logFailure(start, u"unsave"_s, deleted.failure(), {name});
            else
                log(start, u"unsave"_s, u"ok"_s, {}, {name});
        };
    }

    void addType()
    {
        QString name = pickFrom(typeNames);
        switch (m_random.bounded(3)) {
        case 1:
            name = name.toUpper();
            break;
        case 2:
            name = name.toLower();
            break;
        default:
            break;
        }
        const qint64 start = now();
        const Result<std::optional<QString>> added = addContractType(m_store, name);
        if (!added)
            logFailure(start, u"addtype"_s, added.failure(), {name});
        else if (*added)
            log(start, u"addtype"_s, u"name"_s, **added, {name});
        else
            log(start, u"addtype"_s, u"ok"_s, {}, {name});
    }

    // As the Delete Contract dialogue: the types are listed, one is chosen and deleted.
    void deleteType()
    {
        const std::optional<QString> type = someType();
        if (!type)
            return;
        m_pending = [this, type = *type] {
            const qint64 start = now();
            const Result<void> deleted = deleteContractType(m_store, type);
            // Deleted meanwhile at another desk: the dialogue's list was out of date.
            if (!deleted && deleted.failure().isMissingTable())
                log(start, u"deltype"_s, u"gone"_s, deleted.failure().message, {type});
            else if (!deleted)
                logFailure(start, u"deltype"_s, deleted.failure(), {type});
            else
                log(start, u"deltype"_s, u"ok"_s, {}, {type});
        };
    }

    static QString answersText(const QList<Answer>& answers)
    {
        QStringList numbers;
        for (Answer answer : answers)
            numbers << QString::number(answer);
        return numbers.join(u',');
    }

    QString m_name;
    Log& m_log;
    QRandomGenerator& m_random;
    Store m_store;
    int m_serial = 0;
    std::function<void()> m_pending;
};

int work(const QString& location, const QString& process, int seconds, const QString& logPath)
{
    Log log(logPath);
    if (!log.isOpen()) {
        std::fprintf(stderr, "The log %s cannot be written\n", qUtf8Printable(logPath));
        return 1;
    }
    QRandomGenerator random(QRandomGenerator::global()->generate());
    const qint64 end = now() + qint64(seconds) * 1000;
    std::array<std::unique_ptr<Desk>, 2> desks;
    for (int d = 0; d < 2; ++d) {
        const QString name = u"P%1D%2"_s.arg(process).arg(d + 1);
        desks[d] = std::make_unique<Desk>(name, log, random);
        // A store kept busy past the busy wait is tried again, as the user is offered to.
        for (;;) {
            const qint64 start = now();
            const Result<void> opened = desks[d]->open(location);
            if (opened)
                break;
            if (opened.failure().isStoreBusy() && now() < end) {
                log.write({start,
                           now(),
                           name,
                           u"read open"_s,
                           u"refused"_s,
                           opened.failure().message,
                           {}});
                continue;
            }
            std::fprintf(stderr, "Desk %s could not open the store: %s\n", qUtf8Printable(name),
                         qUtf8Printable(opened.failure().message));
            return 1;
        }
    }
    while (now() < end)
        desks[random.bounded(2)]->step();
    return 0;
}

// ---- The check ---------------------------------------------------------------------------------

struct Counts {
    int operations = 0; // writes tried
    int written = 0;
    int conflicts = 0;
    int refusals = 0;
    int namesInUse = 0;
    int gone = 0;
    int readsRefused = 0;
};

class Checker {
public:
    Checker(Store& store, QList<Entry> entries) : m_store(store), m_entries(std::move(entries)) {}

    QStringList run(Counts& counts)
    {
        for (const Entry& entry : m_entries) {
            if (entry.operation.startsWith(u"read "_s)) {
                if (entry.outcome == u"refused"_s)
                    ++counts.readsRefused;
                else
                    fault(u"%1 of %2 failed: %3"_s.arg(entry.operation, entry.desk, entry.message));
                continue;
            }
            ++counts.operations;
            if (entry.outcome == u"ok"_s)
                ++counts.written;
            else if (entry.outcome == u"conflict"_s)
                ++counts.conflicts;
            else if (entry.outcome == u"refused"_s)
                ++counts.refusals;
            else if (entry.outcome == u"name"_s)
                ++counts.namesInUse;
            else if (entry.outcome == u"gone"_s)
                ++counts.gone;
            else
                fault(u"%1 of %2 failed: %3"_s.arg(entry.operation, entry.desk, entry.message));
            // A refusal the user reads as a message must say that another desk caused it.
            if ((entry.outcome == u"conflict"_s || entry.outcome == u"refused"_s ||
                 entry.outcome == u"gone"_s) &&
                !entry.message.isEmpty() &&
                !entry.message.contains(u"another workstation"_s, Qt::CaseInsensitive) &&
                !entry.message.contains(u"another window"_s, Qt::CaseInsensitive))
                fault(u"a refusal of %1 (%2) names no other workstation: %3"_s.arg(
                    entry.operation, entry.desk, entry.message));
        }
        if (counts.written == 0)
            fault(u"no write was ever acknowledged: the desks did not work"_s);
        // What the store holds is told first: a damaged store shows among many messages.
        const QStringList told = std::exchange(m_faults, {});
        if (readStore()) {
            checkTypes();
            checkRows();
            checkQuestions();
            checkBodies();
            checkSavedContracts();
        }
        return m_faults + told;
    }

private:
    void fault(const QString& text) { m_faults << text; }

    static QString key(const QString& name) { return name.toLower(); }

    bool readStore()
    {
        const Result<QStringList> types = listContractTypes(m_store);
        if (!types) {
            fault(u"the types cannot be listed: "_s + types.failure().message);
            return false;
        }
        for (const QString& type : *types) {
            if (m_types.contains(key(type)))
                fault(u"two types differ only in letter case: %1 and %2"_s.arg(
                    m_types.value(key(type)), type));
            m_types.insert(key(type), type);
            const Result<QList<ContractTypeRow>> rows = contractTypeRows(m_store, type);
            if (!rows) {
                fault(u"the rows of %1 cannot be read: %2"_s.arg(type, rows.failure().message));
                continue;
            }
            m_rows.insert(key(type), *rows);
        }
        const Result<QStringList> names = savedContractNames(m_store);
        if (!names) {
            fault(u"the saved contracts cannot be listed: "_s + names.failure().message);
            return false;
        }
        for (const QString& name : *names) {
            const Result<std::optional<SavedContract>> loaded = loadSavedContract(m_store, name);
            if (!loaded || !*loaded) {
                fault(u"the saved contract %1 cannot be read"_s.arg(name));
                continue;
            }
            m_contracts.insert(key(name), **loaded);
        }
        return true;
    }

    // Whether an acknowledged write that began after `time`, of `operation` with first field
    // `first` (letter case aside), exists: a write that may have come after one ending at `time`.
    bool acknowledgedAfter(qint64 time, const QString& operation, const QString& first) const
    {
        for (const Entry& entry : m_entries) {
            if (entry.outcome == u"ok"_s && entry.operation == operation && entry.end >= time &&
                key(entry.fields.value(0)) == key(first))
                return true;
        }
        return false;
    }

    // Whether a write acknowledged later than `entry` (begun after it ended) is one of the
    // `operations` on the same first field.
    bool supersededBy(const Entry& entry, const QStringList& operations) const
    {
        for (const Entry& other : m_entries) {
            if (&other != &entry && other.outcome == u"ok"_s &&
                operations.contains(other.operation) && other.start > entry.end &&
                key(other.fields.value(0)) == key(entry.fields.value(0)))
                return true;
        }
        return false;
    }

    void checkTypes()
    {
        // The last acknowledged additions and deletions of each name: the store must show one of
        // those not followed by another.
        QSet<QString> keys;
        for (const QString& name : typeNames)
            keys.insert(key(name));
        for (const QString& k : keys) {
            bool mayExist = false;
            bool mayBeGone = false;
            bool any = false;
            for (const Entry& entry : m_entries) {
                if (entry.outcome != u"ok"_s || key(entry.fields.value(0)) != k ||
                    (entry.operation != u"addtype"_s && entry.operation != u"deltype"_s))
                    continue;
                any = true;
                if (supersededBy(entry, {u"addtype"_s, u"deltype"_s}))
                    continue;
                (entry.operation == u"addtype"_s ? mayExist : mayBeGone) = true;
            }
            if (!any)
                mayExist = mayBeGone = true; // as made before the desks began, or not at all
            const bool exists = m_types.contains(k);
            if (exists && !mayExist)
                fault(u"the type %1 exists, but its last acknowledged change deleted it"_s.arg(k));
            if (!exists && !mayBeGone)
                fault(u"the type %1 is gone, but its last acknowledged change added it"_s.arg(k));
        }
    }

    void checkRows()
    {
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            if (const QString problem = contractTypeRowsProblem(*it); !problem.isEmpty())
                fault(u"the rows of %1 are not numbered 0..N: %2"_s.arg(it.key(), problem));
        }
    }

    // Whether the type `type` may have been deleted since a write that began at `start`.
    bool typeMayBeGoneSince(const QString& type, qint64 start) const
    {
        return acknowledgedAfter(start, u"deltype"_s, type);
    }

    void checkQuestions()
    {
        // Where every question text stands now.
        QHash<QString, QString> stored; // text -> type key
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            for (const ContractTypeRow& row : questionRows(*it)) {
                const QString text = textOrEmpty(row.fquests);
                if (stored.contains(text))
                    fault(u"the question \"%1\" is stored twice"_s.arg(text));
                stored.insert(text, it.key());
            }
        }
        // Each text is made by one write and removed by at most one.
        QHash<QString, const Entry*> made;
        QHash<QString, const Entry*> removed;
        for (const Entry& entry : m_entries) {
            if (entry.operation == u"qinsert"_s) {
                made.insert(entry.fields.value(1), &entry);
            } else if (entry.operation == u"qupdate"_s) {
                made.insert(entry.fields.value(2), &entry);
                if (entry.outcome == u"ok"_s)
                    removed.insert(entry.fields.value(1), &entry);
            } else if (entry.operation == u"qdelete"_s && entry.outcome == u"ok"_s) {
                removed.insert(entry.fields.value(1), &entry);
            }
        }
        for (auto it = made.cbegin(); it != made.cend(); ++it) {
            const Entry& write = **it;
            const QString type = key(write.fields.value(0));
            const bool isStored = stored.contains(it.key());
            if (write.outcome != u"ok"_s) {
                if (isStored)
                    fault(u"the question \"%1\" is stored, but its write was %2"_s.arg(
                        it.key(), write.outcome));
                continue;
            }
            if (isStored && stored.value(it.key()) != type)
                fault(u"the question \"%1\" was written to %2 but stands in %3"_s.arg(
                    it.key(), type, stored.value(it.key())));
            const bool mayBeGone =
                removed.contains(it.key()) || typeMayBeGoneSince(type, write.start);
            if (!isStored && !mayBeGone)
                fault(u"the acknowledged question \"%1\" of %2 is lost"_s.arg(it.key(), type));
            if (isStored && removed.contains(it.key()))
                fault(u"the question \"%1\" is stored, but its deletion or change was "
                      "acknowledged"_s.arg(it.key()));
        }
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (!made.contains(it.key()) && it.key().startsWith(u"Q P"_s))
                fault(u"the question \"%1\" is stored, but no desk wrote it"_s.arg(it.key()));
        }
    }

    void checkBodies()
    {
        // Every body text of each type, to find the tokens in.
        QHash<QString, QStringList> bodies;
        for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it) {
            QStringList texts;
            for (const ContractTypeRow& row : *it)
                texts << textOrEmpty(row.fend);
            bodies.insert(it.key(), texts);
        }
        for (const Entry& write : m_entries) {
            if (write.operation != u"body"_s)
                continue;
            const QString type = key(write.fields.value(0));
            const QStringList tokens = write.fields.value(1).split(u'|', Qt::SkipEmptyParts);
            for (const QString& token : tokens) {
                // A text stands in one row: in two, a save wrote rows it had not read.
                const qsizetype rows = rowsHolding(bodies.value(type), token);
                const bool isStored = rows > 0;
                if (rows > 1)
                    fault(u"the body text \"%1\" of %2 stands in %3 rows"_s.arg(token, type)
                              .arg(rows));
                if (write.outcome != u"ok"_s) {
                    if (isStored)
                        fault(u"the body text \"%1\" is stored, but its save was %2"_s.arg(
                            token, write.outcome));
                    continue;
                }
                if (isStored || typeMayBeGoneSince(type, write.start))
                    continue;
                // Replaced by a save that read it in a box and saved another text there.
                bool replaced = false;
                for (const Entry& other : m_entries) {
                    if (other.operation != u"body"_s || other.outcome != u"ok"_s ||
                        &other == &write)
                        continue;
                    const QStringList read = other.fields.value(2).split(u'|');
                    const QStringList saved = other.fields.value(3).split(u'|');
                    for (qsizetype box = 0; box < read.size(); ++box) {
                        if (containsToken(read.at(box), token) &&
                            !containsToken(saved.value(box), token))
                            replaced = true;
                    }
                }
                if (!replaced)
                    fault(u"the acknowledged body text \"%1\" of %2 is lost"_s.arg(token, type));
            }
        }
    }

    static qsizetype rowsHolding(const QStringList& texts, const QString& token)
    {
        return std::count_if(texts.cbegin(), texts.cend(),
                             [&](const QString& text) { return containsToken(text, token); });
    }

    // Whether `text` holds `token` whole ("B P1D1 3" is no part of "B P1D1 31").
    static bool containsToken(const QString& text, const QString& token)
    {
        for (qsizetype at = text.indexOf(token); at >= 0; at = text.indexOf(token, at + 1)) {
            const qsizetype after = at + token.size();
            if (after == text.size() || !text.at(after).isDigit())
                return true;
        }
        return false;
    }

    void checkSavedContracts()
    {
        for (const QString& name : contractNames) {
            const QString k = key(name);
            const std::optional<SavedContract> now =
                m_contracts.contains(k) ? std::optional(m_contracts.value(k)) : std::nullopt;
            // The writes of this name not followed by another acknowledged one.
            bool any = false;
            bool mayBeGone = false;
            std::set<QString> mayHold; // "type|answers"
            for (const Entry& entry : m_entries) {
                if (entry.outcome != u"ok"_s || key(entry.fields.value(0)) != k ||
                    (entry.operation != u"save"_s && entry.operation != u"unsave"_s))
                    continue;
                any = true;
                if (supersededBy(entry, {u"save"_s, u"unsave"_s}))
                    continue;
                if (entry.operation == u"unsave"_s) {
                    mayBeGone = true;
                    continue;
                }
                // A deletion of its type acknowledged after it removes it.
                if (acknowledgedAfter(entry.start, u"deltype"_s, entry.fields.value(1)))
                    mayBeGone = true;
                if (!deletedTypeAfter(entry))
                    mayHold.insert(key(entry.fields.value(1)) + u'|' + entry.fields.value(3));
            }
            if (!any)
                continue;
            if (!now) {
                if (!mayBeGone)
                    fault(u"the saved contract %1 is gone, but its last acknowledged save "
                          "wrote it"_s.arg(name));
                continue;
            }
            QStringList answers;
            for (Answer answer : now->chosenAnswers)
                answers << QString::number(answer);
            const QString held = key(now->type) + u'|' + answers.join(u',');
            if (!mayHold.contains(held))
                fault(u"the saved contract %1 holds %2, which no last acknowledged save "
                      "wrote"_s.arg(name, held));
        }
    }

    // Whether the type of save `entry` was certainly deleted after it was written.
    bool deletedTypeAfter(const Entry& entry) const
    {
        for (const Entry& other : m_entries) {
            if (other.operation == u"deltype"_s && other.outcome == u"ok"_s &&
                other.start > entry.end && key(other.fields.value(0)) == key(entry.fields.value(1)))
                return true;
        }
        return false;
    }

    Store& m_store;
    QList<Entry> m_entries;
    QStringList m_faults;
    QHash<QString, QString> m_types; // key -> name as stored
    QHash<QString, QList<ContractTypeRow>> m_rows;
    QHash<QString, SavedContract> m_contracts;
};

// Two types of three questions each, to begin with.
Result<void> prepare(Store& store)
{
    for (const QString& type : {typeNames.at(0), typeNames.at(1)}) {
        const Result<std::optional<QString>> added = addContractType(store, type);
        if (!added)
            return added.failure();
        for (int n = 1; n <= 3; ++n) {
            QuestionRecord record;
            record.question = u"Q start %1 %2"_s.arg(type).arg(n);
            record.captions[0] = u"Yes"_s;
            if (const Result<InsertOutcome> inserted = insertQuestion(store, type, n, record);
                !inserted)
                return inserted.failure();
        }
    }
    return success();
}

int check(int seconds, int processes)
{
    QTemporaryDir folder;
    TestServerSchema schema;
    QString location;
    if (testStoresOnServer()) {
        location = schema.location();
        if (location.isEmpty()) {
            std::fprintf(stderr, "No store on the server: %s\n", qUtf8Printable(schema.error()));
            return 1;
        }
    } else {
        location = folder.filePath(u"stress.dkt"_s);
    }
    if (const Result<void> created = createStore(location); !created) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(created.failure().message));
        return 1;
    }
    Store store;
    if (const Result<void> opened = store.open(location); !opened) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(opened.failure().message));
        return 1;
    }
    if (const Result<void> prepared = prepare(store); !prepared) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(prepared.failure().message));
        return 1;
    }
    QStringList faults;
    std::vector<std::unique_ptr<QProcess>> workers;
    QStringList logs;
    for (int p = 1; p <= processes; ++p) {
        const QString log = folder.filePath(u"desks-%1.log"_s.arg(p));
        logs << log;
        auto& worker = workers.emplace_back(std::make_unique<QProcess>());
        worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        worker->start(QCoreApplication::applicationFilePath(),
                      {u"--work"_s, location, QString::number(p), QString::number(seconds), log});
    }
    for (int p = 0; p < processes; ++p) {
        QProcess& worker = *workers.at(std::size_t(p));
        // Its time, and as long again for the operations under way and the busy waits.
        if (!worker.waitForFinished((2 * seconds + 30) * 1000)) {
            worker.kill();
            worker.waitForFinished();
            faults << u"process %1 did not end in time"_s.arg(p + 1);
        } else if (worker.exitStatus() != QProcess::NormalExit) {
            faults << u"process %1 crashed"_s.arg(p + 1);
        } else if (worker.exitCode() != 0) {
            faults << u"process %1 failed with exit status %2"_s.arg(p + 1).arg(worker.exitCode());
        }
    }

    QList<Entry> entries;
    for (const QString& log : logs)
        entries += readLog(log);
    Counts counts;
    Checker checker(store, entries);
    faults += checker.run(counts);

    // The counts per operation, to see that every kind was tried.
    std::map<QString, std::array<int, 4>> perOperation; // ok, conflict, refused, other
    for (const Entry& entry : entries) {
        auto& row = perOperation[entry.operation];
        const int column = entry.outcome == u"ok"_s         ? 0
                           : entry.outcome == u"conflict"_s ? 1
                           : entry.outcome == u"refused"_s  ? 2
                                                            : 3;
        ++row[std::size_t(column)];
    }
    std::printf("%s store, %d processes of two desks, %d s\n",
                testStoresOnServer() ? "server" : "file", processes, seconds);
    std::printf("%-14s %8s %8s %8s %8s\n", "operation", "written", "conflict", "refused", "other");
    for (const auto& [operation, row] : perOperation)
        std::printf("%-14s %8d %8d %8d %8d\n", qUtf8Printable(operation), row[0], row[1], row[2],
                    row[3]);
    std::printf("operations %d, written %d, conflicts %d, refusals %d, names in use %d, types "
                "deleted already %d, reads refused %d\n",
                counts.operations, counts.written, counts.conflicts, counts.refusals,
                counts.namesInUse, counts.gone, counts.readsRefused);
    if (!faults.isEmpty()) {
        // The first faults, and how many there were: one fault often brings many more.
        for (const QString& fault : faults.first(std::min<qsizetype>(faults.size(), 40)))
            std::fprintf(stderr, "FAULT: %s\n", qUtf8Printable(fault));
        std::fprintf(stderr, "%lld fault(s) in all\n", static_cast<long long>(faults.size()));
        if (!qEnvironmentVariableIsEmpty("QUILLMERE_STRESS_KEEP")) {
            folder.setAutoRemove(false);
            std::fprintf(stderr, "The store and the logs are kept in %s\n",
                         qUtf8Printable(folder.path()));
        }
        return 1;
    }
    std::printf("the store is whole and every acknowledged write is in it\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 6 && arguments.at(1) == u"--work"_s) {
        bool ok = false;
        const int seconds = arguments.at(4).toInt(&ok);
        if (ok && seconds > 0)
            return work(arguments.at(2), arguments.at(3), seconds, arguments.at(5));
    } else {
        int seconds = 60;
        int processes = 4;
        bool ok = true;
        for (qsizetype i = 1; ok && i < arguments.size(); i += 2) {
            const QString value = arguments.value(i + 1);
            if (arguments.at(i) == u"--seconds"_s)
                seconds = value.toInt(&ok);
            else if (arguments.at(i) == u"--processes"_s)
                processes = value.toInt(&ok);
            else
                ok = false;
        }
        if (ok && seconds > 0 && processes > 0)
            return check(seconds, processes);
    }
    std::fprintf(stderr, "usage: stress_desks [--seconds N] [--processes N]\n"
                         "       stress_desks --work LOCATION PROCESS SECONDS LOG\n");
    return 2;
}

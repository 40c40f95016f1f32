/*
 * Sets up a ready-made sample in a folder: a text export of eight families, and a store file
 * holding an office profile and two contract types whose texts refer to the export's fields by
 * number. Control enters at ensureDemoFiles(), which writes each of the two files only when it is
 * missing, the export first. The contract types are built in memory as lists of rows, then written
 * one type after the other through a single Store. The first step that fails ends the run and its
 * failure is returned. A store that could not be filled is deleted, so that a later call starts it
 * afresh.
 */
#include "store/DemoStore.h"
#include "store/OfficeProfileTable.h"

#include "store/ContractTypeTables.h"
#include "store/Store.h"
#include "store/StoreFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {

// Export file fields: 1 family number, 2 parent's surname, 3 parent's first name, 4 child's first
// name, 5 child's date of birth, 6 weekly fee, 7 street address, 8 town, 9 phone.
const QStringList demoFamilies = {
    u"1001,\"Okafor\",\"Grace\",\"Tobi\",12/03/2022,\"$310.00\",\"14 Wattle Street\",\"Fernvale\",0400 111 201"_s,
    u"1002,\"Lindqvist\",\"Erik\",\"Zoë\",02/11/2021,\"$285.50\",\"3/7 Harbour Road\",\"Fernvale\",0400 111 202"_s,
    u"1003,\"Nguyen\",\"Mai\",\"Bao\",21/06/2022,\"$310.00\",\"88 Banksia Avenue\",\"Coral Bay\",0400 111 203"_s,
    u"1004,\"O'Brien\",\"Siobhan\",\"Liam\",05/01/2023,\"$342.00\",\"2 Kingfisher Close\",\"Fernvale\","_s,
    u"1005,\"García\",\"José\",\"Lucía\",30/09/2021,\"$285.50\",\"51 Jacaranda Drive\",\"Coral Bay\",0400 111 205"_s,
    u"1006,\"Patel\",\"Anjali\",\"Dev\",17/04/2022,\"$310.00\",\"9 Mill Lane\",\"Fernvale\",0400 111 206"_s,
    u"1007,\"Müller\",\"Jonas\",\"Chloé\",08/08/2022,\"$342.00\",\"120 Ridge Road\",\"Hillcrest\",0400 111 207"_s,
    u"1008,\"Walker\",\"Tane\",\"Aroha\",26/02/2023,\"$310.00\",\"6 Pōhutukawa Place\",\"Coral Bay\",0400 111 208"_s,
};

const QString crlf = u"\r\n"_s;

// An empty entry becomes a blank line between two others, or a bare line break at either end:
// {"a", "", "b"} gives a, CRLF, CRLF, b, while {"a", ""} gives a and one CRLF. The sample texts
// carry their own breaks this way, so dropping a leading or trailing QString() runs two clauses
// together.
QString lines(const QStringList& paragraphs)
{
    return paragraphs.join(crlf);
}

// Forder 0 is the place of the row that createContractType() makes with everything else Null, so
// writing this row replaces that one instead of adding a second.
ContractTypeRow openingRow(const QString& text)
{
    ContractTypeRow row;
    row.forder = 0;
    row.fend = text;
    return row;
}

// An empty text means that choosing the answer adds no wording of its own; questionRow() then
// leaves the answer's text Null. The caption has no such check and must not be empty.
struct SampleAnswer {
    QString caption;
    QString text;
};

// The answers fill the row's slots in list order, from index 0, and those past maxAnswers are
// dropped without a failure. `forder` must be 1 or more and differ within a type: 0 belongs to the
// opening row, and a repeated number would overwrite the earlier question when the rows are
// written.
ContractTypeRow questionRow(int forder, const QString& question, const QList<SampleAnswer>& answers,
                            const QString& followingText)
{
    ContractTypeRow row;
    row.forder = forder;
    row.fquests = question;
    for (int i = 0; i < answers.size() && i < maxAnswers; ++i) {
        row.fansw[i] = answers.at(i).caption;
        if (!answers.at(i).text.isEmpty())
            row.ftext[i] = answers.at(i).text;
    }
    // Stays Null rather than empty, since the store takes no empty text. Questions 2 and 3 of the
    // enrolment agreement pass an empty string here.
    if (!followingText.isEmpty())
        row.fend = followingText;
    return row;
}

// The markers use the field numbers listed above demoFamilies: for family 1001, <<F3>> <<F2>>
// stands for Grace Okafor and <<F4>> for Tobi. Clause numbers are plain text. Where a clause
// depends on the answer, as in "3. Payment", each answer repeats the heading, so adding a clause
// means renumbering the later headings in every answer.
QList<ContractTypeRow> enrolmentAgreement()
{
    return {
        openingRow(lines({
            u"This agreement is made between Little Acorns Early Learning Centre (\"the Centre\") "
            u"and "
            "<<F3>> <<F2>> of <<F7>>, <<F8>> (\"the Parent\"), family number <<F1>>, for the care "
            "of <<F4>>, born <<F5>>."_s,
            QString(),
            u"1. Enrolment"_s,
            u"The Centre agrees to provide care and education for <<F4>> on the days set out "
            u"below, "
            "and the Parent agrees to the fees and conditions of this agreement."_s,
            QString(),
        })),
        questionRow(
            1, u"How many days a week will the child attend?"_s,
            {{u"Five days (full-time)"_s,
              u"<<F4>> will attend five days a week, Monday to Friday, from 7:30 am to 6:00 "
              "pm."_s},
             {u"Three days"_s,
              u"<<F4>> will attend three days a week, on days agreed with the Centre "
              "director, from 7:30 am to 6:00 pm."_s},
             {u"Two days"_s, u"<<F4>> will attend two days a week, on days agreed with the Centre "
                             "director, from 7:30 am to 6:00 pm."_s}},
            lines({QString(), u"2. Fees"_s,
                   u"The weekly fee for the attendance above is <<F6>>. Fees are charged "
                   "for every booked day, including public holidays and days of absence."_s,
                   QString()})),
        questionRow(2, u"Is a brother or sister already enrolled at the Centre?"_s,
                    {{u"No"_s, u"No brother or sister of <<F4>> is enrolled at the Centre, so the "
                               "full weekly fee applies."_s},
                     {u"Yes - the sibling discount applies"_s,
                      u"As a brother or sister of <<F4>> is already enrolled, a sibling discount "
                      "of 10% is taken off the weekly fee of <<F6>>."_s}},
                    QString()),
        questionRow(3, u"How will the fees be paid?"_s,
                    {{u"Direct debit, weekly"_s,
                      lines({QString(), u"3. Payment"_s,
                             u"Fees are paid weekly in advance by direct debit from the Parent's "
                             "account each Monday."_s})},
                     {u"Monthly invoice"_s,
                      lines({QString(), u"3. Payment"_s,
                             u"The Centre sends a monthly invoice to the Parent at <<F7>>, "
                             "<<F8>>; it is due within 14 days."_s})},
                     {u"Childcare subsidy and gap fee"_s,
                      lines({QString(), u"3. Payment"_s,
                             u"The Centre claims the childcare subsidy on the Parent's behalf. The "
                             "Parent pays the remaining gap fee weekly by direct debit."_s})}},
                    QString()),
        questionRow(4, u"Will the Centre provide meals?"_s,
                    {{u"Yes, all meals"_s,
                      lines({QString(), u"4. Meals"_s,
                             u"The Centre provides breakfast, lunch and two snacks each day; the "
                             "cost is included in the fee."_s})},
                     {u"Lunch only"_s,
                      lines({QString(), u"4. Meals"_s,
                             u"The Centre provides lunch each day; the Parent supplies breakfast "
                             "and snacks."_s})},
                     {u"No - the family supplies all meals"_s,
                      lines({QString(), u"4. Meals"_s,
                             u"The Parent supplies all food for <<F4>>, labelled and free of "
                             "nuts."_s})}},
                    lines({QString(), u"5. Notice"_s,
                           u"Either party may end this agreement with two weeks' notice in "
                           "writing. Questions about this agreement can be directed to the Centre "
                           "director; the Centre will contact the Parent on <<F9>>."_s,
                           QString(), QString(),
                           u"Signed for the Centre: ______________________    Date: __________"_s,
                           QString(), QString(),
                           u"Signed by the Parent (<<F3>> <<F2>>): ______________________    Date: "
                           "__________"_s})),
    };
}

// Both answers to question 2 begin with a space because they carry on the paragraph that the
// answer to question 1 began. The two empty entries that open the text after question 2 then end
// that paragraph and leave a blank line.
QList<ContractTypeRow> feeChangeNotice()
{
    return {
        openingRow(lines({
            u"Dear <<F3>> <<F2>>,"_s,
            QString(),
            u"We are writing to let you know about a change to the weekly fee for <<F4>> "
            "(family number <<F1>>)."_s,
            QString(),
        })),
        questionRow(1, u"When does the new fee take effect?"_s,
                    {{u"From the first Monday of next month"_s,
                      u"The new weekly fee of <<F6>> applies from the first Monday of next "
                      "month."_s},
                     {u"From the start of the new term"_s,
                      u"The new weekly fee of <<F6>> applies from the first day of the new "
                      "term."_s}},
                    QString()),
        questionRow(2, u"Why is the fee changing?"_s,
                    {{u"Annual review of costs"_s,
                      u" The change follows our annual review of staffing and running costs."_s},
                     {u"Change in attendance days"_s,
                      u" The change reflects the new attendance days you asked for."_s}},
                    lines({QString(), QString(),
                           u"If you have any questions, please speak with the Centre director or "
                           "call us. Thank you for being part of Little Acorns."_s,
                           QString(), u"Kind regards,"_s, QString(), u"The Little Acorns team"_s})),
    };
}

// The table and its rows are not written in one transaction: createContractType() completes its
// own first, so a row that fails leaves the type behind, partly filled. writeStore() makes up for
// this by deleting the whole file.
Result<void> writeType(Store& store, const QString& name, const QList<ContractTypeRow>& rows)
{
    if (Result<void> created = createContractType(store, name); !created)
        return created;
    for (const ContractTypeRow& row : rows) {
        if (Result<void> written = writeContractTypeRow(store, name, row); !written)
            return written;
    }
    return success();
}

// QSaveFile puts the data under `path` only at commit(), so a failed write leaves no partial
// export that ensureDemoFiles() would later take for a finished one.
Result<void> writeExportFile(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Failure{file.errorString(), path};
    // The result of write() needs no check here, because QSaveFile remembers a write error and
    // commit() then fails. The last record ends in CRLF like the others.
    file.write((demoFamilies.join(crlf) + crlf).toUtf8());
    if (!file.commit())
        return Failure{file.errorString(), path};
    return success();
}

Result<void> writeDemoStore(Store& store, const DemoFiles& files)
{
    if (Result<void> opened = store.open(files.storePath); !opened)
        return opened;
    // The profile is given the path of the export written beside the store, so moving the folder
    // later leaves it pointing at the old place.
    if (Result<void> profile = writeOfficeProfileRow(
            store,
            {u"Little Acorns Early Learning Centre"_s, u"27 Wattle Street"_s, u"Fernvale 4321"_s,
             u"Phone (07) 5550 0199"_s, files.exportPath, u"<<F2>>, <<F3>> - <<F4>>"_s});
        !profile)
        return profile;
    if (Result<void> written = writeType(store, u"Enrolment Agreement"_s, enrolmentAgreement());
        !written)
        return written;
    return writeType(store, u"Fee Change Notice"_s, feeChangeNotice());
}

// Call it only when no store exists at files.storePath, because a failure while filling the store
// deletes the file there.
Result<void> writeStore(const DemoFiles& files)
{
    // The office profile keeps the export file's path in a column of 100 characters.
    if (files.exportPath.size() > 100) {
        const QString folder = QFileInfo(files.exportPath).path();
        return Failure{
            u"The demo cannot be set up in '%1': its path is longer than 100 characters."_s.arg(
                folder),
            folder};
    }
    // A failure here returns without removing anything; the clean-up below covers only a file that
    // this call has created.
    if (Result<void> created = createStoreFile(files.storePath); !created)
        return created;

    Result<void> written = success();
    {
        // The inner block destroys the Store before the file may be removed, since Windows does
        // not normally delete a file that is still open.
        Store store;
        written = writeDemoStore(store, files);
    }
    // Without this, the next ensureDemoFiles() would find the half-filled file, take it as
    // complete and never repair it.
    if (!written)
        QFile::remove(files.storePath);
    return written;
}

} // namespace

// Only composes the paths and touches nothing on disk. A relative folder gives relative paths, and
// the office profile then receives the export path in that form.
DemoFiles demoFilesIn(const QString& folder)
{
    const QDir dir(folder);
    return {dir.filePath(u"Little Acorns.dkt"_s), dir.filePath(u"families.mrg"_s)};
}

// May be called again at any time: files already there are not rewritten, so changes made to the
// sample survive, and deleting one file brings back just that one. If the store fails, the export
// stays, and the next call goes on to try the store again.
Result<void> ensureDemoFiles(const QString& folder)
{
    const DemoFiles files = demoFilesIn(folder);
    // mkpath() also succeeds when the folder already exists, and creates missing parent folders.
    if (!QDir().mkpath(folder))
        return Failure{u"The folder '%1' could not be created."_s.arg(folder), folder};
    if (!QFileInfo::exists(files.exportPath)) {
        if (Result<void> written = writeExportFile(files.exportPath); !written)
            return written;
    }
    if (!QFileInfo::exists(files.storePath))
        return writeStore(files);
    return success();
}

#pragma once

#include "store/StoreRows.h"

#include <QList>
#include <QString>

class AppContext;

// The questions of saving a contract under a name, asked through the program's UI services; the
// rules they follow are in SavedContracts.h.

enum class SaveResult {
    Saved,     // stored under the name the user gave
    Cancelled, // the user cancelled the name box; nothing stored, nothing shown
    Failed,    // the failure message was shown; nothing stored, an older contract kept whole
};

struct SaveOutcome {
    SaveResult result;
    QString name; // the name the contract was stored under, when it was
};

// Asks the user for a name and stores the contract type and answers under it. The first name box
// holds `offeredName` (the name a changed contract was opened or last saved under), so Enter
// keeps it. A name that is too long is asked for again, the box holding what was typed so it can
// be shortened; a name already stored is replaced only when the user agrees (No is the default
// answer), otherwise a name is asked for again in an empty box. An empty name or a failed store
// operation shows the save failure message, followed by why when the store failed (see
// FailureMessage.h); success shows nothing here: the caller tells the user where it can.
SaveOutcome saveContract(AppContext& context, const QString& type,
                         const QList<Answer>& chosenAnswers,
                         const QString& offeredName = QString());

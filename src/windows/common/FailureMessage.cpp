/*
 * Turns a store failure into words for the user and shows them through UiServices. showFailure()
 * asks plainFailureText() first; an empty string from it is the signal to fall back on the
 * engine's own text.
 */
#include "common/FailureMessage.h"

using namespace Qt::StringLiterals;

QString plainFailureText(const Failure& failure)
{
    switch (failure.kind) {
    case Failure::Kind::ReadOnly:
        return u"The store file or its folder can only be read, so nothing can be saved in it. "
               "Ask whoever looks after this computer to allow changes there, or copy the store "
               "to a folder you can write to."_s;
    case Failure::Kind::DiskFull:
        return u"The disk that holds the store is full. Make room on it (remove files you no "
               "longer need), then try again."_s;
    case Failure::Kind::StoreBusy:
        return u"The store is in use at another desk or in another program, which holds it for "
               "the moment. Wait a little, then try again."_s;
    case Failure::Kind::DamagedStore:
        return u"The store file is damaged and cannot be used as it is. Restore it from a backup "
               "copy (File > Restore from Backup...), or choose another store."_s;
    case Failure::Kind::ServerUnreachable:
        return u"The database server cannot be reached. Check the network connection and that "
               "the server is running, then try again."_s;
    case Failure::Kind::PermissionDenied:
        return u"The database server refused access to your user name. Ask whoever looks after "
               "the server to grant it, then try again."_s;
    // These kinds are listed rather than caught by a default label, so that a compiler that checks
    // enum switches can point out a kind added later. They leave the switch and give the empty
    // string.
    case Failure::Kind::Other:
    case Failure::Kind::DuplicateKey:
    case Failure::Kind::MissingTable:
    case Failure::Kind::ChangedElsewhere:
        break;
    }
    return {};
}

MessageResult showFailure(UiServices& ui, const QString& heading, const Failure& failure,
                          MessageButtons buttons, MessageIcon icon, const QString& title)
{
    const QString plain = plainFailureText(failure);
    if (plain.isEmpty())
        return ui.message(heading + u"\n\n"_s + failure.message, buttons, icon, title);
    // A DiskFull failure, for instance, shows the heading, a blank line and "The disk that holds
    // the store is full...", while failure.message goes in separately as the details.
    return ui.messageWithDetails(heading + u"\n\n"_s + plain, failure.message, buttons, icon,
                                 title);
}

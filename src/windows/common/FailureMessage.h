#pragma once

#include "common/UiServices.h"
#include "store/Result.h"

#include <QString>

// Failures of a common cause (a read-only file or folder, a full disk, a store held at another
// desk, a damaged store, a server out of reach or one that refuses access) told in plain words:
// one sentence that says what happened and what to do. Every window words them here, so that the
// same cause reads the same everywhere.

// That sentence; empty for a failure of any other cause, whose own text is the best there is.
QString plainFailureText(const Failure& failure);

// Shows `heading` (what could not be done, as a sentence) and, after a blank line, why: for a
// common cause the plain sentence, with the engine's own text kept as the message's details;
// otherwise the engine's text.
MessageResult showFailure(UiServices& ui, const QString& heading, const Failure& failure,
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageIcon icon = MessageIcon::Exclamation, const QString& title = {});

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Store;

// Contract types for the body text tests, written and read straight in the store. A null QString
// stands for a Null Fend.

// Creates contract type `type` with one row per entry of `fends`, its Fend the entry. The rows'
// Forder values are `orders` when given (as many as `fends`), otherwise 0, 1, 2, ...
bool createBodyType(Store& store, const QString& type, const QStringList& fends,
                    const QList<int>& orders = {});

// Fends numbered "Body 0", "Body 1", ... for a type of `rows` rows.
QStringList numberedFends(int rows);

// The Fend of every row of `type` in Forder order.
QStringList storedFends(Store& store, const QString& type);

// Makes every update of the row of `type` with that Forder fail with the text "injected", until
// allowRowChanges(store, type) (InjectedFailures.h).
bool refuseUpdatesOf(Store& store, const QString& type, int forder);

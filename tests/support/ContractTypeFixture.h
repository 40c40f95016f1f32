#pragma once

#include "store/Result.h"
#include "store/StoreRows.h"

#include <QString>
#include <QStringList>

class Store;

// Contract types written straight into a test's store.

// Writes (or replaces) row `forder` of contract type `type`: the question text, the captions of
// answers 1.. from `answers` (an empty caption stays Null) with the contract text
// "<caption> chosen." for each, and the body text `end` after the row. Null values stay Null.
Result<void> writeContractRow(Store& store, const QString& type, int forder,
                              const NullableText& question, const QStringList& answers,
                              const NullableText& end = std::nullopt);

// A contract type with opening text `opening` and one question row per entry of `questions`,
// each offering the answers "<question> A", "<question> B" and "<question> C".
Result<void> createContractTypeWithQuestions(Store& store, const QString& type,
                                             const QString& opening, const QStringList& questions);

// Sets the export file and the identifying-fields template of the office profile.
Result<void> setExportFile(Store& store, const NullableText& path, const NullableText& identifier);

// Writes `records` as an export file at `path`, one line each ended by CR LF, and makes it the
// office profile's export file with the template "<<F2>> <<F1>>".
Result<void> writeExportFile(Store& store, const QString& path, const QStringList& records);

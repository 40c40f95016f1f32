/*
 * Supplies the fallback behaviour of UiServices for implementations that do not override it, and
 * two helpers for its callers. askAboutChangeElsewhere() reaches the user through choose() alone,
 * so real dialogs and scripted answers serve it alike.
 */
#include "common/UiServices.h"

#include "common/ProgressReporter.h"

using namespace Qt::StringLiterals;

MessageResult UiServices::messageWithDetails(const QString& text, const QString& details,
                                             MessageButtons buttons, MessageIcon icon,
                                             const QString& title)
{
    return message(details.isEmpty() ? text : text + u"\n\n"_s + details, buttons, icon, title);
}

std::optional<QString> UiServices::saveFile(const QString&, const QString&)
{
    return std::nullopt;
}

std::unique_ptr<ProgressReporter> UiServices::showProgress(const QString&, int)
{
    return std::make_unique<SilentProgress>();
}

ChangedElsewhereChoice askAboutChangeElsewhere(UiServices& ui, const QString& subject)
{
    const std::optional<int> chosen = ui.choose(
        u"%1 was changed at another workstation since you opened it, so your changes were not "
        "saved. Reload it (your changes on this screen are lost) or keep editing (to copy your "
        "text first)?"_s.arg(subject),
        changedElsewhereTitle, {keepEditingChoice, reloadChoice});
    // 1 is the place of reloadChoice in the list above, so the two must change together. A nullopt
    // never equals 1, which keeps the edits.
    return chosen == 1 ? ChangedElsewhereChoice::Reload : ChangedElsewhereChoice::KeepEditing;
}

QStringList nameFiltersFromPairs(const QString& filter)
{
    const QStringList items = filter.split(u'|');
    QStringList nameFilters;
    // "Export File|*.mrg|" splits into three items, the last one empty: the loop takes the pair at
    // 0 and stops at 2, since i + 1 is then 3.
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString label = items.at(i).trimmed();
        QStringList patterns = items.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        if (patterns.isEmpty())
            continue;
        nameFilters << u"%1 (%2)"_s.arg(label, patterns.join(u' '));
    }
    return nameFilters;
}

/*
 * Describes the backup copy before reading the store's profile, then compares the two offices
 * without restoring anything.
 */
#include "common/RestorePlan.h"

#include "store/Store.h"
#include "store/UserInfo.h"

Result<RestorePlan> planRestore(Store& store, const QString& backupPath)
{
    const Result<BackupDescription> copy = describeBackup(backupPath);
    if (!copy)
        return Failure{copy.failure().message, backupPath, copy.failure().kind};
    const Result<OfficeProfileRow> profile = readOfficeProfile(store);
    if (!profile)
        return profile.failure();
    RestorePlan plan;
    plan.copy = *copy;
    plan.storeOffice = officeName(*profile);
    // An empty office on either side settles this as false; "North" and "NORTH" compare as 0, the
    // same office.
    plan.otherOffice = !plan.storeOffice.isEmpty() && !plan.copy.office.isEmpty() &&
                       plan.storeOffice.compare(plan.copy.office, Qt::CaseInsensitive) != 0;
    return plan;
}
